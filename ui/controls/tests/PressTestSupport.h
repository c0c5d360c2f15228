// Helpers of the tests that press controls as a person would: a timed press whose pointer and primary
// button follow the clock that every tracking step moves on.
#pragma once

#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/input/UController.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace presstest {

// The gesture fixture's window and input, with a press that holds the button for a time and leaves the
// modifier keys as the test set them.
class PressFixture : public gesturetest::GestureFixture
{
protected:
    void setModifiers(int32 modifiers) { setKeys(modifiers); }

    void pointAt(UView* view, const UPoint& local)
    {
        UPoint screen(local);
        view->localToScreen(screen);
        input.cursor = screen;
    }

    // Presses the primary button at the local point, holds it for holdMs of the clock (from half that time
    // on the pointer is at releaseAt when given) and answers what onMouseDown answered.
    bool press(UView* view, const UPoint& where, uint32 holdMs = 20, const UPoint* releaseAt = nullptr)
    {
        pointAt(view, where);
        input.down[VK_LBUTTON] = true;
        UPoint screen(where);
        view->localToScreen(screen);
        UController::setMouseDown(screen, 1);
        const uint32 start = input.ticks;
        input.onTick = [this, view, start, holdMs, releaseAt](uctest::ScriptedInput& in) {
            if (releaseAt && in.ticks - start >= holdMs / 2)
                pointAt(view, *releaseAt);
            if (in.ticks - start >= holdMs)
                in.down[VK_LBUTTON] = false;
        };
        const bool taken = view->onMouseDown(where);
        input.onTick = nullptr;
        input.down[VK_LBUTTON] = false;
        return taken;
    }

};

} // namespace presstest
