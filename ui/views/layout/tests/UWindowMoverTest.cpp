// The window mover and resize handle, driven through the scripted input: which press moves or resizes,
// the resize loop's limits, Escape and the size cursors, and the move pinned to the desktop.
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UWindowMover.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace {

// The left button held while the script runs: every button poll moves the mouse to the next point; after
// the last one the button is released (or Escape pressed).
class DragScript : public uctest::ScriptedInput
{
public:
    bool isKeyDown(int32 virtualKey) override
    {
        // Only left-button polls advance the script, because the test for VK_LBUTTON comes before
        // polls++ and short-circuits for other keys. With a one-point path, poll 1 reports the
        // starting point, poll 2 moves the cursor and poll 3 releases the button.
        if (virtualKey == VK_LBUTTON && !polls++) {
            // The first poll sees the starting point.
        } else if (virtualKey == VK_LBUTTON) {
            if (next < path.size()) {
                cursor = path[next++];
            } else if (escapeAtEnd) {
                // The left button stays down in this branch, so a loop under test can end only by
                // noticing Escape, not by a release.
                down[VK_ESCAPE] = true;
            } else {
                down[VK_LBUTTON] = false;
            }
        }
        // The base class answers after the script has changed the state, so the poll that releases
        // the button already reports it as up.
        return uctest::ScriptedInput::isKeyDown(virtualKey);
    }

    std::vector<UPoint> path;
    // next and polls carry over from one drag to the next. A test that runs several drags has to
    // set both back to 0.
    size_t next = 0;
    int polls = 0;
    bool escapeAtEnd = false;
};

// Gives null when no cursor is set, so a comparison fails cleanly instead of dereferencing a null
// cursor.
HCURSOR cursorHandle(UController* ui) { return ui->getCursor() ? ui->getCursor()->getHandle() : nullptr; }

class UWindowMoverTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        input = new DragScript();
        mover = CmRef<UWindowMover>::adopt(new UWindowMover());
    }
    void TearDown() override
    {
        // The mover and the input go before the base fixture is torn down, the reverse of the
        // order in SetUp.
        mover = nullptr;
        delete input;
        uctest::ControllerFixture::TearDown();
    }
    // A window without native window at the screen origin: its frame is what the mover sets, and screen
    // points are its local points.
    CmRef<UWindow> makeWindow(uint32 style)
    {
        auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 150), style));
        // The four numbers serve as minimum width, minimum height, maximum width and maximum
        // height, not as a position: the window may be 120 to 400 wide and 80 to 300 high.
        window->setSizeLimits(URect(120, 80, 400, 300));
        return window;
    }
    // Sets the cursor, the polled button state and the recorded press together so that they agree.
    // Only the recorded press carries the buttons argument; VK_LBUTTON is held down even for a
    // secondary press.
    void press(const UPoint& screen, int32 buttons = UController::kPrimaryButton)
    {
        input->cursor = screen;
        input->down[VK_LBUTTON] = true;
        UController::setMouseDown(screen, buttons);
    }

    // Owned by the fixture through a plain pointer: made in SetUp and deleted in TearDown.
    DragScript* input = nullptr;
    CmRef<UWindowMover> mover;
};

const uint32 kResizable = UWindowMover::kResizable | UWindowMover::kResizableGroup;

} // namespace

TEST_F(UWindowMoverTest, TheBorderHitTestAndItsCursors)
{
    auto window = makeWindow(kResizable);
    struct Case
    {
        UPoint where;
        int32 h;
        int32 v;
        LPCSTR cursor;
    };
    // The signs name the edge that would move: -1 for left or top, 1 for right or bottom, 0 for
    // neither. In the 200 by 150 window, x = 197 is 3 pixels from the right edge, while y = 20 is
    // already too far from the top to count, hence 1, 0.
    const Case cases[] = {
        {UPoint(197, 20), 1, 0, IDC_SIZEWE},
        {UPoint(100, 2), 0, -1, IDC_SIZENS},
        {UPoint(2, 2), -1, -1, IDC_SIZENWSE},
        {UPoint(198, 2), 1, -1, IDC_SIZENESW},
        {UPoint(100, 80), 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.where.h << "," << c.where.v);
        // 9 is not a possible result, so the interior case proves that the hit test writes zeros
        // rather than leaving its outputs alone.
        int32 h = 9;
        int32 v = 9;
        mover->hitTestBorder(window.get(), c.where, h, v);
        EXPECT_EQ(h, c.h);
        EXPECT_EQ(v, c.v);
        // Clears the cursor left by the previous case, which could otherwise satisfy the check
        // below.
        controller()->setCursor(nullptr, nullptr);
        EXPECT_EQ(mover->onMouseOver(window.get(), c.where), c.cursor != nullptr);
        if (c.cursor) {
            // Handles can be compared directly because LoadCursor returns the same shared handle
            // each time for a predefined system cursor.
            EXPECT_EQ(cursorHandle(controller()), LoadCursorA(nullptr, c.cursor));
        }
    }
}

TEST_F(UWindowMoverTest, APressNearTheRightEdgeResizesToTheRightOnly)
{
    auto window = makeWindow(kResizable);
    press(UPoint(197, 20)); // 3 pixels from the right edge, 20 below the top
    // The mouse ends 50 pixels right of the press, so the width grows from 200 to 250. It also
    // ends 50 pixels lower, which must not change the height because the press took only the right
    // edge.
    input->path = {UPoint(217, 40), UPoint(247, 70)};
    EXPECT_TRUE(mover->onMouseDown(window.get()));
    EXPECT_EQ(window->getFrame(), URect(0, 0, 250, 150));
    EXPECT_EQ(input->down[VK_LBUTTON], false) << "the loop ran until the button was released";
}

TEST_F(UWindowMoverTest, TheLimitsHoldTheMovingEdgeBack)
{
    struct Case
    {
        const char* name;
        UPoint pressAt;
        UPoint releaseAt;
        URect expected;
    };
    // Each drag overshoots a limit and the opposite edge must stay put. For the left edge, 149
    // pixels to the right would leave a width of 51; the minimum of 120 holds it at 200 - 120 =
    // 80. For the top edge, the maximum height of 300 gives 150 - 300 = -150.
    const Case cases[] = {
        {"left edge past the minimum: the right edge stays", UPoint(1, 75), UPoint(150, 75), URect(80, 0, 200, 150)},
        {"right edge past the maximum", UPoint(199, 75), UPoint(700, 75), URect(0, 0, 400, 150)},
        {"bottom edge past the minimum", UPoint(100, 149), UPoint(100, 10), URect(0, 0, 200, 80)},
        {"top edge past the maximum", UPoint(100, 1), UPoint(100, -400), URect(0, -150, 200, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow(kResizable);
        // Rewinds the script for this case. With next still at 1, a one-point path would count as
        // used up and the button would be released without any movement.
        input->next = 0;
        input->polls = 0;
        press(c.pressAt);
        input->path = {c.releaseAt};
        EXPECT_TRUE(mover->onMouseDown(window.get()));
        EXPECT_EQ(window->getFrame(), c.expected);
    }
}

TEST_F(UWindowMoverTest, EscapeRestoresTheStartingFrame)
{
    auto window = makeWindow(kResizable);
    // One pixel from both the right and the bottom edge, so the press takes the corner. The path
    // would make the window 251 by 191 before Escape puts the old frame back.
    press(UPoint(199, 149));
    input->path = {UPoint(250, 190)};
    input->escapeAtEnd = true;
    EXPECT_TRUE(mover->onMouseDown(window.get()));
    EXPECT_EQ(window->getFrame(), URect(0, 0, 200, 150));
}

TEST_F(UWindowMoverTest, WhatAPressDoesByStyleStateAndButton)
{
    struct Case
    {
        const char* name;
        uint32 style;
        bool maximized;
        int32 buttons;
        bool taken;
        bool moving;
    };
    // The maximized case has both the movable and the resizable styles, so only the window state
    // can be the reason for the refusal. In the secondary button case, only the recorded press
    // differs from the first one.
    const Case cases[] = {
        {"interior of a movable window", UWindowMover::kMovable, false, UController::kPrimaryButton, true, true},
        {"not movable", 0, false, UController::kPrimaryButton, false, false},
        {"the secondary button", UWindowMover::kMovable, false, UController::kSecondaryButton, false, false},
        {"maximized", UWindowMover::kMovable | kResizable, true, UController::kPrimaryButton, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = makeWindow(c.style);
        if (c.maximized)
            window->setStateBits(UWindow::kMaximized, true);
        press(UPoint(100, 70), c.buttons);
        input->path = {UPoint(300, 70)};
        EXPECT_EQ(mover->onMouseDown(window.get()), c.taken);
        EXPECT_EQ(mover->isMoving(), c.moving);
        // Runs in every case, also where no move began, so stopMove has to accept that. The mover
        // is shared by the cases, and a move left running would spoil the next one.
        mover->stopMove();
        EXPECT_FALSE(mover->isMoving());
        if (!c.taken) {
            EXPECT_EQ(window->getFrame(), URect(0, 0, 200, 150));
        }
    }
}

TEST_F(UWindowMoverTest, AMoveFollowsTheMousePinnedToTheDesktop)
{
    auto window = makeWindow(UWindowMover::kMovable);
    // The press point fixes where the window is held: 50 right of and 20 below its corner. With
    // the cursor at (80, 50), the corner therefore goes to (30, 30).
    press(UPoint(50, 20));
    mover->startMove(window.get());
    input->cursor = UPoint(80, 50);
    mover->moveStep(window.get());
    EXPECT_EQ(window->getFrame().left, 30);
    EXPECT_EQ(window->getFrame().top, 30);
    const URect screen = UDesktop::getScreenRect();
    // A cursor beyond the desktop counts as its last pixel, right - 1 and bottom - 1, and the hold
    // offset is then subtracted. On a screen 1920 wide, the left edge would end at 1919 - 50 =
    // 1869.
    input->cursor = UPoint(screen.right + 500, screen.bottom + 500);
    mover->moveStep(window.get());
    EXPECT_EQ(window->getFrame().left, screen.right - 1 - 50);
    EXPECT_EQ(window->getFrame().top, screen.bottom - 1 - 20);
    mover->stopMove();
    input->cursor = UPoint(10, 10);
    EXPECT_FALSE(mover->moveStep(window.get())) << "no move after the stop";
    // The same value as before the stop, right - 1 - 50, although the cursor is now at (10, 10).
    EXPECT_EQ(window->getFrame().left, screen.right - 51);

    // The results expected from disable and enable, true and then false, match whether the mover
    // was enabled before each call.
    EXPECT_TRUE(mover->disable());
    mover->startMove(window.get());
    EXPECT_FALSE(mover->isMoving()) << "a disabled mover does not move";
    EXPECT_FALSE(mover->enable());
}

TEST_F(UWindowMoverTest, AResizeHandleResizesTheCornerWithTheDiagonalCursor)
{
    // The handle works through the global mover, not the fixture's own one, as the last check of
    // this test shows.
    UWindowMover::createGlobal();
    // Style 0 has no resize flags, so the resize below comes from the handle alone.
    auto window = makeWindow(0);
    // Covers the bottom right 15 by 15 pixels. The two 1s are the directions, right and bottom,
    // with the same meaning as in the border hit test.
    UResizeHandle* handle = new UResizeHandle(URect(185, 135, 200, 150), 1, 1);
    window->addView(handle);
    EXPECT_STREQ(handle->getClassName(), "UView");
    EXPECT_TRUE(handle->onMouseEnter(UPoint(2, 2)));
    EXPECT_EQ(cursorHandle(controller()), LoadCursorA(nullptr, IDC_SIZENWSE));
    // The screen point (195, 145) is (10, 10) inside the handle, whose corner is at (185, 135).
    // The path adds 10 and 20 pixels, which gives 210 by 170.
    press(UPoint(195, 145));
    input->path = {UPoint(205, 165)};
    EXPECT_TRUE(handle->onMouseDown(UPoint(10, 10)));
    EXPECT_EQ(window->getFrame(), URect(0, 0, 210, 170));
    UWindowMover::releaseGlobal();
    EXPECT_FALSE(handle->onMouseEnter(UPoint(2, 2))) << "no mover, no cursor";
}

namespace {

// A view that takes every press.
class PressTaker : public UView
{
    CM_CLASS_UNREGISTERED(PressTaker, UView)
public:
    explicit PressTaker(const URect& frame) : UView(frame) {}
    bool onMouseDown(const UPoint&) override { return true; }
};

} // namespace

TEST_F(UWindowMoverTest, WindowsHandThePressesNoViewTookToTheMover)
{
    struct Case
    {
        const char* name;
        uint32 style;
        bool withMover;
        bool viewTakes;
        bool held;
        UPoint at;
        bool taken;
        bool moving;
        URect frame;
    };
    // In the first case the frame stays put although the script offers a point 30 pixels away: a
    // press on the background only starts the move, and later mouse moves carry it out. A border
    // press runs its whole loop inside onMouseDown, so its frame has already changed on return.
    const Case cases[] = {
        {"background of a movable window", UWindowMover::kMovable, true, false, true, UPoint(100, 70), true, true,
         URect(0, 0, 200, 150)},
        {"a view takes the press", UWindowMover::kMovable, true, true, true, UPoint(100, 70), true, false,
         URect(0, 0, 200, 150)},
        {"no mover", UWindowMover::kMovable, false, false, true, UPoint(100, 70), false, false, URect(0, 0, 200, 150)},
        {"no button held any more", UWindowMover::kMovable, true, false, false, UPoint(100, 70), false, false,
         URect(0, 0, 200, 150)},
        {"not movable", 0, true, false, true, UPoint(100, 70), false, false, URect(0, 0, 200, 150)},
        // The resize loop follows the path: 30 pixels to the right.
        {"border of a resizable frameless window", kResizable, true, false, true, UPoint(197, 20), true, false,
         URect(0, 0, 230, 150)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The global mover is made and released within each case, so the case without a mover
        // really finds none.
        if (c.withMover)
            UWindowMover::createGlobal();
        auto window = makeWindow(c.style);
        window->show();
        if (c.viewTakes)
            window->addView(new PressTaker(URect(50, 50, 150, 100)));
        input->next = 0;
        input->polls = 0;
        press(c.at);
        // Has to follow press, which sets the button down. The press stays recorded as primary
        // while the poll says the button is up.
        input->down[VK_LBUTTON] = c.held;
        input->path = {UPoint(c.at.h + 30, c.at.v)};
        EXPECT_EQ(window->onMouseDown(c.at), c.taken);
        UWindowMover* global = UWindowMover::getGlobal();
        EXPECT_EQ(global && global->isMoving(), c.moving);
        EXPECT_EQ(window->getFrame(), c.frame);
        // Ends a move that the press may have started before the global mover is released.
        if (global)
            global->stopMove();
        UWindowMover::releaseGlobal();
    }
}

TEST_F(UWindowMoverTest, AMovableWindowFollowsMouseMovesUntilTheButtonIsReleased)
{
    // DragScript would move the cursor and release the button by itself on later polls; the plain
    // scripted input changes only when the test changes it.
    uctest::ScriptedInput held; // the button stays as the test sets it
    auto pressAt = [&](const UPoint& screen) {
        held.cursor = screen;
        held.down[VK_LBUTTON] = true;
        UController::setMouseDown(screen, UController::kPrimaryButton);
    };
    UWindowMover* global = UWindowMover::createGlobal();
    auto window = makeWindow(UWindowMover::kMovable);
    pressAt(UPoint(50, 20));
    ASSERT_TRUE(window->onMouseDown(UPoint(50, 20)));
    held.cursor = UPoint(80, 50);
    EXPECT_TRUE(window->onMouseMove(UPoint(80, 50)));
    EXPECT_EQ(window->getFrame(), URect(30, 30, 230, 180));
    held.down[VK_LBUTTON] = false;
    held.cursor = UPoint(120, 90);
    // The window now stands at (30, 30), so the screen point (120, 90) is the local point (90,
    // 60). The frame must not follow to this point, since the button was already up.
    EXPECT_FALSE(window->onMouseMove(UPoint(90, 60))) << "no button: the drag ends";
    EXPECT_FALSE(global->isMoving());
    EXPECT_EQ(window->getFrame(), URect(30, 30, 230, 180));

    // A release ends the drag as well.
    pressAt(UPoint(40, 40));
    ASSERT_TRUE(window->onMouseDown(UPoint(10, 10)));
    ASSERT_TRUE(global->isMoving());
    window->onMouseUp(UPoint(10, 10));
    EXPECT_FALSE(global->isMoving());

    // Without the drag-by-background flag mouse moves leave the window where it is.
    auto fixed = makeWindow(0);
    pressAt(UPoint(40, 40));
    // Starts the move directly, without the style check a press goes through. This shows that
    // onMouseMove looks at the window's style itself, even while the mover is moving.
    global->startMove(fixed.get());
    held.cursor = UPoint(60, 60);
    EXPECT_FALSE(fixed->onMouseMove(UPoint(60, 60)));
    EXPECT_EQ(fixed->getFrame(), URect(0, 0, 200, 150));
    global->stopMove();
}

// Moves and the release handled late, when the button is already up and the pointer far away: each takes
// the window to where that message happened, with the button it was made with.
TEST_F(UWindowMoverTest, MovesAndTheReleaseHandledLateMoveTheWindowToTheirOwnPlaces)
{
    uctest::ScriptedInput late;
    UWindowMover* global = UWindowMover::createGlobal();
    auto window = makeWindow(UWindowMover::kMovable);
    late.cursor = UPoint(50, 20);
    late.down[VK_LBUTTON] = true;
    UController::setMouseDown(late.cursor, UController::kPrimaryButton);
    ASSERT_TRUE(window->onMouseDown(UPoint(50, 20)));
    // By the time the loop handles them the button is up and the pointer elsewhere.
    late.down[VK_LBUTTON] = false;
    // If the move used the live pointer instead of the message's place, the window's corner would
    // land at (350, 280).
    late.cursor = UPoint(400, 300);
    late.messagePlaceGiven = true;
    late.messagePlace = UPoint(80, 50);
    {
        // Supplies the button state that belongs to the move message, overriding the live state,
        // which is already up. It ends with the block, so the release below is handled without it.
        const UController::MouseMessageScope move{MK_LBUTTON};
        EXPECT_TRUE(window->onMouseMove(UPoint(80, 50)));
    }
    EXPECT_EQ(window->getFrame(), URect(30, 30, 230, 180));
    // The release point is applied before the drag ends: 110 - 50 = 60 and 70 - 20 = 50 give the
    // final corner.
    late.messagePlace = UPoint(110, 70);
    window->onMouseUp(UPoint(110, 70));
    EXPECT_FALSE(global->isMoving());
    EXPECT_EQ(window->getFrame(), URect(60, 50, 260, 200)) << "the window ends where the release puts it";
    UWindowMover::releaseGlobal();
}

TEST_F(UWindowMoverTest, AFramelessResizableWindowShowsTheSizeCursorsOverItsBorder)
{
    auto window = makeWindow(kResizable);
    EXPECT_FALSE(window->onMouseEnter(UPoint(197, 20))) << "no mover";
    UWindowMover::createGlobal();
    // Starts from no cursor, so the size cursor found below must come from entering the border.
    controller()->setCursor(nullptr, nullptr);
    EXPECT_FALSE(window->onMouseEnter(UPoint(100, 70))) << "the interior";
    EXPECT_TRUE(window->onMouseEnter(UPoint(197, 20)));
    EXPECT_EQ(cursorHandle(controller()), LoadCursorA(nullptr, IDC_SIZEWE));
    auto movable = makeWindow(UWindowMover::kMovable);
    EXPECT_FALSE(movable->onMouseEnter(UPoint(197, 20))) << "movable but not resizable";
}

TEST_F(UWindowMoverTest, TheApplicationMakesTheMoverWhenItRunsAndReleasesItWhenItGoes)
{
    // Without this precondition, a mover left from elsewhere would make the check after run
    // meaningless.
    ASSERT_EQ(nullptr, UWindowMover::getGlobal());
    controller()->quit(); // run returns before the loop
    app->run();
    UWindowMover* global = UWindowMover::getGlobal();
    ASSERT_NE(nullptr, global);
    EXPECT_TRUE(global->isEnabled());
    // The test never calls releaseGlobal, so the mover can disappear only through the
    // application's own destruction.
    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(nullptr, UWindowMover::getGlobal());
}
