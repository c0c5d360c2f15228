/*
 * Covers the primary screen with a borderless popup window and answers the messages that matter to
 * such a window before the shared handling sees them. A static initialiser hands the procedure to
 * the controller for the full-screen class, and the constructor then makes the native window and
 * adds the object to the controller. The procedure finds the object from the handle and reads its
 * style for the cursor, while the palette comes from the current colour space.
 */
#include "ui/platform/windows/UFullScreenWindow.h"

#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowMessages.h"

namespace {

// The initialiser exists for its side effect; the comma expression merely yields true for the
// constant.
const bool fullScreenProcedure =
    (UController::setWindowClassProc(UController::kFullScreenClass, &UFullScreenWindow::windowProc), true);

// The program's palette realised in the window as background palette; the window is redrawn when that
// changed colours.
void realizeProgramPalette(HWND handle)
{
    UColorSpace* space = UColorSpace::getCurrent();
    HPALETTE palette = space ? space->getPaletteHandle() : nullptr;
    if (!palette)
        return;
    HDC dc = GetDC(handle);
    if (!dc)
        return;
    HPALETTE previous = SelectPalette(dc, palette, TRUE);
    if (RealizePalette(dc) > 0)
        InvalidateRect(handle, nullptr, TRUE);
    // The earlier palette is selected back before the device context is released.
    if (previous)
        SelectPalette(dc, previous, TRUE);
    ReleaseDC(handle, dc);
}

} // namespace

UFullScreenWindow::UFullScreenWindow(uint16 fullScreenStyle) : UWindow(UDesktop::getScreenRect(), 0, "FullScreen")
{
    (void)fullScreenProcedure;
    // The base class was given style 0, so the real style is stored here, where windowProc later
    // reads it through getStyle.
    style = fullScreenStyle;
    createWindow();
    if (UController* ui = UController::getInstance())
        ui->addFullScreenWindow(this);
}

UFullScreenWindow::~UFullScreenWindow()
{
    if (isAttached())
        removed();
    if (HWND handle = nativeWindow) {
        setWindowHandle(nullptr);
        toolTipWindow = nullptr;
        DestroyWindow(handle);
    }
}

bool UFullScreenWindow::createWindow()
{
    HWND handle = CreateWindowExA(0, UController::kFullScreenWindowClass, getTitle().text(), WS_POPUP, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return true;
    setWindowHandle(handle);
    BringWindowToTop(handle);
    SendMessageA(handle, WM_NCACTIVATE, TRUE, 0);
    syncSize();
    return true;
}

LRESULT CALLBACK UFullScreenWindow::windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UWindow* window = UWindow::fromHandle(handle);
    switch (message) {
    case WM_SETCURSOR:
        if (window && (window->getStyle() & kHideCursor)) {
            SetCursor(nullptr);
            // Returning TRUE ends the processing; otherwise the default procedure would set the
            // class cursor again.
            return TRUE;
        }
        break;
    case WM_GETMINMAXINFO: {
        auto info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The track size is raised together with the maximised size, as it would otherwise limit
        // the window.
        info->ptMaxSize.x = info->ptMaxTrackSize.x = GetSystemMetrics(SM_CXSCREEN);
        info->ptMaxSize.y = info->ptMaxTrackSize.y = GetSystemMetrics(SM_CYSCREEN);
        info->ptMaxPosition.x = info->ptMaxPosition.y = 0;
        return 0;
    }
    case WM_PALETTECHANGED:
        // wParam names the window that changed the palette. Realising again in answer to its own
        // change could go on without end.
        if (reinterpret_cast<HWND>(wParam) == handle)
            break;
        realizeProgramPalette(handle);
        break;
    case WM_QUERYNEWPALETTE:
        realizeProgramPalette(handle);
        break;
    default:
        break;
    }
    int32 answer = handleWindowMessage(handle, message, wParam, lParam);
    if (answer != -1)
        return answer;
    return DefWindowProcA(handle, message, wParam, lParam);
}
