/*
 * Implements tool windows owned by the frame window, including the non-client layout and painting
 * of captioned panels. Frames are given in MDI client coordinates and turned into screen positions
 * when the native window is made. The desktop's panel plane holds the order of the panels, and
 * both onActivated and the window procedure raise a panel that is not in front. For captioned
 * panels getTitleBarHeight gives the strip width used for the client area and for the painting, so
 * the two agree.
 */
#include "ui/platform/windows/UPanel.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <windows.h>

namespace {

UController* panelController() { return UController::getInstance(); }

HWND panelFrameWindow()
{
    UController* ui = panelController();
    return ui ? ui->getFrameWindow() : nullptr;
}

UPoint panelClientOrigin()
{
    // Without a client window the origin stays (0, 0), and panel coordinates are then screen
    // coordinates.
    POINT origin = {0, 0};
    UController* ui = panelController();
    if (ui && ui->getClientWindow())
        ClientToScreen(ui->getClientWindow(), &origin);
    return UPoint(origin.x, origin.y);
}

bool isFrontPanel(UWindow* panel)
{
    UController* ui = panelController();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    // With no desktop there is no order to correct, so the panel counts as being in front.
    return !desktop || desktop->getTopPanel() == panel;
}

void bringPanelToFront(UWindow* panel)
{
    UController* ui = panelController();
    if (UDesktop* desktop = ui ? ui->getDesktop() : nullptr)
        desktop->getPanelPlane()->bringToFront(panel);
}

// The width of a captioned panel's side strips.
int32 captionStripWidth() { return GetSystemMetrics(SM_CYBORDER) + GetSystemMetrics(SM_CYCAPTION) / 2; }

} // namespace

UPanel::UPanel() {}

UPanel::UPanel(const URect& frame, uint32 style, const char* title)
    : UWindow(frame, style, title && *title ? title : "Panel")
{
    createWindow();
    if (UController* ui = panelController())
        ui->addPanel(this);
    syncFrame();
}

UPanel::~UPanel()
{
    if (isAttached())
        removed();
    if (HWND handle = nativeWindow) {
        setWindowHandle(nullptr);
        toolTipWindow = nullptr;
        DestroyWindow(handle);
        if (!GetFocus() && panelFrameWindow())
            SetFocus(panelFrameWindow());
    }
}

uint32 UPanel::nativeStyleFor(uint32 style)
{
    uint32 native = WS_POPUP | WS_CLIPCHILDREN | WS_BORDER | frameStyleBits(style);
    // The border bit is cleared after frameStyleBits has been merged in, so it goes even when
    // those bits contain it.
    if (style & kFrameless)
        native &= ~uint32(WS_BORDER);
    return native;
}

bool UPanel::createWindow()
{
    uint32 native = nativeStyleFor(style);
    RECT r;
    frame.getRECT(r);
    AdjustWindowRectEx(&r, native, FALSE, WS_EX_TOOLWINDOW);
    HWND handle = CreateWindowExA(WS_EX_TOOLWINDOW, UController::kPanelWindowClass, getTitle().text(), native, r.left,
                                  r.top, r.right - r.left, r.bottom - r.top, panelFrameWindow(), nullptr,
                                  UController::getInstanceHandle(), nullptr);
    if (!handle)
        return true;
    setWindowHandle(handle);
    createToolTipControl();
    // The frame's top-left, taken in the MDI client's coordinates, becomes the outer top-left corner.
    UPoint origin = panelClientOrigin();
    // This replaces the corner that AdjustWindowRectEx shifted; only the size computed there is
    // kept. With the client origin at (100, 120), a frame starting at (10, 20) puts the outer
    // corner at (110, 140).
    SetWindowPos(handle, nullptr, frame.left + origin.h, frame.top + origin.v, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER);
    syncFrame();
    return true;
}

UPoint UPanel::getLocationOrigin() const { return panelClientOrigin(); }

bool UPanel::onActivated()
{
    if (!isFrontPanel(this)) {
        bringPanelToFront(this);
        if (UController* ui = panelController())
            ui->focusWindow(this);
    }
    activate(true);
    return true;
}

bool UPanel::onDeactivated()
{
    activate(false);
    return true;
}

void UPanel::setWindowSize(const UPoint& wanted)
{
    if (!nativeWindow)
        return;
    RECT outer, client;
    GetWindowRect(nativeWindow, &outer);
    GetClientRect(nativeWindow, &client);
    int32 e = 0, f = 0;
    if (style & kCaptionedPanel) {
        e = 2 * captionStripWidth();
        f = 2 * GetSystemMetrics(SM_CXBORDER);
    }
    // The client rectangle starts at 0, so outer size minus client size is what the borders and
    // caption take. For a panel without the captioned style, outer 210 by 240 and client 200 by
    // 210, a wanted 300 by 100 gives a window of 310 by 130.
    int32 width = wanted.h + ((outer.right - outer.left) - client.right) + e;
    int32 height = wanted.v + ((outer.bottom - outer.top) - client.bottom) - f;
    POINT corner = {outer.left, outer.top};
    // GetParent also returns the owner of a popup window, so the style is checked: MoveWindow
    // expects parent coordinates for a child window and screen coordinates for the rest.
    if (HWND parentHandle = GetParent(nativeWindow))
        if (GetWindowLongA(nativeWindow, GWL_STYLE) & WS_CHILD)
            ScreenToClient(parentHandle, &corner);
    MoveWindow(nativeWindow, corner.x, corner.y, width, height, TRUE);
}

int32 UPanel::getTitleBarHeight()
{
    // With a 1-pixel border, a 19-pixel caption and a 4-pixel frame this is 1 + 9 + 4 = 14.
    if (style & kCaptionedPanel)
        return captionStripWidth() + GetSystemMetrics(SM_CYFRAME);
    return 20;
}

//------------------------------------------------------------------------------------------------------------
// Window procedure
//------------------------------------------------------------------------------------------------------------

namespace {

bool isCaptionedPanel(UWindow* window) { return window && (window->getStyle() & UWindow::kCaptionedPanel); }

void paintCaptionStrips(HWND handle, UWindow* window)
{
    RECT outer;
    GetWindowRect(handle, &outer);
    // A window device context has its origin at the outer top left corner, so the screen rectangle
    // is moved to (0, 0).
    OffsetRect(&outer, -outer.left, -outer.top);
    int32 strip = window->getTitleBarHeight();
    HDC dc = GetWindowDC(handle);
    if (!dc)
        return;
    // The scheme's caption colour; the system's face colour until the scheme has colours of its own.
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_3DFACE));
    RECT left = {0, 0, strip, outer.bottom}, right = {outer.right - strip, 0, outer.right, outer.bottom};
    FillRect(dc, &left, brush);
    FillRect(dc, &right, brush);
    DeleteObject(brush);
    // The edge is drawn after the strips, which would otherwise paint over it.
    DrawEdge(dc, &outer, EDGE_RAISED, BF_RECT);
    ReleaseDC(handle, dc);
}

} // namespace

LRESULT CALLBACK panelWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UWindow* window = UWindow::fromHandle(handle);
    switch (message) {
    case WM_NCCALCSIZE:
        // Only with a nonzero wParam does lParam point to NCCALCSIZE_PARAMS. Its first rectangle
        // comes in as the window and goes out as the client area.
        if (isCaptionedPanel(window) && wParam) {
            RECT& r = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
            int32 strip = window->getTitleBarHeight();
            // With a 4-pixel frame and 1-pixel borders this is 2, so with strips of 14 a 300 by
            // 200 window keeps a client area of 272 by 196.
            int32 frameMinusBorders = GetSystemMetrics(SM_CXFRAME) - 2 * GetSystemMetrics(SM_CXBORDER);
            r.left += strip;
            r.right -= strip;
            r.top += frameMinusBorders;
            r.bottom -= frameMinusBorders;
            return 0;
        }
        break;
    case WM_NCPAINT:
        if (isCaptionedPanel(window)) {
            paintCaptionStrips(handle, window);
            // Stopping here keeps the system from drawing its own frame over the strips.
            return 0;
        }
        break;
    case WM_NCACTIVATE:
        if (wParam && window && !isFrontPanel(window))
            bringPanelToFront(window);
        // TRUE is passed even on deactivation, which keeps the caption looking active. The shared
        // handling is bypassed for this message.
        return DefWindowProcA(handle, message, TRUE, lParam);
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of the command itself, so they are masked off: 0xF032,
        // sent for a double click on the caption, becomes 0xF030, which is SC_MAXIMIZE.
        if ((wParam & 0xFFF0) == SC_MAXIMIZE)
            return 0;
        break;
    }
    int32 answer = handleWindowMessage(handle, message, wParam, lParam);
    return answer == -1 ? DefWindowProcA(handle, message, wParam, lParam) : answer;
}
