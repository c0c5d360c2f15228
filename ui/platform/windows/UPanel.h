// A panel: a tool window owned by the frame window that floats above the documents (palettes, and the
// panel form of a base view). It lives in the desktop's panel plane from its construction on; its frame
// is given in the MDI client's coordinates.
#pragma once

#include "ui/platform/windows/UWindow.h"

#include <windows.h>

class UPanel : public UWindow
{
    CM_CLASS_UNREGISTERED(UPanel, UWindow)
public:
    UPanel();
    // An empty or missing title becomes "Panel"; the native window is made and the panel goes to the
    // front of the panel plane.
    UPanel(const URect& frame, uint32 style, const char* title = nullptr);
    // The views leave the window, the native window goes; the frame window takes the keyboard focus
    // when nothing holds it.
    ~UPanel();

    bool createWindow() override;
    // Brought to the front of the panel plane (with the keyboard focus) when it is not there yet.
    bool onActivated() override;
    bool onDeactivated() override;
    // Keeps the top-left corner; a captioned panel adds its side strips.
    void setWindowSize(const UPoint& size) override;
    // 20; a captioned panel's side strips are as wide as half a caption plus the frame.
    int32 getTitleBarHeight() override;

    // The native styles for the style flags.
    static uint32 nativeStyleFor(uint32 style);

protected:
    UPoint getLocationOrigin() const override;
};

// The window procedure of the panel class: captioned panels' side strips, captions always drawn
// active, no maximising; everything else through the shared message handling.
LRESULT CALLBACK panelWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
