// Automatic scrolling while something is dragged near the edge of a scroll view: check finds the
// enclosing scroll view and the steps that would bring the pointer's surroundings into view; scroll
// applies them at once.
#pragma once

#include "core/CmObject.h"

class UScrollView;
class UView;

class UScroller : public CmObject
{
    CM_CLASS_UNREGISTERED(UScroller, CmObject)
public:
    explicit UScroller(int32 margin);
    ~UScroller() {}

    // True when a step is pending for the scroll view around the view.
    bool check(UView* view);
    // Applies the pending steps and delivers the deferred change signals, so that the content moves.
    void scroll();
    // Forgets the scroll view and the start positions.
    void reset();
    void stop() {}

    int32 getPendingHorizontal() const { return stepH; }
    int32 getPendingVertical() const { return stepV; }
    UScrollView* getScrollView() const { return scrollView; }

private:
    UScrollView* scrollView = nullptr;
    int32 margin;
    int32 stepH = 0;
    int32 stepV = 0;
    int32 startH = -1;
    int32 startV = -1;
};
