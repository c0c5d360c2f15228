// A text display that steps its value to the next step on every click and wraps from the maximum to the
// minimum: cycles through the entries of a menu value or flips an on/off value.
#pragma once

#include "ui/controls/text/UTextDisplay.h"

class UOptionToggle : public UTextDisplay
{
    CM_CLASS_UNREGISTERED(UOptionToggle, UTextDisplay)
public:
    UOptionToggle() {}
    // A null value binds a new on/off value that the control alone holds. The frame fits the title.
    UOptionToggle(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth);
    UOptionToggle(const UOptionToggle& other) : UTextDisplay(other) {}
    ~UOptionToggle() {}

    bool offersValue() const override { return true; }
    // The next step, or the minimum after the maximum (an on/off value flips); with edit brackets the
    // edit lasts until the button is up. A disabled value changes nothing; the press is always taken.
    bool onMouseDown(const UPoint& where) override;
};
