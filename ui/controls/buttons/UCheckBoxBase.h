// The base of check boxes and radio buttons: a box at the left drawn by the subclass and the title
// beside it; a press or the Space key (in a modal dialog) switches the value between its minimum (off)
// and its maximum (on). Radio behaviour never switches off; momentary presses pulse maximum then minimum.
#pragma once

#include "ui/controls/handlers/UControl.h"
#include "ui/platform/drawing/UFont.h"

class UDrawPort;

class UCheckBoxBase : public UControl
{
    CM_CLASS_UNREGISTERED (UCheckBoxBase, UControl)
public:
    enum CheckBoxFlags : uint16 { kRadio = 0x1, kOwnFont = 0x2, kMomentary = 0x4 };
    enum : int32 { kTitleGap = 5 };

    UCheckBoxBase();
    // Focusable, sized to its title (the box width of this class, 0, at that moment).
    UCheckBoxBase(const URect& frame, UValue* value, const char* title);
    UCheckBoxBase(const UCheckBoxBase& other);

    //--- Slots after those of UControl.
    // The title's own font from now on.
    virtual void setFont(const UFont& newFont);
    virtual void drawBox(UDrawPort* port);
    virtual int32 getBoxWidth() const { return 0; }

    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    void onFocusGained() override;
    void onFocusLost() override;
    void drawFocus(bool show) override;
    // The box, a gap and the title measured in the scheme's label font; the arguments play no part.
    void sizeToFit(int32 marginH, int32 marginV) override;

    void drawTitle(UDrawPort* port);
    // The value differs from its minimum.
    bool isOn() const { return getValue() != getMin(); }
    uint16 getCheckBoxFlags() const { return checkBoxFlags; }
    void setCheckBoxFlags(uint16 bits, bool on) { checkBoxFlags = on ? (checkBoxFlags | bits) : (checkBoxFlags & ~bits); }
    const UFont& getFont() const { return font; }

    // The scheme's label font, in which titles are measured.
    static void getLabelFont(UFont& out);

protected:
    // Radio: an on control stays on; else on becomes the minimum and off the maximum.
    void toggle();

    UFont font;
    uint16 checkBoxFlags;
};

// Draws the three-pixel tick inside the rectangle with the port's pen.
void drawCheckMark(UDrawPort* port, const URect& rect);
