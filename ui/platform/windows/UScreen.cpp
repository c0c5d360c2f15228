/*
 * Obtains a device context for a window's client area or for the whole display, and gives back
 * just what it obtained: ReleaseDC for GetDC, DeleteDC for CreateDC.
 */
#include "ui/platform/windows/UScreen.h"

#include "ui/platform/windows/UWindow.h"

#include <windows.h>

UScreen::UScreen(UWindow* target, HDC context) : contextWindow(nullptr), ownsContext(false), displayContext(false)
{
    window = target;
    dc = context;
    if (!dc && target && target->getWindowHandle()) {
        contextWindow = target->getWindowHandle();
        dc = GetDC(contextWindow);
        ownsContext = dc != nullptr;
    }
    if (target)
        target->setScreenDevice(this);
}

UScreen::UScreen(UDesktop*) : contextWindow(nullptr), ownsContext(true), displayContext(true)
{
    dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    ownsContext = dc != nullptr;
}

UScreen::~UScreen()
{
    releaseGdiObjects();
    if (ownsContext) {
        if (displayContext)
            DeleteDC(dc);
        else
            ReleaseDC(contextWindow, dc);
    }
    // A newer device may have registered with the window meanwhile; its entry must stay.
    if (window && window->getScreenDevice() == this)
        window->setScreenDevice(nullptr);
}
