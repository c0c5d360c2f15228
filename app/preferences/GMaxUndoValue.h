// The value of the maximum undo depth: its largest value means unlimited, shown as "oo"; a typed text
// that does not begin with a digit ("oo", nothing) sets it to unlimited.
#pragma once

#include "ui/controls/values/UIntValue.h"

class GMaxUndoValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(GMaxUndoValue, UIntValue)
public:
    GMaxUndoValue() : GMaxUndoValue(1, 100000) {}
    GMaxUndoValue(int32 minimum, int32 maximum) : UIntValue(minimum, maximum) {}
    GMaxUndoValue(const GMaxUndoValue& other) = default;
    ~GMaxUndoValue() {}

    void toString(CmCString& out) const override;
    void CM_COMCALL setString(const char* text) override;
};
