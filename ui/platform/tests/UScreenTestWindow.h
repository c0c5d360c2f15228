// Native windows of the screen tests: a topmost popup whose window procedure paints the UWindow attached
// to it, draws its owner-drawn buttons as the window kinds do and never erases its background, and its
// pixels read as 0xRRGGBB.
#pragma once

#include "core/CmTypes.h"
#include "core/tests/CmTestWaitUntil.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowMessages.h"

#include <windows.h>

#include <functional>
#include <string>

namespace uctest {

inline LRESULT CALLBACK screenPaintingProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UWindow* window = UWindow::fromHandle(handle);
    if (message == WM_PAINT && window) {
        window->suspendUpdates(false);
        window->redraw(false);
        return 0;
    }
    if (message == WM_ERASEBKGND)
        return 1;
    if (message == WM_DRAWITEM || message == WM_CTLCOLORBTN) {
        int32 answer = handleWindowMessage(handle, message, wParam, lParam);
        if (answer != -1)
            return answer;
    }
    return DefWindowProcA(handle, message, wParam, lParam);
}

// A topmost window of the painting class at the place (the class is registered on first use).
inline HWND createScreenWindow(int32 x, int32 y, int32 width, int32 height, DWORD style = WS_POPUP)
{
    const char* const kClass = "UiScreenTestWindow";
    WNDCLASSA wc = {};
    if (!GetClassInfoA(GetModuleHandleA(nullptr), kClass, &wc)) {
        wc.lpfnWndProc = &screenPaintingProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
    }
    return CreateWindowExA(WS_EX_TOPMOST, kClass, "", style, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
}

// Gives the window object a native screen window at the place, shows it and lets it paint once.
inline HWND showOnScreen(UWindow* window, int32 x, int32 y, int32 width, int32 height)
{
    HWND native = createScreenWindow(x, y, width, height);
    window->setWindowHandle(native);
    window->show();
    UpdateWindow(native);
    return native;
}

// Takes the native window back from the window object and destroys it.
inline void closeOnScreen(UWindow* window, HWND native)
{
    window->setWindowHandle(nullptr);
    DestroyWindow(native);
}

// Dispatches what the queue holds, rounds times, with 2 ms between the rounds for the display to follow.
inline void pumpMessages(int rounds = 5)
{
    for (int round = 0; round < rounds; ++round) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        Sleep(2);
    }
}

// Dispatches what comes until `done` holds: input sent to an on-screen window travels through the display
// server, which takes its time on a loaded machine. False, failing the test with `what`, when only the
// hang guard ended the wait.
[[nodiscard]] inline bool pumpUntil(const std::string& what, const std::function<bool()>& done)
{
    return testwait::until(what, done, [] { pumpMessages(1); });
}

inline uint32 rgbOf(COLORREF c) { return uint32(GetRValue(c)) << 16 | uint32(GetGValue(c)) << 8 | GetBValue(c); }

inline uint32 screenPixel(HWND native, int32 x, int32 y)
{
    HDC dc = GetDC(native);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(native, dc);
    return rgbOf(c);
}

} // namespace uctest
