// A document window: an MDI child of the frame's MDI client in the MDI frame mode, a top-level
// application window in the other modes. It lives in the desktop's document plane, whose front window
// it becomes at construction.
#pragma once

#include "ui/platform/windows/UWindow.h"

#include <windows.h>

class UDocWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UDocWindow, UWindow)
public:
    UDocWindow();
    // A frame narrower or lower than 1 pixel becomes (50, 50, 500, 400); the native window is made, the
    // application's window scheme becomes the current scheme again and the window is added to the desktop.
    UDocWindow(const URect& frame, uint32 style, const char* title = nullptr);
    // The views leave the window, the native window goes (WM_MDIDESTROY in the MDI frame mode); the
    // frame window takes the keyboard focus when nothing holds it.
    ~UDocWindow();

    bool createWindow() override;
    // Brought to the front of the document plane (with the keyboard focus) when it is not there yet.
    bool onActivated() override;

    // The native style and extended style for the style flags in a frame mode.
    static void nativeStylesFor(uint32 style, int32 frameMode, uint32& nativeStyle, uint32& extendedStyle);
    // The border widths of a sizable captioned window (left, top, right, bottom); true.
    static bool getFrameInsets(URect& out);

protected:
    void destroyNativeWindow(HWND__* handle) override;
};

// The window procedure of the document window class: MDI activation, everything else through the
// shared message handling.
LRESULT CALLBACK docWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
