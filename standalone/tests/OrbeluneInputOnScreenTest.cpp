// The running program driven by real input on the virtual display (mouse and key events through the
// system's input queue, as a person's arrive): the press that ends the splash hold reaches no window,
// however long or short it is; the setup dialog resized by its frame is drawn as a freshly opened one of
// that size; while an alert or the about box is open the program's other windows take neither keys,
// menus, wheel nor mouse, and the click that ends the about box reaches no window. (Drags of a held
// button take the X server's road, OrbelunePointerOnScreenTest: a button pressed through the system's
// input queue is not held on the X server, whose next pointer event lets it go again.)
#include "core/tests/CmTestWaitUntil.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "platform/UAlert.h"
#include "platform/files/FFileSelectorRunner.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "tools/screengrab/PngFile.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace orbelune_input_onscreen {

using namespace standalone_test;


//------------------------------------------------------------------------------------------------------------
// A person's input
//------------------------------------------------------------------------------------------------------------

using uctest::keyInput;
using uctest::mouseInput;
using uctest::pushClick;

void send(std::vector<INPUT> inputs) { SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)); }

POINT screenCentre() { return {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2}; }

// The screen point of a point in the native window's client area.
POINT onScreen(HWND window, int32 x, int32 y)
{
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return p;
}

// The window under the point is the window or lies in it.
bool hits(const POINT& where, HWND window)
{
    HWND hit = WindowFromPoint(where);
    return hit == window || IsChild(window, hit);
}

//------------------------------------------------------------------------------------------------------------
// What the program shows and holds
//------------------------------------------------------------------------------------------------------------

std::vector<float> parameterValues()
{
    std::vector<float> values;
    ZolPlug* plugin = app() ? app()->getPlugin() : nullptr;
    for (int32 i = 0; plugin && i < plugin->getParameterCount(); ++i) {
        float value = 0;
        if (!plugin->getParameter(i, value))
            break;
        values.push_back(value);
    }
    return values;
}

// The client area's pixels, 0xRRGGBB, row by row.
struct Pixels
{
    int32 width = 0, height = 0;
    std::vector<uint32> rgb;
};

Pixels clientPixels(HWND window)
{
    Pixels out;
    RECT client;
    GetClientRect(window, &client);
    out.width = client.right;
    out.height = client.bottom;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, out.width, out.height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, out.width, out.height, dc, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = out.width;
    info.bmiHeader.biHeight = -out.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    out.rgb.resize(size_t(out.width) * size_t(out.height));
    GetDIBits(memory, bitmap, 0, UINT(out.height), out.rgb.data(), &info, DIB_RGB_COLORS);
    for (uint32& pixel : out.rgb)
        pixel &= 0xFFFFFF;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return out;
}

std::string tempPath(const char* name)
{
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

void savePixels(const Pixels& pixels, const std::string& path)
{
    std::vector<uint8_t> rgb;
    for (uint32 pixel : pixels.rgb) {
        rgb.push_back(uint8_t(pixel >> 16));
        rgb.push_back(uint8_t(pixel >> 8));
        rgb.push_back(uint8_t(pixel));
    }
    pngfile::write(path, pixels.width, pixels.height, rgb);
}

// The system's input with the waits of the splash hold counted.
class CountingInput : public uctest::ForwardingInput
{
public:
    void sleep(uint32 milliseconds) override
    {
        ++sleeps;
        next.sleep(milliseconds);
    }

    std::atomic<int32> sleeps{0};
};

// The program that tells when its splash hold begins (the menus are made just before it) and keeps the
// plug-in's parameter values as its start-up road leaves them.
class SplashHoldApplication : public ProgramApplication
{
    CM_CLASS_UNREGISTERED(SplashHoldApplication, ProgramApplication)
public:
    SplashHoldApplication(const char* name, CountingInput& input) : ProgramApplication(name), input(input) {}
    UMenuBar* createMenuBar() override
    {
        UMenuBar* bar = ProgramApplication::createMenuBar();
        holding = getSplashWindow() != nullptr;
        return bar;
    }
    void startup() override
    {
        sleepsAtStartup = input.sleeps;
        ProgramApplication::startup();
        valuesAtStartup = parameterValues();
    }

    CountingInput& input;
    std::atomic<bool> holding{false};
    int32 sleepsAtStartup = -1;
    std::vector<float> valuesAtStartup;
};

// Counts the calls of the file dialogs; every dialog counts as cancelled.
std::atomic<int32> fileDialogs{0};
int32 countFileDialog(const FFileSelectorRequest&, CmLinkedList&)
{
    ++fileDialogs;
    return 0;
}

// Counts the menus that open on the thread.
std::atomic<int32> menusOpened{0};
LRESULT CALLBACK countMenus(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call && (call->message == WM_INITMENUPOPUP || call->message == WM_ENTERMENULOOP))
        ++menusOpened;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class OnScreenPerson : public ProgramFixture
{
protected:
    // Runs the program with the script; a person's thread still running is waited for before the checks.
    void runProgram(LoopScript& script, std::thread* person = nullptr)
    {
        ProgramApplication* application = makeApplication();
        const bool ended = script.run(application);
        if (person && person->joinable())
            person->join();
        personWaits.tell();
        application->release();
        EXPECT_TRUE(ended) << script.stuckAt;
        EXPECT_EQ(script.steps.size(), script.done.size());
    }

    // The person waits on a thread of its own until the program shows what the next input is meant for,
    // as long as that takes on a loaded machine; a wait that gave up is told here once the person is done.
    testwait::OffThread personWaits;
};

TEST_F(OnScreenPerson, ThePressThatEndsTheSplashReachesNoWindowHowLongOrShortItIs)
{
    struct Case
    {
        const char* what;
        DWORD heldMs; // 0: press and release in one go
    };
    const Case cases[] = {{"a press held on the splash", 400}, {"a click too short for any check", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the press the splash would be held as long as a hang guard.
        UApplication::setSplashTime(int32(testwait::kHangGuardMs));
        CountingInput input;
        SplashHoldApplication* application = new SplashHoldApplication(applicationName().c_str(), input);
        std::atomic<bool> sent{false};
        int32 sleepsAtPress = -1;
        std::thread person([&] {
            if (!testwait::until("the splash to hold the start-up", [application] { return application->holding.load(); },
                                 &personWaits))
                return;
            sleepsAtPress = input.sleeps;
            const POINT centre = screenCentre();
            if (c.heldMs) {
                send({mouseInput(centre, 0), mouseInput(centre, MOUSEEVENTF_LEFTDOWN)});
                Sleep(c.heldMs);
                send({mouseInput(centre, MOUSEEVENTF_LEFTUP)});
            } else {
                send({mouseInput(centre, 0), mouseInput(centre, MOUSEEVENTF_LEFTDOWN), mouseInput(centre, MOUSEEVENTF_LEFTUP)});
            }
            sent = true;
        });
        LoopScript script;
        script.add("the editor is up", [application] {
            HWND editor = editorWindow()->getWindowHandle();
            EXPECT_TRUE(hits(screenCentre(), editor)) << "the press was on what is now the instrument's editor";
            EXPECT_EQ(application->valuesAtStartup, parameterValues()) << "the press changed the sound";
        }, [&sent] { return sent && painted(editorWindow()); });
        const bool ended = script.run(application);
        person.join();
        personWaits.tell();
        EXPECT_TRUE(ended) << script.stuckAt;
        EXPECT_EQ(script.steps.size(), script.done.size());
        EXPECT_TRUE(application->holding) << "the splash was held";
        EXPECT_FALSE(application->valuesAtStartup.empty());
        // The hold ended with the press, long before the splash time would have ended it (a check every
        // 20 ms).
        EXPECT_GE(application->sleepsAtStartup, sleepsAtPress);
        EXPECT_LT(application->sleepsAtStartup - sleepsAtPress,
                  int32(testwait::kHangGuardMs / UApplication::kSplashCheckInterval / 2));
        application->release();
    }
}

TEST_F(OnScreenPerson, TheSetupDialogResizedByItsFrameIsDrawnAsAFreshOneOfThatSize)
{
    std::atomic<bool> dragged{false};
    std::thread person;
    RECT before = {}, after = {};
    Pixels resized;
    OrbeluneSetupDialog* fresh = nullptr;
    LoopScript script;
    script.add("drag the lower right corner of the frame", [&] {
        HWND handle = setupDialog()->getWindowHandle();
        GetClientRect(handle, &before);
        RECT outer;
        GetWindowRect(handle, &outer);
        const POINT corner = {outer.right - 2, outer.bottom - 2};
        ASSERT_EQ(LRESULT(HTBOTTOMRIGHT), SendMessageA(handle, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)));
        person = std::thread([corner, &dragged] {
            send({mouseInput(corner, 0), mouseInput(corner, MOUSEEVENTF_LEFTDOWN)});
            for (int step = 1; step <= 10; ++step) {
                Sleep(40);
                send({mouseInput({corner.x + 4 * step, corner.y + 10 * step}, 0)});
            }
            Sleep(100);
            send({mouseInput({corner.x + 40, corner.y + 100}, MOUSEEVENTF_LEFTUP)});
            dragged = true;
        });
    }, [] { return painted(setupDialog()) && painted(editorWindow()); });
    script.add("the resized dialog", [&] {
        HWND handle = setupDialog()->getWindowHandle();
        GetClientRect(handle, &after);
        // The frame follows the drag (the last steps may fall together).
        EXPECT_GT(after.right, before.right);
        EXPECT_GT(after.bottom, before.bottom + 50);
        resized = clientPixels(handle);
        // A fresh dialog of that size at the same place.
        fresh = new OrbeluneSetupDialog();
        UPoint position;
        setupDialog()->getPosition(position);
        fresh->setPosition(position);
        fresh->setWindowSize(UPoint(after.right, after.bottom));
        fresh->show();
    }, [&] {
        HWND handle = setupDialog()->getWindowHandle();
        RECT now;
        GetClientRect(handle, &now);
        // The frame's own sizing loop has ended (it holds the capture while it runs).
        return dragged && !GetCapture() && now.bottom != before.bottom && painted(setupDialog());
    });
    script.add("the same pixels as the fresh one", [&] {
        const Pixels opened = clientPixels(fresh->getWindowHandle());
        ASSERT_EQ(resized.width, opened.width);
        ASSERT_EQ(resized.height, opened.height);
        size_t differing = 0;
        for (size_t i = 0; i < resized.rgb.size(); ++i)
            differing += resized.rgb[i] != opened.rgb[i];
        if (differing) {
            savePixels(resized, tempPath("orbelune-setup-resized.png"));
            savePixels(opened, tempPath("orbelune-setup-fresh.png"));
        }
        EXPECT_EQ(0u, differing) << "of " << resized.rgb.size() << " pixels; pictures in "
                                 << tempPath("orbelune-setup-resized.png") << " and "
                                 << tempPath("orbelune-setup-fresh.png");
        fresh->close();
    }, [&] { return painted(fresh); });
    runProgram(script, &person);
}

TEST_F(OnScreenPerson, WhileAnAlertIsOpenTheProgramsOtherWindowsTakeNoKeysMenusWheelOrClicks)
{
    int32 answer = -1;
    std::vector<float> valuesBefore;
    LoopScript script;
    script.add("an alert, and the person at the other windows", [&] {
        valuesBefore = parameterValues();
        HWND editor = editorWindow()->getWindowHandle();
        HWND setup = setupDialog()->getWindowHandle();
        UView* close = findControlOf(setupDialog(), "UControl",
                                     setupDialog()->getController()->getObjectByName("close"));
        ASSERT_NE(nullptr, close);
        UAlert::ShowHook recording = UAlert::setShowHook(nullptr);
        FFileSelectorRunner runner = setFileSelectorRunner(&countFileDialog);
        fileDialogs = 0;
        menusOpened = 0;
        HHOOK menuHook = SetWindowsHookExA(WH_CALLWNDPROC, &countMenus, nullptr, GetCurrentThreadId());
        bool aimed = false;
        int32 lastRound = 0;
        // The person holds Ctrl, types O, lets Ctrl go; then clicks the editor, turns the wheel over it,
        // clicks the setup dialog's Close and the editor's File menu, and presses Esc.
        int32 phase = 0;
        POINT bar = {}, closePoint = {}, fileMenu = {};
        UController::ModalResponder previous = UController::setModalResponder([&](UWindow* alert, int32 round) {
            lastRound = round;
            if (phase == 0) {
                // The windows move apart (as a person drags them), so that each is in reach: the editor to
                // the upper right corner, the alert to the lower right one; the setup dialog stays left.
                const int32 screenWidth = GetSystemMetrics(SM_CXSCREEN);
                const int32 screenHeight = GetSystemMetrics(SM_CYSCREEN);
                RECT box;
                GetWindowRect(editor, &box);
                SetWindowPos(editor, nullptr, screenWidth - (box.right - box.left) - 8, 8, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                HWND handle = alert->getWindowHandle();
                GetWindowRect(handle, &box);
                SetWindowPos(handle, nullptr, screenWidth - (box.right - box.left) - 8,
                             screenHeight - (box.bottom - box.top) - 8, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                RECT client;
                GetClientRect(editor, &client);
                bar = onScreen(editor, client.right * 3 / 4, 30);
                UPoint closeCentre(close->getWidth() / 2, close->getHeight() / 2);
                close->localToWindow(closeCentre);
                closePoint = onScreen(setup, closeCentre.h, closeCentre.v);
                RECT fileItem;
                GetMenuItemRect(editor, GetMenu(editor), 0, &fileItem);
                fileMenu = {(fileItem.left + fileItem.right) / 2, (fileItem.top + fileItem.bottom) / 2};
                aimed = hits(bar, editor) && hits(closePoint, setup) && hits(fileMenu, editor);
                send({keyInput(VK_CONTROL, false), keyInput('O', false), keyInput('O', true)});
                phase = 1;
                return true;
            }
            // The rest follows the keys in the queue, whenever they are taken.
            if (phase == 1) {
                std::vector<INPUT> inputs = {keyInput(VK_CONTROL, true)};
                pushClick(inputs, bar);
                inputs.push_back(mouseInput(bar, MOUSEEVENTF_WHEEL, WHEEL_DELTA));
                pushClick(inputs, closePoint);
                pushClick(inputs, fileMenu);
                // Esc closes a menu that opened, else the alert.
                inputs.push_back(keyInput(VK_ESCAPE, false));
                inputs.push_back(keyInput(VK_ESCAPE, true));
                send(inputs);
                phase = 2;
                return true;
            }
            return uctest::awaitInput("the keys, clicks and wheel to reach the alert"); // through the queue
        });
        answer = UAlert::show("The program file could not be read.");
        UController::setModalResponder(previous);
        UnhookWindowsHookEx(menuHook);
        setFileSelectorRunner(runner);
        UAlert::setShowHook(recording);
        EXPECT_TRUE(aimed) << "each point lies on the window it is meant for";
        EXPECT_LT(lastRound, 149) << "the alert did not end by its Esc";
    }, [] { return painted(setupDialog()) && painted(editorWindow()); });
    script.add("nothing started behind the alert", [&] {
        EXPECT_EQ(0, answer) << "the alert took the Esc";
        EXPECT_EQ(0, fileDialogs.load()) << "Ctrl+O or the File menu started a load";
        EXPECT_EQ(0, menusOpened.load()) << "the editor's menu opened";
        EXPECT_EQ(valuesBefore, parameterValues()) << "the click or the wheel reached the instrument";
        EXPECT_NE(nullptr, setupDialog()) << "the click on the setup dialog's Close closed it";
    });
    runProgram(script);
}

TEST_F(OnScreenPerson, WhileTheAboutBoxIsOpenNothingBehindItStartsAndTheClickThatEndsItReachesNoWindow)
{
    std::vector<float> valuesBefore;
    bool overEditor = false;
    int32 lastRound = 0;
    LoopScript script;
    script.add("the about box over the editor, Ctrl+O, then a click on the box", [&] {
        valuesBefore = parameterValues();
        HWND editor = editorWindow()->getWindowHandle();
        FFileSelectorRunner runner = setFileSelectorRunner(&countFileDialog);
        fileDialogs = 0;
        int32 phase = 0;
        POINT centre = {};
        UController::ModalResponder previous = UController::setModalResponder([&](UWindow* box, int32 round) {
            lastRound = round;
            if (phase == 0) {
                // The box over the middle of the editor's client area, where its controls are.
                HWND handle = box->getWindowHandle();
                RECT client, outer;
                GetClientRect(editor, &client);
                centre = onScreen(editor, client.right / 2, client.bottom / 2);
                GetWindowRect(handle, &outer);
                SetWindowPos(handle, nullptr, centre.x - (outer.right - outer.left) / 2,
                             centre.y - (outer.bottom - outer.top) / 2, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                overEditor = hits(centre, handle);
                send({keyInput(VK_CONTROL, false), keyInput('O', false), keyInput('O', true), keyInput(VK_CONTROL, true)});
                phase = 1;
                return true;
            }
            // The click follows the keys in the queue, whenever they are taken.
            if (phase == 1) {
                std::vector<INPUT> inputs;
                pushClick(inputs, centre);
                send(inputs);
                phase = 2;
                return true;
            }
            return uctest::awaitInput("the click to reach the about box");
        });
        app()->showAbout(false);
        UController::setModalResponder(previous);
        setFileSelectorRunner(runner);
        EXPECT_TRUE(overEditor) << "the box lies over the editor's controls";
        EXPECT_LT(lastRound, 149) << "the click did not end the about box";
    }, [] { return painted(editorWindow()); });
    script.add("nothing started and nothing changed behind it", [&] {
        EXPECT_EQ(0, fileDialogs.load()) << "Ctrl+O started a load under the about box";
        EXPECT_EQ(valuesBefore, parameterValues()) << "the click that ended the box reached the instrument";
    }, [] { return painted(editorWindow()) && !HIWORD(GetQueueStatus(QS_INPUT)); });
    runProgram(script);
}

} // namespace orbelune_input_onscreen
