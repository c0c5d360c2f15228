// Tool tips: the collection keeps one active tip, the topmost view under the mouse that has one, and lets
// it go when the mouse leaves, the text changes, or the view hides, leaves or goes; tips join their lines
// with commas; none shows over the control being edited. The tip display mirrors the tip into its value.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/display/UToolTip.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace utooltiptest {

// A view whose tip the test sets: point-dependent texts change between moves; `always` has a tip even
// when its text is empty.
class TipView : public UView
{
public:
    TipView(const URect& frame, const char* tip, bool always = false) : UView(frame), text(tip), always(always) {}
    // Copies the current text on each call, so a test can change text between two mouse moves and
    // see whether the collection asks again.
    CmCString& getToolTip(CmCString& out) const override
    {
        out = text.c_str();
        return out;
    }
    // Having a tip and having a text are separate answers, which lets a view present an empty tip
    // as its own.
    bool hasToolTip() const override { return always || !text.empty(); }
    std::string text;
    bool always;
};

// Notes what it is told.
class Listener : public UToolTipListener
{
public:
    // The three lists grow together, so one index gives the view, window and position of the same
    // call. The pointers are just noted and not owned.
    void showTip(UWindow* window, const UPoint& position, UView* view) override
    {
        shown.push_back(view);
        windows.push_back(window);
        positions.push_back(position);
    }
    void hideTip(UWindow*, UView* view) override { hidden.push_back(view); }
    std::vector<UView*> shown;
    std::vector<UWindow*> windows;
    std::vector<UPoint> positions;
    std::vector<UView*> hidden;
};

// Gives each test a window of 300 by 200 and a collection of its own. Tests about views that end
// and about the display use the process-wide collection instead, as that is the one they are
// expected to reach.
class ToolTipTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 300, 200), 0));
        window->setFlag(UView::kVisible, true); // as a shown window: its views count as visible
        // Both flags are on by default here; the test of the listener flag takes one away.
        collection.setFlags(UToolTipCollection::kRegisterNative | UToolTipCollection::kTellListeners);
    }
    void TearDown() override
    {
        // The active tip points to a view in the window, so it is let go before the window is.
        collection.hideCurrent();
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // Returns the view with its own type, so that a test can create and place it in one
    // expression. Without a parent the view goes straight into the window. A test that takes a
    // view out again has to release it itself.
    template <class T> T* place(T* view, UView* parent = nullptr)
    {
        (parent ? parent : window.get())->addView(view);
        return view;
    }

    CmRef<UWindow> window;
    UToolTipCollection collection;
};

TEST_F(ToolTipTest, TheTopmostViewWithATipUnderTheMouseIsTheActiveOne)
{
    TipView* back = place(new TipView(URect(0, 0, 200, 100), "back"));
    TipView* front = place(new TipView(URect(50, 20, 150, 80), "front"));
    UView* plain = place(new UView(URect(60, 30, 100, 50)), front); // no tip: the tip of the view below shows
    (void)plain;
    struct Case
    {
        UPoint at;
        UView* view;
        const char* text;
    };
    // Back covers 0 to 200 by 0 to 100 and front 50 to 150 by 20 to 80. The point 70, 30 lies in
    // both and goes to front, which was added later; 160, 90 is past front's right edge and falls
    // to back; 250, 150 is outside both and leaves no current view.
    const Case cases[] = {
        {UPoint(10, 10), back, "back"},   {UPoint(70, 30), front, "front"}, {UPoint(115, 35), front, "front"},
        {UPoint(250, 150), nullptr, ""}, {UPoint(160, 90), back, "back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.at.h << "," << c.at.v);
        // The answer is true even where no view has a tip, so it does not tell whether a tip was
        // found.
        EXPECT_TRUE(collection.mouseMoved(window.get(), c.at));
        EXPECT_EQ(c.view, collection.getCurrentView());
        EXPECT_STREQ(c.text, collection.getCurrentText().text());
    }
}

TEST_F(ToolTipTest, TheTipStaysWhileItsTextStaysAndChangesWithIt)
{
    TipView* view = place(new TipView(URect(0, 0, 100, 100), "first"));
    Listener listener;
    collection.addListener(&listener);
    collection.mouseMoved(window.get(), UPoint(10, 10));
    collection.mouseMoved(window.get(), UPoint(20, 30));
    EXPECT_EQ(1u, listener.shown.size()) << "the same text keeps the active tip";
    // Changing the text sends no notice by itself; the next mouse move compares it with the active
    // one. That second showing carries the new position, 25, 30.
    view->text = "second";
    collection.mouseMoved(window.get(), UPoint(25, 30));
    EXPECT_STREQ("second", collection.getCurrentText().text());
    ASSERT_EQ(2u, listener.shown.size());
    EXPECT_EQ(view, listener.shown[1]);
    EXPECT_EQ(window.get(), listener.windows[1]);
    EXPECT_EQ(UPoint(25, 30), listener.positions[1]);
    // The listener is local while the collection lasts until after TearDown, which hides the
    // current tip, so it has to be taken off first.
    collection.removeListener(&listener);
}

TEST_F(ToolTipTest, NeighboursWithTheSameTextEachGetTheTip)
{
    TipView* left = place(new TipView(URect(0, 0, 50, 50), "Delete"));
    TipView* right = place(new TipView(URect(50, 0, 100, 50), "Delete"));
    collection.mouseMoved(window.get(), UPoint(10, 10));
    EXPECT_EQ(left, collection.getCurrentView());
    collection.mouseMoved(window.get(), UPoint(60, 10));
    // The texts are equal, so comparing texts alone would keep the tip at the left view. The view
    // has to be compared as well.
    EXPECT_EQ(right, collection.getCurrentView()) << "the registration follows the view under the mouse";
}

TEST_F(ToolTipTest, LinesAreJoinedWithCommasAndTheJoinedTipStays)
{
    place(new TipView(URect(0, 0, 100, 100), "one\ntwo\nthree"));
    Listener listener;
    collection.addListener(&listener);
    collection.mouseMoved(window.get(), UPoint(10, 10));
    EXPECT_STREQ("one,two,three", collection.getCurrentText().text());
    // The view still gives its text with line breaks. Compared unjoined with the stored
    // "one,two,three" it would look changed on each move and be shown again and again.
    collection.mouseMoved(window.get(), UPoint(11, 10));
    EXPECT_EQ(1u, listener.shown.size()) << "an unchanged two-line tip is not registered again";
    collection.removeListener(&listener);
}

TEST_F(ToolTipTest, AnEmptyTipClearsThePreviousOneAndBecomesCurrent)
{
    TipView* full = place(new TipView(URect(0, 0, 50, 50), "tip"));
    // The third argument makes this view claim a tip although its text is empty. It therefore
    // takes over as current and clears "tip", where a view without a tip would not become current.
    TipView* empty = place(new TipView(URect(50, 0, 100, 50), "", true));
    collection.mouseMoved(window.get(), UPoint(10, 10));
    EXPECT_EQ(full, collection.getCurrentView());
    collection.mouseMoved(window.get(), UPoint(60, 10));
    EXPECT_EQ(empty, collection.getCurrentView());
    EXPECT_STREQ("", collection.getCurrentText().text());
}

TEST_F(ToolTipTest, AViewThatHidesLeavesOrGoesTakesItsTipAlong)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing; each gets
        // the window and the view as arguments.
        void (*end)(UWindow* window, UView* view);
    };
    // The three ways differ in what they leave behind: hiding keeps the view in the window,
    // calling removed tells the view it has left though the window still lists it, and the last
    // takes it out and drops its last reference.
    const Case cases[] = {
        {"hidden", [](UWindow*, UView* view) { view->hide(); }},
        {"removed", [](UWindow*, UView* view) { view->removed(view->getParent()); }},
        {"destroyed", [](UWindow* window, UView* view) { window->removeView(view); view->release(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TipView* view = place(new TipView(URect(0, 0, 100, 100), "tip"));
        UToolTipCollection& process = *UToolTipCollection::getInstance();
        process.mouseMoved(window.get(), UPoint(10, 10));
        ASSERT_EQ(view, process.getCurrentView());
        c.end(window.get(), view);
        // No mouse move comes between the end of the view and this check, so the tip must have
        // been dropped by the view's ending itself. Otherwise the collection would keep a pointer
        // to a destroyed view in the third case.
        EXPECT_EQ(nullptr, process.getCurrentView());
        EXPECT_STREQ("", process.getCurrentText().text());
        EXPECT_TRUE(process.hideCurrent()) << "nothing left to hide";
        // Clears away a view that is still in the window, so that the next case starts with its
        // own view alone.
        if (window->containsView(view))
            window->removeView(view), view->release();
    }
}

TEST_F(ToolTipTest, OverTheControlBeingEditedThePreviousTipStays)
{
    TipView* other = place(new TipView(URect(0, 0, 50, 50), "other"));
    TipView* edited = place(new TipView(URect(50, 0, 100, 50), "edited"));
    collection.mouseMoved(window.get(), UPoint(10, 10));
    // Edit focus is set after the first tip is active, so there is a previous tip to keep when the
    // mouse moves onto the edited view.
    controller()->setEditFocusView(edited);
    collection.mouseMoved(window.get(), UPoint(60, 10));
    EXPECT_EQ(other, collection.getCurrentView());
    EXPECT_STREQ("other", collection.getCurrentText().text());
    // The controller is made to forget the view before TearDown lets the window go.
    controller()->setEditFocusView(nullptr);
}

TEST_F(ToolTipTest, WithoutTheListenerFlagListenersHearNothing)
{
    place(new TipView(URect(0, 0, 100, 100), "tip"));
    Listener listener;
    collection.addListener(&listener);
    // Replaces the flags from SetUp, so telling listeners is now off. The flag governs the notices
    // alone: the current text is still kept, as the last check shows.
    collection.setFlags(UToolTipCollection::kRegisterNative);
    collection.mouseMoved(window.get(), UPoint(10, 10));
    EXPECT_TRUE(listener.shown.empty());
    EXPECT_STREQ("tip", collection.getCurrentText().text());
    collection.removeListener(&listener);
}

TEST_F(ToolTipTest, RefreshingAtTheMouseTellsTheListenersAboutTheViewThere)
{
    // Lets the test place the cursor itself, as refreshAtMouse is given no position.
    uctest::ScriptedInput input;
    TipView* view = place(new TipView(URect(0, 0, 100, 100), "tip"));
    Listener listener;
    collection.addListener(&listener);
    input.cursor = UPoint(30, 40); // the window lies at the screen's origin
    // Tells listeners about the view at the cursor but leaves the current view unset, unlike
    // mouseMoved, which does both.
    collection.refreshAtMouse(window.get());
    ASSERT_EQ(1u, listener.shown.size());
    EXPECT_EQ(view, listener.shown[0]);
    EXPECT_EQ(UPoint(30, 40), listener.positions[0]);
    EXPECT_EQ(nullptr, collection.getCurrentView()) << "refreshing registers nothing";
    // Outside the 100 by 100 view, so the list of showings stays at one.
    input.cursor = UPoint(250, 150);
    collection.refreshAtMouse(window.get());
    EXPECT_EQ(1u, listener.shown.size()) << "no tip view there";
    collection.removeListener(&listener);
}

TEST_F(ToolTipTest, TheDisplayMirrorsTheTipAndFollowsTheMouse)
{
    uctest::ScriptedInput input;
    TipView* view = place(new TipView(URect(0, 0, 100, 100), "hello"));
    // Made before any tip is active, so its value starts out empty and fills when the process-wide
    // collection shows a tip.
    auto display = CmRef<UToolTipDisplay>::adopt(new UToolTipDisplay());
    UStringValue* value = static_cast<UStringValue*>(display->getObjectByName("tipValue"));
    ASSERT_EQ(display->getTipValue(), value);
    EXPECT_EQ(nullptr, display->getObjectByName("other"));
    EXPECT_STREQ("", value->getText().text());

    UToolTipCollection& process = *UToolTipCollection::getInstance();
    process.mouseMoved(window.get(), UPoint(10, 10));
    EXPECT_EQ(view, display->getTipView());
    EXPECT_STREQ("hello", value->getText().text());

    // An idle pass with the mouse elsewhere asks the view again.
    view->text = "moved";
    input.cursor = UPoint(40, 40);
    // No mouseMoved is sent here. The idle pass alone has to notice that the cursor has left 10,
    // 10 and ask the view for its text, which has changed to "moved" meanwhile.
    controller()->idle(false);
    EXPECT_STREQ("moved", value->getText().text());

    // The view goes: the tip ends and the value empties.
    window->removeView(view);
    view->release();
    // The display has to forget the view along with the collection, or its pointer would outlive
    // the view released just above.
    EXPECT_EQ(nullptr, display->getTipView());
    EXPECT_STREQ("", value->getText().text());
    FMessage other("Timer");
    // A message the display does not handle is answered with 0.
    EXPECT_EQ(0, display->handleMessage(other));
}

} // namespace utooltiptest
