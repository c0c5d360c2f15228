// The integer value behind a scroll position: an integer range with the size of the visible page, a line
// and a page step, an optional snapper that corrects every new position, and the pacing of automatic
// scrolling.
#pragma once

#include "ui/controls/values/UIntValue.h"

// Corrects scroll positions for the owner of a scroll value.
class UScrollSnapper
{
public:
    // Modes of snap.
    enum : int32 { kSnap = 0, kLineBelow = 1, kLineAbove = 2 };

    // kSnap: the position to use instead of the requested one; kLineBelow and kLineAbove: the positions
    // below and above the given one between which one line step lies.
    virtual int32 snap(int32 position, int32 mode) = 0;

protected:
    ~UScrollSnapper() {}
};

class UScrollValue : public UIntValue
{
    CM_CLASS_UNREGISTERED(UScrollValue, UIntValue)
public:
    // Range 0..0, page size -1, steps 0, no snapper.
    UScrollValue();
    UScrollValue(const UScrollValue& other);
    ~UScrollValue() {}

    // With a snapper a new position is snapped first.
    void setValue(int32 newValue) override;

    // Signals change code 1 when it changes.
    void setPageSize(int32 size);
    int32 getPageSize() const { return pageSize; }
    // At least 1.
    void setLineStep(int32 step);
    void setPageStep(int32 step);
    int32 getPageStep() const { return pageStep; }
    // With a snapper, the distance between the snapped lines around the value.
    int32 getLineStep() const;
    // The owner's snapper (not held); null for none.
    void setSnapper(UScrollSnapper* newSnapper) { snapper = newSnapper; }
    UScrollSnapper* getSnapper() const { return snapper; }

    // Paces automatic scrolling: true when the next step is due, then the next one is due after
    // (1 - fraction) * 450 + 50 milliseconds (fraction limited to 0..1).
    bool isRepeatDue(float fraction);

protected:
    int32 pageSize = -1;
    int32 lineStep = 0;
    int32 pageStep = 0;
    UScrollSnapper* snapper = nullptr;
    uint32 nextRepeatTime = 0;
    uint32 repeatInterval = 0;
};
