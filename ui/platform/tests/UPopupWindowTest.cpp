// Popup windows and popup lists: native styles, the default frame, auto-close by idle time and by lost
// activation, message popups, and popup lists run in their nested loop with the responder standing in
// for the person (mouse, Return, Esc), placed on the monitor; on a real display a click on an entry
// chooses it and a click on another window dismisses the list.
#include "core/CmRef.h"
#include "ui/platform/UDesktop.h"
#include "ui/platform/UDocWindow.h"
#include "ui/platform/UPopupListWindow.h"
#include "ui/platform/UPopupWindow.h"
#include "ui/platform/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace upopuptest {

using ResponderScope = uctest::ModalResponderScope;

// These are the values the tests pass as the second argument of UKeyCode; they differ from the
// Windows codes VK_RETURN (13) and VK_ESCAPE (27).
const uint8 kKeyReturn = 4;
const uint8 kKeyEsc = 6;

class PopupTest : public uctest::ControllerFixture
{
protected:
    UDesktop* desktop() { return controller()->getDesktop(); }
    // A popup the test keeps after it closes.
    CmRef<UPopupWindow> makePopup(const URect& frame, uint32 style = 0)
    {
        // Wrapped by the constructor, not by adopt as other objects here are. The tests go on
        // calling the popup after close(), so the object has to outlive its native window.
        UPopupWindow* popup = new UPopupWindow(frame, style, "popup");
        return CmRef<UPopupWindow>(popup);
    }
};

// Each row compares the whole style word, so a surplus bit fails as well as a missing one. 0x60
// and 0x20 give the same frame, so 0x40 adds nothing once 0x20 is set. WS_CAPTION already contains
// the WS_DLGFRAME bit, which is why the 0x80 | 0x10 row looks the same as 0x10 alone.
TEST(PopupWindowStyle, StyleFlagsGiveTheNativeFrame)
{
    struct Case
    {
        uint32 flags;
        uint32 native;
    };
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
    // Position is measured at the client area's origin, mapped to the screen, to match the client
    // size checked next to it.
    POINT origin = {0, 0};
    ClientToScreen(handle, &origin);
    EXPECT_EQ(50, origin.x);
    EXPECT_EQ(50, origin.y);
    EXPECT_EQ(50, client.right);
    EXPECT_EQ(50, client.bottom);
    // The mask leaves other extended style bits free; only the tool window and topmost bits are
    // required.
    EXPECT_EQ(uint32(WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              uint32(GetWindowLongA(handle, GWL_EXSTYLE)) & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_TRUE(desktop()->getPopupPlane()->containsWindow(popup.get()));
    popup->close();
    // Closing must destroy the native window and take the popup out of the plane at once, although
    // the test's reference still keeps the object.
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_FALSE(desktop()->getPopupPlane()->containsWindow(popup.get()));
}

// No real time passes: each row arms the popup and then hands onIdle a time that lies `elapsed`
// milliseconds after the scripted ticks. With a delay of 1000, 999 leaves the popup open and 1000
// closes it, so the limit itself counts as expired.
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
    const Case cases[] = {
        {"one millisecond early", 1000, 999, false, false},
        {"at the delay", 1000, 1000, false, true},
        {"long after", 1000, 5000, false, true},
        {"stopped by a zero delay", 1000, 5000, true, false},
        {"a negative delay arms nothing", -5, 5000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uctest::ScriptedInput input;
        auto popup = makePopup(URect(10, 10, 60, 40));
        popup->setAutoCloseTime(c.delay);
        // A later call replaces the earlier delay, and zero disarms it; the popup then survives
        // even 5000 ms.
        if (c.stopFirst)
            popup->setAutoCloseTime(0);
        EXPECT_EQ(c.delay > 0 && !c.stopFirst, popup->isAutoCloseArmed());
        popup->onIdle(input.ticks + c.elapsed);
        // A null window handle is how these tests recognise a closed popup, since the object
        // itself is still held.
        EXPECT_EQ(c.closed, popup->getWindowHandle() == nullptr);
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
        // Holds in both rounds: the bit was never set in the first, and in the second the
        // deactivation used it up. The request to close is good for one deactivation only.
        EXPECT_EQ(0u, popup->getState() & UWindow::kClosesOnDeactivation);
        if (!asked)
            popup->close();
    }
}

TEST_F(PopupTest, ASecondMessageClosesTheFirstAndMessagesAreCentredLabels)
{
    UPopupWindow* first = UPopupWindow::showMessage("first message", 0);
    ASSERT_NE(first, nullptr);
    // The handle is kept apart because showing the second message closes the first. After that
    // call the test asks only about the handle and leaves the `first` pointer alone.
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
    ULabel* label = static_cast<ULabel*>(second->getFirstChild());
    EXPECT_STREQ("second", label->getTitle().text());
    EXPECT_EQ(0, label->getFrame().left);
    EXPECT_EQ(second->getWidth(), label->getFrame().getWidth()) << "the label fills the popup";
    // The expected place comes from the desktop's own centring of a rectangle of the popup's size,
    // so the check holds for whatever monitor size the test meets. It is compared with the client
    // origin on the screen.
    URect expected(0, 0, second->getWidth(), second->getHeight());
    desktop()->centerInMainArea(expected);
    POINT origin = {0, 0};
    ClientToScreen(second->getWindowHandle(), &origin);
    EXPECT_EQ(expected.left, origin.x);
    EXPECT_EQ(expected.top, origin.y);
    // Messages carry the bit for closing on deactivation, so this removes the second one and
    // leaves the popup plane empty.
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
    // The first two rows close the popup from inside the loop. In the third the responder returns
    // false, and in the fourth it keeps returning true without acting; runPopup must still return
    // and leave the popup closed.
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
        // The responder runs inside the loop, the only time when the popup counts as both running
        // and current. It stores what it sees, and the checks follow after the loop; `seen` stays
        // null if the responder was not called at all.
        ResponderScope scope([&](UWindow* w, int32 round) {
            seen = w;
            runningInside = UPopupWindow::getRunningPopup() == popup.get() && UPopupWindow::getCurrentPopup() == popup.get();
            return c.respond(w, round);
        });
        popup->runPopup();
        EXPECT_EQ(popup.get(), seen);
        EXPECT_TRUE(runningInside);
        EXPECT_EQ(nullptr, UPopupWindow::getCurrentPopup());
        EXPECT_EQ(nullptr, UPopupWindow::getRunningPopup());
        EXPECT_EQ(nullptr, popup->getWindowHandle());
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
    // Five rows give a view 100 wide and 100 high. The row height of 20 appears again in
    // getCellAt, rowOnScreen, rowInWindow and the on-screen test's click point, so these have to
    // change together.
    RowList(int32 rows) : UView(URect(300, 300, 400, 300 + 20 * rows)) {}
};

// Stands between the popup list and the rows: it turns points into rows, supplies the selection
// and logs highlight changes. It can also let go of the scripted mouse button from inside
// setHighlight, which lets a test end a drag while onMouseDown is still running.
class RowClient : public UPopupListClient
{
public:
    explicit RowClient(UView* list) : UPopupListClient(list) {}
    bool getCellAt(const UPoint& where, int32& row, int32& column) override
    {
        // Only the vertical position decides. With five rows, v = 99 gives row 4 and v = 100 is
        // outside; the horizontal position is ignored.
        if (where.v < 0 || where.v >= listView->getHeight())
            return false;
        row = where.v / 20;
        column = 0;
        return true;
    }
    void setHighlight(int32 row, int32, bool on) override
    {
        log.push_back((on ? "+" : "-") + std::to_string(row));
        // `releaseAt` reacts only when its row lights up, `releaseOnAnyChange` also when a row
        // goes dark. `input` stays null in tests that do not drag, hence the check.
        if (input && ((on && row == releaseAt) || releaseOnAnyChange))
            input->down[VK_LBUTTON] = false;
    }
    bool getSelection(int32& row, int32& column) override
    {
        // A negative `selected` means no selection, and the outputs are then left untouched.
        if (selected < 0)
            return false;
        row = selected;
        column = 0;
        return true;
    }
    int32 selected = -1;
    int32 releaseAt = -1;
    bool releaseOnAnyChange = false;
    uctest::ScriptedInput* input = nullptr;
    std::vector<std::string> log;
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
        // The list is let go before the base fixture is torn down, the reverse of the order in
        // SetUp.
        list = nullptr;
        PopupTest::TearDown();
    }
    // The screen point of a row's middle in the running popup list.
    static UPoint rowOnScreen(UWindow* popup, int32 row)
    {
        // 50 is the middle of the 100-pixel width, and row 2 has its middle at v = 50. The row
        // need not exist: row 30 gives v = 610, far below a list of five.
        UPoint p(50, row * 20 + 10);
        popup->clientToScreen(p);
        return p;
    }
    // The same point in the window's own coordinates, as the mouse handlers are given it; the
    // scripted cursor takes the screen version.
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
        // The row is checked even when nothing was chosen: popup() also reports the row that was
        // current at the end, such as 2 after Esc with selection 2.
        int32 row;
        std::vector<std::string> highlights;
    };
    const std::vector<Case> cases = {
        {"Esc with a selection", 2,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput&) { w->onKeyDown(UKeyCode(0, kKeyEsc)); }, false, 2,
         {}},
        {"Return takes the selection", 3,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput&) { w->onKeyDown(UKeyCode(0, kKeyReturn)); }, true,
         3, {}},
        {"hovering moves the highlight, a click elsewhere dismisses", 1,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput&) {
             // The second move to row 4 must log nothing, as only a change of row alters the
             // highlight. The first move switches off row 1, the selection, although no "+1" was
             // logged before it.
             w->onMouseMove(rowInWindow(4));
             w->onMouseMove(rowInWindow(4));
             w->onMouseMove(rowInWindow(0));
             w->onDeactivated();
         },
         false, 0, {"-1", "+4", "-4", "+0"}},
        {"pressing, dragging and releasing over an entry chooses it", -1,
         [](UPopupListWindow* w, RowClient& client, uctest::ScriptedInput& input) {
             // The button and cursor must be set before onMouseDown, which runs the whole drag.
             // The press is at row 1 but the cursor is already over row 3, so only "+3" is logged.
             // That highlight releases the button, and row 3 is chosen.
             client.releaseAt = 3;
             client.input = &input;
             input.down[VK_LBUTTON] = true;
             input.cursor = rowOnScreen(w, 3);
             w->onMouseDown(rowInWindow(1));
         },
         true, 3, {"+3"}},
        {"Esc held while dragging ends without a choice", -1,
         [](UPopupListWindow* w, RowClient&, uctest::ScriptedInput& input) {
             // Button and Esc are both down from the start. Row 2 still lights up and is reported,
             // but the call answers false.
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
        // -7 is not a row the list can report, so a row that was never written fails the
        // comparison.
        int32 row = -7, column = -7;
        int rounds = 0;
        // Acts once, in round 0, and then only keeps the loop going. Returning false from round 10
        // on stops a list that did not react, and the check on `rounds` then fails.
        ResponderScope scope([&](UWindow* w, int32 round) {
            rounds = round + 1;
            UPopupListWindow* popupList = UPopupListWindow::getCurrentPopupList();
            EXPECT_EQ(popupList, w);
            if (round == 0 && popupList)
                c.act(popupList, client, input);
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

// One list goes through both attempts. Round 0 releases the button outside, round 1 presses Return
// with nothing selected, and round 2 gives up so that popup() returns false.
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
            // Row 30 lies at v = 610 while the list is 100 high, so the cursor is well below it.
            input.cursor = rowOnScreen(w, 30);
            client.input = &input;
            // Dragging out of the list switches off row 1, the selection. That single change,
            // logged as "-1", releases the button while the cursor is outside.
            client.releaseOnAnyChange = true;
            popupList->onMouseDown(rowInWindow(1));
        }
        if (round == 1) {
            // The selection is withdrawn first, so that Return has no row to take.
            client.selected = -1;
            popupList->onKeyDown(UKeyCode(0, kKeyReturn));
        }
        // Recorded after the round's action, so the first two entries show that neither attempt
        // closed the list.
        openAfter.push_back(UPopupListWindow::getCurrentPopupList() != nullptr);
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
        RECT r;
        // The rectangle has to be read before onDeactivated, which closes the list.
        GetWindowRect(w->getWindowHandle(), &r);
        placed = URect(r);
        w->onDeactivated();
        return true;
    });
    // Asks for a place five pixels from the corner, where a list 100 wide cannot fit. With a right
    // edge at 1920 it is asked to open at 1915 and must end with its right edge at 1912, its width
    // unchanged.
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
    // Starts as true, so the test also fails if the responder never runs.
    bool secondAnswer = true;
    ResponderScope scope([&](UWindow* w, int32) {
        // Called from inside the first list's loop; it has to answer false. The next line then
        // dismisses the first list and ends the outer call.
        secondAnswer = otherClient.popup(UPoint(10, 10), &otherRow, &otherColumn, 0);
        w->onDeactivated();
        return true;
    });
    client.popup(UPoint(200, 200), &row, &column, 0);
    EXPECT_FALSE(secondAnswer);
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
    const Case cases[] = {
        {"click on the third entry", true, true, 2},
        {"click on another window", false, false, -1},
    };
    // The document covers 400 to 700 across and 100 to 300 down, so the click at (550, 200) hits
    // its middle, clear of the list opened at (100, 100).
    auto document = CmRef<UDocWindow>::adopt(
        new UDocWindow(URect(400, 100, 700, 300), UWindow::kSystemMenu | UWindow::kSizable, "elsewhere"));
    document->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = CmRef<RowList>::adopt(new RowList(5));
        RowClient client(list.get());
        int32 row = 0, column = 0;
        int rounds = 0;
        // The click is sent once, in round 0. Later rounds sleep 5 ms each so that the input can
        // arrive through the system's queue, which allows about a second before the responder
        // gives up.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            rounds = round + 1;
            if (round == 0) {
                // The list has to be in front first, so that a click on the document can take
                // activation away from it.
                SetForegroundWindow(window->getWindowHandle());
                POINT where;
                if (c.onEntry) {
                    where = POINT{50, 2 * 20 + 10};
                    // The entry's point is relative to the list window and needs mapping; the
                    // point in the other branch is already a screen position.
                    ClientToScreen(window->getWindowHandle(), &where);
                } else {
                    where = POINT{550, 200};
                }
                std::vector<INPUT> inputs;
                uctest::pushClick(inputs, where);
                SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
            } else {
                Sleep(5);
            }
            return round < 200;
        });
        bool chosen = client.popup(UPoint(100, 100), &row, &column, 0);
        EXPECT_EQ(c.chosen, chosen);
        // The dismissed case leaves the row unchecked, because the pointer may have lit an entry
        // on its way; the -1 in the table is only a filler.
        if (c.chosen) {
            EXPECT_EQ(c.row, row);
        }
        EXPECT_LT(rounds, 200) << "the list ended only because the responder gave up";
        EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
    }
    document->close();
}

} // namespace upopuptest
