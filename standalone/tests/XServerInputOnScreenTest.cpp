// The input through the X server that the person tests give: the pointer goes where it is sent, a press
// and a release reach the window under the pointer, and keys reach the window that has the keyboard.
#include "core/tests/CmTestWaitUntil.h"
#include "standalone/tests/XServerInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace xserver_input_onscreen {

std::vector<UINT> seen; // the mouse and key messages the window got, in order

// Notes the button messages and the virtual key A before it hands each message on, so the default
// handling still runs. Windows numbers letter keys by their capital, so the "a" sent below arrives
// as 'A'. Pointer moves and other keys are left out, which keeps the last entry of `seen`
// meaningful for seenLast.
LRESULT CALLBACK recordInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_RBUTTONDOWN ||
        message == WM_RBUTTONUP || (message == WM_KEYDOWN && wParam == 'A'))
        seen.push_back(message);
    return DefWindowProcA(window, message, wParam, lParam);
}

// Handles the thread's messages until the condition holds; false, failing the test with `what`, when it
// never does (a hang).
bool pumpUntil(const std::string& what, const std::function<bool()>& condition)
{
    return testwait::until(what, condition, [] {
        // The wait ends with the next message or after 20 ms, so a condition that changes without
        // a message for this thread, such as the pointer's position, is not held up.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    });
}

// The emptiness test comes first because back() on an empty vector is undefined.
bool seenLast(UINT message) { return !seen.empty() && seen.back() == message; }

TEST(OnScreenXServerInput, ThePointerButtonsAndKeysReachTheWindowsThroughTheXServer)
{
    ASSERT_TRUE(xserver_input::available()) << xserver_input::problem();
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = &recordInput;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "XServerInputTarget";
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                  300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_NE(nullptr, window);
    SetForegroundWindow(window);
    RECT client;
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so half of right and bottom is its middle. ClientToScreen
    // must follow, as moveTo takes screen coordinates.
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(window, &centre);
    // Visibility alone is not enough: while another window covers the centre, the presses below
    // would go to that one.
    ASSERT_TRUE(pumpUntil("the window to show under its centre",
                          [&] { return IsWindowVisible(window) && WindowFromPoint(centre) == window; }));
    // Input from before the steps must not count as the arrival of one.
    seen.clear();

    // `give` sends the input and `arrived` tells from this side that it came through.
    struct Step
    {
        const char* what;
        std::function<bool()> give;
        std::function<bool()> arrived;
    };
    // A point 40 left of and 30 above the centre, so that the following move to the centre is a
    // real one wherever the pointer stood before.
    const POINT corner = {centre.x - 40, centre.y - 30};
    const Step steps[] = {
        {"the pointer to the corner", [&] { return xserver_input::moveTo(corner.x, corner.y); },
         [&] { POINT p; return GetCursorPos(&p) && p.x == corner.x && p.y == corner.y; }},
        {"the pointer to the centre", [&] { return xserver_input::moveTo(centre.x, centre.y); },
         [&] { POINT p; return GetCursorPos(&p) && p.x == centre.x && p.y == centre.y; }},
        {"the primary button down", [] { return xserver_input::press(); }, [] { return seenLast(WM_LBUTTONDOWN); }},
        {"the primary button up", [] { return xserver_input::release(); }, [] { return seenLast(WM_LBUTTONUP); }},
        {"the secondary button down", [] { return xserver_input::press(3); }, [] { return seenLast(WM_RBUTTONDOWN); }},
        {"the secondary button up", [] { return xserver_input::release(3); }, [] { return seenLast(WM_RBUTTONUP); }},
        {"the key A", [] { return xserver_input::keys("a"); }, [] { return seenLast(WM_KEYDOWN); }},
    };
    // The order matters: the button steps rely on the pointer resting at the centre, and each
    // press is released before the next step.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(step.give()) << xserver_input::problem();
        ASSERT_TRUE(pumpUntil(std::string(step.what) + " to arrive", step.arrived));
    }
    // The space and the semicolon fail the check of key names, so no shell is started for this
    // text. Button 7 fails likewise, being outside 1 to 3.
    EXPECT_FALSE(xserver_input::keys("ctrl+s; touch x")) << "only key names are passed on";
    EXPECT_FALSE(xserver_input::press(7));
    // The window goes first, since a class cannot be unregistered while a window of it exists.
    DestroyWindow(window);
    UnregisterClassA(windowClass.lpszClassName, windowClass.hInstance);
}

} // namespace xserver_input_onscreen
