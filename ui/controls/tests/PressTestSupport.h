// Helpers of the tests that press controls as a person would: a window without a native window (its
// coordinates are the screen's) holding the controls, and a scripted input whose pointer and primary
// button follow a timed press by the clock that every tracking step moves on.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/UController.h"
#include "ui/platform/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace presstest {

class PressFixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 400, 400), 0));
    }
    void TearDown() override
    {
        input.onTick = nullptr;
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }

    // The view joins the window (which takes the caller's reference).
    template <class T> T* place(T* view)
    {
        window->addView(view);
        return view;
    }

    void setModifiers(int32 modifiers)
    {
        input.down[VK_SHIFT] = (modifiers & 1) != 0;
        input.down[VK_MENU] = (modifiers & 2) != 0;
        input.down[VK_CONTROL] = (modifiers & 4) != 0;
        controller()->setModifiers(modifiers);
    }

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

    uctest::ScriptedInput input;
    CmRef<UWindow> window;
};

} // namespace presstest
