// The controller's services: the wait cursor and the cursor object, double clicks and drag starts with a
// scripted pointer and clock, the mouse buttons, and the application hold.
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using uctest::ControllerFixture;
using uctest::ScriptedInput;

namespace {

// An object that is no window, as a component would hand it over.
class NotAWindow : public CmObject
{
    CM_CLASS_UNREGISTERED(NotAWindow, CmObject)
};

// Removes the thread's messages without dispatching them. A press left in the queue by one
// double-click case would otherwise be taken for the second press of the next.
void servicesDrainQueue()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        ;
}

} // namespace

// The focus is set on a view nested one level down, so the window has to notice the removal of the
// view itself and also of a view that contains it.
TEST_F(ControllerFixture, AWindowForgetsItsFocusViewWhenTheViewOrOneAroundItLeaves)
{
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 100), 0));
    auto box = new UView(URect(0, 0, 100, 50));
    auto field = new UView(URect(0, 0, 50, 20));
    auto other = new UView(URect(100, 0, 150, 20));
    box->addView(field);
    window->addView(box);
    window->addView(other);
    window->setFocusView(field);
    // The sibling goes first: it neither is the focus view nor contains it, so the focus must
    // survive. Removal does not destroy the view, which is why the test releases it here and can
    // add the box again further down.
    window->removeView(other);
    EXPECT_EQ(field, window->getFocusView()) << "another view leaving keeps the focus";
    other->release();
    // Only the box is named, but the field inside it leaves the window too, and the window must
    // drop its focus pointer to it.
    window->removeView(box);
    // Back in the window, the box does not bring back a focus that may have gone with its last reference.
    window->addView(box);
    EXPECT_EQ(nullptr, window->getFocusView());
}

// Each guard puts back the state it found when its scope ends. The states run off, on, on (inner),
// on, off (third guard), on, off, so a guard that simply switched the cursor off at its end would
// fail after the inner scope.
TEST_F(ControllerFixture, WaitCursorGuardsNest)
{
    UControllerServices* services = controller()->getServices();
    EXPECT_FALSE(services->isWaitCursor());
    {
        UWaitCursor outer(true);
        EXPECT_TRUE(services->isWaitCursor());
        {
            UWaitCursor inner(true); // changes nothing, restores nothing
            EXPECT_TRUE(services->isWaitCursor());
        }
        EXPECT_TRUE(services->isWaitCursor());
        {
            // A guard can also switch the wait cursor off for a while. Its end must bring back the
            // outer guard's cursor, which is checked after the scope.
            UWaitCursor off(false);
            EXPECT_FALSE(services->isWaitCursor());
        }
        EXPECT_TRUE(services->isWaitCursor());
    }
    EXPECT_FALSE(services->isWaitCursor());
    // Two calls to switch on are undone by a single call to switch off: the service holds a flag,
    // not a count.
    services->setWaitCursor(true);
    services->setWaitCursor(true);
    EXPECT_TRUE(services->isWaitCursor());
    services->setWaitCursor(false);
    EXPECT_FALSE(services->isWaitCursor());
}

// setCursor takes over one reference from the caller whether or not it accepts the cursor, so each
// call with an object is preceded by incRef. The counts then show whether the controller kept that
// reference or released it.
TEST_F(ControllerFixture, CursorObjectsAndTheirReferences)
{
    CmRef<UCursor> beam = CmRef<UCursor>::adopt(UCursor::getCursor(UCursor::kArrow));
    CmRef<CmObject> owner = cmNew<NotAWindow>();
    // The cursor comes from getCursor and may have other holders, so the later checks compare with
    // this starting count and not with a fixed number.
    int32 base = beam->getRefCount();

    // The controller keeps the caller's reference.
    beam->incRef();
    EXPECT_TRUE(controller()->setCursor(beam.get(), owner.get()));
    EXPECT_EQ(controller()->getCursor(), beam.get());
    EXPECT_EQ(beam->getRefCount(), base + 1);
    // The same object and owner again: the caller's reference is released.
    beam->incRef();
    controller()->setCursor(beam.get(), owner.get());
    // The count went to base + 2 with the incRef above and is back at base + 1: one stored
    // reference, not one for each call.
    EXPECT_EQ(beam->getRefCount(), base + 1);
    // -1 shows the stored cursor again and changes neither owner nor counts.
    controller()->setCursor(UController::kCurrentCursor, nullptr);
    EXPECT_EQ(controller()->getCursor(), beam.get());
    EXPECT_EQ(beam->getRefCount(), base + 1);
    // While the wait cursor is on, a new cursor is released and nothing changes.
    controller()->setWaitCursor(true);
    CmRef<UCursor> other = CmRef<UCursor>::adopt(new UCursor());
    other->incRef();
    controller()->setCursor(other.get(), owner.get());
    // This object was made here, so its count is exact: 1 from creation, 2 after incRef, and 1
    // again once the refused call has released its share.
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_EQ(controller()->getCursor(), beam.get());
    controller()->setWaitCursor(false);
    // null shows the arrow and releases the stored object.
    controller()->setCursor(nullptr, nullptr);
    EXPECT_EQ(controller()->getCursor(), nullptr);
    EXPECT_EQ(beam->getRefCount(), base);
    // While the desktop owns the cursor, other owners are turned away.
    other->incRef();
    controller()->setCursor(other.get(), controller()->getDesktop());
    beam->incRef();
    controller()->setCursor(beam.get(), owner.get());
    EXPECT_EQ(controller()->getCursor(), other.get());
    EXPECT_EQ(beam->getRefCount(), base);
    // A null cursor gets through even while the desktop is the owner, and the stored reference is
    // given up: the count of the second cursor falls from 2 to 1.
    controller()->setCursor(nullptr, nullptr);
    EXPECT_EQ(other->getRefCount(), 1);
}

// The held keys are physical buttons and the result is a set of logical ones. With the swap on,
// the left button reports as secondary and the right one as primary; several held buttons are
// combined as flags.
TEST_F(ControllerFixture, MouseButtonsFollowTheSwapSetting)
{
    struct Case
    {
        std::vector<int32> held;
        bool swapped;
        int32 buttons;
    };
    const Case cases[] = {
        {{}, false, 0},
        {{VK_LBUTTON}, false, UController::kPrimaryButton},
        {{VK_LBUTTON}, true, UController::kSecondaryButton},
        {{VK_RBUTTON}, true, UController::kPrimaryButton},
        {{VK_MBUTTON, VK_RBUTTON}, false, UController::kMiddleButton | UController::kSecondaryButton},
    };
    for (const Case& c : cases) {
        // A new script for each case, so keys held in one case are not still down in the next.
        ScriptedInput input;
        input.swapped = c.swapped;
        for (int32 key : c.held)
            input.down[key] = true;
        EXPECT_EQ(UController::getMouseButtons(), c.buttons);
    }
    ScriptedInput input;
    input.down[VK_ESCAPE] = true;
    EXPECT_TRUE(controller()->getServices()->isEscapePressed());
    input.ticks = 777;
    EXPECT_EQ(controller()->getServices()->getTickCount(), 777u);
    controller()->getServices()->sleep(20);
    // The sleep moves the scripted clock, 777 + 20 = 797, so no real time has to pass. sleepUntil
    // takes an absolute tick and so adds only the 3 that are left to 800.
    EXPECT_EQ(input.ticks, 797u);
    UController::sleepUntil(800);
    EXPECT_EQ(input.ticks, 800u);
    UController::sleepUntil(700); // in the past: no sleep
    EXPECT_EQ(input.ticks, 800u);
}

// The accepted range is half open on both axes: an offset of -3 still counts, +3 does not. With
// the first press at x = 50, a pointer at 47 makes a double click and one at 53 does not.
TEST_F(ControllerFixture, DoubleClickWithinThreePixels)
{
    HWND window = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    struct Case
    {
        UPoint offset;
        bool secondPress;
        bool expected;
    };
    const Case cases[] = {
        {UPoint(0, 0), true, true},   {UPoint(-3, 0), true, true},   {UPoint(0, -3), true, true},
        {UPoint(3, 0), true, false},  {UPoint(0, 3), true, false},   {UPoint(2, 2), true, true},
        {UPoint(0, 0), false, false}, // the time runs out
    };
    for (const Case& c : cases) {
        servicesDrainQueue();
        ScriptedInput input;
        input.ticks = 10000;
        // The first press is stamped with the current tick, so with a double-click time of 400 the
        // wait runs out at 10400.
        input.messageTime = 10000;
        input.doubleClickTime = 400;
        // The clock advances 25 ms each time this hook runs, so the wait for a press that never
        // comes can end.
        input.onTick = [](ScriptedInput& in) { in.ticks += 25; };
        UController::setMouseDown(UPoint(50, 60), UController::kPrimaryButton);
        input.cursor = UPoint(50 + c.offset.h, 60 + c.offset.v);
        UController::getCurrentMessage().message = WM_NULL;
        // Puts the answer back to undecided. Without this, the answer kept from the previous case
        // would be returned again.
        UController::setDoubleClickState(-1);
        // The posted position is 5,5 in every case, so the differing results come from the
        // scripted pointer and not from the message.
        if (c.secondPress)
            PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(controller()->getServices()->isDoubleClick(), c.expected) << c.offset.h << "," << c.offset.v;
        // Without a second press the answer may come only after the full double-click time.
        if (!c.secondPress) {
            EXPECT_GE(input.ticks, 10400u);
        }
        // Decided once: the answer stays until the next press resets the state.
        input.cursor = UPoint(1000, 1000);
        EXPECT_EQ(controller()->isDoubleClick(), c.expected);
    }
    servicesDrainQueue();
    DestroyWindow(window);
}

// The pointer counts as still from -2 up to but not including +2 on each axis, so +2 starts a drag
// and -2 does not. A still pointer, or one that moved before the delay was over, leaves the
// question open until the button is released, which answers false.
TEST_F(ControllerFixture, DragStartsOutsideTwoPixelsAfterTheDelay)
{
    struct Case
    {
        UPoint offset;
        int32 delay;
        uint32 releaseAfter; // ms after the start; 0 keeps the button down
        bool expected;
        // For a delay of 300 this is 301 because the delay must be exceeded, not just reached. The
        // clock moves in steps of 10, so the first tick that qualifies is 310.
        uint32 notBefore;    // the answer comes no earlier than this many ms after the start
    };
    const Case cases[] = {
        {UPoint(2, 0), 0, 0, true, 0},      {UPoint(0, 2), 0, 0, true, 0},
        {UPoint(-3, 0), 0, 0, true, 0},     {UPoint(-2, 0), 0, 200, false, 200},
        {UPoint(0, -2), 0, 200, false, 200}, {UPoint(10, 10), 300, 0, true, 301},
        {UPoint(10, 10), 300, 200, false, 200},
    };
    for (const Case& c : cases) {
        ScriptedInput input;
        input.ticks = 20000;
        input.down[VK_LBUTTON] = true;
        UController::setDragDelay(c.delay);
        UController::setMouseDown(UPoint(50, 60), UController::kPrimaryButton);
        input.cursor = UPoint(50 + c.offset.h, 60 + c.offset.v);
        uint32 release = c.releaseAfter;
        // The hook also lets go of the button: with a release after 200 ms it comes up at tick
        // 20200. Cases that expect false depend on this to end the wait.
        input.onTick = [release](ScriptedInput& in) {
            in.ticks += 10;
            if (release && in.ticks >= 20000 + release)
                in.down[VK_LBUTTON] = false;
        };
        EXPECT_EQ(controller()->getServices()->isDragStart(), c.expected) << c.offset.h << "," << c.offset.v;
        EXPECT_GE(input.ticks - 20000, c.notBefore) << c.offset.h << "," << c.offset.v;
    }
    // The delay is static and outlives the fixture's controller, so it is set back to 0 for the
    // tests that follow.
    UController::setDragDelay(0);
}

namespace {

// The hook is a plain function pointer and carries no context, so the recorded texts live in a
// static list that the test clears before use.
std::vector<std::string>& servicesErrorBoxes()
{
    static std::vector<std::string> boxes;
    return boxes;
}

void servicesRecordErrorBox(const char* text, const char* title)
{
    servicesErrorBoxes().push_back(std::string(title) + ":" + text);
}

} // namespace

TEST_F(ControllerFixture, LastErrorIsShownWithTheSystemText)
{
    servicesErrorBoxes().clear();
    UController::ErrorBoxHook previous = UController::setErrorBoxHook(&servicesRecordErrorBox);
    char expected[512] = {};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0x400, expected, sizeof expected,
                   nullptr);
    // Set after FormatMessageA and directly before the call under test, since other system calls
    // in between could overwrite the thread's last error.
    SetLastError(ERROR_FILE_NOT_FOUND);
    UController::showLastError();
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // keep the recording hook installed.
    UController::setErrorBoxHook(previous);
    ASSERT_EQ(servicesErrorBoxes().size(), 1u);
    EXPECT_EQ(servicesErrorBoxes()[0], std::string("Error:") + expected);
    // If the system text could not be fetched, both sides of the comparison above could be empty
    // and still match.
    EXPECT_GT(strlen(expected), 0u);
}

// Only one hold can exist at a time. Further attempts fail, even with the same window, and are not
// counted, so a single enableApplication ends the hold and a second one fails.
TEST_F(ControllerFixture, ApplicationHold)
{
    UControllerServices* services = controller()->getServices();
    EXPECT_EQ(services->enableApplication(), kResultFailed);
    CmRef<NotAWindow> object = cmNew<NotAWindow>();
    // Neither an object of another class nor null may start a hold, and the refused calls must
    // leave the application not busy.
    EXPECT_EQ(services->disableApplicationBehind(object.get()), kInvalidArgument);
    EXPECT_EQ(services->disableApplicationBehind(nullptr), kInvalidArgument);
    EXPECT_FALSE(services->isBusy());

    CmRef<UWindow> window = cmNew<UWindow>(URect(0, 0, 100, 100), 0u, "holder");
    EXPECT_EQ(services->disableApplicationBehind(window.get()), kResultOk);
    EXPECT_TRUE(services->isBusy());
    EXPECT_EQ(controller()->getModalOwner(), window.get());
    EXPECT_EQ(controller()->getDesktop()->getTopModalWindow(), window.get());
    EXPECT_FALSE(IsWindowEnabled(controller()->getFrameWindow()));
    EXPECT_EQ(services->disableApplicationBehind(window.get()), kResultFailed);
    EXPECT_EQ(services->disableApplication("busy"), kResultFailed);
    // No window may close while the hold lasts.
    EXPECT_FALSE(window->canClose());
    EXPECT_EQ(services->enableApplication(), kResultOk);
    EXPECT_FALSE(services->isBusy());
    EXPECT_TRUE(IsWindowEnabled(controller()->getFrameWindow()));
    EXPECT_EQ(controller()->getDesktop()->getTopModalWindow(), nullptr);
    EXPECT_EQ(services->enableApplication(), kResultFailed);

    // The progress box of its own: the idle pass ends the hold when the user asks to cancel.
    EXPECT_EQ(services->disableApplication("Counting"), kResultOk);
    UWindow* box = controller()->getHoldingWindow();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(IsWindow(box->getWindowHandle()));
    EXPECT_EQ(box->getTitle(), CmCString("Application Disabled"));
    // The handle is copied because the idle pass below destroys the box, after which the pointer
    // to it must not be used.
    HWND boxHandle = box->getWindowHandle();
    // SendMessageA returns after the box has handled the message, so the request to cancel is
    // already noted when the idle pass runs.
    SendMessageA(boxHandle, WM_CLOSE, 0, 0); // the close box asks to cancel
    PostMessageA(controller()->getFrameWindow(), WM_NULL, 0, 0);
    controller()->idle(false);
    EXPECT_EQ(controller()->getHoldingWindow(), nullptr);
    EXPECT_FALSE(IsWindow(boxHandle));
    EXPECT_FALSE(services->isBusy());
}

// The setting belongs to the whole system, not to the process, so the application lives in an
// inner scope and the value is read again once that scope has torn it down.
TEST(UControllerScreenSaver, SettingIsPutBackAtTeardown)
{
    BOOL before = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &before, 0));
    {
        uctest::TestApplication app(UController::kHiddenFrame);
        UController::getInstance()->setScreenSaverActive(!before);
        // Starts with the old value, so a query that fails also fails the check. The variable read
        // after teardown starts with the opposite value for the same reason.
        BOOL now = before;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &now, 0);
        EXPECT_EQ(now != FALSE, before == FALSE);
        UController::getInstance()->setScreenSaverActive(before != FALSE);
        // The last change leaves the setting different from the start, so only the teardown can
        // account for the old value being back.
        UController::getInstance()->setScreenSaverActive(!before);
    }
    BOOL after = !before;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &after, 0);
    EXPECT_EQ(after != FALSE, before != FALSE);
}
