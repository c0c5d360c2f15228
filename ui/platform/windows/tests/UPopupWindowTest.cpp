// Popup windows and popup lists: native styles, the default frame, auto-close by idle time and by lost
// activation, message popups, and popup lists run in their nested loop with the responder standing in
// for the person (mouse, Return, Esc), placed on the monitor, scrolled while dragging outside the list,
// outlined by their client's shape; on a real display a click on an entry chooses it and a click on
// another window dismisses the list.
#include "core/CmRef.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPopupListWindow.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UScrollView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace upopuptest {

using ResponderScope = uctest::ModalResponderScope;

// These two go into UKeyCode for onKeyDown. The down table of the scripted input is indexed by
// Windows virtual keys such as VK_ESCAPE instead, so the two kinds must not be mixed.
const uint8 kKeyReturn = 4;
const uint8 kKeyEsc = 6;

class PopupTest : public uctest::ControllerFixture
{
protected:
    UDesktop* desktop() { return controller()->getDesktop(); }
    // A popup the test keeps after it closes.
    CmRef<UPopupWindow> makePopup(const URect& frame, uint32 style = 0)
    {
        // Wrapped with the plain constructor and not with adopt(), as the lists and schemes in
        // these tests are: the test's reference comes on top of the one from new, so the object
        // can still be asked for its handle after close().
        UPopupWindow* popup = new UPopupWindow(frame, style, "popup");
        return CmRef<UPopupWindow>(popup);
    }
};

// The style is worked out by a static function from the flags alone, so no controller fixture and
// no window are needed.
TEST(PopupWindowStyle, StyleFlagsGiveTheNativeFrame)
{
    struct Case
    {
        uint32 flags;
        uint32 native;
    };
    // The flags do not simply add up. 0x80 alone gives WS_DLGFRAME, but with 0x10 the result is
    // the same as for 0x10 alone; 0x20 already brings the caption, so adding 0x40 to make 0x60
    // changes nothing.
    const Case cases[] = {
        {0x60, WS_POPUP | WS_CAPTION | WS_SYSMENU},
        {0x40, WS_POPUP | WS_CAPTION},
        {0x20, WS_POPUP | WS_CAPTION | WS_SYSMENU},
        {0x80, WS_POPUP | WS_DLGFRAME},
        {0, WS_POPUP},
        {0x1, WS_POPUP | WS_THICKFRAME},
        {0x4 | 0x8, WS_POPUP | WS_MAXIMIZEBOX | WS_MINIMIZEBOX},
        {0x10, WS_POPUP | WS_CAPTION | WS_SYSMENU},
        {0x80 | 0x10, WS_POPUP | WS_CAPTION | WS_SYSMENU},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.native, UPopupWindow::nativeStyleFor(c.flags)) << std::hex << c.flags;
}

TEST_F(PopupTest, AnEmptyFrameBecomesFiftyByFiftyAtFiftyFiftyInThePopupPlane)
{
    auto popup = makePopup(URect(0, 0, 0, 0));
    HWND handle = popup->getWindowHandle();
    ASSERT_NE(handle, nullptr);
    RECT client;
    GetClientRect(handle, &client);
    // The client corner is what should lie at (50, 50), so the client origin is converted to the
    // screen and the outer rectangle is not used.
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    EXPECT_EQ(50, origin.x);
    EXPECT_EQ(50, origin.y);
    EXPECT_EQ(50, client.right);
    EXPECT_EQ(50, client.bottom);
    // Only the two bits in question are compared, so other extended bits the system may set do not
    // matter.
    EXPECT_EQ(uint32(WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              uint32(GetWindowLongA(handle, GWL_EXSTYLE)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_TRUE(desktop()->getPopupPlane()->containsWindow(popup.get()));
    // The handle was read at the start because the object loses it here; the plane check after it
    // needs the object, which the test's reference keeps alive.
    popup->close();
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(desktop()->getPopupPlane()->containsWindow(popup.get()));
}

TEST_F(PopupTest, AutoCloseWaitsForTheDelayAtIdleAndCanBeStopped)
{
    struct Case
    {
        const char* name;
        int32 delay;
        uint32 elapsed;
        bool stopFirst;
        bool closed;
    };
    // The delays sit on both sides of the limit: 999 of 1000 milliseconds leaves the popup open
    // and exactly 1000 closes it.
    const Case cases[] = {
        {"one millisecond early", 1000, 999, false, false},
        {"at the delay", 1000, 1000, false, true},
        {"long after", 1000, 5000, false, true},
        {"stopped by a zero delay", 1000, 5000, true, false},
        {"a negative delay arms nothing", -5, 5000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the popup is armed, so that the start of the delay and the tick given to
        // onIdle() come from the same scripted clock. No real time has to pass.
        uctest::ScriptedInput input;
        auto popup = makePopup(URect(10, 10, 60, 40));
        popup->setAutoCloseTime(c.delay);
        // A zero delay after a positive one disarms the timer; the 5000 milliseconds that follow
        // must then close nothing.
        if (c.stopFirst)
            popup->setAutoCloseTime(0);
        // Armed only for a positive delay that was not stopped afterwards: -5 gives false, 1000
        // gives true, and 1000 followed by 0 gives false.
        EXPECT_EQ(c.delay > 0 && !c.stopFirst, popup->isAutoCloseArmed());
        popup->onIdle(input.ticks + c.elapsed);
        EXPECT_EQ(c.closed, popup->getWindowHandle() == nullptr);
        // A popup that rightly stayed open is closed by hand, so that it is not left in the popup
        // plane for the next case.
        if (!c.closed)
            popup->close();
    }
}

TEST_F(PopupTest, LosingActivationClosesOnlyWhenAsked)
{
    for (bool asked : {false, true}) {
        auto popup = makePopup(URect(10, 10, 60, 40));
        popup->setStateBits(UWindow::kClosesOnDeactivation, asked);
        popup->onDeactivated();
        EXPECT_EQ(asked, popup->getWindowHandle() == nullptr) << asked;
        // The bit is clear in both cases: without asking it was not set, and with asking the
        // deactivation has used it up.
        EXPECT_EQ(0u, popup->getState() & UWindow::kClosesOnDeactivation);
        if (!asked)
            popup->close();
    }
}

TEST_F(PopupTest, ASecondMessageClosesTheFirstAndMessagesAreCentredLabels)
{
    UPopupWindow* first = UPopupWindow::showMessage("first message", 0);
    ASSERT_NE(first, nullptr);
    // The handle is kept because the test holds no reference to the first message. Once the second
    // one has closed it, the pointer must not be used any more, but IsWindow() can still be asked
    // about the handle.
    HWND firstHandle = first->getWindowHandle();
    ASSERT_TRUE(IsWindow(firstHandle));
    EXPECT_TRUE(first->isVisible());
    EXPECT_NE(0u, first->getState() & UWindow::kClosesOnDeactivation);
    EXPECT_FALSE(first->isAutoCloseArmed()) << "a delay of 0 leaves the message up";

    UPopupWindow* second = UPopupWindow::showMessage("second", 1500);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(firstHandle));
    EXPECT_TRUE(second->isAutoCloseArmed());
    ASSERT_EQ(1, second->countChildren());
    // The cast relies on the message having exactly one child, asserted just before, and on that
    // child being a label.
    ULabel* label = static_cast<ULabel*>(second->getFirstChild());
    EXPECT_STREQ("second", label->getTitle().text());
    EXPECT_EQ(0, label->getFrame().left);
    EXPECT_EQ(second->getWidth(), label->getFrame().getWidth()) << "the label fills the popup";
    // The expected place depends on the display, so it is computed with the desktop's own centring
    // from the popup's size and not written as fixed numbers.
    URect expected(0, 0, second->getWidth(), second->getHeight());
    desktop()->centerInMainArea(expected);
    POINT origin = {0, 0};
    ClientToScreen(second->getWindowHandle(), &origin);
    EXPECT_EQ(expected.left, origin.x);
    EXPECT_EQ(expected.top, origin.y);
    // A message closes when it loses activation, so this both ends the second one and lets the
    // empty plane show that neither message is left.
    second->onDeactivated();
    EXPECT_EQ(nullptr, desktop()->getPopupPlane()->getFrontWindow());
}

TEST_F(PopupTest, RunPopupEndsWhenThePopupGoesAndNeverHangs)
{
    struct Case
    {
        const char* name;
        std::function<bool(UWindow*, int32)> respond;
    };
    // Returning true lets the run go on and false gives up. The last case keeps returning true and
    // closes nothing, so the run has to end without the responder's help.
    const std::vector<Case> cases = {
        {"closed by code", [](UWindow* w, int32) { w->close(); return true; }},
        {"losing activation", [](UWindow* w, int32) { w->onDeactivated(); return true; }},
        {"the responder gives up", [](UWindow*, int32) { return false; }},
        {"the responder never acts", [](UWindow*, int32) { return true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto popup = makePopup(URect(10, 10, 60, 40));
        UWindow* seen = nullptr;
        bool runningInside = false;
        // The scope is declared after the variables its lambda refers to, so it is destroyed
        // before them at the end of each case.
        ResponderScope scope([&](UWindow* w, int32 round) {
            seen = w;
            // Both pointers have to be read from inside the run, since they are null again once
            // runPopup() has returned.
            runningInside = UPopupWindow::getRunningPopup() == popup.get() && UPopupWindow::getCurrentPopup() == popup.get();
            return c.respond(w, round);
        });
        // Returns only when the run is over, so everything below sees the state after it. In all
        // four cases, giving up included, the popup has to be closed by then.
        popup->runPopup();
        EXPECT_EQ(popup.get(), seen);
        EXPECT_TRUE(runningInside);
        EXPECT_EQ(nullptr, UPopupWindow::getCurrentPopup());
        EXPECT_EQ(nullptr, UPopupWindow::getRunningPopup());
        EXPECT_EQ(nullptr, popup->getWindowHandle());
    }
}

TEST_F(PopupTest, APopupRunInsideAnotherEndsOnlyTheRunOfThePopupThatCloses)
{
    struct Case
    {
        const char* name;
        bool innerClosesOuter; // in its first round, before it closes itself in its second
        std::vector<std::string> expected;
    };
    // Rounds are counted for each run separately. If only the inner popup closes, control goes
    // back to the outer run, which gets its round 1. If the inner popup closes the outer one in
    // its round 0, the inner run still gets round 1, closes itself, and no further outer round
    // follows.
    const Case cases[] = {
        {"the inner popup closes", false, {"inner 0", "inner ended", "outer 1"}},
        {"the outer popup closes while the inner one runs", true, {"inner 0", "inner 1", "inner ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto outer = makePopup(URect(10, 10, 60, 40));
        auto inner = makePopup(URect(20, 20, 70, 50));
        std::vector<std::string> log;
        // One responder serves both runs and tells them apart by the window it is given.
        ResponderScope scope([&](UWindow* w, int32 round) {
            if (w == outer.get()) {
                if (round == 0) {
                    // The nested run starts inside the outer popup's round 0, so "inner ended" is
                    // logged only after the inner loop has returned.
                    inner->runPopup();
                    log.push_back("inner ended");
                    return true;
                }
                log.push_back("outer " + std::to_string(round));
                outer->close();
                return true;
            }
            log.push_back("inner " + std::to_string(round));
            // Closing the outer popup here must not end the inner run; that takes the inner
            // popup's own close in the next round.
            if (c.innerClosesOuter && round == 0)
                outer->close();
            else
                inner->close();
            return true;
        });
        outer->runPopup();
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(nullptr, UPopupWindow::getCurrentPopup());
        EXPECT_EQ(nullptr, outer->getWindowHandle());
        EXPECT_EQ(nullptr, inner->getWindowHandle());
    }
}

//------------------------------------------------------------------------------------------------------------
// Popup lists
//------------------------------------------------------------------------------------------------------------

// A list of rows 20 pixels high in one column; logs the highlights.
class RowList : public UView
{
    CM_CLASS_UNREGISTERED(RowList, UView)
public:
    // The height follows from the rows: five rows give 5 * 20 = 100 pixels, so the list is 100 by
    // 100.
    RowList(int32 rows) : UView(URect(300, 300, 400, 300 + 20 * rows)) {}
};

class RowClient : public UPopupListClient
{
public:
    explicit RowClient(UView* list) : UPopupListClient(list) {}
    // Only the vertical position counts. In a list of five rows 99 gives row 4, while 100 and
    // negative values are outside; then the answer is false and row and column are left as they
    // were.
    bool getCellAt(const UPoint& where, int32& row, int32& column) override
    {
        if (where.v < 0 || where.v >= listView->getHeight())
            return false;
        row = where.v / 20;
        column = 0;
        return true;
    }
    // Also plays the person letting go of the button: during a drag the change of highlight is the
    // moment at which the test can act, so the scripted button is released from here. Without an
    // input the change is only logged.
    void setHighlight(int32 row, int32, bool on) override
    {
        log.push_back((on ? "+" : "-") + std::to_string(row));
        if (input && ((on && row == releaseAt) || releaseOnAnyChange))
            input->down[VK_LBUTTON] = false;
    }
    // A negative selected means no selection; the answer is then false and the caller's row and
    // column stay untouched.
    bool getSelection(int32& row, int32& column) override
    {
        if (selected < 0)
            return false;
        row = selected;
        column = 0;
        return true;
    }
    // Hands out the plain pointer without adding a reference; the test that sets a shape stays the
    // owner of its own reference.
    UWindowShape* getWindowShape() override { return shape; }
    int32 selected = -1;
    // With -1 no row matches, so the button is not released by reaching a row.
    int32 releaseAt = -1;
    bool releaseOnAnyChange = false;
    uctest::ScriptedInput* input = nullptr;
    std::vector<std::string> log;
    UWindowShape* shape = nullptr;
};

class PopupListTest : public PopupTest
{
protected:
    void SetUp() override
    {
        PopupTest::SetUp();
        list = CmRef<RowList>::adopt(new RowList(5));
    }
    void TearDown() override
    {
        // The list is dropped while the base fixture still stands, the reverse of the order in
        // SetUp.
        list = nullptr;
        PopupTest::TearDown();
    }
    // The screen point of a row's middle in the running popup list.
    static UPoint rowOnScreen(UWindow* popup, int32 row)
    {
        // The middle of a row lies at row * 20 + 10, so row 3 is at 70. A row beyond the end gives
        // a point below the list, which one test uses on purpose.
        UPoint p(50, row * 20 + 10);
        popup->clientToScreen(p);
        return p;
    }
    static UPoint rowInWindow(int32 row) { return UPoint(50, row * 20 + 10); }

    CmRef<RowList> list;
};

TEST_F(PopupListTest, KeysAndMouseEndTheListAsAPersonWould)
{
    struct Case
    {
        const char* name;
        int32 selected;
        std::function<void(UPopupListWindow*, RowClient&, uctest::ScriptedInput&)> act;
        bool chosen;
        // The row is checked even when nothing was chosen: Esc with row 2 selected still reports
        // 2, and a dismissed list reports the row highlighted last.
        int32 row;
        std::vector<std::string> highlights;
    };
    // In the hovering case row 1 starts out highlighted. Moving to row 4 logs "-1" and "+4", the
    // same move again logs nothing, and moving to row 0 logs "-4" and "+0".
    const std::vector<Case> cases = {
        {"Esc with a selection", 2,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput&) { w->onKeyDown(UKeyCode(0, kKeyEsc)); }, false, 2,
         {}},
        {"Return takes the selection", 3,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput&) { w->onKeyDown(UKeyCode(0, kKeyReturn)); }, true,
         3, {}},
        {"hovering moves the highlight, a click elsewhere dismisses", 1,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput&) {
             w->onMouseMove(rowInWindow(4));
             w->onMouseMove(rowInWindow(4));
             w->onMouseMove(rowInWindow(0));
             w->onDeactivated();
         },
         false, 0, {"-1", "+4", "-4", "+0"}},
        {"pressing, dragging and releasing over an entry chooses it", -1,
         [](UPopupListWindow* w, RowClient& client, uctest::ScriptedInput& input) {
             // The press is reported on row 1 while the cursor already stands on row 3. Only "+3"
             // is logged, so the drag follows the cursor; that highlight releases the button, and
             // the release chooses row 3.
             client.releaseAt = 3;
             client.input = &input;
             input.down[VK_LBUTTON] = true;
             input.cursor = rowOnScreen(w, 3);
             w->onMouseDown(rowInWindow(1));
         },
         true, 3, {"+3"}},
        {"Esc held while dragging ends without a choice", -1,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput& input) {
             // The button stays down throughout, so only the held Esc can end this drag. Row 2 has
             // been highlighted by then, but it does not count as chosen.
             input.down[VK_LBUTTON] = true;
             input.down[VK_ESCAPE] = true;
             input.cursor = rowOnScreen(w, 2);
             w->onMouseDown(rowInWindow(2));
         },
         false, 2, {"+2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uctest::ScriptedInput input;
        RowClient client(list.get());
        client.selected = c.selected;
        // No case expects -7, so a row that popup() failed to write would show.
        int32 row = -7, column = -7;
        int rounds = 0;
        ResponderScope scope([&](UWindow* w, int32 round) {
            rounds = round + 1;
            UPopupListWindow* popupList = UPopupListWindow::getCurrentPopupList();
            EXPECT_EQ(popupList, w);
            // The action is played once, in the first round; later rounds only let the loop run on
            // to its end.
            if (round == 0 && popupList)
                c.act(popupList, client, input);
            // A limit for a list that does not close: round 9 sets rounds to 10, which the check
            // after the run reports.
            return round < 10;
        });
        bool chosen = client.popup(UPoint(200, 200), &row, &column, 0);
        EXPECT_EQ(c.chosen, chosen);
        EXPECT_EQ(c.row, row);
        EXPECT_EQ(c.highlights, client.log);
        EXPECT_LT(rounds, 10) << "the list ended only because the responder gave up";
        EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
        EXPECT_EQ(nullptr, list->getParent()) << "the list view goes back to its owner";
        EXPECT_EQ(nullptr, desktop()->getPopupPlane()->getFrontWindow());
    }
}

TEST_F(PopupListTest, ReleaseOutsideTheListAndReturnWithoutSelectionChooseNothing)
{
    uctest::ScriptedInput input;
    RowClient client(list.get());
    client.selected = 1;
    int32 row = 0, column = 0;
    std::vector<bool> openAfter;
    ResponderScope scope([&](UWindow* w, int32 round) {
        UPopupListWindow* popupList = static_cast<UPopupListWindow*>(w);
        if (round == 0) {
            // Pressed over the list, dragged below it, released there.
            input.down[VK_LBUTTON] = true;
            // Row 30 stands for a point at 30 * 20 + 10 = 610, far below the 100 pixels of the
            // list.
            input.cursor = rowOnScreen(w, 30);
            client.input = &input;
            // Dragging off the list takes the highlight away from row 1, and that single change
            // releases the button while the cursor is outside. The expected "-1" in the log is
            // this row 1 switched off, not a row number of minus one.
            client.releaseOnAnyChange = true;
            popupList->onMouseDown(rowInWindow(1));
        }
        if (round == 1) {
            // With the selection taken away Return has nothing to choose, and the list has to stay
            // open.
            client.selected = -1;
            popupList->onKeyDown(UKeyCode(0, kKeyReturn));
        }
        openAfter.push_back(UPopupListWindow::getCurrentPopupList() != nullptr);
        // Rounds 0 and 1 go on and round 2 gives up, which makes three entries in openAfter. All
        // of them being true shows that neither the release outside nor Return closed the list.
        return round < 2;
    });
    EXPECT_FALSE(client.popup(UPoint(200, 200), &row, &column, 0));
    EXPECT_EQ((std::vector<bool>{true, true, true}), openAfter);
    EXPECT_EQ((std::vector<std::string>{"-1"}), client.log);
}

TEST_F(PopupListTest, AListOpenedNearTheCornerEndsEightPixelsInsideTheMonitor)
{
    URect monitor;
    ASSERT_TRUE(desktop()->getMonitorRect(desktop()->getPrimaryMonitor(), monitor, false));
    RowClient client(list.get());
    int32 row = 0, column = 0;
    URect placed;
    ResponderScope scope([&](UWindow* w, int32) {
        // The place is measured during the run, because the popup window is gone when popup()
        // returns.
        RECT r;
        GetWindowRect(w->getWindowHandle(), &r);
        placed = URect(r);
        w->onDeactivated();
        return true;
    });
    // On a monitor of 1920 by 1080 the list is asked for at (1915, 1075), where a size of 100 by
    // 100 does not fit. It has to end at (1912, 1072), moved and not made smaller.
    client.popup(UPoint(monitor.right - 5, monitor.bottom - 5), &row, &column, 0);
    EXPECT_EQ(monitor.right - 8, placed.right);
    EXPECT_EQ(monitor.bottom - 8, placed.bottom);
    EXPECT_EQ(100, placed.getWidth());
}

TEST_F(PopupListTest, ASecondListWhileOneRunsIsRefused)
{
    RowClient client(list.get());
    auto other = CmRef<RowList>::adopt(new RowList(2));
    RowClient otherClient(other.get());
    int32 row = 0, column = 0, otherRow = 0, otherColumn = 0;
    bool secondAnswer = true;
    ResponderScope scope([&](UWindow* w, int32) {
        // Asked for from inside the first list's run. The answer starts out as true, so the false
        // checked below can only come from this call.
        secondAnswer = otherClient.popup(UPoint(10, 10), &otherRow, &otherColumn, 0);
        w->onDeactivated();
        return true;
    });
    client.popup(UPoint(200, 200), &row, &column, 0);
    EXPECT_FALSE(secondAnswer);
}

TEST_F(PopupListTest, TheScrollViewIsTheOnlyOneBelowTheListElseTheListItself)
{
    struct Case
    {
        const char* name;
        int32 nestedScrollViews;
        bool listScrolls;
        int32 expected; // -1 none, 0 the list view, 1 the nested one
    };
    // A scroll view below the list wins only when it is the only one. With two the choice falls
    // back to the list view itself, and to none if that does not scroll.
    const Case cases[] = {
        {"plain list", 0, false, -1},
        {"the list is a scroll view", 0, true, 0},
        {"one scroll view below the list", 1, false, 1},
        {"two below a scrolling list: the list", 2, true, 0},
        {"two below a plain list: none", 2, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmRef<UView> listView = c.listScrolls
                                    ? CmRef<UView>::adopt(new UScrollView(URect(0, 0, 100, 100), 0, 0, nullptr, 0))
                                    : CmRef<UView>::adopt(new UView(URect(0, 0, 100, 100)));
        UScrollView* nested = nullptr;
        for (int32 i = 0; i < c.nestedScrollViews; ++i) {
            nested = new UScrollView(URect(0, 0, 50, 50), 0, 0, nullptr, 0);
            listView->addView(nested);
        }
        RowClient client(listView.get());
        int32 row = 0, column = 0;
        // Null is a valid answer here, so the variable starts with a pointer value that no case
        // expects; a responder that did not run would then be noticed.
        UScrollView* found = reinterpret_cast<UScrollView*>(-1);
        ResponderScope scope([&](UWindow* w, int32) {
            found = static_cast<UPopupListWindow*>(w)->getScrollView();
            w->onDeactivated();
            return true;
        });
        client.popup(UPoint(200, 200), &row, &column, 0);
        // For two nested views the variable holds the last one added, but no such case expects the
        // nested view, so that does not matter.
        UScrollView* expected = c.expected < 0 ? nullptr
                                : c.expected == 0 ? static_cast<UScrollView*>(listView.get())
                                                  : nested;
        EXPECT_EQ(expected, found);
    }
}

TEST_F(PopupListTest, DraggingAboveOrBelowTheListScrollsFasterTheFartherAway)
{
    struct Case
    {
        const char* name;
        int32 mouseY;   // in the popup, whose list is 200 pixels high
        int32 unit;     // the scroll view's vertical unit in pixels
        int32 turns;    // milliseconds the button stays down
        int32 interval; // expected milliseconds between steps
        int32 direction;
        bool rowSteps;  // the step is the scheme's row height, else one unit
    };
    // The distance counts from the nearer edge of the 200 pixel list: 225 is 25 below and -25 is
    // 25 above, and both give 75 milliseconds. 200 itself is still the edge, so nothing moves.
    const Case cases[] = {
        {"25 below: a row every 75 ms", 225, 0, 240, 75, 1, true},
        {"25 above: a row up every 75 ms", -25, 0, 240, 75, -1, true},
        {"64 below: every 15 ms", 264, 0, 60, 15, 1, true},
        {"70 below: every 5 ms", 270, 0, 30, 5, 1, true},
        {"300 below: still every 5 ms", 500, 0, 30, 5, 1, true},
        {"units of 10 pixels step one unit", 225, 10, 160, 75, 1, false},
        {"on the list's bottom edge nothing scrolls", 200, 0, 100, 0, 0, false},
        {"over the list nothing scrolls", 100, 0, 100, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scroller = CmRef<UScrollView>::adopt(new UScrollView(URect(300, 300, 400, 500),
                                                                  UScrollView::kVerticalBar, 0,
                                                                  new UView(URect(0, 0, 100, 2000)), 0));
        scroller->setScrollUnits(0, c.unit);
        UScrollValue* value = scroller->getVerticalValue();
        ASSERT_NE(value, nullptr);
        // Starting at a third of the content leaves room to scroll both ways. With a unit of 0
        // this is 2000 / 3 = 666, with units of 10 pixels it is 200 / 3 = 66.
        const int32 start = (c.unit >= 2 ? 2000 / c.unit : 2000) / 3;
        scroller->setVerticalPosition(start);
        ASSERT_EQ(start, scroller->getVerticalPosition());
        // A scheme whose list rows are 12 pixels high.
        auto scheme = CmRef<UScheme>::adopt(new UScheme());
        const int32 rowHeight = 12;
        scheme->setMetric(UScheme::kMetricListRowHeight, rowHeight);
        // The scheme has to be current before the list runs, since the step is one row of its
        // height.
        UScheme::setCurrent(scheme.get());

        // The list's vertical position, noted with the time whenever it changed.
        uctest::TrackingInput input;
        int32 position = start;
        std::vector<std::pair<uint32, int32>> steps;
        // Compares with the position noted last, so that only real changes are recorded, each with
        // the scripted time at which it was seen.
        input.eachTurn = [&](uctest::TrackingInput& in) {
            if (scroller->getVerticalPosition() != position) {
                position = scroller->getVerticalPosition();
                steps.push_back({in.ticks, position});
            }
        };
        RowClient client(scroller.get());
        int32 row = 0, column = 0;
        ResponderScope scope([&](UWindow* w, int32 round) {
            UPopupListWindow* popupList = static_cast<UPopupListWindow*>(w);
            if (round == 0) {
                // Pressed on the second row, then held with the mouse away from the list.
                input.turnsLeft = c.turns;
                input.down[VK_LBUTTON] = true;
                UPoint mouse(50, c.mouseY);
                // The table gives the mouse in the popup's coordinates, while the scripted cursor
                // is on the screen.
                popupList->clientToScreen(mouse);
                input.cursor = mouse;
                popupList->onMouseDown(rowInWindow(1));
            } else {
                // Releasing outside leaves the list open, so a later round closes it.
                popupList->onDeactivated();
            }
            return round < 3;
        });
        const bool chosen = client.popup(UPoint(200, 200), &row, &column, 0);
        // Taken back before the check for cases without scrolling, which leaves the loop body
        // early; the scheme's reference ends with each case, so it must not stay current on either
        // path.
        UScheme::setCurrent(nullptr);
        if (c.direction == 0) {
            EXPECT_TRUE(steps.empty());
            continue;
        }
        EXPECT_FALSE(chosen) << "released outside the list";
        ASSERT_GE(steps.size(), 2u);
        // The first step comes at time 0 and the others one interval apart. 240 milliseconds at 75
        // give 239 / 75 + 1 = 4 steps, at 0, 75, 150 and 225; subtracting 1 leaves out a step that
        // would fall on the moment of release.
        EXPECT_EQ((c.turns - 1) / c.interval + 1, int32(steps.size())) << "the first step comes at once";
        // Row steps move by the 12 pixels of the scheme's row, otherwise by one scroll unit; the
        // sign gives the direction.
        const int32 step = c.direction * (c.rowSteps ? rowHeight : 1);
        int32 expectedPosition = start;
        for (size_t i = 0; i < steps.size(); ++i) {
            expectedPosition += step;
            EXPECT_EQ(expectedPosition, steps[i].second) << i;
            if (i > 0) {
                EXPECT_EQ(uint32(c.interval), steps[i].first - steps[i - 1].first) << i;
            }
        }
    }
}

TEST(PopupListScroll, IntervalsShrinkWithTheDistanceDownToFiveMilliseconds)
{
    // The values fit 105 - 15 * (distance / 10) in integer division, with a floor of 5: 9 gives
    // 105, 25 gives 75 and 59 gives 30, while 70 would give 0 and is held at 5. The pairs sit on
    // both sides of the steps.
    const std::pair<int32, int32> cases[] = {{1, 105}, {9, 105}, {10, 90}, {25, 75}, {59, 30},
                                             {60, 15}, {69, 15}, {70, 5},  {500, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(c.second, UPopupListWindow::scrollInterval(c.first)) << c.first;
}

TEST_F(PopupListTest, TheClientsShapeOutlinesThePopupWhileItRuns)
{
    RowClient client(list.get());
    URegion* shape = new URegion(URect(0, 0, 60, 40));
    client.shape = shape;
    int32 row = 0, column = 0;
    UWindowShape* seen = nullptr;
    RECT box = {0, 0, 0, 0};
    // Starts as ERROR, so the check below also fails if the responder did not run.
    int regionKind = ERROR;
    ResponderScope scope([&](UWindow* w, int32) {
        seen = w->getWindowShape();
        // GetWindowRgn copies into a region that already exists, so an empty one is made first.
        // The copy belongs to the caller and is deleted once its box has been read.
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        regionKind = GetWindowRgn(w->getWindowHandle(), region);
        GetRgnBox(region, &box);
        DeleteObject(region);
        w->onDeactivated();
        return true;
    });
    client.popup(UPoint(200, 200), &row, &column, 0);
    EXPECT_EQ(shape, seen);
    EXPECT_NE(ERROR, regionKind);
    EXPECT_EQ(60, box.right);
    EXPECT_EQ(40, box.bottom);
    // The count is read through addRef(), which returns the new value: with only the test's
    // reference left it gives 2, and 2 - 1 = 1.
    EXPECT_EQ(1u, shape->addRef() - 1) << "the popup gave its reference back when it went";
    // Two releases, one for the addRef() in the check above and one for the reference from new.
    shape->release();
    shape->release();

    // Without a shape the popup stays rectangular.
    client.shape = nullptr;
    // Declared while the first scope still exists and therefore destroyed before it. The variable
    // seen still holds the shape from the first run, so the null checked below has to come from
    // this one.
    ResponderScope plain([&](UWindow* w, int32) {
        seen = w->getWindowShape();
        w->onDeactivated();
        return true;
    });
    client.popup(UPoint(200, 200), &row, &column, 0);
    EXPECT_EQ(nullptr, seen);
}

//------------------------------------------------------------------------------------------------------------
// On a real display: synthetic mouse input through the system's queue
//------------------------------------------------------------------------------------------------------------

class OnScreenPopupList : public uctest::ControllerFixture
{
};

TEST_F(OnScreenPopupList, AClickOnAnEntryChoosesItAndAClickElsewhereDismissesTheList)
{
    struct Case
    {
        const char* name;
        bool onEntry;
        bool chosen;
        int32 row;
    };
    // The row counts only for the click that chooses; the -1 of the other case is not compared.
    const Case cases[] = {
        {"click on the third entry", true, true, 2},
        {"click on another window", false, false, -1},
    };
    // The document spans 400 to 700 across and 100 to 300 down, while the list opens at (100, 100)
    // and is 100 pixels wide. They do not overlap, so a click at (550, 200) can only be meant for
    // the document.
    auto document = CmRef<UDocWindow>::adopt(
        new UDocWindow(URect(400, 100, 700, 300), UWindow::kSystemMenu | UWindow::kSizable, "elsewhere"));
    document->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = CmRef<RowList>::adopt(new RowList(5));
        RowClient client(list.get());
        int32 row = 0, column = 0;
        int rounds = 0;
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            rounds = round + 1;
            if (round == 0) {
                // The list comes to the foreground first, so that the click on the other window
                // really takes the activation away from it.
                SetForegroundWindow(window->getWindowHandle());
                POINT where;
                if (c.onEntry) {
                    where = POINT{50, 2 * 20 + 10};
                    // The third row covers 40 to 59, so its middle is 50 in the list's
                    // coordinates; SendInput works with the screen, hence the conversion.
                    ClientToScreen(window->getWindowHandle(), &where);
                } else {
                    where = POINT{550, 200};
                }
                std::vector<INPUT> inputs;
                uctest::pushClick(inputs, where);
                // SendInput only puts the click into the system's queue. The responder therefore
                // returns at once and lets the loop receive it, and the later rounds wait for it
                // to arrive.
                SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
                return true;
            }
            return uctest::awaitInput(std::string("the ") + c.name + " to reach the list");
        });
        bool chosen = client.popup(UPoint(100, 100), &row, &column, 0);
        EXPECT_EQ(c.chosen, chosen);
        if (c.chosen) {
            EXPECT_EQ(c.row, row);
        }
        EXPECT_LT(rounds, 200) << "the list ended only because the responder gave up";
        EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
    }
    document->close();
}

TEST_F(OnScreenPopupList, PointsCutAwayByTheClientsShapeBelongToTheWindowBelow)
{
    // The document covers 50 to 450 across and 50 to 350 down, so it lies under the whole list
    // opened at (150, 150), the cut-away part included.
    auto document = CmRef<UDocWindow>::adopt(
        new UDocWindow(URect(50, 50, 450, 350), UWindow::kSystemMenu | UWindow::kSizable, "below"));
    document->show();
    auto list = CmRef<RowList>::adopt(new RowList(5));
    RowClient client(list.get());
    // Only the first two rows are left of the 100 x 100 list.
    URegion* shape = new URegion(URect(0, 0, 100, 40));
    // The client passes the pointer on without owning it; the test's reference has to last until
    // the run is over and is released at the end.
    client.shape = shape;
    int32 row = 0, column = 0;
    HWND kept = nullptr, cut = nullptr, popupHandle = nullptr;
    int rounds = 0;
    uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
        rounds = round + 1;
        if (round == 0) {
            popupHandle = window->getWindowHandle();
            // With the region ending at 40, the point at 10 lies in the part that is left and the
            // one at 90 in the part cut away, although both are inside the 100 by 100 rectangle.
            POINT inside = {50, 10}, outside = {50, 90};
            ClientToScreen(popupHandle, &inside);
            ClientToScreen(popupHandle, &outside);
            // WindowFromPoint respects window regions. Both answers are taken before the click is
            // sent, as the list is gone afterwards.
            kept = WindowFromPoint(inside);
            cut = WindowFromPoint(outside);
            // A click on the cut-away part reaches the window below and dismisses the list.
            SetForegroundWindow(popupHandle);
            std::vector<INPUT> inputs;
            uctest::pushClick(inputs, outside);
            SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            return true;
        }
        return uctest::awaitInput("the click on the cut-away part to reach the window below");
    });
    EXPECT_FALSE(client.popup(UPoint(150, 150), &row, &column, 0));
    EXPECT_EQ(popupHandle, kept);
    EXPECT_NE(popupHandle, cut);
    // The point may hit a child of the document window, so its root window is compared.
    EXPECT_EQ(document->getWindowHandle(), GetAncestor(cut, GA_ROOT));
    EXPECT_LT(rounds, 200) << "the list ended only because the responder gave up";
    EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
    // Released only after the run, when the popup no longer uses the shape.
    shape->release();
    document->close();
}

} // namespace upopuptest
