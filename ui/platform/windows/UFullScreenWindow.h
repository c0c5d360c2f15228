// A borderless window over the whole primary screen, in the desktop's full-screen plane. Style bit 0
// hides the mouse cursor over it.
#pragma once

#include "ui/platform/windows/UWindow.h"

#include <windows.h>

class UFullScreenWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UFullScreenWindow, UWindow)
public:
    enum : uint16 { kHideCursor = 0x1 };

    // The screen rectangle, the native window made, and the window added to the full-screen plane.
    explicit UFullScreenWindow(uint16 style);
    UFullScreenWindow(const UFullScreenWindow&) = delete;
    // The views leave, the native window goes.
    ~UFullScreenWindow();

    bool createWindow() override;

    // The procedure of the full-screen class: the cursor, the screen as the maximised size, the
    // program's palette, then the shared handling.
    static LRESULT CALLBACK windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
};
