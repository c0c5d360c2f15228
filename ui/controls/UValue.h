// The observable value behind controls: a flags word (mode, enabled, signal switches), a tag and a target
// that hears user edits. Dependants hear change code 1 on every real change, through the deferred queue
// or at once; a value being destroyed signals code 2. The base holds one on/off bit.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class UValue : public CmObject
{
    CM_CLASS (UValue, CmObject)
public:
    enum : uint32 {
        kModeMask = 0x0F,
        kOwnsTarget = 0x20,
        kOn = 0x100,
        kEnabled = 0x200,
        kSignalsOff = 0x800,
        kImmediateSignal = 0x1000
    };

    UValue() : flags(0x201), tag(0), target(nullptr) {}
    // Flags, tag and target; an owned target gets a reference of the copy's own.
    UValue(const UValue& other);
    // Releases an owned target; signals code 2.
    ~UValue();

    // Slots after those of CmObject.
    // Releases an owned previous target; owns the new one only when asked and not null.
    virtual void setTarget(CmObject* newTarget, int32 newTag, bool owned);
    virtual void setTag(int32 value) { tag = value; }
    // The base: the on/off bit; code 1 when it changed. No target is told.
    virtual void setValue(int32 value);
    virtual int32 getValue() const { return (flags & kOn) ? 1 : 0; }
    virtual int32 getMin() const { return 0; }
    virtual void setMin(int32) {}
    virtual int32 getMax() const { return 1; }
    virtual void setMax(int32) {}
    // Raised to the minimum, then lowered to the maximum.
    virtual int32 clamp(int32 value) const;
    // The display text of a value (its number in the base), and of the current value.
    virtual void getStringForValue(int32 value, CmCString& out) const;
    virtual void toString(CmCString& out) const { getStringForValue(getValue(), out); }

    // False switches change signals off.
    void enableSignals(bool on) { flags = on ? (flags & ~kSignalsOff) : (flags | kSignalsOff); }
    void setImmediateSignal(bool on) { flags = on ? (flags | kImmediateSignal) : (flags & ~kImmediateSignal); }
    // The user's edit: setValue, then the target's update (value, 1).
    void setIntValue(int32 value);
    void updateTarget();

    uint32 getFlags() const { return flags; }
    int32 getTag() const { return tag; }
    CmObject* getTarget() const { return target; }

protected:
    // Change code 1 to the dependants, unless signals are off.
    void valueChanged();

    uint32 flags;
    int32 tag;
    CmObject* target;
};
