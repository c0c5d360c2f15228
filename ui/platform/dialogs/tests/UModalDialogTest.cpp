// Modal dialogs and the modal loop: keys and buttons reaching the dialog through the real loop, nested
// loops and the disabled frame, the close protocol, native styles and the standard button row. Every run
// is answered by a scripted responder, so no test waits for a person.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace umodaltest {

// A dialog that records the tags its buttons report and closes on OK (1) and Cancel (-1).
class RecordingDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(RecordingDialog, UModalDialog)
public:
    RecordingDialog(uint32 style = 0, const char* title = "Recording")
        : UModalDialog(URect(0, 0, 240, 120), style, title)
    {
    }
    // Signals arrive here from the values behind the dialog's buttons. A subject that is no
    // UValue, or a code other than 1, is dropped. The tag is stored before close() is called, so
    // the press that ends a run is still in the list.
    void update(CmObject* subject, int32 code) override
    {
        UValue* value = cmCast<UValue>(subject);
        if (!value || code != 1)
            return;
        tags.push_back(value->getTag());
        if (value->getTag() == 1 || value->getTag() == -1)
            close();
    }
    // Tags in the order of the presses. The list stays empty when a run ends through Esc or the
    // close box, which is how the tests tell those endings from a button press.
    std::vector<int32> tags;
};

// Records the tags of the values that tell it they were pressed.
class PressRecorder : public CmObject
{
    CM_CLASS_UNREGISTERED(PressRecorder, CmObject)
public:
    // Unlike RecordingDialog this also looks at the state of the value: one that stands at its
    // minimum adds nothing, so only the pressed state counts and a value falling back does not add
    // a second tag.
    void update(CmObject* subject, int32 code) override
    {
        UValue* value = cmCast<UValue>(subject);
        if (value && code == 1 && value->getValue() != value->getMin())
            tags.push_back(value->getTag());
    }
    std::vector<int32> tags;
};

// A controller that offers its own "ok" (tag 7) and "cancel" (tag 8) values, each only when asked to.
class ButtonValuesController : public UHandler
{
public:
    // A value that is not asked for leaves its reference empty. getObjectByName then answers null
    // for that name, and the dialog is expected to fall back to a value of its own.
    ButtonValuesController(bool withOk, bool withCancel)
    {
        if (withOk)
            ok = makeValue(7);
        if (withCancel)
            cancel = makeValue(8);
    }
    // The result is a borrowed pointer; ok and cancel keep the reference. A null name is turned
    // into an empty string first, because a std::string must not be built from a null pointer.
    CmObject* getObjectByName(const char* name) override
    {
        const std::string wanted(name ? name : "");
        return wanted == "ok" ? ok.get() : wanted == "cancel" ? cancel.get() : nullptr;
    }
    // Declared before the values because they hold its address as their target: members go in
    // reverse order, so ok and cancel release their values while the recorder still exists.
    PressRecorder recorder;
    CmRef<UValue> ok, cancel;

private:
    CmRef<UValue> makeValue(int32 tag)
    {
        // adopt() takes over the reference the new object starts with, so no further count is
        // added.
        auto value = CmRef<UValue>::adopt(new UValue());
        value->setTarget(&recorder, tag, false);
        value->setImmediateSignal(true);
        return value;
    }
};

// Answers "MsgCloseRequest" with -1 (refuses) and records "Window beginModal".
class RefusingController : public CmObject
{
    CM_CLASS_UNREGISTERED(RefusingController, CmObject)
public:
    // The answer is 0 for all messages except a close request met while refuse is set.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("MsgCloseRequest"))
            return refuse ? -1 : 0;
        if (message.isNamed("Window beginModal"))
            began = message.getObject("UWindow");
        return 0;
    }
    // Switched off from inside the responder, so that one and the same run can first be refused
    // and then closed.
    bool refuse = true;
    // Borrowed from the message without a reference, and good only for comparing while the window
    // lives.
    CmObject* began = nullptr;
};

using ResponderScope = uctest::ModalResponderScope;

// Posts a key press to the window as the system would deliver it.
void postKey(UWindow* window, int32 virtualKey, bool extended = false)
{
    // Bit 0 holds a repeat count of 1 and bit 24 is the extended-key flag. Keypad Enter has the
    // same virtual key as Return, so the flag is all that separates them: 0x00000001 against
    // 0x01000001.
    LPARAM lParam = 1 | (extended ? (1 << 24) : 0);
    // Posted, not sent: the key waits in the queue until the modal loop fetches it, so it takes
    // the same path as real input.
    PostMessageA(window->getWindowHandle(), WM_KEYDOWN, WPARAM(virtualKey), lParam);
    // A key release carries bit 30 (the key was down before) and bit 31 (it is going up), which
    // makes 0xC0000001 for a plain key.
    PostMessageA(window->getWindowHandle(), WM_KEYUP, WPARAM(virtualKey), lParam | (3u << 30));
}

class ModalDialogTest : public uctest::ControllerFixture
{
protected:
    // The pixel in the middle of a button's left edge as its window draws the owner-drawn button
    // (WM_DRAWITEM), as 0xRRGGBB.
    static uint32 drawnLeftEdge(UWindow* window, UControl* button)
    {
        // Zeroing the whole structure also sets biCompression to BI_RGB, so plain 32-bit pixels
        // need no colour table or masks.
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = button->getWidth();
        // A negative height makes the bitmap top-down, with its first row at the top.
        info.bmiHeader.biHeight = -button->getHeight();
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC dc = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // A marker colour. If the window draws nothing for the button, the function returns
        // 0x123456 instead of whatever the fresh bitmap held, and the comparison fails visibly.
        HBRUSH unpainted = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
        RECT all = {0, 0, button->getWidth(), button->getHeight()};
        FillRect(dc, &all, unpainted);
        DeleteObject(unpainted);
        DRAWITEMSTRUCT item = {};
        item.CtlType = ODT_BUTTON;
        // The control id and wParam stay 0, so this handle is what tells the window which button
        // to draw. The cast is unchecked: the caller must pass a UDialogButton.
        item.hwndItem = static_cast<UDialogButton*>(button)->getControlHandle();
        item.hDC = dc;
        SetRect(&item.rcItem, 0, 0, button->getWidth(), button->getHeight());
        // Called directly instead of going through the queue, so the drawing is done when the
        // pixel is read.
        handleWindowMessage(window->getWindowHandle(), WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
        COLORREF pixel = GetPixel(dc, 0, button->getHeight() / 2);
        // GDI does not delete a bitmap while it is selected into a device context, so the old one
        // goes back in first.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        // A COLORREF keeps red in its low byte, so the channels are put together again in the
        // other order. The marker is 0x563412 as a COLORREF and comes out as 0x123456.
        return uint32(GetRValue(pixel)) << 16 | uint32(GetGValue(pixel)) << 8 | GetBValue(pixel);
    }
};

// Each case acts once, in round 0, and the later rounds only give the loop time to handle the
// posted message. The tags show which way the run ended.
TEST_F(ModalDialogTest, KeysAndButtonsEndTheRunThroughTheLoop)
{
    struct Case
    {
        const char* name;
        std::function<void(RecordingDialog*)> act;
        std::vector<int32> tags;
    };
    const std::vector<Case> cases = {
        {"Return presses the default button", [](RecordingDialog* d) { postKey(d, VK_RETURN); }, {1}},
        {"keypad Enter presses it too", [](RecordingDialog* d) { postKey(d, VK_RETURN, true); }, {1}},
        {"Esc closes without a button", [](RecordingDialog* d) { postKey(d, VK_ESCAPE); }, {}},
        {"a click on Cancel", [](RecordingDialog* d) {
             UDialogButton* cancel = UModalDialog::findControlByTag(d, -1);
             // BM_CLICK goes to the native button, not to the dialog, so the press has to come
             // back through the button's own click notification.
             PostMessageA(cancel->getControlHandle(), BM_CLICK, 0, 0);
         }, {-1}},
        {"the close box asks to close", [](RecordingDialog* d) { PostMessageA(d->getWindowHandle(), WM_CLOSE, 0, 0); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = CmRef<RecordingDialog>::adopt(new RecordingDialog());
        dialog->addStandardButtons(1, -1);
        int rounds = 0;
        // The loop calls the responder with the running window and a round number that starts at
        // 0. True lets the loop go on, false gives the run up.
        ResponderScope scope([&](UWindow* window, int32 round) {
            EXPECT_EQ(window, dialog.get());
            rounds = round + 1;
            if (round == 0)
                c.act(dialog.get());
            // Giving up happens in round 20 and leaves rounds at 21, so the check for less than 20
            // fails and a run that never ended by itself is noticed.
            return round < 20;
        });
        EXPECT_TRUE(dialog->runModal());
        EXPECT_EQ(c.tags, dialog->tags);
        EXPECT_LT(rounds, 20) << "the run ended only because the responder gave up";
        EXPECT_FALSE(controller()->isModalRunning());
        EXPECT_TRUE(IsWindow(dialog->getWindowHandle())) << "the native window stays until destruction";
    }
}

TEST_F(ModalDialogTest, NestedLoopsEndOneAtATimeAndTheFrameStaysDisabledUntilTheOuterEnds)
{
    HWND frame = controller()->getFrameWindow();
    ASSERT_NE(frame, nullptr);
    auto outer = CmRef<RecordingDialog>::adopt(new RecordingDialog(0, "outer"));
    outer->addStandardButtons(1, -1);
    std::vector<std::string> log;
    // One responder serves both loops and tells them apart by the window. The inner dialog is run
    // from within the outer loop's round 0, so the outer loop is truly suspended on the stack
    // meanwhile.
    ResponderScope scope([&](UWindow* window, int32 round) {
        bool frameEnabled = IsWindowEnabled(frame) != FALSE;
        if (window == outer.get() && round == 0) {
            log.push_back(std::string("outer runs, frame ") + (frameEnabled ? "enabled" : "disabled"));
            auto inner = CmRef<RecordingDialog>::adopt(new RecordingDialog(0, "inner"));
            inner->addStandardButtons(1, -1);
            // Does not return until the inner loop has ended. The responder is entered again for
            // the inner window during this call, and the lines logged after it describe the outer
            // loop alone.
            inner->runModal();
            log.push_back("inner ended with " + std::to_string(inner->tags.size()) + " press");
            log.push_back(std::string("frame ") + (IsWindowEnabled(frame) ? "enabled" : "disabled"));
            log.push_back(std::string("loop ") + (controller()->isModalRunning() ? "running" : "ended"));
            return true;
        }
        if (window == outer.get()) {
            postKey(outer.get(), VK_ESCAPE);
            return round < 20;
        }
        // Logged in each inner round, while the expected list holds it once. The Return posted in
        // round 0 must therefore end the inner loop before the responder is asked again.
        log.push_back(std::string("inner runs, outer on the modal plane: ") +
                      (controller()->getDesktop()->getModalPlane()->containsWindow(outer.get()) ? "yes" : "no"));
        if (round == 0)
            postKey(window, VK_RETURN);
        return round < 20;
    });
    outer->runModal();
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_FALSE(UController::isInModalLoop());
    const std::vector<std::string> expected = {"outer runs, frame disabled", "inner runs, outer on the modal plane: yes",
                                               "inner ended with 1 press", "frame disabled", "loop running"};
    // Must stop the test on failure: with a shorter log, begin() + expected.size() below would run
    // past its end.
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(expected, std::vector<std::string>(log.begin(), log.begin() + expected.size()));
    EXPECT_FALSE(controller()->getDesktop()->getModalPlane()->containsWindow(outer.get()));
}

// Each dialog leaves only itself enabled. When the inner one ends, the outer dialog comes back but
// the other window stays off, because the outer run still holds it.
TEST_F(ModalDialogTest, WhileADialogRunsTheProgramsOtherWindowsTakeNoInput)
{
    // A window of the program behind the dialogs, and one that was disabled before them.
    HWND other = CreateWindowA("STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    // Shows that a run has to remember which windows it disabled itself; enabling all of them at
    // the end would wrongly switch this one on.
    HWND disabledBefore = CreateWindowA("STATIC", "disabled", WS_POPUP | WS_VISIBLE | WS_DISABLED, 50, 0, 40, 40,
                                        nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(other && disabledBefore);
    auto enabled = [](HWND window) { return std::string(IsWindowEnabled(window) ? "on" : "off"); };
    auto outer = CmRef<RecordingDialog>::adopt(new RecordingDialog(0, "outer"));
    outer->addStandardButtons(1, -1);
    HWND outerHandle = outer->getWindowHandle();
    std::vector<std::string> log;
    ResponderScope scope([&](UWindow* window, int32 round) {
        if (window == outer.get() && round == 0) {
            log.push_back("outer runs: other " + enabled(other) + ", outer " + enabled(outerHandle));
            auto inner = CmRef<RecordingDialog>::adopt(new RecordingDialog(0, "inner"));
            inner->addStandardButtons(1, -1);
            inner->runModal();
            log.push_back("inner ended: other " + enabled(other) + ", outer " + enabled(outerHandle));
            return true;
        }
        if (window == outer.get()) {
            postKey(outer.get(), VK_ESCAPE);
            return round < 20;
        }
        // Logged in round 0 only, so the number of rounds the inner loop needs does not matter
        // here.
        if (round == 0) {
            log.push_back("inner runs: other " + enabled(other) + ", outer " + enabled(outerHandle) + ", inner " +
                          enabled(window->getWindowHandle()));
            postKey(window, VK_RETURN);
        }
        return round < 20;
    });
    outer->runModal();
    EXPECT_EQ((std::vector<std::string>{"outer runs: other off, outer on", "inner runs: other off, outer off, inner on",
                                        "inner ended: other off, outer on"}),
              log);
    EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_FALSE(IsWindowEnabled(disabledBefore)) << "a window disabled before stays so";
    // No object owns these native windows, so the test destroys them itself.
    DestroyWindow(other);
    DestroyWindow(disabledBefore);
}

// A close aimed at a suspended loop has to be kept until that loop gets control again. The inner
// loop goes on until its own Return.
TEST_F(ModalDialogTest, ClosingTheOuterDialogWhileAnInnerOneRunsEndsTheOuterLoopOnly)
{
    auto outer = CmRef<RecordingDialog>::adopt(new RecordingDialog(0, "outer"));
    outer->addStandardButtons(1, -1);
    std::vector<std::string> log;
    int32 outerRoundsAfterInner = 0;
    ResponderScope scope([&](UWindow* window, int32 round) {
        if (window == outer.get()) {
            if (round > 0) {
                ++outerRoundsAfterInner; // the outer loop still runs: its close was lost
                return round < 5;
            }
            auto inner = CmRef<RecordingDialog>::adopt(new RecordingDialog(0, "inner"));
            inner->addStandardButtons(1, -1);
            inner->runModal();
            log.push_back("inner ended with " + std::to_string(inner->tags.size()) + " press");
            // True asks the outer loop to continue, so its end can only come from the earlier
            // close and not from the responder.
            return true;
        }
        // Reaching round 1 proves that closing the outer dialog left the inner loop running. The
        // expected log thus has two inner rounds, and the press from round 1 ends the inner run.
        log.push_back("inner round " + std::to_string(round));
        if (round == 0)
            outer->close();
        else if (round == 1)
            postKey(window, VK_RETURN);
        return round < 5;
    });
    outer->runModal();
    EXPECT_EQ((std::vector<std::string>{"inner round 0", "inner round 1", "inner ended with 1 press"}), log);
    EXPECT_EQ(0, outerRoundsAfterInner);
    EXPECT_FALSE(controller()->isModalRunning());
    EXPECT_FALSE(UController::isInModalLoop());
}

TEST_F(ModalDialogTest, EscOnADialogWhoseControllerRefusesLeavesItOpen)
{
    auto dialog = CmRef<RecordingDialog>::adopt(new RecordingDialog());
    auto refusing = CmRef<RefusingController>::adopt(new RefusingController());
    dialog->setController(refusing.get());
    bool stillRunningAfterEsc = false;
    ResponderScope scope([&](UWindow* window, int32 round) {
        if (round == 0) {
            postKey(window, VK_ESCAPE);
            return true;
        }
        // Reached only if the refused Esc left the loop running; otherwise the flag keeps its
        // initial false. With the refusal lifted, the second Esc can end the run.
        stillRunningAfterEsc = controller()->isModalRunning();
        refusing->refuse = false;
        postKey(window, VK_ESCAPE);
        return round < 20;
    });
    dialog->runModal();
    EXPECT_TRUE(stillRunningAfterEsc);
    EXPECT_EQ(dialog.get(), refusing->began) << "the controller hears that the run begins";
    EXPECT_TRUE(IsWindowEnabled(controller()->getFrameWindow()));
}

TEST_F(ModalDialogTest, AResponderThatNeverAnswersEndsTheRunInsteadOfHanging)
{
    auto dialog = CmRef<RecordingDialog>::adopt(new RecordingDialog());
    int32 calls = 0;
    ResponderScope scope([&](UWindow*, int32) {
        ++calls;
        return true;
    });
    EXPECT_TRUE(dialog->runModal());
    // The responder posts nothing and always asks to go on, so the loop's own limit is what stops
    // it, after exactly kResponderRounds calls.
    EXPECT_EQ(int32(UController::kResponderRounds), calls);
    EXPECT_FALSE(controller()->isModalRunning());
    EXPECT_TRUE(IsWindowEnabled(controller()->getFrameWindow()));
}

TEST_F(ModalDialogTest, TheDialogSchemeIsCurrentWhileTheDialogLives)
{
    CmRef<UScheme> window = CmRef<UScheme>::adopt(new UScheme());
    CmRef<UScheme> dialogLook = CmRef<UScheme>::adopt(new UScheme());
    // Only the dialog look gets 17 here, so reading metric 0 through the dialog shows which of the
    // two schemes it really uses.
    dialogLook->setMetric(0, 17);
    // The schemes found here are held with an extra reference, since replacing them below may drop
    // the last other one. Either may be null.
    UScheme* savedCurrent = UScheme::getCurrent();
    if (savedCurrent)
        savedCurrent->incRef();
    UScheme* savedDialog = UScheme::getDialogScheme();
    if (savedDialog)
        savedDialog->incRef();

    struct Case
    {
        const char* what;
        UScheme* dialogScheme;
    } const cases[] = {{"with a dialog scheme", dialogLook.get()}, {"without one", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UScheme::setCurrent(window);
        UScheme::setDialogScheme(c.dialogScheme);
        {
            // The inner block ends the dialog's life before the last check, which expects the
            // window scheme to be current again.
            auto dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 200, 100), 0, "look"));
            UScheme* expected = c.dialogScheme ? c.dialogScheme : window.get();
            EXPECT_EQ(UScheme::getCurrent(), expected);
            EXPECT_EQ(dialog->getScheme(), expected);
            EXPECT_EQ(dialog->getMetric(0), expected->getMetric(0));
        }
        EXPECT_EQ(UScheme::getCurrent(), window.get());
    }

    // Restored before the extra references are given back; the other way round a scheme could be
    // freed before it is set again.
    UScheme::setDialogScheme(savedDialog);
    UScheme::setCurrent(savedCurrent);
    if (savedDialog)
        savedDialog->decRef();
    if (savedCurrent)
        savedCurrent->decRef();
}

TEST_F(ModalDialogTest, StyleBitsMakeTheNativeStyle)
{
    struct Case
    {
        // present lists bits that must all be set, absent bits of which none may be. WS_CAPTION is
        // itself two bits, WS_BORDER and WS_DLGFRAME, so a window with just one of them fails the
        // first check.
        uint32 style;
        uint32 present;
        uint32 absent;
    };
    const Case cases[] = {
        {0, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_THICKFRAME},
        {UModalDialog::kNoCloseBoxStyle, WS_POPUP | WS_CAPTION, WS_SYSMENU},
        {UWindow::kFrameless, WS_POPUP, WS_CAPTION | WS_SYSMENU | WS_DLGFRAME},
        {UWindow::kSizable | UWindow::kMaximizable, WS_THICKFRAME | WS_MAXIMIZEBOX | WS_SYSMENU, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        auto dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 200, 100), c.style, "style"));
        HWND handle = dialog->getWindowHandle();
        ASSERT_NE(handle, nullptr);
        uint32 native = uint32(GetWindowLongA(handle, GWL_STYLE));
        EXPECT_EQ(c.present, native & c.present);
        EXPECT_EQ(0u, native & c.absent);
        char className[64] = {};
        GetClassNameA(handle, className, sizeof className);
        EXPECT_STREQ(UController::kModalWindowClass, className);
        // A client rectangle starts at 0,0, so right and bottom are its size. The 200 by 100 given
        // to the constructor is the inner area, and caption and frame come on top of it.
        RECT client;
        GetClientRect(handle, &client);
        EXPECT_EQ(200, client.right);
        EXPECT_EQ(100, client.bottom);
    }
}

TEST_F(ModalDialogTest, TheStandardRowSitsAtTheBottomRightAndWidensANarrowDialog)
{
    struct Case
    {
        const char* name;
        int32 width;
        uint32 style;
        int32 cancelTag;
    };
    const Case cases[] = {
        {"plain dialog", 300, 0, -1},
        {"without Cancel", 300, 0, UModalDialog::kNoCancel},
        {"too narrow for its buttons", 60, 0, -1},
        {"skinned", 300, UModalDialog::kSkinnedGroup, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, c.width, 100), c.style, "row"));
        // Metric 0 serves as the margin and the gap between buttons, metric 1 as the button
        // height.
        int32 m = dialog->getMetric(0);
        int32 bh = dialog->getMetric(1);
        UPoint first;
        dialog->addStandardButtons(1, c.cancelTag, &first);
        UDialogButton* ok = UModalDialog::findControlByTag(dialog.get(), 1);
        ASSERT_NE(ok, nullptr);
        EXPECT_EQ(ok, dialog->getDefaultButton());
        EXPECT_TRUE(ok->isDefaultButton());
        UDialogButton* cancel = UModalDialog::findControlByTag(dialog.get(), -1);
        EXPECT_EQ(c.cancelTag == -1, cancel != nullptr);
        UDialogButton* last = cancel ? cancel : ok;
        // One point starts at the OK button's own top left, the other at the last button's bottom
        // right. localToWindow converts them in place, which makes them comparable with window
        // positions.
        UPoint okAt(0, 0), lastEnd(last->getWidth(), last->getHeight());
        ok->localToWindow(okAt);
        last->localToWindow(lastEnd);
        EXPECT_EQ(first, okAt);
        // Room for the buttons, one gap if there are two, and seven margins more. The dialog
        // created 60 wide can only meet this by having grown.
        EXPECT_GE(dialog->getWidth(), ok->getWidth() + (cancel ? cancel->getWidth() + m : 0) + 7 * m);
        if (c.style == UModalDialog::kSkinnedGroup) {
            // The skinned row sits higher. With a margin of 10 and a button height of 20, say, OK
            // starts at 100 - 20 - 20 + 2 = 62, while the plain row would put its top at 70.
            EXPECT_EQ(100 - 2 * m - bh + 2, okAt.v);
        } else {
            EXPECT_EQ(dialog->getWidth() - m, lastEnd.h) << "right-aligned in the row";
            EXPECT_EQ(100 - m, lastEnd.v);
        }
        // This rectangle is in screen coordinates, so only its width is compared with the view.
        RECT native;
        ASSERT_TRUE(GetWindowRect(ok->getControlHandle(), &native));
        EXPECT_EQ(ok->getWidth(), native.right - native.left) << "the native button follows the view";
    }
}

TEST_F(ModalDialogTest, StandardButtonsUseTheControllersOkAndCancelValues)
{
    const struct
    {
        bool withOk, withCancel;
        std::vector<int32> dialogHears, controllerHears; // after OK, then Cancel, were pressed
    } cases[] = {
        {false, false, {1, -1}, {}},
        {true, false, {-1}, {7}},
        {false, true, {1}, {8}},
        {true, true, {}, {7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("ok value ") + (c.withOk ? "yes" : "no") + ", cancel value " +
                     (c.withCancel ? "yes" : "no"));
        ButtonValuesController controller(c.withOk, c.withCancel);
        auto dialog = CmRef<RecordingDialog>::adopt(new RecordingDialog());
        dialog->setControllerHandler(&controller);
        dialog->addStandardButtons(1, -1);
        // A button that uses a controller's value carries that value's tag, so OK is found under 7
        // instead of 1.
        UDialogButton* ok = UModalDialog::findControlByTag(dialog.get(), c.withOk ? 7 : 1);
        UDialogButton* cancel = UModalDialog::findControlByTag(dialog.get(), c.withCancel ? 8 : -1);
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(dialog->getDefaultButton(), ok);
        if (c.withOk) {
            EXPECT_EQ(ok->getValueObject(), controller.ok.get());
        }
        if (c.withCancel) {
            EXPECT_EQ(cancel->getValueObject(), controller.cancel.get());
        }
        // No loop runs here; press() acts at once. A press on a controller's value reaches the
        // recorder and not the dialog, so the dialog does not close itself for it.
        ok->press();
        cancel->press();
        EXPECT_EQ(dialog->tags, c.dialogHears);
        EXPECT_EQ(controller.recorder.tags, c.controllerHears);
        // The controller lives on the stack, so the dialog lets go of it while both still exist.
        dialog->setControllerHandler(nullptr);
    }
}

TEST_F(ModalDialogTest, SettingADefaultButtonMovesTheDefaultLook)
{
    auto dialog = CmRef<UModalDialog>::adopt(new UModalDialog(URect(0, 0, 300, 100), 0, "default"));
    dialog->addStandardButtons(1, -1);
    UDialogButton* ok = UModalDialog::findControlByTag(dialog.get(), 1);
    UDialogButton* cancel = UModalDialog::findControlByTag(dialog.get(), -1);
    dialog->setDefaultButton(cancel);
    EXPECT_FALSE(ok->isDefaultButton());
    EXPECT_TRUE(cancel->isDefaultButton());
    // Falls back to the standard scheme when the button has none, so the expected colours come
    // from the scheme it is taken to draw with.
    UScheme* own = cancel->getScheme();
    const UScheme& scheme = own ? *own : UScheme::getStandard();
    const uint32 frame = scheme.getPen(UScheme::kColorFrame).getColor().getRGB();
    const uint32 raised = scheme.getPen(UScheme::kColorButtonTop2).getColor().getRGB();
    // If both colours were equal, the pixel checks below could not tell a default button from a
    // plain one.
    ASSERT_NE(frame, raised);
    EXPECT_EQ(frame, drawnLeftEdge(dialog.get(), cancel)) << "the default button's frame";
    EXPECT_EQ(raised, drawnLeftEdge(dialog.get(), ok));
    // Null is allowed and leaves the dialog without a default button; the old one must lose its
    // frame too.
    dialog->setDefaultButton(nullptr);
    EXPECT_FALSE(cancel->isDefaultButton());
    EXPECT_EQ(raised, drawnLeftEdge(dialog.get(), cancel));
    EXPECT_FALSE(dialog->onKeyDown(UKeyCode(0, 4, 0))) << "Return without a default button is not taken";
}

} // namespace umodaltest
