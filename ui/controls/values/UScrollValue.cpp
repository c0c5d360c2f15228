/*
 * Moves a scroll position through the optional snapper before the integer range takes it, and
 * decides by tick count when automatic scrolling may take its next step.
 */
#include "ui/controls/values/UScrollValue.h"

#include "ui/platform/input/UInputSource.h"

UScrollValue::UScrollValue() : UIntValue(0, 0) {}

UScrollValue::UScrollValue(const UScrollValue& other)
    : UIntValue(other), pageSize(other.pageSize), lineStep(other.lineStep), pageStep(other.pageStep),
      snapper(other.snapper), nextRepeatTime(other.nextRepeatTime), repeatInterval(other.repeatInterval)
{
}

void UScrollValue::setValue(int32 newValue)
{
    // Setting the current position again skips the snapper.
    if (snapper && newValue != value)
        newValue = snapper->snap(newValue, UScrollSnapper::kSnap);
    UIntValue::setValue(newValue);
}

void UScrollValue::setPageSize(int32 size)
{
    if (size == pageSize)
        return;
    pageSize = size;
    valueChanged();
}

void UScrollValue::setLineStep(int32 step) { lineStep = step < 1 ? 1 : step; }

void UScrollValue::setPageStep(int32 step) { pageStep = step < 1 ? 1 : step; }

int32 UScrollValue::getLineStep() const
{
    if (snapper)
        return snapper->snap(value, UScrollSnapper::kLineAbove) - snapper->snap(value, UScrollSnapper::kLineBelow);
    return lineStep;
}

bool UScrollValue::isRepeatDue(float fraction)
{
    if (fraction < 0.0f)
        fraction = 0.0f;
    if (fraction > 1.0f)
        fraction = 1.0f;
    const uint32 now = UInputSource::get().getTickCount();
    // The signed difference survives the tick count wrapping around. A due time more than one
    // interval ahead counts as stale, so it cannot block scrolling for long.
    if (int32(now - nextRepeatTime) <= 0 && nextRepeatTime - now <= repeatInterval)
        return false;
    // Fraction 0 waits 500 ms, 0.5 waits 275 and 1 waits 50.
    repeatInterval = uint32((1.0f - fraction) * 450.0f + 50.0f);
    nextRepeatTime = now + repeatInterval;
    return true;
}
