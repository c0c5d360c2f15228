/*
 * Passes progress calls on to a target notifier and answers neutral values (false, null, 0, scale
 * 1) without one. The offset variant shifts progress by the target's value at construction, so an
 * operation counting from 0 continues the overall count.
 */
#include "persistence/archive/UProgressForwarder.h"

bool UProgressForwarder::isActive() { return target && target->isActive(); }
bool UProgressForwarder::isAborted() { return target && target->isAborted(); }
void UProgressForwarder::begin()
{
    if (target)
        target->begin();
}
void UProgressForwarder::end()
{
    if (target)
        target->end();
}
void UProgressForwarder::setText(const char* text)
{
    if (target)
        target->setText(text);
}
void UProgressForwarder::setAbortFlag(bool* flag)
{
    if (target)
        target->setAbortFlag(flag);
}
bool* UProgressForwarder::getAbortFlag() { return target ? target->getAbortFlag() : nullptr; }
void UProgressForwarder::setMinimum(int32 value)
{
    if (target)
        target->setMinimum(value);
}
void UProgressForwarder::setMaximum(int32 value)
{
    if (target)
        target->setMaximum(value);
}
void UProgressForwarder::setProgress(int32 value)
{
    if (target)
        target->setProgress(value);
}
int32 UProgressForwarder::getProgress() { return target ? target->getProgress() : 0; }
// Goes through the virtual pair, so an offset forwarder steps in its own count: with start 100 and
// own progress 20, a step of 5 sets 25 and the target gets 125. The unsigned sum wraps instead of
// overflowing.
void UProgressForwarder::advance(int32 step) { setProgress(int32(uint32(getProgress()) + uint32(step))); }
void UProgressForwarder::setCancelState(bool cancelled)
{
    if (target)
        target->setCancelState(cancelled);
}
bool UProgressForwarder::isCancelled() { return target && target->isCancelled(); }
int32 UProgressForwarder::getScale() { return target ? target->getScale() : 1; }

UProgressOffsetForwarder::UProgressOffsetForwarder(UProgressNotifier* target)
    : UProgressForwarder(target), start(target ? target->getProgress() : 0)
{
}

void UProgressOffsetForwarder::setProgress(int32 value)
{
    if (target)
        target->setProgress(int32(uint32(start) + uint32(value)));
}

// Undoes the shift of setProgress: a target at 125 with start 100 answers 25.
int32 UProgressOffsetForwarder::getProgress() { return target ? int32(uint32(target->getProgress()) - uint32(start)) : 0; }
