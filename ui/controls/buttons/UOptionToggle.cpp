/*
 * Steps the value once per click, wrapping at the maximum, and for values with edit brackets keeps
 * the edit open until the press ends.
 */
#include "ui/controls/buttons/UOptionToggle.h"

#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UMousePress.h"

// A value made here is held by a temporary only until the base constructor returns, so the base
// has to take its own reference.
UOptionToggle::UOptionToggle(const URect& frame, int32 style, UValue* v, const char* title, int32 fieldWidth)
    : UTextDisplay(frame, style, v ? v : CmRef<UValue>::adopt(new UValue()).get(), title, fieldWidth)
{
    sizeToFit(0, 0);
    UTextDisplay::syncSize();
}

bool UOptionToggle::onMouseDown(const UPoint&)
{
    // The value's target may release this control during the press.
    CmRef<UOptionToggle> keep(this);
    if (!value->isEnabled())
        return true;
    UMousePress press(this);
    const bool brackets = value->usesEditBrackets();
    if (brackets)
        value->beginEdit();
    // A 0..2 menu value goes 0, 1, 2 and back to 0.
    if (value->getValue() == value->getMax())
        value->setIntValue(value->getMin());
    else if (value->getMode() == UValue::kModeOnOff)
        value->setIntValue(value->getMax());
    else
        value->increment();
    if (brackets) {
        URect local;
        // Shows the new entry while the button is still down.
        redrawRect(getLocalRect(local));
        press.waitForEnd();
        value->endEdit();
    }
    return true;
}
