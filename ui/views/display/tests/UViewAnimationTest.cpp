// View timers and animations on the controller's clock: each tick of an animation's timer runs one step
// until a step answers false; then the target hears "AnimationDone" and the dependants change 1. Stops,
// stop requests and foreign timer messages behave as they should; the busy bar's block runs to and fro.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UTimer.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/tests/AnimationTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/display/UViewAnimation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uviewanimationtest {

// Runs a fixed number of steps, noting the clock at each.
class CountedAnimation : public UAnimation
{
public:
    // The input is kept by reference because every step reads the clock from it, so it has to
    // outlive the animation.
    CountedAnimation(CmObject* target, uint32 interval, int32 steps, uctest::ScriptedInput& input)
        : UAnimation(target, interval), steps(steps), input(input)
    {
    }
    // Answering false here is how a test makes start refuse, leaving the animation without a
    // running timer.
    bool prepare() override { return allowStart; }
    bool step() override
    {
        // The tick is noted before the count is compared, so the last step is recorded too: with
        // steps at 4, the fourth call makes the size 4, 4 < 4 is false, and the run ends with four
        // entries.
        stepTicks.push_back(input.ticks);
        return int32(stepTicks.size()) < steps;
    }
    int32 steps;
    uctest::ScriptedInput& input;
    bool allowStart = true;
    std::vector<uint32> stepTicks;
};

// Adds two log receivers to the animation clock: one serves as an animation's target, the other as
// its dependant. Both write to the same log under different prefixes, so a test can check the
// order between them as well as the content.
class AnimationTest : public animationtest::AnimationClockFixture
{
protected:
    void SetUp() override
    {
        animationtest::AnimationClockFixture::SetUp();
        target = cmNew<uctest::LogReceiver>(&log, "target:");
        watcher = cmNew<uctest::LogReceiver>(&log, "watcher:");
    }
    void TearDown() override
    {
        // The receivers are released before the base fixture is taken down, the reverse of the
        // order in SetUp.
        target = nullptr;
        watcher = nullptr;
        animationtest::AnimationClockFixture::TearDown();
    }

    // Declared before the receivers, which hold its address: members are destroyed in reverse
    // order, so the log outlasts them.
    std::vector<std::string> log;
    CmRef<uctest::LogReceiver> target;
    CmRef<uctest::LogReceiver> watcher;
};

// Follows a complete run: the timer's settings after the start, the clock at each step, and what
// the target and the dependant hear at the end.
TEST_F(AnimationTest, EachTickIsOneStepUntilTheEndThenAnimationDone)
{
    auto animation = CmRef<CountedAnimation>::adopt(new CountedAnimation(target.get(), 30, 4, input));
    animation->addDependent(watcher.get());
    const CmObject* reported = nullptr;
    // The log shows only the message's name, so the action also picks up which animation the
    // message carries.
    target->action = [&](FMessage& message) {
        if (message.isNamed("AnimationDone"))
            reported = message.getObject("Animation");
    };
    animation->start();
    ASSERT_TRUE(animation->isRunning());
    EXPECT_TRUE(animation->getTimer()->isActive());
    EXPECT_EQ(30u, animation->getTimer()->getInterval());
    // Ten ticks are offered but four are used, because the fourth step answers false and ends the
    // run.
    EXPECT_EQ(4, runTicks(animation.get(), 10));
    // Neighbouring steps lie one interval apart: 1030 + 3 * 30 = 1120 for the fourth.
    EXPECT_EQ(std::vector<uint32>({1030, 1060, 1090, 1120}), animation->stepTicks);
    EXPECT_FALSE(animation->isRunning());
    // The order matters here: the target hears of the end before the dependants do.
    EXPECT_EQ(std::vector<std::string>({"target:AnimationDone", "watcher:update:1"}), log);
    EXPECT_EQ(animation.get(), reported);
    animation->removeDependent(watcher.get());
}

TEST_F(AnimationTest, StoppingEndsAtOnceWithoutAnimationDone)
{
    auto animation = CmRef<CountedAnimation>::adopt(new CountedAnimation(target.get(), 20, 100, input));
    animation->start();
    // Three of 100 steps leave the animation far from its natural end, so what follows is the work
    // of stop alone.
    EXPECT_EQ(3, runTicks(animation.get(), 3));
    animation->stop();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_TRUE(animation->isStopRequested());
    // The target would have written to the log had the stop counted as a normal end.
    EXPECT_TRUE(log.empty());
    animation->start();
    EXPECT_FALSE(animation->isStopRequested()) << "start clears the request";
    EXPECT_TRUE(animation->isRunning());
    // The step of this animation does not look at the request, and the request by itself ends
    // nothing.
    animation->requestStop();
    EXPECT_TRUE(animation->isRunning()) << "a request alone leaves the timer running";
    animation = nullptr; // the destructor stops the timer
}

// Hands messages to the animation directly, without the clock, so that the answer of handleMessage
// (0 for refused, 1 for taken) can be checked for each kind.
TEST_F(AnimationTest, OnlyItsOwnTimersMessagesAreTaken)
{
    auto animation = CmRef<CountedAnimation>::adopt(new CountedAnimation(target.get(), 20, 100, input));
    animation->start();
    CmRef<uctest::LogReceiver> other = cmNew<uctest::LogReceiver>();
    // A real timer of the same controller, but aimed at another receiver, so it differs from the
    // animation's timer in identity and not in kind.
    UTimer* foreign = controller()->addTimer(other.get(), 0, 50);
    FMessage message("Timer");
    message.setObject("Timer", foreign, false);
    // The name "Timer" is not enough: the timer object inside the message must be the animation's
    // own.
    EXPECT_EQ(0, animation->handleMessage(message));
    FMessage idle("Idle");
    EXPECT_EQ(0, animation->handleMessage(idle));
    EXPECT_TRUE(animation->stepTicks.empty());
    // The same message is used again with just the timer exchanged, so the change from 0 to 1 can
    // come from nothing else.
    message.setObject("Timer", animation->getTimer(), false);
    EXPECT_EQ(1, animation->handleMessage(message));
    EXPECT_EQ(1u, animation->stepTicks.size());
    foreign->stop();
}

// Covers both ways in which start adds no timer: a preparation that answers false, and an
// animation that is running already. The refusal is not final, since a later start with allowStart
// set succeeds.
TEST_F(AnimationTest, APreparationThatRefusesStartsNoTimer)
{
    auto animation = CmRef<CountedAnimation>::adopt(new CountedAnimation(target.get(), 20, 1, input));
    animation->allowStart = false;
    animation->start();
    EXPECT_FALSE(animation->isRunning());
    animation->allowStart = true;
    animation->start();
    UTimer* first = animation->getTimer();
    animation->start();
    EXPECT_EQ(first, animation->getTimer()) << "a running animation keeps its one timer";
}

TEST_F(AnimationTest, ACopyTakesIntervalTargetAndFlagsButStartsStopped)
{
    auto animation = CmRef<UAnimation>::adopt(new UAnimation(target.get(), 70));
    // The flags hold the direction bit and the repeat count together; the copy is later asked for
    // each part separately.
    animation->setFlags(UAnimation::kBackAndForth | 2);
    // The original has to be running when it is cloned, or a stopped copy would prove nothing.
    animation->start();
    ASSERT_TRUE(animation->isRunning());
    auto copy = CmRef<UAnimation>::adopt(static_cast<UAnimation*>(animation->clone()));
    EXPECT_EQ(70u, copy->getInterval());
    EXPECT_EQ(target.get(), copy->getTarget());
    EXPECT_EQ(UAnimation::kBackAndForth, copy->getDirection());
    EXPECT_EQ(2, copy->getRepeat());
    EXPECT_FALSE(copy->isRunning());
    // The base animation's step answers false: its first tick ends it.
    EXPECT_EQ(1, runTicks(animation.get(), 5));
    // A single entry, although both animations share the target: the copy was never started and so
    // reports no end.
    EXPECT_EQ(std::vector<std::string>({"target:AnimationDone"}), log);
}

TEST_F(AnimationTest, TimersAreActiveWhileTheControllerRunsThem)
{
    // Built directly and not through the controller's addTimer, so no controller runs it.
    UTimer idle(target.get(), 5, 100);
    EXPECT_FALSE(idle.isActive()) << "never started";
    UTimer* running = controller()->addTimer(target.get(), 5, 100);
    EXPECT_TRUE(running->isActive());
    UTimer copy(*running);
    EXPECT_EQ(target.get(), copy.getTarget());
    EXPECT_EQ(5, copy.getArgument());
    EXPECT_EQ(100u, copy.getInterval());
    // The timer itself takes no message, not even one called "Timer": it answers 0.
    EXPECT_EQ(0, running->handleMessage(*cmNew<FMessage>("Timer")));
    running->incRef(); // readable after the stop
    running->stop();
    EXPECT_FALSE(running->isActive());
    // Delivers a tick by hand after the stop, as if it had still been on its way.
    controller()->dispatchTimer(running);
    EXPECT_TRUE(log.empty()) << "a tick of a timer no longer listed is ignored";
    running->decRef();
}

// Moves the bar by ticks and draws it at chosen positions. Steps only change the position; the
// turn at either end happens while drawing, so each end is checked before and after a draw.
TEST_F(AnimationTest, TheBusyBlockRunsAcrossAndTurnsBeyondEitherEnd)
{
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->initColors();
    // The current scheme is shared by the whole program, so it is set back to null at the end for
    // the tests that follow.
    UScheme::setCurrent(scheme);
    drawtest::Canvas canvas(200, 20);
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 20), 0));
    window->setDrawDevice(canvas.device.get());
    auto bar = CmRef<UProgressBarAnimation>::adopt(new UProgressBarAnimation(window.get()));
    EXPECT_EQ(40u, bar->getInterval());
    EXPECT_STREQ("UAnimation", bar->getClassName());
    const URect rect(0, 0, 200, 20);
    EXPECT_FALSE(bar->draw(canvas.device.get(), rect, rect)) << "only on a draw port";
    bar->start();
    // 15 steps of 10: the block spans 50 .. 150 of the empty bar.
    EXPECT_EQ(15, runTicks(bar.get(), 15));
    EXPECT_EQ(150, bar->getPosition());
    {
        // The port's scope ends before any pixel is read, so the drawing is finished by then.
        UDrawPort port(window.get());
        EXPECT_TRUE(bar->draw(&port, rect, rect));
    }
    // With the block at 50 .. 150, x = 20 lies outside it and gives the colour of the empty bar;
    // 60 and 140 lie just inside its two ends, and 160 just beyond.
    const uint32 empty = canvas.pixel(20, 10);
    EXPECT_NE(empty, canvas.pixel(60, 10));
    EXPECT_EQ(canvas.pixel(60, 10), canvas.pixel(140, 10));
    EXPECT_EQ(empty, canvas.pixel(160, 10));
    // 15 more take it to 300 = right + 100: the next drawing turns it back to 200.
    runTicks(bar.get(), 15);
    EXPECT_EQ(300, bar->getPosition());
    {
        UDrawPort port(window.get());
        EXPECT_TRUE(bar->draw(&port, rect, rect));
    }
    EXPECT_FALSE(bar->isForwards());
    // The turn moves the position back by the block's length, 300 - 100 = 200, which is the bar's
    // right edge.
    EXPECT_EQ(200, bar->getPosition());
    // Backwards to left - 100, where it turns forwards again.
    runTicks(bar.get(), 30);
    // Thirty steps of 10 backwards from 200: 200 - 300 = -100. The turn then adds 100, which gives
    // 0.
    EXPECT_EQ(-100, bar->getPosition());
    {
        UDrawPort port(window.get());
        bar->draw(&port, rect, rect);
    }
    EXPECT_TRUE(bar->isForwards());
    EXPECT_EQ(0, bar->getPosition());
    EXPECT_TRUE(bar->isRunning()) << "it runs until stopped";
    bar->stop();
    // The device belongs to the canvas, so the window lets go of it before both are destroyed.
    window->setDrawDevice(nullptr);
    UScheme::setCurrent(nullptr);
}

} // namespace uviewanimationtest
