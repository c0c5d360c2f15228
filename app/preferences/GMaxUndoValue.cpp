/*
 * Translates between the largest value and the text "oo", and leaves other numbers to the base
 * class.
 */
#include "app/preferences/GMaxUndoValue.h"

#include "core/CmCString.h"

void GMaxUndoValue::toString(CmCString& out) const
{
    if (getValue() == getMax())
        out = "oo";
    else
        UIntValue::toString(out);
}

void GMaxUndoValue::setString(const char* text)
{
    if (text && *text >= '0' && *text <= '9')
        UIntValue::setString(text);
    else
        setIntValue(getMax());
}
