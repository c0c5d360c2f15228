// A text display that keeps its value's text but draws only its field background. It takes every key
// and does nothing with it; presses and the wheel go on as for any view.
#pragma once

#include "ui/controls/text/UTextDisplay.h"

class USegmentedValueBox : public UTextDisplay
{
    CM_CLASS_UNREGISTERED (USegmentedValueBox, UTextDisplay)
public:
    USegmentedValueBox() {}
    // The scheme's "datafieldback" brush; with a title a field of 100 pixels, or the box's width when
    // that is smaller. The last argument is not read.
    USegmentedValueBox(const URect& frame, int32 style, const char* title, UValue* value, int32 unused);
    USegmentedValueBox(const USegmentedValueBox& other) : UTextDisplay(other), valueText(other.valueText) {}
    ~USegmentedValueBox() {}

    // The bound value's text is kept before the control's own handling.
    void update(CmObject* subject, int32 changeCode) override;
    // The local rectangle in the display's brush; no text.
    void draw(const URect& updateRect) override;
    void drawText(UDrawPort&, const URect&) override {}
    bool redrawRect(const URect& rect) override { return UView::redrawRect(rect); }
    bool onMouseDown(const UPoint& where) override { return UView::onMouseDown(where); }
    bool onKeyDown(UKeyCode) override { return true; }
    void onFocusGained() override {}
    void onFocusLost() override { invalidate(); }

    const CmCString& getValueText() const { return valueText; }

private:
    CmCString valueText;
};
