// The fixture of the animation tests: the controller with a scripted clock, and ticks of an animation's
// timer played by that clock.
#pragma once

#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/display/UViewAnimation.h"

namespace animationtest {

class AnimationClockFixture : public uctest::ControllerFixture
{
protected:
    // The clock moves by the animation's interval and its timer fires, as long as it runs; at most
    // `limit` ticks. Answers how many ran.
    int runTicks(UAnimation* animation, int limit)
    {
        int ticks = 0;
        while (animation->isRunning() && ticks < limit) {
            input.ticks += animation->getInterval();
            controller()->dispatchTimer(animation->getTimer());
            ++ticks;
        }
        return ticks;
    }

    uctest::ScriptedInput input;
};

} // namespace animationtest
