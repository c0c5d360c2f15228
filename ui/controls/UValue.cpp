/*
 * Carries the change path that value classes share. A user edit enters at setIntValue, which
 * stores through the virtual setValue, where a real change signals dependants, and then tells the
 * target directly.
 */
#include "ui/controls/UValue.h"

#include "core/CmClassRecord.h"

#include <cstdio>

CM_REGISTER_CLASS(UValue, 0);

UValue::UValue(const UValue& other) : CmObject(other), flags(other.flags), tag(other.tag), target(other.target)
{
    if ((flags & kOwnsTarget) && target)
        target->incRef();
}

UValue::~UValue()
{
    if ((flags & kOwnsTarget) && target)
        target->decRef();
    target = nullptr;
    // Sent after the target is cleared, so dependants that react to the end of the value find no
    // target.
    signal(2);
}

void UValue::setTarget(CmObject* newTarget, int32 newTag, bool owned)
{
    if ((flags & kOwnsTarget) && target)
        target->decRef();
    // No reference is added: an owned target comes with one that the caller hands over.
    target = newTarget;
    tag = newTag;
    flags = (owned && newTarget) ? (flags | kOwnsTarget) : (flags & ~kOwnsTarget);
}

void UValue::setValue(int32 value)
{
    const uint32 before = flags & kOn;
    flags = value ? (flags | kOn) : (flags & ~kOn);
    if ((flags & kOn) != before)
        valueChanged();
}

int32 UValue::clamp(int32 value) const
{
    if (value < getMin())
        value = getMin();
    // The maximum is tested last, so it wins when the range is reversed.
    if (value > getMax())
        value = getMax();
    return value;
}

void UValue::getStringForValue(int32 value, CmCString& out) const
{
    // The longest number, -2147483648, takes 11 characters and the terminator.
    char text[16];
    snprintf(text, sizeof(text), "%d", (int)value);
    out = text;
}

void UValue::setIntValue(int32 value)
{
    setValue(value);
    // The target is told even when setValue found nothing changed.
    updateTarget();
}

void UValue::updateTarget()
{
    if (target)
        target->update(this, 1);
}

void UValue::valueChanged()
{
    if (flags & kSignalsOff)
        return;
    if (flags & kImmediateSignal)
        signal(1);
    else
        deferSignal(1);
}
