// Helpers of the tests in which a value's target ends the view that told it: a target that takes its
// victim out of its parent and releases it on the first change, and a watch that notes a view's end.
#pragma once

#include "core/CmObject.h"
#include "ui/views/layout/UView.h"

namespace viewtest {

// On the first change it hears as its value's target (tag 1), takes the victim out of its parent and
// releases it.
class ReleasingTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(ReleasingTarget, CmObject)
public:
    void update(CmObject*, int32 code) override
    {
        if (code != 1 || !victim)
            return;
        UView* view = victim;
        victim = nullptr;
        view->getParent()->removeView(view);
        view->release();
    }
    UView* victim = nullptr;
};

// Sets the flag when the view it watches (as its dependant) is destroyed.
class DestroyedWatch : public CmObject
{
    CM_CLASS_UNREGISTERED(DestroyedWatch, CmObject)
public:
    explicit DestroyedWatch(bool* gone) : gone(gone) {}
    void update(CmObject*, int32 code) override
    {
        if (code == UView::kChangeDestroyed)
            *gone = true;
    }
    bool* gone;
};

} // namespace viewtest
