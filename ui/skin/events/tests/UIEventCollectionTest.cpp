// UI events: handler sets per view (replacing, running one handler at a time, stopping), the process-wide
// collection (registering, running, forgetting views), the mouse dispatch to the views under the pointer,
// and animations played as handlers on an animated bitmap.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/skin/events/UIEventHandler.h"
#include "ui/views/layout/UView.h"
#include "ui/views/display/UViewAnimation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace uieventtest {

// Entries stand in call order, so comparing whole logs checks the order of stops, runs and
// releases as well as their presence.
typedef std::vector<std::string> Log;

// Logs what it is asked to do, and its end.
class LogHandler : public UIEventHandler
{
    CM_CLASS_UNREGISTERED(LogHandler, UIEventHandler)
public:
    // The text is copied into a std::string, so callers may pass the c_str() of a temporary, as
    // the mouse fixture does.
    LogHandler(const char* name, Log* log) : name(name), log(log) {}
    // Logged by the destructor, so "gone" marks the moment the last reference went; the tests read
    // from it when a set or collection lets go of a handler.
    ~LogHandler() { log->push_back(name + " gone"); }

    // Neither this nor stop() calls finished(), so a log handler stays its set's running handler
    // until another replaces it or a test ends it by hand. Many expected logs below contain a stop
    // for that reason.
    void execute() override { log->push_back(name + " runs"); }
    void stop(bool atOnce) override { log->push_back(name + (atOnce ? " stops now" : " stops later")); }

    std::string name;
    Log* log;
};

// Empties the log while returning it, so each check sees just the entries made since the previous
// take().
Log take(Log& log)
{
    Log taken;
    taken.swap(log);
    return taken;
}

// Ends after the given number of steps.
class CountedAnimation : public UAnimation
{
public:
    CountedAnimation(CmObject* target, int32 steps) : UAnimation(target, 20), steps(steps) {}
    // Counts down before comparing: with steps = 2 the first call leaves 1 and answers true, the
    // second leaves 0 and answers false, which ends the animation.
    bool step() override { return --steps > 0; }

    // One tick of its own timer.
    void tick()
    {
        // Hands the animation a "Timer" message that carries its own timer, so a test advances it
        // one step by a direct call and needs no real time to pass.
        FMessage timerMessage("Timer");
        timerMessage.setObject("Timer", reinterpret_cast<CmObject*>(getTimer()), false);
        handleMessage(timerMessage);
    }

    int32 steps;
};

} // namespace uieventtest

using namespace uieventtest;

TEST(UIEventHandlerSet, RunsOneHandlerAtATime)
{
    Log log;
    auto set = CmRef<UIEventHandlerSet>::adopt(new UIEventHandlerSet());
    LogHandler* on = new LogHandler("on", &log);
    LogHandler* off = new LogHandler("off", &log);
    set->setHandler(UIEventCollection::kSwitchOn, on);
    set->setHandler(UIEventCollection::kSwitchOff, off);
    // The set makes itself the owner when it stores the handler; off->finished() further down
    // relies on this link to clear the running handler.
    EXPECT_EQ(on->getOwner(), set.get());
    struct Step
    {
        const char* name;
        int32 kind;
        Log log;
        UIEventHandler* running;
    };
    // The rows build on each other, since each starts with the handler the previous one left
    // running. After "off" has run, an empty slot and kind 9 both yield only "off stops later",
    // and off stays the running handler because it never reports its end. Running off's own kind
    // again gives "off runs" with no stop before it.
    const Step steps[] = {
        {"on", UIEventCollection::kSwitchOn, {"on runs"}, on},
        {"off stops the running one at once first", UIEventCollection::kSwitchOff, {"on stops now", "off runs"}, off},
        {"no handler: the running one stops at its pace", UIEventCollection::kMouseOver, {"off stops later"}, off},
        {"the same handler again", UIEventCollection::kSwitchOff, {"off runs"}, off},
        {"a kind outside the set", 9, {"off stops later"}, off},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        set->run(s.kind);
        EXPECT_EQ(s.log, take(log));
        EXPECT_EQ(s.running, set->getRunning());
    }
    // Stands in for a handler that reaches its end by itself: the owning set forgets it as the
    // running one but keeps it in its slot, so it is released only with the set.
    off->finished();
    EXPECT_EQ(set->getRunning(), nullptr);
    set->run(UIEventCollection::kMouseOut);
    EXPECT_TRUE(take(log).empty()) << "nothing runs, nothing to stop";

    // Replacing the running handler stops and releases it.
    set->run(UIEventCollection::kSwitchOn);
    take(log);
    // The old handler must be stopped before it is released. The new one is only stored, not
    // started, so nothing is running afterwards.
    set->setHandler(UIEventCollection::kSwitchOn, new LogHandler("new on", &log));
    EXPECT_EQ(take(log), (Log{"on stops now", "on gone"}));
    EXPECT_EQ(set->getRunning(), nullptr);
    // The caller has given up its reference even when the kind is invalid, so the set has to
    // release the handler; otherwise it would leak.
    set->setHandler(-1, new LogHandler("nowhere", &log));
    EXPECT_EQ(take(log), Log{"nowhere gone"});
    // Drops the last reference to the set. No handler is running by now, so the log holds two
    // releases and no "stops now".
    set = nullptr;
    EXPECT_EQ(take(log), (Log{"new on gone", "off gone"}));
}

TEST(UIEventCollection, KeepsHandlerSetsPerViewUntilTheViewGoes)
{
    Log log;
    UIEventCollection events;
    auto view = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10), "switch"));
    auto other = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10), "other"));
    EXPECT_FALSE(events.runEvent(view, UIEventCollection::kSwitchOn)) << "no set yet";
    EXPECT_FALSE(events.hasHandlers(view));

    events.addHandler(view, UIEventCollection::kSwitchOn, new LogHandler("first", &log));
    events.addHandler(view, UIEventCollection::kSwitchOn, new LogHandler("second", &log));
    EXPECT_EQ(take(log), Log{"first gone"}) << "a second handler of a kind releases the first";
    // kKinds is the first value past the valid kinds. Together with the null view in the next call
    // it shows that a rejected handler is still released, as addHandler takes over the reference
    // in either case.
    events.addHandler(view, UIEventCollection::kKinds, new LogHandler("outside", &log));
    events.addHandler(nullptr, UIEventCollection::kSwitchOn, new LogHandler("no view", &log));
    EXPECT_EQ(take(log), (Log{"outside gone", "no view gone"}));
    EXPECT_TRUE(events.hasHandlers(view));
    EXPECT_FALSE(events.hasHandlers(other));
    EXPECT_NE(events.getHandler(view, UIEventCollection::kSwitchOn), nullptr);
    EXPECT_EQ(events.getHandler(view, UIEventCollection::kSwitchOff), nullptr);

    // The result tells whether the view has a handler set, not whether a handler ran: kSwitchOff
    // has none here, yet the call answers true and asks the running "second" to stop.
    EXPECT_TRUE(events.runEvent(view, UIEventCollection::kSwitchOn));
    EXPECT_TRUE(events.runEvent(view, UIEventCollection::kSwitchOff)) << "a set without the kind still answers";
    EXPECT_EQ(take(log), (Log{"second runs", "second stops later"}));

    // The first call names a view without a set and leaves no trace in the log. The second finds
    // "second" still running, because a request to stop later does not end a log handler, so it is
    // stopped at once before its release.
    events.removeView(other);
    events.removeView(view);
    EXPECT_EQ(take(log), (Log{"second stops now", "second gone"}));
    EXPECT_FALSE(events.hasHandlers(view));
    EXPECT_FALSE(events.runEvent(view, UIEventCollection::kSwitchOn));

    // The order of the names fixes the numbering of the kinds: index 0 is "onMouseover" and index
    // 5 "onSwitchon"'s counterpart "onSwitchoff". The mouse fixture counts on the first four being
    // the mouse events.
    const char* const names[] = {"onMouseover", "onMouseout", "onMousedown", "onMouseup", "onSwitchon", "onSwitchoff"};
    for (int32 kind = 0; kind < UIEventCollection::kKinds; ++kind)
        EXPECT_STREQ(names[kind], UIEventCollection::getAttributeName(kind));
    EXPECT_EQ(UIEventCollection::getAttributeName(6), nullptr);
}

// Many views with handlers, each run, then every other view forgotten and the rest run again: each view
// reaches its own set, and no step searches the sets of the others.
TEST(UIEventCollection, ManyViewsReachTheirSetsWithoutASearchOverTheOthers)
{
    struct CountedHandler : UIEventHandler
    {
        explicit CountedHandler(int32* runs) : runs(runs) {}
        void execute() override { ++*runs; }
        void stop(bool) override {}
        int32* runs;
    };
    auto work = [](int32_t n) {
        UIEventCollection events;
        std::vector<CmRef<UView>> views;
        // Sized in full before any handler is made, because each handler keeps the address of its
        // counter and a later growth of the vector would move the counters.
        std::vector<int32> runs(size_t(n), 0);
        for (int32_t i = 0; i < n; ++i)
            views.push_back(CmRef<UView>::adopt(new UView(URect(0, 0, 1, 1), "v")));
        // Taken after the views exist, so the count covers only the work of adding, running and
        // removing handlers.
        const int64_t before = cmElementVisits();
        for (int32_t i = 0; i < n; ++i)
            events.addHandler(views[size_t(i)], UIEventCollection::kSwitchOn, new CountedHandler(&runs[size_t(i)]));
        for (int32_t i = 0; i < n; ++i)
            EXPECT_TRUE(events.runEvent(views[size_t(i)], UIEventCollection::kSwitchOn));
        for (int32_t i = 0; i < n; i += 2)
            events.removeView(views[size_t(i)]);
        // The even views were removed above and answer false; the odd ones run a second time. For
        // n = 4 the counters end as 1, 2, 1, 2.
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(events.runEvent(views[size_t(i)], UIEventCollection::kSwitchOn), i % 2 == 1) << i;
        const int64_t visits = cmElementVisits() - before;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(runs[size_t(i)], i % 2 == 1 ? 2 : 1) << i;
        return visits;
    };
    std::string shown;
    // A search through all sets for each view would cost about n times n visits and break the n
    // log n bound.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 300, 10, shown)) << shown;
}

// Shares one window with the tests: left holds inner, right stands beside them, and plain is the
// one view without handlers. The collection here is the fixture's own, not the process-wide one,
// so tests that need the shared collection fetch it themselves.
class UIEventMouse : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 300, 200), 0, "events"));
        left = addView(window, URect(10, 10, 110, 110), "left");
        // The frame is in left's coordinates: left starts at (10, 10), so inner covers (20, 20) to
        // (60, 60) of the window.
        inner = addView(left, URect(10, 10, 50, 50), "inner");
        right = addView(window, URect(150, 10, 250, 110), "right");
        plain = addView(window, URect(10, 150, 110, 190), "plain");
        // Kinds 0 to 3 are the mouse events, so each of the three views logs over, out, down and
        // up under its own title, as in "left onMouseover runs".
        for (UView* view : {left, inner, right})
            for (int32 kind = 0; kind < 4; ++kind)
                events.addHandler(view, kind,
                                  new LogHandler((view->getTitle().text() + std::string(" ") +
                                                  UIEventCollection::getAttributeName(kind)).c_str(),
                                                 &log));
        events.setMouseEventsOn(true);
        window->show();
    }
    void TearDown() override
    {
        // The window and its views go before the base fixture takes down what its SetUp made.
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    static UView* addView(UView* parent, const URect& frame, const char* name)
    {
        // The returned pointer is for use only while the view stays in its parent. A test that
        // removes a view also drops the remaining reference with decRef().
        UView* view = new UView(frame, name);
        parent->addView(view);
        return view;
    }

    // Declared before events and so destroyed after it: the handlers released with the collection
    // still have a log to write "gone" to.
    Log log;
    UIEventCollection events;
    CmRef<UWindow> window;
    UView* left = nullptr;
    UView* inner = nullptr;
    UView* right = nullptr;
    UView* plain = nullptr;
};

TEST_F(UIEventMouse, MovesRunOverAndOutAsThePointerChangesViews)
{
    struct Move
    {
        UPoint where;
        Log log;
        UView* hover;
    };
    // Each row starts from the view the previous one left under the pointer. Going from left to
    // inner runs left's out handler first, which stops left's over handler, and then inner's over
    // handler. Plain has no handlers but still becomes the hover view, so returning from it to
    // right logs no out event for plain; right's own out handler is still running and is stopped
    // first.
    const Move moves[] = {
        {UPoint(100, 100), {"left onMouseover runs"}, left},
        {UPoint(101, 101), {}, left},
        {UPoint(30, 30), {"left onMouseover stops now", "left onMouseout runs", "inner onMouseover runs"}, inner},
        {UPoint(200, 50), {"inner onMouseover stops now", "inner onMouseout runs", "right onMouseover runs"}, right},
        {UPoint(50, 170), {"right onMouseover stops now", "right onMouseout runs"}, plain},
        {UPoint(200, 50), {"right onMouseout stops now", "right onMouseover runs"}, right},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(std::to_string(m.where.h) + "," + std::to_string(m.where.v));
        events.mouseMoved(window, m.where);
        EXPECT_EQ(m.log, take(log));
        EXPECT_EQ(m.hover, events.getHoverView());
    }
    // The last move left right as the hover view, so removing it has to clear both hover pointers,
    // which would otherwise refer to a view the collection no longer knows.
    events.removeView(right);
    EXPECT_EQ(events.getHoverView(), nullptr) << "the hover view went";
    EXPECT_EQ(events.getHoverSet(), nullptr);
}

TEST_F(UIEventMouse, PressesAndReleasesReachTheDeepestViewWithHandlers)
{
    right->hide();
    struct Press
    {
        UPoint where;
        Log log;
    };
    // Each point gets a press and then a release, so a view's up handler stops its down handler
    // before it runs. The up handler then stays running; a second row on the same view would
    // therefore begin with "onMouseup stops now".
    const Press presses[] = {
        {UPoint(30, 30), {"inner onMousedown runs", "inner onMousedown stops now", "inner onMouseup runs"}},
        {UPoint(100, 100), {"left onMousedown runs", "left onMousedown stops now", "left onMouseup runs"}},
        {UPoint(200, 50), {}},  // hidden
        {UPoint(50, 170), {}},  // no handlers
        {UPoint(290, 190), {}}, // the window's own area
    };
    for (const Press& p : presses) {
        SCOPED_TRACE(std::to_string(p.where.h) + "," + std::to_string(p.where.v));
        events.mouseDown(window, p.where);
        events.mouseUp(window, p.where);
        EXPECT_EQ(p.log, take(log));
    }
    // The point counts in the coordinates of the starting view: (30, 30) in the window is (20, 20)
    // in left, and both reach inner. (80, 80) lies in left but outside inner, which ends at 50.
    EXPECT_EQ(events.findHandlerSet(window, UPoint(30, 30)), events.getHandlerSet(inner));
    EXPECT_EQ(events.findHandlerSet(left, UPoint(20, 20)), events.getHandlerSet(inner));
    EXPECT_EQ(events.findHandlerSet(left, UPoint(80, 80)), nullptr) << "the starting view's own set is not used";
}

TEST_F(UIEventMouse, DestroyingAViewForgetsItsHandlers)
{
    // A destroyed view reports to the process-wide collection, so this test uses that one and not
    // the fixture's.
    UIEventCollection* shared = UIEventCollection::getInstance();
    UView* gone = addView(window, URect(0, 0, 5, 5), "gone");
    shared->addHandler(gone, UIEventCollection::kSwitchOn, new LogHandler("gone on", &log));
    shared->setMouseEventsOn(true);
    // The view has only a switch handler, so the move runs nothing, but it makes the view the
    // hover view whose removal is checked below.
    shared->mouseMoved(window, UPoint(2, 2));
    EXPECT_EQ(shared->getHoverView(), gone);
    take(log);
    window->removeView(gone);
    // Drops the last reference after the window has let go of the view; its destruction is what
    // removes the handlers, as the test never calls the collection's removeView().
    gone->decRef();
    EXPECT_EQ(take(log), Log{"gone on gone"});
    EXPECT_EQ(shared->getHoverView(), nullptr);
    // The collection outlives the test, so its mouse dispatch is turned off again for the tests
    // that follow.
    shared->setMouseEventsOn(false);
}

class UIEventAnimation : public uctest::ControllerFixture
{
};

TEST_F(UIEventAnimation, PlaysOnTheAnimatedBitmapUntilItEnds)
{
    auto view = CmRef<UView>::adopt(new UView(URect(0, 0, 20, 20), "switch"));
    auto bitmap = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(nullptr));
    auto animation = CmRef<CountedAnimation>::adopt(new CountedAnimation(view, 2));
    UAnimationExecutor* executor = new UAnimationExecutor(animation, bitmap);
    EXPECT_STREQ(executor->getClassName(), "UAnimationExecutor");
    UIEventCollection events;
    // The set takes over the only reference the test had; the raw pointer serves for comparisons
    // while the executor stays in its slot.
    events.addHandler(view, UIEventCollection::kSwitchOn, executor);
    UIEventHandlerSet* set = events.getHandlerSet(view);

    events.runEvent(view, UIEventCollection::kSwitchOn);
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(bitmap->getDrawer(), animation.get());
    EXPECT_EQ(set->getRunning(), executor);

    // With two steps the first tick leaves one and playing goes on. The second ends the animation,
    // whose signal makes the executor give the bitmap back its own drawing and clear itself from
    // the set.
    animation->tick();
    EXPECT_EQ(set->getRunning(), executor) << "one step left";
    animation->tick();
    EXPECT_FALSE(animation->isRunning());
    EXPECT_EQ(bitmap->getDrawer(), nullptr) << "the bitmap draws itself again";
    EXPECT_EQ(set->getRunning(), nullptr) << "the handler finished";

    // Switching off without an off handler asks the animation to end at its next stopping point.
    animation->steps = 100;
    // The same executor can play again after its end. With 100 steps left, the animation cannot
    // run out by itself, so the checks below see only the effect of the stop request.
    events.runEvent(view, UIEventCollection::kSwitchOn);
    events.runEvent(view, UIEventCollection::kSwitchOff);
    EXPECT_TRUE(animation->isStopRequested());
    // No tick has come since the request, so the animation has not yet reached a point where it
    // may end.
    EXPECT_TRUE(animation->isRunning());
    // A new handler for the kind stops it at once.
    Log log;
    // Replacing the running executor stops it with atOnce set, so the animation ends without
    // another tick. The set releases the executor here.
    events.addHandler(view, UIEventCollection::kSwitchOn, new LogHandler("other", &log));
    EXPECT_FALSE(animation->isRunning());
}

TEST_F(UIEventMouse, WindowsDispatchTheirMouseToTheSharedCollectionOnlyWhileItIsOn)
{
    UIEventCollection* shared = UIEventCollection::getInstance();
    // The pad's handlers go into the shared collection only, because that is the one a window
    // passes its mouse calls to.
    UView* pad = addView(window, URect(200, 150, 290, 190), "pad");
    for (int32 kind = 0; kind < 4; ++kind)
        shared->addHandler(pad, kind,
                           new LogHandler((std::string("pad ") + UIEventCollection::getAttributeName(kind)).c_str(), &log));
    struct Case
    {
        bool on;
        Log log;
    };
    // The row with dispatch off comes first and must log nothing. In the second row the move makes
    // pad the hover view, and press and release then each stop the handler started before them.
    const Case cases[] = {
        {false, {}},
        {true, {"pad onMouseover runs", "pad onMouseover stops now", "pad onMousedown runs", "pad onMousedown stops now",
                "pad onMouseup runs"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on ? "on" : "off");
        shared->setMouseEventsOn(c.on);
        window->onMouseMove(UPoint(250, 170));
        window->onMouseDown(UPoint(250, 170));
        window->onMouseUp(UPoint(250, 170));
        EXPECT_EQ(c.log, take(log));
    }
    shared->setMouseEventsOn(false);
    // The pad's handlers write to this fixture's log, so the view is destroyed here to take them
    // out of the shared collection before the log goes.
    window->removeView(pad);
    pad->decRef();
    EXPECT_EQ(shared->getHoverView(), nullptr);
    take(log);
}
