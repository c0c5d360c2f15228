// A text shown in a font of its own, on one line or wrapped by the text layout flags of its style. The
// text is the view's title; a linked value can supply it (the view shows the value's text and follows
// it). With the editable style a click edits the text in the text editor dialog and "Copy" puts it on
// the clipboard; with 0x2000 a text too wide for the view loses its middle to "...".
#pragma once

#include "ui/platform/drawing/UFont.h"
#include "ui/views/layout/UView.h"

class UValue;

class UTextView : public UView
{
    CM_CLASS_UNREGISTERED(UTextView, UView)
public:
    enum Style : int32 { kEditable = 0x1000, kShortenMiddle = 0x2000 };
    // The tag of the "Copy" menu item.
    enum : int32 { kCopyTag = 1 };

    // The scheme's label font; with a value the view first shows its text, then follows it.
    UTextView(const URect& frame, const char* title, int32 style, UValue* value);
    UTextView(const UTextView& other);
    ~UTextView();

    // Copies the font; no redraw of its own.
    virtual void setFont(const UFont& newFont) { font = newFont; }
    const UFont& getFont() const { return font; }
    int32 getStyle() const { return style; }
    UValue* getValue() const { return value; }
    // An equal title (default case mode) changes nothing and answers false.
    bool setTitleText(const char* text);

    // Change code 1 of the linked value: its text becomes the title.
    void update(CmObject* subject, int32 changeCode) override;
    // Editable only: "ContextMenu" adds the item "Copy" (answer 2); "MenuSelect" with its tag copies the
    // title to the clipboard.
    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    // The whole view, at once unless drawing is deferred.
    bool redrawRect(const URect& rect) override;
    // Editable: the text editor dialog; a confirmed text becomes the title. The click is taken.
    bool onMouseDown(const UPoint& where) override;
    void setTitle(const char* text) override { setTitleText(text); }
    // A wrapped text breaks anew when the width changes.
    bool sizeChanged(const URect& oldSize) override;

private:
    UFont font;
    int32 style;
    UValue* value;
};
