// A set of values that can be disabled (or enabled) together and later given back their previous states.
#pragma once

#include "core/CmBitSet.h"
#include "core/containers/CmArray.h"

class UValue;

class UValueGroup
{
public:
    UValueGroup();

    // Referred to, not owned.
    void add(UValue* value);
    void addAll(const UValueGroup& other);
    int32 getCount() const { return values.getCount(); }
    UValue* getValueAt(int32 index) const;
    // Changes only the values whose state differs and remembers them.
    void setEnabledAll(bool enabled);
    // The remembered values get their states from before the last setEnabledAll.
    void restoreEnabled();

private:
    CmArray values;
    CmBitSet changed;
    bool enabledState;
};
