// A window whose native window is a child of a native window someone else owns (the editor window of a
// hosted component). It lives in the desktop's document plane and can grow the native windows that hold
// it so that a host program's frames fit its content.
#pragma once

#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

class UChildWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UChildWindow, UWindow)
public:
    static const char* const kWindowClass;

    // Visible at once: the native window is made in the parent and the window joins the document plane.
    UChildWindow(HWND__* parent, const URect& frame, uint32 style, const char* title = nullptr);
    UChildWindow(const UChildWindow&) = delete;
    // The views leave, the window leaves the document plane, the native window goes.
    ~UChildWindow();

    int32 handleMessage(FMessage& message) override { return UWindow::handleMessage(message); }
    void show() override { UWindow::show(); }
    void close() override { UWindow::close(); }
    bool createWindow() override;

    // The native parent of the native window.
    HWND__* getParentHandle() const;
    // Gives the window that size at its place and grows the native windows that hold it by as much
    // (up to a frame's decorations); nothing when the size is the last one given. True.
    bool resizeNativeChain(int32 width, int32 height);
    const UPoint& getLastSize() const { return lastSize; }

    // The class's procedure: activation on a click, all keys wanted, keys of a program that hosts the
    // user interface, then the shared handling.
    static LRESULT CALLBACK windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    static bool registerClass();
    static bool unregisterClass();

private:
    HWND__* parentHandle;
    UPoint lastSize;
};
