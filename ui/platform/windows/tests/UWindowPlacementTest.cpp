// Window placement on a real display: size limits, keeping windows on the screen, the placement stored
// at close and applied at the first show, minimise and maximise, attribute archives, tracking limits,
// tiling and cascading, and translucency through layered windows with its fallback.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <limits>
#include <string>
#include <vector>

namespace uwindowplacementtest {

// Drives real top-level windows and compares what UWindow reports with what the system says about
// the same handle. The fixture registers a window class under this name, make() builds
// PlacementWindow objects of that class, and their procedure passes messages to
// handleWindowMessage, so a native change comes back to the object. Stored placements go through
// FDefaultPool under names with the fixture's prefix: close writes them and the first show reads
// them. The windows belong to the fixture's vector, and the static switches in UWindow are shared
// by the tests, so TearDown sets them back.
const char* const kClassName = "UiPlacementTestWindow";

LRESULT CALLBACK placementWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    // -1 is the mark for a message that was not handled and goes on to the default procedure;
    // other answers, 0 included, are final.
    int32 answer = handleWindowMessage(handle, message, wParam, lParam);
    return answer == -1 ? DefWindowProcA(handle, message, wParam, lParam) : answer;
}

// A captioned, sizable top-level window whose procedure is the shared message handling.
class PlacementWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(PlacementWindow, UWindow)
public:
    // The settings name is set before anything can look up a stored placement. Called from a
    // constructor, createWindow runs this class's version, even if a further class overrides it.
    PlacementWindow(const URect& frame, uint32 style, const char* name) : UWindow(frame, style, name)
    {
        setSettingsName(name);
        createWindow();
    }
    ~PlacementWindow()
    {
        // The handle is cleared first, because DestroyWindow sends messages through the procedure
        // at once, and they must not reach an object that is already being destroyed.
        if (HWND handle = getWindowHandle()) {
            setWindowHandle(nullptr);
            DestroyWindow(handle);
        }
    }
    bool createWindow() override
    {
        // The frame passed in is taken as the wanted client area and enlarged by caption and
        // borders. URect(100, 100, 400, 300) thus gives a client area of 300 x 200 in a larger
        // window.
        RECT r;
        frame.getRECT(r);
        DWORD native = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        AdjustWindowRectEx(&r, native, FALSE, 0);
        HWND handle = CreateWindowExA(0, kClassName, getTitle().text(), native, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // Until this call the object has no handle to work with. syncFrame then takes over the
        // real outer rectangle, which replaces the client-based frame from the constructor.
        setWindowHandle(handle);
        syncFrame();
        return handle != nullptr;
    }
};

// Logs the names of the controller messages with their "state".
class PlacementController : public CmObject
{
    CM_CLASS_UNREGISTERED(PlacementController, CmObject)
public:
    // Answers 0 after logging, so the messages are noted but not taken.
    int32 handleMessage(FMessage& message) override
    {
        std::string entry = message.getName();
        if (message.isNamed("MsgWindowMaximized"))
            entry += std::to_string(message.getInt("state"));
        log.push_back(entry);
        return 0;
    }
    std::vector<std::string> log;
};

class OnScreenWindowPlacement : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &placementWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClassName;
        // The class is not unregistered again. In a later test of the same process this call fails
        // and the earlier registration stays in use.
        RegisterClassA(&wc);
        // The process id keeps the settings of test runs at the same time apart.
        prefix = "PlacementTest" + std::to_string(GetCurrentProcessId()) + "_";
    }
    void TearDown() override
    {
        // The windows go while the controller still exists. After that the switches return to
        // their normal values, for tests that turned one and may have stopped early.
        windows.clear();
        UWindow::setKeepOnScreenSuspended(false);
        UWindow::setLayeredSupport(true);
        uctest::ControllerFixture::TearDown();
    }
    // The vector keeps the reference; the returned pointer is good until the vector is cleared.
    // Windows made with the same name share their stored settings, which the placement tests use.
    PlacementWindow* make(uint32 style, const char* name = "w", const URect& frame = URect(100, 100, 400, 300))
    {
        std::string settings = prefix + name;
        windows.push_back(CmRef<PlacementWindow>::adopt(new PlacementWindow(frame, style, settings.c_str())));
        return windows.back().get();
    }
    static UPoint clientSize(UWindow* window)
    {
        UPoint s;
        window->getWindowSize(s);
        return s;
    }
    static UPoint position(UWindow* window)
    {
        UPoint p;
        window->getPosition(p);
        return p;
    }
    // Asks the system and not the UWindow, as an independent check of the frame it reports.
    static RECT outerRect(UWindow* window)
    {
        RECT r;
        GetWindowRect(window->getWindowHandle(), &r);
        return r;
    }

    std::string prefix;
    std::vector<CmRef<PlacementWindow>> windows;
};

} // namespace uwindowplacementtest

using namespace uwindowplacementtest;

TEST_F(OnScreenWindowPlacement, FrameIsTheOuterRectangleAndTheSizeRectangleTheClientInsideIt)
{
    PlacementWindow* window = make(UWindow::kSizable);
    RECT outer = outerRect(window), client;
    GetClientRect(window->getWindowHandle(), &client);
    POINT origin = {0, 0};
    ClientToScreen(window->getWindowHandle(), &origin);
    EXPECT_EQ(window->getFrame(), URect(outer));
    // The size rectangle is measured from the outer window's corner: its left and top are the
    // border and caption widths, its extent is the client size.
    EXPECT_EQ(window->getSize(), URect(origin.x - outer.left, origin.y - outer.top,
                                       origin.x - outer.left + client.right, origin.y - outer.top + client.bottom));
    EXPECT_EQ(clientSize(window), UPoint(300, 200));
    EXPECT_EQ(position(window), UPoint(outer.left, outer.top));
}

TEST_F(OnScreenWindowPlacement, ClientSizeStaysWithinTheSizeLimits)
{
    PlacementWindow* window = make(UWindow::kSizable);
    // A 0 leaves a limit as it is, so the minimum stays at 80 x 20, while the maximum becomes 700
    // x 400.
    window->setSizeLimits(URect(0, 0, 700, 400));
    struct Row
    {
        UPoint wanted;
        UPoint expected;
    } rows[] = {
        {UPoint(50, 100), UPoint(80, 100)},   // below the minimum width
        {UPoint(200, 2000), UPoint(200, 400)}, // above the maximum height
        {UPoint(900, 10), UPoint(700, 20)},    // above the maximum width, below the minimum height
        {UPoint(250, 150), UPoint(250, 150)},
    };
    for (const Row& row : rows) {
        // Width and height are limited separately: 900 x 10 becomes 700 x 20, one cut to its
        // maximum and the other raised to its minimum.
        window->setWindowSize(row.wanted);
        EXPECT_EQ(clientSize(window), row.expected) << row.wanted.h << "x" << row.wanted.v;
        RECT client;
        GetClientRect(window->getWindowHandle(), &client);
        EXPECT_EQ(UPoint(client.right, client.bottom), row.expected);
    }

    // Only the numbers above 0 replace limits; the current size follows a smaller maximum.
    window->setWindowSize(UPoint(600, 150));
    window->setSizeLimits(URect(0, 0, 500, 0));
    URect limits;
    window->getSizeLimits(limits);
    // Only the maximum width was replaced. The width of 600 that was set before is cut to 500 at
    // once, without another call to setWindowSize, and the height of 150 stays.
    EXPECT_EQ(limits, URect(80, 20, 500, 400));
    EXPECT_EQ(clientSize(window), UPoint(500, 150));

    // A minimum above the maximum wins.
    window->setSizeLimits(URect(600, 0, 0, 0));
    // The maximum width is still 500 here, so the minimum of 600 has to be applied after it.
    EXPECT_EQ(clientSize(window).h, 600);
}

TEST_F(OnScreenWindowPlacement, PositionsOffTheScreenComeBackOntoIt)
{
    PlacementWindow* window = make(UWindow::kSizable);
    URect screen = UDesktop::getScreenRect();
    // The outer size, borders included, as positions refer to the outer corner.
    int32 w = window->getFrame().getWidth(), h = window->getFrame().getHeight();
    // At the right and bottom a window keeps 50 pixels on the screen: with a right edge at 1920, x
    // = 1910 becomes 1870. At the left and top it is moved fully to the edge, even when half of it
    // would still show.
    struct Row
    {
        const char* what;
        UPoint wanted;
        UPoint expected;
    } rows[] = {
        {"10 pixels into the right edge", UPoint(screen.right - 10, 100), UPoint(screen.right - 50, 100)},
        {"10 pixels into the bottom edge", UPoint(100, screen.bottom - 10), UPoint(100, screen.bottom - 50)},
        {"far off to the left and above", UPoint(-5000, -5000), UPoint(screen.left, screen.top)},
        {"overlapping but left of the screen", UPoint(screen.left - w / 2, 100), UPoint(screen.left, 100)},
        {"overlapping but above the screen", UPoint(100, screen.top - h / 2), UPoint(100, screen.top)},
        {"inside", UPoint(120, 130), UPoint(120, 130)},
    };
    for (const Row& row : rows) {
        window->setPosition(row.wanted);
        EXPECT_EQ(position(window), row.expected) << row.what;
        // The native window has to be there too, not just the position kept in the object.
        RECT outer = outerRect(window);
        EXPECT_EQ(UPoint(outer.left, outer.top), row.expected) << row.what;
    }

    // While the window mover moves it, a window goes where it is told.
    UWindow::setKeepOnScreenSuspended(true);
    window->setPosition(UPoint(screen.right - 10, 100));
    // Only 10 pixels remain on the screen, which the first row of the table did not allow.
    EXPECT_EQ(position(window), UPoint(screen.right - 10, 100));
}

TEST_F(OnScreenWindowPlacement, PlacementIsStoredAtCloseAndAppliedAtTheFirstShow)
{
    const uint32 style = UWindow::kSizable | UWindow::kStoreSize | UWindow::kStoreLocation | UWindow::kSystemMenu |
                         UWindow::kOpacityChangeable;
    PlacementWindow* first = make(style, "stored");
    first->show();
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(IsWindowVisible(first->getWindowHandle()));
    first->setWindowSize(UPoint(321, 123));
    first->setPosition(UPoint(140, 150));
    first->setOpacity(0.5f);
    // Close writes the size, the location and the opacity, as the style's store and opacity flags
    // ask for.
    first->close();

    // The last argument, false, keeps the lookup from creating the group, so null means that
    // nothing was stored.
    FDefaults* group = FDefaultPool::instance()->getDefaults((prefix + "stored").c_str(), 0, false);
    ASSERT_NE(group, nullptr);
    // getObject is asked for the class by name, which is what makes the cast to UPoint valid.
    auto size = static_cast<UPoint*>(group->getObject("Size", "UPoint"));
    auto location = static_cast<UPoint*>(group->getObject("Location", "UPoint"));
    ASSERT_NE(size, nullptr);
    ASSERT_NE(location, nullptr);
    EXPECT_EQ(*size, UPoint(321, 123));
    EXPECT_EQ(*location, UPoint(140, 150));
    EXPECT_DOUBLE_EQ(group->getFloatValue("Opacity"), 0.5);

    PlacementWindow* second = make(style, "stored");
    // The size, place and opacity come from the settings with the first show; make() gave this
    // window the default frame of 300 x 200 at first.
    second->show();
    EXPECT_EQ(clientSize(second), UPoint(321, 123));
    EXPECT_EQ(position(second), UPoint(140, 150));
    EXPECT_FLOAT_EQ(second->getOpacity(), 0.5f);

    // A stored location that lies off the screen (another monitor, now gone) comes back onto it.
    URect screen = UDesktop::getScreenRect();
    group->setObject("Location", new UPoint(screen.right + 3000, screen.bottom + 3000));
    PlacementWindow* third = make(style, "stored");
    third->show();
    RECT outer = outerRect(third);
    // The same 50 pixels as in setPosition apply to a location that comes from the settings.
    EXPECT_LE(outer.left, screen.right - 50);
    EXPECT_LE(outer.top, screen.bottom - 50);

    // A window whose placement was given keeps it; one never shown stores nothing.
    PlacementWindow* given = make(style, "stored", URect(200, 210, 400, 330));
    given->setStateBits(UWindow::kPlacementGiven, true);
    given->show();
    // The frame it was made with, 400 - 200 by 330 - 210, holds against the stored 321 x 123,
    // although the style would have it read back. The bit has to be set before the first show.
    EXPECT_EQ(clientSize(given), UPoint(200, 120));
    PlacementWindow* hidden = make(style, "never shown");
    hidden->close();
    // The window has the same storing style, so the missing group is due to its never having been
    // shown.
    EXPECT_EQ(FDefaultPool::instance()->getDefaults((prefix + "never shown").c_str(), 0, false), nullptr);
}

// Stored window states from each road (the settings, an attribute archive as the layouts file and
// documents' workspaces restore it, then brought onto a monitor as a layout does) at the ends of 32 bits
// and with opacities that would leave the window invisible: the window stays visible on a monitor.
TEST_F(OnScreenWindowPlacement, StoredStatesFromEveryRoadGiveAVisibleWindowOnAMonitor)
{
    const uint32 style = UWindow::kSizable | UWindow::kStoreSize | UWindow::kStoreLocation | UWindow::kSystemMenu |
                         UWindow::kOpacityChangeable;
    // Not a number compares false with everything, so a range check written the wrong way round
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Opacities that would hide the window, or make no sense, come back as 1.0, and 0.1 is the
    // lowest that is kept. The third row aims at a sum: INT32_MAX - 300 plus a client width of 300
    // just reaches the highest value, and the borders would carry the right edge beyond it.
    struct Case
    {
        const char* what;
        UPoint place;
        UPoint size;
        double opacity;
        float shown; // the opacity the window then has
    } cases[] = {
        {"the highest ends", UPoint(INT32_MAX, INT32_MAX), UPoint(INT32_MAX, INT32_MAX), 0.0, 1.0f},
        {"the lowest ends", UPoint(INT32_MIN, INT32_MIN), UPoint(INT32_MIN, INT32_MIN), -1.0, 1.0f},
        {"a window's width short of the highest", UPoint(INT32_MAX - 300, 100), UPoint(300, 200), nan, 1.0f},
        {"the highest place windows take", UPoint(32767, 32767), UPoint(300, 200), 0.001, 1.0f},
        {"the lowest place windows take", UPoint(-32768, -32768), UPoint(300, 200), 1e9, 1.0f},
        {"faintest the menu offers", UPoint(150, 160), UPoint(300, 200), 0.1, 0.1f},
    };
    // Tests the outer top left corner. MONITOR_DEFAULTTONULL gives null for a point on no monitor,
    // where the other flags would pick a nearby one.
    const auto onAMonitor = [](UWindow* window) {
        RECT outer;
        GetWindowRect(window->getWindowHandle(), &outer);
        POINT corner = {outer.left, outer.top};
        return MonitorFromPoint(corner, MONITOR_DEFAULTTONULL) != nullptr;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("settings");
            // Created if missing and filled before the window is made, as if an earlier run had
            // left these values.
            FDefaults* group = FDefaultPool::instance()->getDefaults((prefix + "road").c_str(), 0, true);
            group->setObject("Location", new UPoint(c.place));
            group->setObject("Size", new UPoint(c.size));
            group->setFloat("Opacity", c.opacity);
            PlacementWindow* window = make(style, "road");
            window->show();
            EXPECT_TRUE(IsWindowVisible(window->getWindowHandle()));
            EXPECT_TRUE(onAMonitor(window));
            EXPECT_FLOAT_EQ(window->getOpacity(), c.shown);
            UPoint size = clientSize(window);
            // Not compared with the stored size, since the extreme ones cannot be kept; what
            // counts is that the result is a size a window can have.
            EXPECT_TRUE(UDesktop::isPossibleWindowSize(size.h, size.v));
        }
        {
            SCOPED_TRACE("attribute archive");
            CmRef<FAttributes> archive = CmRef<FAttributes>::adopt(new FAttributes());
            archive->setObject("Position", new UPoint(c.place), true);
            archive->setObject("Size", new UPoint(c.size), true);
            archive->setFloat("Opacity", c.opacity);
            PlacementWindow* window = make(style, "archive");
            window->show();
            // Here the window is already visible when the values arrive, so the first show plays
            // no part in correcting them.
            ASSERT_TRUE(window->restoreAttributes(*archive));
            // This road takes two steps: the restore applies the archive, and the move then makes
            // sure that the window is on a monitor.
            UDesktop::moveWindowOntoMonitor(window);
            EXPECT_TRUE(IsWindowVisible(window->getWindowHandle()));
            EXPECT_TRUE(onAMonitor(window));
            EXPECT_FLOAT_EQ(window->getOpacity(), c.shown);
        }
        // Ends both windows before the next case uses their settings names again.
        windows.clear();
    }

    // Told straight, a window at the ends of 32 bits comes onto the screen without wrapping.
    PlacementWindow* window = make(UWindow::kSizable);
    // Adding the width to INT32_MAX would overflow to a negative edge, so the checks must get by
    // without that sum. The third place has one coordinate near each end, so both directions are
    // corrected in one call.
    for (const UPoint& place : {UPoint(INT32_MAX, INT32_MAX), UPoint(INT32_MIN, INT32_MIN),
                                UPoint(INT32_MAX - 100, INT32_MIN + 100)}) {
        window->setPosition(place);
        EXPECT_TRUE(onAMonitor(window)) << place.h << "," << place.v;
    }
}

TEST_F(OnScreenWindowPlacement, MaximiseAndRestore)
{
    PlacementWindow* window = make(UWindow::kSizable | UWindow::kMaximizable | UWindow::kMinimizable);
    CmRef<PlacementController> controller = CmRef<PlacementController>::adopt(new PlacementController());
    window->setController(controller);
    window->show();
    // Taken before maximising, as the values the window must go on reporting while it fills the
    // screen.
    UPoint restoredPosition = position(window), restoredSize = clientSize(window);

    window->setMaximized(true);
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(IsZoomed(window->getWindowHandle()));
    // Position and size describe the restored window, not the zoomed one the system now shows.
    EXPECT_EQ(position(window), restoredPosition);
    EXPECT_EQ(clientSize(window), restoredSize);

    // A maximised window keeps its restored placement when it is moved or sized.
    window->setWindowSize(UPoint(200, 100));
    EXPECT_EQ(clientSize(window), UPoint(200, 100));
    EXPECT_TRUE(IsZoomed(window->getWindowHandle()));

    window->setMaximized(false);
    EXPECT_FALSE(window->isMaximized());
    EXPECT_FALSE(IsZoomed(window->getWindowHandle()));
    // The size set while the window was maximised takes effect now, and not the one it had before.
    EXPECT_EQ(clientSize(window), UPoint(200, 100));
    std::vector<std::string> maximized;
    // The controller hears other messages too. Comparing the 18 characters of the name keeps just
    // these, each with its state as the last digit.
    for (const std::string& entry : controller->log)
        if (entry.compare(0, 18, "MsgWindowMaximized") == 0)
            maximized.push_back(entry);
    // One message for each change: sizing the maximised window in between sent none.
    EXPECT_EQ(maximized, (std::vector<std::string>{"MsgWindowMaximized1", "MsgWindowMaximized0"}));

    window->setMinimized(true);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(IsIconic(window->getWindowHandle()));
    // The small native window of the minimised state must not be taken for the size.
    EXPECT_EQ(clientSize(window), UPoint(200, 100));
    window->setMinimized(false);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_FALSE(IsIconic(window->getWindowHandle()));
}

TEST_F(OnScreenWindowPlacement, WindowsThatCannotMinimiseOrMaximiseHideOrStayRestored)
{
    PlacementWindow* window = make(UWindow::kSizable);
    window->show();
    // Without kMinimizable the window is hidden instead of turned into an icon, yet isMinimized
    // answers true in both cases.
    window->setMinimized(true);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_FALSE(IsWindowVisible(window->getWindowHandle()));
    window->setMinimized(false);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(IsWindowVisible(window->getWindowHandle()));

    // A maximise that reaches the native window anyway is undone at once.
    ShowWindow(window->getWindowHandle(), SW_MAXIMIZE);
    // ShowWindow delivers its messages before it returns, so the window is already restored when
    // this line runs.
    EXPECT_FALSE(IsZoomed(window->getWindowHandle()));
    EXPECT_FALSE(window->isMaximized());

    // The parent's restore is passed on to children that minimise by hiding.
    PlacementWindow* parent = make(UWindow::kSizable | UWindow::kMinimizable, "parent");
    PlacementWindow* child = make(UWindow::kSizable, "child");
    parent->addChildWindow(child);
    parent->show();
    child->show();
    // The child is minimised before the parent and hides, as it lacks kMinimizable. The system
    // knows nothing of this state, so the parent's restore has to bring the child back.
    child->setMinimized(true);
    parent->setMinimized(true);
    parent->setMinimized(false);
    EXPECT_FALSE(child->isMinimized());
    EXPECT_TRUE(IsWindowVisible(child->getWindowHandle()));
}

TEST_F(OnScreenWindowPlacement, AttributeArchiveRoundTrip)
{
    const uint32 style = UWindow::kSizable | UWindow::kMaximizable | UWindow::kMinimizable | UWindow::kSystemMenu |
                         UWindow::kOpacityChangeable;
    PlacementWindow* source = make(style, "source");
    source->show();
    source->setPosition(UPoint(130, 140));
    source->setWindowSize(UPoint(222, 111));
    source->setOpacity(0.8f);
    // Maximised last, so that the archive must hold the restored position and size next to the
    // state.
    source->setMaximized(true);
    CmRef<FAttributes> archive = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(source->storeAttributes(*archive));
    EXPECT_EQ(archive->getInt64Value("Maximized"), 1);
    // A state that is off is left out of the archive, not written as 0.
    EXPECT_EQ(archive->findMember("Minimized"), nullptr);

    // A different settings name, so that nothing can reach this window except through the archive.
    PlacementWindow* target = make(style, "target");
    target->show();
    ASSERT_TRUE(target->restoreAttributes(*archive));
    EXPECT_TRUE(target->isMaximized());
    EXPECT_EQ(position(target), UPoint(130, 140));
    EXPECT_EQ(clientSize(target), UPoint(222, 111));
    EXPECT_FLOAT_EQ(target->getOpacity(), 0.8f);

    // A minimised window that is not visible leaves position and size alone.
    CmRef<FAttributes> minimized = CmRef<FAttributes>::adopt(new FAttributes());
    minimized->setInt("Minimized", 1);
    minimized->setObject("Position", new UPoint(300, 300), true);
    minimized->setObject("Size", new UPoint(99, 99), true);
    PlacementWindow* invisible = make(style, "invisible", URect(100, 100, 250, 200));
    // This window was never shown. The restore still succeeds and takes the minimised state, but
    // 150 x 100 remains from the frame it was made with.
    ASSERT_TRUE(invisible->restoreAttributes(*minimized));
    EXPECT_TRUE(invisible->isMinimized());
    EXPECT_EQ(clientSize(invisible), UPoint(150, 100));
    EXPECT_NE(position(invisible), UPoint(300, 300));
}

TEST_F(OnScreenWindowPlacement, TrackingLimitsFollowTheSizeLimits)
{
    PlacementWindow* window = make(UWindow::kSizable);
    RECT outer = outerRect(window), client;
    GetClientRect(window->getWindowHandle(), &client);
    // The width and height that borders and caption add. Limits refer to the client area, tracking
    // sizes to the whole window.
    int32 bx = (outer.right - outer.left) - client.right, by = (outer.bottom - outer.top) - client.bottom;
    URect screen = UDesktop::getScreenRect();
    struct Row
    {
        URect limits;
        POINT minTrack, maxTrack;
    } rows[] = {
        // The default maximum (10000) is more than twice the screen: the screen's size.
        {URect(0, 0, 0, 0), {80 + bx, 20 + by}, {screen.getWidth() + bx, screen.getHeight() + by}},
        {URect(100, 50, 2 * screen.getWidth(), 2 * screen.getHeight()),
         {100 + bx, 50 + by},
         {2 * screen.getWidth() + bx, 2 * screen.getHeight() + by}},
    };
    // The cut-off is more than twice the screen. With a screen 1920 wide, 10000 exceeds 3840 and
    // becomes 1920, while the second row's 3840 is exactly twice and is kept.
    for (const Row& row : rows) {
        window->setSizeLimits(row.limits);
        // Zeroed for each row, so the values checked are those limitMinMaxInfo wrote.
        MINMAXINFO info = {};
        EXPECT_EQ(window->limitMinMaxInfo(&info), 0);
        EXPECT_EQ(info.ptMinTrackSize.x, row.minTrack.x);
        EXPECT_EQ(info.ptMinTrackSize.y, row.minTrack.y);
        EXPECT_EQ(info.ptMaxTrackSize.x, row.maxTrack.x);
        EXPECT_EQ(info.ptMaxTrackSize.y, row.maxTrack.y);
    }

    // A maximised frame gives the maximised size; the message comes through the window procedure.
    window->setMaximizedFrame(URect(0, 0, 400, 300));
    MINMAXINFO info = {};
    // The handler writes through the pointer in lParam, and SendMessageA returns after that, so
    // the local structure can be read straight away.
    SendMessageA(window->getWindowHandle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMaxSize.x, 400 + bx);
    EXPECT_EQ(info.ptMaxSize.y, 300 + by);
}

TEST_F(OnScreenWindowPlacement, TileAndCascadeTheChildWindows)
{
    PlacementWindow* parent = make(UWindow::kSizable, "parent", URect(50, 50, 650, 450));
    PlacementWindow* left = make(UWindow::kSizable, "left", URect(60, 60, 160, 160));
    PlacementWindow* right = make(UWindow::kSizable, "right", URect(70, 70, 170, 170));
    PlacementWindow* skipped = make(UWindow::kSizable, "skipped", URect(80, 80, 180, 180));
    for (PlacementWindow* child : {left, right, skipped}) {
        parent->addChildWindow(child);
        child->show();
    }
    // Noted before tiling, to show that a window on the leave-out list does not move.
    RECT skippedBefore = outerRect(skipped);
    CmLinkedList leaveOut;
    leaveOut.append(skipped);
    // A null list stands for the parent's own child windows: three, less the one left out. The
    // result is the number arranged.
    EXPECT_EQ(parent->tileWindows(false, nullptr, &leaveOut), 2);
    RECT a = outerRect(left), b = outerRect(right);
    POINT origin = {0, 0};
    ClientToScreen(parent->getWindowHandle(), &origin);
    // The parent was made with a client area of 600 x 400, here in screen coordinates like the
    // windows' rectangles.
    RECT area = {origin.x, origin.y, origin.x + 600, origin.y + 400};
    for (const RECT& r : {a, b}) {
        EXPECT_GE(r.left, area.left);
        EXPECT_GE(r.top, area.top);
        EXPECT_LE(r.right, area.right);
        EXPECT_LE(r.bottom, area.bottom);
    }
    // Either window may be the left one; the test does not fix the order.
    EXPECT_TRUE(a.right <= b.left || b.right <= a.left) << "side by side";
    EXPECT_EQ(std::vector<LONG>({skippedBefore.left, skippedBefore.top}),
              std::vector<LONG>({outerRect(skipped).left, outerRect(skipped).top}));

    // Rows when horizontal.
    EXPECT_EQ(parent->tileWindows(true, nullptr, &leaveOut), 2);
    a = outerRect(left);
    b = outerRect(right);
    EXPECT_TRUE(a.bottom <= b.top || b.bottom <= a.top) << "one above the other";

    // Cascading in the MDI client: each window lower and further right than the one before.
    CmLinkedList pair;
    pair.append(left);
    pair.append(right);
    // Goes through the desktop and not the parent, with the windows to arrange given as a list.
    EXPECT_EQ(controller()->getDesktop()->cascadeWindows(&pair, nullptr), 2);
    a = outerRect(left);
    b = outerRect(right);
    EXPECT_NE(a.left, b.left);
    EXPECT_NE(a.top, b.top);
    // Cascading offsets the windows but gives them the same width.
    EXPECT_EQ(a.right - a.left, b.right - b.left);

    // More than 128 windows (or none) are not arranged.
    CmLinkedList many;
    for (int i = 0; i < 129; ++i)
        many.append(left);
    // The same window 129 times is enough, as the number of entries alone decides, and 129 is the
    // first one too many.
    EXPECT_EQ(parent->tileWindows(true, &many, nullptr), 0);
    CmLinkedList none;
    EXPECT_EQ(parent->cascadeWindows(&none, nullptr), 0);
}

TEST_F(OnScreenWindowPlacement, OpacityThroughLayeredWindows)
{
    PlacementWindow* window = make(UWindow::kSizable | UWindow::kSystemMenu | UWindow::kOpacityChangeable);
    window->show();
    HWND handle = window->getWindowHandle();
    auto layered = [&] { return (GetWindowLongA(handle, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; };
    ASSERT_TRUE(UWindow::hasLayeredSupport()) << "the system offers layered windows";

    window->setOpacity(0.5f);
    EXPECT_TRUE(layered());
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(handle, &key, &alpha, &flags));
    // 0.5 x 255 is 127.5, and the fraction is dropped.
    EXPECT_EQ(alpha, 127);
    EXPECT_EQ(flags, DWORD(LWA_ALPHA));

    // A colour key on a translucent window is not applied; white removes the layered style.
    window->setTransparentColor(UColor(UColor::kRed));
    ASSERT_TRUE(GetLayeredWindowAttributes(handle, &key, &alpha, &flags));
    // The flags would hold LWA_COLORKEY if the key had been applied.
    EXPECT_EQ(flags, DWORD(LWA_ALPHA));
    window->setTransparentColor(UColor(UColor::kWhite));
    // White stands for no transparent colour. The layered style goes although the opacity was not
    // set back.
    EXPECT_FALSE(layered());

    window->setTransparentColor(UColor(UColor::kRed));
    EXPECT_TRUE(layered());
    ASSERT_TRUE(GetLayeredWindowAttributes(handle, &key, &alpha, &flags));
    // The same red that was refused above is accepted now, because the window is no longer layered
    // when it is set.
    EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
    EXPECT_EQ(key, UColor(UColor::kRed).getColorRef());
    window->setTransparentColor(UColor(UColor::kWhite));
    window->setOpacity(1.0f);
    EXPECT_FALSE(layered());

    // Without layered windows the opacity is kept (and stored) but the window stays opaque.
    UWindow::setLayeredSupport(false);
    // Both ways to a layered window, opacity and colour key, have to respect the switch. TearDown
    // turns it on again.
    window->setOpacity(0.3f);
    EXPECT_FLOAT_EQ(window->getOpacity(), 0.3f);
    EXPECT_FALSE(layered());
    window->setTransparentColor(UColor(UColor::kRed));
    EXPECT_FALSE(layered());
}

TEST_F(OnScreenWindowPlacement, ASchemeColourNamedByTheSkinBecomesTheColourKey)
{
    ASSERT_TRUE(UWindow::hasLayeredSupport());
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->setNamedColor("shapekey", UColor(uint32(0x00FF80)));
    // Made current before the window exists, because the colour names are looked up in a scheme.
    UScheme::setCurrent(scheme);
    PlacementWindow* window = make(UWindow::kSizable);
    window->show();
    HWND handle = window->getWindowHandle();
    window->setTransparentSchemeColor("nosuchcolour");
    // The style has to stay clear, or the check after the known name would prove nothing.
    EXPECT_FALSE(GetWindowLongA(handle, GWL_EXSTYLE) & WS_EX_LAYERED) << "an unknown name changes nothing";
    window->setTransparentSchemeColor("shapekey");
    EXPECT_TRUE(GetWindowLongA(handle, GWL_EXSTYLE) & WS_EX_LAYERED);
    BYTE alpha = 0;
    DWORD flags = 0;
    COLORREF key = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(handle, &key, &alpha, &flags));
    EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
    EXPECT_EQ(key, UColor(uint32(0x00FF80)).getColorRef());
    // Takes the test's scheme out of the global place, so that it does not colour the tests that
    // follow.
    UScheme::setCurrent(nullptr);
}

TEST_F(OnScreenWindowPlacement, OpacityMenuInTheSystemMenu)
{
    PlacementWindow* plain = make(UWindow::kSizable | UWindow::kSystemMenu, "plain");
    int32 before = GetMenuItemCount(GetSystemMenu(plain->getWindowHandle(), FALSE));
    plain->addOpacityMenu();
    // A system menu alone is not enough: without kOpacityChangeable the call adds nothing.
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(plain->getWindowHandle(), FALSE)), before);

    PlacementWindow* window = make(UWindow::kSizable | UWindow::kSystemMenu | UWindow::kOpacityChangeable);
    HMENU menu = GetSystemMenu(window->getWindowHandle(), FALSE);
    int32 count = GetMenuItemCount(menu);
    window->addOpacityMenu();
    // Two entries are added at the end, and the submenu is the second of them, at position count +
    // 1. The handle taken before the call still shows the change.
    ASSERT_EQ(GetMenuItemCount(menu), count + 2);
    char text[32] = {};
    GetMenuStringA(menu, UINT(count + 1), text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Opacity");
    HMENU submenu = GetSubMenu(menu, count + 1);
    ASSERT_EQ(GetMenuItemCount(submenu), 10);
    struct Row
    {
        int position;
        UINT id;
        const char* text;
    } rows[] = {{0, 100, "100 %"}, {1, 101, "90 %"}, {9, 109, "10 %"}};
    // Number and text both follow from the position: 100 plus the position, and 100 less ten times
    // the position. Position 9 gives 109 and "10 %".
    for (const Row& row : rows) {
        EXPECT_EQ(GetMenuItemID(submenu, row.position), row.id);
        GetMenuStringA(submenu, UINT(row.position), text, sizeof text, MF_BYPOSITION);
        EXPECT_STREQ(text, row.text);
    }

    // Choosing an entry sets that opacity.
    SendMessageA(window->getWindowHandle(), WM_SYSCOMMAND, 104, 0);
    // 104 is four steps below full opacity: 1.0 - 0.4 = 0.6. The message takes the way through the
    // window procedure that a real choice takes.
    EXPECT_FLOAT_EQ(window->getOpacity(), 0.6f);
}
