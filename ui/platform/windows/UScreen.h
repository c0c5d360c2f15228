// The draw device on a window's client area (on a given device context, or on its own GetDC) or on the
// whole display. A window device records itself as the window's screen device while it exists.
#pragma once

#include "ui/platform/drawing/UPhysicalDrawDevice.h"

struct HWND__;

class UDesktop;

class UScreen : public UPhysicalDrawDevice
{
    CM_CLASS_UNREGISTERED(UScreen, UPhysicalDrawDevice)
public:
    // The given context is not owned; without one the device owns GetDC of the window.
    UScreen(UWindow* window, HDC__* context = nullptr);
    // The whole display (a context of its own).
    explicit UScreen(UDesktop* desktop);
    ~UScreen();

private:
    HWND__* contextWindow;
    bool ownsContext;
    bool displayContext;
};
