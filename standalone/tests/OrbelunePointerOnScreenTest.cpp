// The running program under a person's mouse whose events come from the X server (XTEST): the setup
// dialog's value boxes dragged through their popup slider and let go over the desktop, below the dialog
// or over the editor window. The press ends at the release wherever it happens; moves with no button held
// change nothing afterwards, and the value the release left is the one stored at quit.
#include "core/tests/CmTestWaitUntil.h"
#include "engine/plugin/ZolPlug.h"
#include "persistence/settings/FDefaultPool.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "standalone/tests/XServerInput.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace orbelune_pointer_onscreen {

using namespace standalone_test;

bool popupSliderOpen()
{
    UController* ui = UController::getInstance();
    return ui && ui->getDesktop() && ui->getDesktop()->findWindowForModel("UPopupSlider", nullptr);
}
bool primaryHeld() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }

// The window under the point is the window or lies in it.
bool hits(const POINT& where, HWND window)
{
    HWND hit = WindowFromPoint(where);
    return hit && (hit == window || IsChild(window, hit));
}

// The point on the screen (a grid of 8 pixels) nearest to the target that lies on the window (the desktop
// when null) and meets the condition; x = -1 when there is none.
template <class Condition> POINT pointNear(const POINT& target, HWND window, Condition condition)
{
    POINT best = {-1, -1};
    long bestDistance = 0;
    for (int32 y = 4; y < GetSystemMetrics(SM_CYSCREEN); y += 8)
        for (int32 x = 4; x < GetSystemMetrics(SM_CXSCREEN); x += 8) {
            const POINT p = {x, y};
            const bool on = window ? hits(p, window) : WindowFromPoint(p) == GetDesktopWindow();
            const long distance = labs(x - target.x) + labs(y - target.y);
            if (on && condition(p) && (best.x < 0 || distance < bestDistance)) {
                best = p;
                bestDistance = distance;
            }
        }
    return best;
}

// The window that has the mouse on the thread.
HWND captureOf(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndCapture : nullptr;
}


enum class ReleaseOver { kDesktopLeftOfTheDialog, kDesktopBelowTheDialog, kEditorWindow };

// One case: the setup's value, where it is stored at quit, where it is pressed and where it is let go.
struct Case
{
    const char* what;
    const char* value;          // the setup's value
    const FIntSetting* setting; // where it is stored at quit
    bool onBar;                 // pressed on the value bar (else on the field)
    ReleaseOver over;
};

const Case kCases[] = {
    {"the tempo dragged past the dialog's left edge, let go over the desktop", "tempo", &OrbeluneApplication::kTempo,
     false, ReleaseOver::kDesktopLeftOfTheDialog},
    {"the numerator let go below the dialog", "sigNumerator", &OrbeluneApplication::kNumerator, true,
     ReleaseOver::kDesktopBelowTheDialog},
    {"the denominator let go over the editor window", "sigDenominator", &OrbeluneApplication::kDenominator, false,
     ReleaseOver::kEditorWindow},
};

// Each case in a program run of its own (a first start, with the setup dialog).
class OnScreenRealMouse : public ProgramFixture, public ::testing::WithParamInterface<Case>
{
};

TEST_P(OnScreenRealMouse, APopupSliderDraggedOutOfTheSetupDialogLetsGoAtTheReleaseWhereverItHappens)
{
    ASSERT_TRUE(xserver_input::available()) << xserver_input::problem();
    const Case& c = GetParam();
    SCOPED_TRACE(c.what);
    forgetSettings();
    const DWORD uiThread = GetCurrentThreadId();
    std::thread person;
    std::atomic<bool> released{false}, moved{false}, given{true};
    testwait::OffThread personWaits;
    int32 before = 0, atRelease = 0;
    LoopScript script;
    script.add("the person presses on the value box, drags out and lets go", [&] {
        UValue* value = setupValue(c.value);
        before = value->getIntValue();
        UValueBox* box = static_cast<UValueBox*>(findControlOf(setupDialog(), "UValueBox", value));
        ASSERT_NE(nullptr, box);
        const URect& field = box->getSize();
        UPoint at(field.left + field.getWidth() / 2,
                  c.onBar ? box->getHeight() - 3 : field.top + field.getHeight() / 2);
        box->localToScreen(at);
        const POINT pressed = {at.h, at.v};
        HWND dialog = setupDialog()->getWindowHandle();
        HWND editor = editorWindow()->getWindowHandle();
        ASSERT_TRUE(hits(pressed, dialog));
        RECT dialogRect;
        GetWindowRect(dialog, &dialogRect);
        POINT letGo = {-1, -1};
        switch (c.over) {
        case ReleaseOver::kDesktopLeftOfTheDialog:
            letGo = pointNear({dialogRect.left - 40, pressed.y}, nullptr,
                              [&](const POINT& p) { return p.x < dialogRect.left; });
            break;
        case ReleaseOver::kDesktopBelowTheDialog:
            letGo = pointNear({pressed.x + 40, dialogRect.bottom + 30}, nullptr,
                              [&](const POINT& p) { return p.y > dialogRect.bottom; });
            break;
        case ReleaseOver::kEditorWindow:
            letGo = pointNear({pressed.x - 40, pressed.y}, editor, [](const POINT&) { return true; });
            break;
        }
        ASSERT_GE(letGo.x, 0) << "the place to let go shows on the screen";
        person = std::thread([=, &released, &given, &personWaits] {
            bool ok = xserver_input::moveTo(pressed.x, pressed.y) && xserver_input::press();
            // The popup slider's drag has the mouse.
            ok = ok && testwait::until("the popup slider's drag to have the mouse", [&] {
                HWND capture = captureOf(uiThread);
                return capture && capture != dialog && capture != editor;
            }, &personWaits);
            for (int32 step = 1; ok && step <= 8; ++step)
                ok = xserver_input::moveTo(pressed.x + (letGo.x - pressed.x) * step / 8,
                                           pressed.y + (letGo.y - pressed.y) * step / 8);
            ok = ok && xserver_input::release();
            given = ok;
            released = true;
        });
    }, [] { return painted(setupDialog()) && painted(editorWindow()); });
    script.add("the mouse moved with no button held", [&] {
        person.join();
        personWaits.tell();
        ASSERT_TRUE(given) << xserver_input::problem();
        atRelease = setupValue(c.value)->getIntValue();
        EXPECT_NE(before, atRelease) << "the drag moved the value";
        person = std::thread([&moved, &given] {
            const int32 width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
            const POINT path[] = {{8, 8},
                                  {width - 8, 8},
                                  {width / 2, height / 2},
                                  {8, height - 8},
                                  {width - 8, height - 8},
                                  {width / 3, height / 3}};
            bool ok = true;
            for (const POINT& p : path)
                ok = ok && xserver_input::moveTo(p.x, p.y);
            given = ok;
            moved = true;
        });
    }, [&] { return released && !popupSliderOpen() && !primaryHeld(); });
    script.add("the value stays where the release left it", [&] {
        person.join();
        ASSERT_TRUE(given) << xserver_input::problem();
        EXPECT_EQ(atRelease, setupValue(c.value)->getIntValue());
        EXPECT_FALSE(popupSliderOpen()) << "the slider went on with its press";
        EXPECT_FALSE(primaryHeld()) << "the release reached the program";
        EXPECT_EQ(nullptr, GetCapture()) << "the press gave the mouse back";
    }, [&] { return moved.load(); });
    ProgramApplication* application = makeApplication();
    const bool ended = script.run(application, testwait::kHangGuardMs);
    if (person.joinable())
        person.join();
    application->release();
    std::string told;
    for (const std::string& message : alerts.messages)
        told += "\n  " + message;
    ASSERT_TRUE(ended) << script.stuckAt << told;
    ASSERT_EQ(script.steps.size(), script.done.size()) << told;

    FDefaultPool stored;
    ASSERT_TRUE(stored.load());
    int32 value = 0;
    EXPECT_TRUE(c.setting->read(&stored, value));
    EXPECT_EQ(atRelease, value) << "the value the release left is the one stored at quit";
}

INSTANTIATE_TEST_SUITE_P(OnScreen, OnScreenRealMouse, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.value);
                         });

} // namespace orbelune_pointer_onscreen
