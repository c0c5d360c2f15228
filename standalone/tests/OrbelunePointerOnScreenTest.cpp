// The running program under a person's mouse whose events come from the X server (XTEST): the setup
// dialog's value boxes dragged through their popup slider and let go over the desktop, below the dialog
// or over the editor window. The press ends at the release wherever it happens; moves with no button held
// change nothing afterwards, and the value the release left is the one stored at quit. The value is the
// one of the release's place however late the program's loop takes the moves and the release, and from
// a box at any edge of the screen the pointer pushed to the screen's edge reaches either end of the range.
#include "core/tests/CmTestWaitUntil.h"
#include "engine/plugin/ZolPlug.h"
#include "persistence/settings/FDefaultPool.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "standalone/tests/XServerInput.h"
#include "ui/controls/buttons/UHoverPad.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

//------------------------------------------------------------------------------------------------------------
// Input that reaches the program late
//------------------------------------------------------------------------------------------------------------

// The system's input with a hold: once armed, the UI thread's next look at the mouse input waiting for it
// stops there until the person lets it go, so that everything the person does meanwhile reaches the
// program late and all at once, as on a busy machine, but certainly.
class HeldInput : public uctest::ForwardingInput
{
public:
    HeldInput()
        : uiThread(GetCurrentThreadId()), held(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
          letGo(CreateEventA(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~HeldInput()
    {
        CloseHandle(held);
        CloseHandle(letGo);
    }
    bool peekPointerInput(UPointerInput& out) override
    {
        if (GetCurrentThreadId() == uiThread && armed.exchange(false)) {
            SetEvent(held);
            (void)testwait::signalled(letGo, "the person to let the held loop go");
        }
        return next.peekPointerInput(out);
    }
    // On the person's thread: arms the hold and waits until the loop stands in it; false, recorded, when it
    // never came there.
    bool hold(testwait::OffThread& waits)
    {
        ResetEvent(held);
        ResetEvent(letGo);
        armed = true;
        return testwait::signalled(held, "the program's loop to stand in the hold", &waits);
    }
    void letItGo() { SetEvent(letGo); }

private:
    const DWORD uiThread;
    HANDLE held;
    HANDLE letGo;
    std::atomic<bool> armed{false};
};

// The program run with a person on a thread of their own: the script, then the person's thread joined and
// the program let go; true when every step ran.
class PersonFixture : public ProgramFixture
{
protected:
    bool runWithPerson(LoopScript& script, std::thread& person)
    {
        ProgramApplication* application = makeApplication();
        const bool ran = script.run(application, testwait::kHangGuardMs);
        if (person.joinable())
            person.join();
        application->release();
        return ran && script.steps.size() == script.done.size();
    }
};

// The setup dialog's tempo box and the screen point of its field's centre.
UValueBox* tempoBox() { return static_cast<UValueBox*>(findControlOf(setupDialog(), "UValueBox", setupValue("tempo"))); }
POINT fieldCentre(UValueBox* box)
{
    const URect& field = box->getSize();
    UPoint at(field.left + field.getWidth() / 2, field.top + field.getHeight() / 2);
    box->localToScreen(at);
    return {at.h, at.v};
}
// A point of the field above its lowest 6 pixels, which count as the value bar's (a press there opens the
// horizontal popup whatever the modifiers).
POINT fieldTop(UValueBox* box)
{
    const URect& field = box->getSize();
    UPoint at(field.left + field.getWidth() / 2, field.top + 2);
    box->localToScreen(at);
    return {at.h, at.v};
}

// The popup slider's drag has the mouse: a window of the program's other than the dialog and the editor.
bool popupHasTheMouse(DWORD uiThread)
{
    HWND capture = captureOf(uiThread);
    return capture && capture != setupDialog()->getWindowHandle() && capture != editorWindow()->getWindowHandle();
}

class OnScreenLateInput : public PersonFixture
{
};

// The same drag twice from the same press: once taken as it comes (the person waits until the move has
// moved the value before letting go), once with the loop held while the person moves away, back and past,
// and lets go; the loop then takes all of it at once. The release's place gives the value both times.
TEST_F(OnScreenLateInput, TheValueIsTheOneOfTheReleasesPlaceHoweverLateTheLoopTakesTheMovesAndTheRelease)
{
    ASSERT_TRUE(xserver_input::available()) << xserver_input::problem();
    forgetSettings();
    HeldInput input;
    const DWORD uiThread = GetCurrentThreadId();
    std::thread person;
    std::atomic<bool> released{false}, given{true};
    std::atomic<int32> atPress{-1};
    testwait::OffThread personWaits;
    int32 asItCame = 0;
    POINT pressed = {0, 0};
    constexpr int32 kStart = 120;
    auto gesture = [&](bool late) {
        setupValue("tempo")->setIntValue(kStart);
        released = false;
        person = std::thread([&, late] {
            const int32 y = pressed.y;
            bool ok = xserver_input::moveTo(pressed.x, y) && xserver_input::press() &&
                      testwait::until("the popup slider's drag to have the mouse",
                                      [&] { return popupHasTheMouse(uiThread); }, &personWaits);
            atPress = setupValue("tempo")->getIntValue();
            if (!late) {
                ok = ok && xserver_input::moveTo(pressed.x + 30, y) &&
                     testwait::until("the move to change the tempo",
                                     [&] { return setupValue("tempo")->getIntValue() != kStart; }, &personWaits);
                // Let go whatever came: a wait that gave up fails the test, but the button goes up.
                ok = xserver_input::release() && ok;
            } else {
                ok = ok && input.hold(personWaits);
                ok = ok && xserver_input::moveThrough({{pressed.x - 60, y}, {pressed.x + 80, y}, {pressed.x + 30, y}}, 1);
                input.letItGo();
            }
            given = ok;
            released = true;
        });
    };
    auto ended = [&] { return released && !popupSliderOpen() && !primaryHeld(); };
    LoopScript script;
    script.add("a drag taken as it comes", [&] {
        UValueBox* box = tempoBox();
        ASSERT_NE(nullptr, box);
        pressed = fieldCentre(box);
        ASSERT_TRUE(hits(pressed, setupDialog()->getWindowHandle()));
        gesture(false);
    }, [] { return painted(setupDialog()) && painted(editorWindow()); });
    script.add("the same drag taken late", [&] {
        person.join();
        personWaits.tell();
        ASSERT_TRUE(given) << xserver_input::problem();
        EXPECT_EQ(kStart, atPress) << "the press itself moved the value";
        asItCame = setupValue("tempo")->getIntValue();
        EXPECT_NE(kStart, asItCame) << "the drag moved the value";
        gesture(true);
    }, ended);
    script.add("the release's place gave the value", [&] {
        person.join();
        personWaits.tell();
        ASSERT_TRUE(given) << xserver_input::problem();
        EXPECT_EQ(kStart, atPress) << "the press itself moved the value";
        EXPECT_EQ(asItCame, setupValue("tempo")->getIntValue());
        EXPECT_EQ(nullptr, GetCapture()) << "the press gave the mouse back";
    }, ended);
    ASSERT_TRUE(runWithPerson(script, person));

    FDefaultPool stored;
    ASSERT_TRUE(stored.load());
    int32 value = 0;
    EXPECT_TRUE(OrbeluneApplication::kTempo.read(&stored, value));
    EXPECT_EQ(asItCame, value) << "the value the release left is the one stored at quit";
}

//------------------------------------------------------------------------------------------------------------
// The whole range from a box at any edge of the screen
//------------------------------------------------------------------------------------------------------------

enum class Edge { kLeft, kRight, kTop, kBottom };

struct EdgeCase
{
    const char* what;
    Edge edge;      // the screen edge the setup dialog is put against
    bool vertical;  // the vertical popup (an Alt-press), else the horizontal one (a plain press)
    bool toMaximum; // the pointer pushed to the screen's edge towards the maximum, else the minimum
};

// Along each edge the pressed field lies a few pixels from it; the case that pushes towards that edge
// follows one that left the value at the other end, so that the handle has all of its way to go and the
// pointer much less.
const EdgeCase kEdgeCases[] = {
    {"left edge, horizontal, to the maximum", Edge::kLeft, false, true},
    {"left edge, horizontal, to the minimum", Edge::kLeft, false, false},
    {"left edge, vertical, to the maximum", Edge::kLeft, true, true},
    {"left edge, vertical, to the minimum", Edge::kLeft, true, false},
    {"right edge, horizontal, to the minimum", Edge::kRight, false, false},
    {"right edge, horizontal, to the maximum", Edge::kRight, false, true},
    {"right edge, vertical, to the minimum", Edge::kRight, true, false},
    {"right edge, vertical, to the maximum", Edge::kRight, true, true},
    {"top edge, horizontal, to the minimum", Edge::kTop, false, false},
    {"top edge, horizontal, to the maximum", Edge::kTop, false, true},
    {"top edge, vertical, to the minimum", Edge::kTop, true, false},
    {"top edge, vertical, to the maximum", Edge::kTop, true, true},
    {"bottom edge, horizontal, to the maximum", Edge::kBottom, false, true},
    {"bottom edge, horizontal, to the minimum", Edge::kBottom, false, false},
    {"bottom edge, vertical, to the maximum", Edge::kBottom, true, true},
    {"bottom edge, vertical, to the minimum", Edge::kBottom, true, false},
};

// How far from the edge the press is.
const int32 kFromEdge = 8;

class OnScreenScreenEdges : public PersonFixture
{
};

// The setup dialog dragged to each edge of the screen, partly off it, so that its tempo box lies a few
// pixels from the edge; the box pressed (with Alt for the vertical popup) and the pointer pushed past the
// screen's edge along the track, in the direction of each end of the range, and let go there: the value
// is that end. The press itself moves nothing.
TEST_F(OnScreenScreenEdges, FromABoxAtAnyEdgeThePointerPushedToTheScreensEdgeReachesEitherEndOfTheRange)
{
    ASSERT_TRUE(xserver_input::available()) << xserver_input::problem();
    forgetSettings();
    const DWORD uiThread = GetCurrentThreadId();
    const int32 width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    const FIntSetting& range = OrbeluneApplication::kTempo;
    std::thread person;
    std::atomic<bool> released{true}, given{true};
    std::atomic<int32> atPress{-1};
    testwait::OffThread personWaits;
    int32 before = 0;
    const EdgeCase* running = nullptr;
    auto ended = [&] { return released && !popupSliderOpen() && !primaryHeld(); };
    // How far the screen point lies from the edge.
    auto fromEdge = [&](Edge edge, const POINT& at) -> int32 {
        switch (edge) {
        case Edge::kLeft:
            return at.x;
        case Edge::kRight:
            return width - 1 - at.x;
        case Edge::kTop:
            return at.y;
        case Edge::kBottom:
            break;
        }
        return height - 1 - at.y;
    };
    // The case that ran last let go at its end of the range, changing nothing with its press.
    auto checkLast = [&] {
        if (person.joinable())
            person.join();
        personWaits.tell();
        if (!running)
            return;
        SCOPED_TRACE(running->what);
        ASSERT_TRUE(given) << xserver_input::problem();
        EXPECT_EQ(before, atPress) << "the press itself moved the value";
        EXPECT_EQ(running->toMaximum ? range.maximum : range.minimum, setupValue("tempo")->getIntValue());
        EXPECT_EQ(nullptr, GetCapture()) << "the press gave the mouse back";
    };
    LoopScript script;
    for (const EdgeCase& c : kEdgeCases) {
        script.add(std::string("the dialog at the edge: ") + c.what, [&, c] {
            checkLast();
            UValueBox* box = tempoBox();
            ASSERT_NE(nullptr, box);
            const POINT pressed = c.vertical ? fieldTop(box) : fieldCentre(box);
            // The person dragged the dialog there, partly off the screen: towards the edge by what lies
            // between the field and kFromEdge.
            UPoint position;
            setupDialog()->getPosition(position);
            const int32 by = fromEdge(c.edge, pressed) - kFromEdge;
            const bool horizontal = c.edge == Edge::kLeft || c.edge == Edge::kRight;
            const int32 towards = c.edge == Edge::kLeft || c.edge == Edge::kTop ? -by : by;
            (horizontal ? position.h : position.v) += towards;
            const bool suspended = UWindow::setKeepOnScreenSuspended(true);
            setupDialog()->setPosition(position);
            UWindow::setKeepOnScreenSuspended(suspended);
        }, [&] { return ended() && painted(setupDialog()); });
        script.add(std::string("press and push to the edge: ") + c.what, [&, c] {
            running = &c;
            UValueBox* box = tempoBox();
            ASSERT_NE(nullptr, box);
            const POINT pressed = c.vertical ? fieldTop(box) : fieldCentre(box);
            ASSERT_EQ(kFromEdge, fromEdge(c.edge, pressed)) << "the field lies beside the edge";
            ASSERT_TRUE(hits(pressed, setupDialog()->getWindowHandle()));
            before = setupValue("tempo")->getIntValue();
            // Past the screen's edge along the track: the X server keeps the pointer on its last pixel.
            POINT past = pressed;
            if (c.vertical)
                past.y = c.toMaximum ? -200 : height + 200; // a vertical slider grows upwards
            else
                past.x = c.toMaximum ? width + 200 : -200;
            const POINT halfway = {(pressed.x + std::max(0L, std::min(long(width - 1), past.x))) / 2,
                                   (pressed.y + std::max(0L, std::min(long(height - 1), past.y))) / 2};
            released = false;
            atPress = -1;
            person = std::thread([&, c, pressed, past, halfway] {
                bool ok = xserver_input::moveTo(pressed.x, pressed.y);
                if (c.vertical)
                    ok = ok && xserver_input::keyDown("alt");
                ok = ok && xserver_input::press() &&
                     testwait::until("the popup slider's drag to have the mouse",
                                     [&] { return popupHasTheMouse(uiThread); }, &personWaits);
                atPress = setupValue("tempo")->getIntValue();
                // Let go whatever came: a wait that gave up fails the test, but the button goes up.
                ok = xserver_input::moveThrough({{halfway.x, halfway.y}, {past.x, past.y}}, 1) && ok;
                if (c.vertical)
                    ok = xserver_input::keyUp("alt") && ok;
                given = ok;
                released = true;
            });
        });
    }
    script.add("the last case", [&] { checkLast(); }, [&] { return ended(); });
    ASSERT_TRUE(runWithPerson(script, person));
}

//------------------------------------------------------------------------------------------------------------
// Modifiers held while another program has the keyboard
//------------------------------------------------------------------------------------------------------------

struct WindowSearch
{
    DWORD process;
    HWND found;
};

BOOL CALLBACK findShownWindowOf(HWND window, LPARAM data)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process && IsWindowVisible(window) && !GetWindow(window, GW_OWNER)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The shown top-level window of the process, or null.
HWND shownWindowOf(DWORD process)
{
    WindowSearch search = {process, nullptr};
    EnumWindows(&findShownWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class OnScreenModifierPad : public PersonFixture
{
};

// A hover pad that hovers only while a modifier is held, in a window of the program; another program (the
// system's text editor) has the keyboard when the person presses Shift, Ctrl or Alt there and moves the
// mouse over the pad: it hovers; with the key let go, a move clears it.
TEST_F(OnScreenModifierPad, AModifierHeldWhileAnotherProgramHasTheKeyboardCountsForTheMovesOverThePad)
{
    ASSERT_TRUE(xserver_input::available()) << xserver_input::problem();
    forgetSettings();
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION other = {};
    char command[] = "notepad.exe";
    ASSERT_TRUE(CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &other));
    struct Key
    {
        const char* name;
        int32 virtualKey;
    };
    const Key keys[] = {{"shift", VK_SHIFT}, {"ctrl", VK_CONTROL}, {"alt", VK_MENU}};
    CmRef<UWindow> padWindow;
    HWND padNative = nullptr;
    CmRef<UValue> hover;
    std::thread person;
    std::atomic<bool> done{false}, given{true};
    std::vector<std::string> missed;
    testwait::OffThread personWaits;
    LoopScript script;
    // The setup dialog of the first start holds the other windows of the program while it is open.
    script.add("the setup dialog closed", [&] {
        static_cast<UValue*>(setupDialog()->getController()->getObjectByName("close"))->setIntValueEx(1, true);
    }, [] { return painted(setupDialog()) && painted(editorWindow()); });
    script.add("a modifier pad, and the other program", [&] {
        // A window of the program that stays up while another program is active (panels hide then).
        padWindow = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 160), 0));
        UHoverPad* pad = new UHoverPad(URect(0, 0, 200, 160), nullptr, UHoverPad::kModifierOnly);
        hover = pad->getValueObject();
        padWindow->addView(pad);
        padNative = uctest::showOnScreen(padWindow, 800, 560, 200, 160);
        UController::getInstance()->addDocumentWindow(padWindow);
        UPoint corner(0, 0);
        pad->localToScreen(corner);
        person = std::thread([&, corner] {
            HWND editor = nullptr;
            bool ok = testwait::until("the other program's window",
                                      [&] { return (editor = shownWindowOf(other.dwProcessId)) != nullptr; }, &personWaits);
            if (ok)
                SetWindowPos(editor, HWND_TOPMOST, 10, 560, 300, 160, SWP_SHOWWINDOW);
            auto onPad = [&](int32 step) { return xserver_input::moveTo(corner.h + 40 + 10 * step, corner.v + 40 + 5 * step); };
            ok = ok && onPad(0) && xserver_input::moveTo(corner.h - 60, corner.v + 40);
            for (const Key& key : keys) {
                if (!ok)
                    break;
                // The other program takes the keyboard with a click, and the key goes down there.
                ok = xserver_input::moveTo(160, 640) && xserver_input::press() && xserver_input::release() &&
                     testwait::until("the other program to have the keyboard",
                                     [&] { return GetForegroundWindow() == editor; }, &personWaits) &&
                     xserver_input::keyDown(key.name) &&
                     testwait::until(std::string("the system to hold ") + key.name,
                                     [&] { return (GetAsyncKeyState(key.virtualKey) & 0x8000) != 0; }, &personWaits);
                // Over the pad with the key held: the pad hovers.
                for (int32 step = 1; ok && step <= 3; ++step)
                    ok = onPad(step);
                if (ok && !testwait::until(std::string("the pad to hover with ") + key.name + " held",
                                           [&] { return hover->getIntValue() == 1; }, &personWaits))
                    missed.push_back(key.name);
                ok = xserver_input::keyUp(key.name) && ok;
                // The key let go, a move over the pad clears it.
                ok = ok && onPad(4) && onPad(5) &&
                     testwait::until("the pad to clear", [&] { return hover->getIntValue() == 0; }, &personWaits);
                ok = ok && xserver_input::moveTo(corner.h - 60, corner.v + 40);
            }
            given = ok;
            done = true;
        });
    }, [] { return !setupDialog() && painted(editorWindow()); });
    script.add("the pad hovered for each key", [&] {
        person.join();
        personWaits.tell();
        EXPECT_TRUE(given) << xserver_input::problem();
        EXPECT_TRUE(missed.empty()) << "missed: " << (missed.empty() ? "" : missed[0]);
        UController::getInstance()->getDesktop()->getDocumentPlane()->removeView(padWindow);
        uctest::closeOnScreen(padWindow, padNative);
        padWindow = nullptr;
    }, [&] { return done.load(); });
    const bool ran = runWithPerson(script, person);
    TerminateProcess(other.hProcess, 0);
    WaitForSingleObject(other.hProcess, testwait::kHangGuardMs);
    CloseHandle(other.hProcess);
    CloseHandle(other.hThread);
    ASSERT_TRUE(ran);
}

} // namespace orbelune_pointer_onscreen
