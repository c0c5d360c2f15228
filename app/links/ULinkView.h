// A view that opens a web page or a mail when clicked: its address ("mailto:" and a mail address for a
// mail) is its tool tip, the pointing hand its cursor, and a label child shows its text.
#pragma once

#include "core/CmCString.h"
#include "ui/views/layout/UView.h"

class ULinkView : public UView
{
    CM_CLASS_UNREGISTERED(ULinkView, UView)
public:
    ULinkView();
    ULinkView(const URect& frame, const char* address);
    ULinkView(const ULinkView& other);
    ~ULinkView() {}

    // The browser opens the address after the click (posted); without a browser or address the view's own
    // handling.
    bool onMouseDown(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    // The label's text; nothing without a label.
    void setTitle(const char* title) override;

    // The address, also as tool tip.
    void setURL(const char* address);
    const CmCString& getURL() const { return address; }
    void setLabel(UView* view) { label = view; }
    UView* getLabel() const { return label; }

private:
    UView* label;
    CmCString address;
};
