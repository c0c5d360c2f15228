#include "persistence/streams/UProgressNotifier.h"

UProgressNotifier::UProgressNotifier()
    : progress(nullptr), text(nullptr), cancelState(false), abortFlag(nullptr), nesting(0), scale(1)
{
}

UProgressNotifier::~UProgressNotifier() {}

bool UProgressNotifier::isActive() { return nesting > 0; }
bool UProgressNotifier::isAborted() { return abortFlag && *abortFlag; }
void UProgressNotifier::begin() { ++nesting; }
void UProgressNotifier::end() { --nesting; }
void UProgressNotifier::setText(const char*) {}
void UProgressNotifier::setAbortFlag(bool* flag) { abortFlag = flag; }
bool* UProgressNotifier::getAbortFlag() { return abortFlag; }
void UProgressNotifier::setMinimum(int32) {}
void UProgressNotifier::setMaximum(int32) {}
void UProgressNotifier::setProgress(int32) {}
int32 UProgressNotifier::getProgress() { return 0; }
void UProgressNotifier::advance(int32 step) { setProgress(int32(uint32(getProgress()) + uint32(step))); }
void UProgressNotifier::setCancelState(bool cancelled) { cancelState = cancelled; }
bool UProgressNotifier::isCancelled() { return cancelState; }
int32 UProgressNotifier::getScale() { return scale; }

void UProgressNotifier::beginCounting(int64 total, bool* abort)
{
    int32 divisor = 1;
    while (total / divisor > 0x7FFFFFFF && divisor < 1000000000)
        divisor *= 10;
    setScale(divisor);
    setAbortFlag(abort);
    setText("");
    setMinimum(0);
    setMaximum(int32(total / getScale()));
    setProgress(0);
    begin();
}
