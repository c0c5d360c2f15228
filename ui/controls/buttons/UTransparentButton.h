// A flat button whose face the scheme draws as a bevel, with rollover only while the pointer is over it
// or pressed; an icon (one picture, not a strip) and a title sit on it, and the background shows through
// wherever it draws nothing. Press modes, keys and the focus mark are the switch base's.
#pragma once

#include "ui/controls/buttons/USwitchBase.h"
#include "ui/platform/drawing/UColor.h"

class UTransparentButton : public USwitchBase
{
    CM_CLASS_UNREGISTERED (UTransparentButton, USwitchBase)
public:
    // Space between the edge, the icon and the text.
    enum : int32 { kIconInset = 3 };

    UTransparentButton() {}
    UTransparentButton(const URect& frame, UBitmap* icon, int32 style) : USwitchBase(frame, icon, style) {}
    UTransparentButton(const URect& frame, const char* title, int32 style);
    // The skin's constructor: a null title keeps the view's.
    UTransparentButton(const URect& frame, UValue* value, UBitmap* icon, int32 style, const char* title);
    UTransparentButton(const UTransparentButton& other) : USwitchBase(other) {}
    ~UTransparentButton() {}

    void draw(const URect& updateRect) override;
    // Always through the window, so that the background is painted first.
    bool redrawRect(const URect& rect) override;

    // Pressed or at a value above the minimum.
    bool isOn() const;
    // Pressed or under the pointer, or on in any mode but multi-state.
    bool isLit() const;
    // The colour of a lit rollover face: the default scheme's "rolloverButton", else grey 235.
    static UColor getRolloverColor();
};
