// What a view may offer to steer the focus inside it: asked by the UI controller through the view's
// queryInterface when Tab or an arrow key moves the focus.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

class UView;

class UFocusNavigator : public FInterface
{
public:
    // The view to focus after (forward 1) or before (forward 0) the focus view; null leaves the choice
    // to the next ancestor.
    virtual UView* CM_COMCALL getNextFocusView(UView* focusView, int32 forward) = 0;

    static const FUID iid;

protected:
    ~UFocusNavigator() {}
};
