/*
 * Keeps the state of a progress run and passes range, position and text on to two value objects,
 * each of which may be absent. A run starts with beginCounting, which raises the nesting through
 * begin; end lowers it again.
 */
#include "persistence/streams/UProgressNotifier.h"

// Only the values' virtual operations are called: the foundation does not link the controls.
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueInterface.h"

UProgressNotifier::UProgressNotifier()
    : progress(nullptr), text(nullptr), cancelState(false), abortFlag(nullptr), nesting(0), scale(1)
{
}

UProgressNotifier::~UProgressNotifier() {}

bool UProgressNotifier::isActive() { return nesting > 0; }
bool UProgressNotifier::isAborted() { return abortFlag && *abortFlag; }
void UProgressNotifier::begin() { ++nesting; }
void UProgressNotifier::end() { --nesting; }
void UProgressNotifier::setText(const char* newText)
{
    if (text)
        text->setString(newText);
}
void UProgressNotifier::setAbortFlag(bool* flag) { abortFlag = flag; }
bool* UProgressNotifier::getAbortFlag() { return abortFlag; }
void UProgressNotifier::setMinimum(int32 value)
{
    if (progress)
        progress->setMin(value);
}

void UProgressNotifier::setMaximum(int32 value)
{
    if (progress)
        progress->setMax(value);
}

void UProgressNotifier::setProgress(int32 value)
{
    if (progress)
        progress->setValue(value);
}

int32 UProgressNotifier::getProgress() { return progress ? progress->getValue() : 0; }
// The sum is formed unsigned, where an overflow wraps instead of being undefined.
void UProgressNotifier::advance(int32 step) { setProgress(int32(uint32(getProgress()) + uint32(step))); }
void UProgressNotifier::setCancelState(bool cancelled) { cancelState = cancelled; }
bool UProgressNotifier::isCancelled() { return cancelState; }
int32 UProgressNotifier::getScale() { return scale; }

void UProgressNotifier::beginCounting(int64 total, bool* abort)
{
    int32 divisor = 1;
    // A total of 5,000,000,000 is too large at divisor 1 and becomes 500,000,000 at 10, so the
    // scale is 10. The divisor stops at 1,000,000,000, the largest power of ten an int32 holds.
    while (total / divisor > 0x7FFFFFFF && divisor < 1000000000)
        divisor *= 10;
    setScale(divisor);
    setAbortFlag(abort);
    setText("");
    setMinimum(0);
    // Needs the scale set above; getScale is virtual, so an override decides the divisor used
    // here.
    setMaximum(int32(total / getScale()));
    setProgress(0);
    begin();
}
