// Window placement, state and opacity: position and size of the native window, minimise and maximise,
// the placement kept in the settings store and in attribute archives, size limits, tiling and
// cascading, and translucency and colour keys through layered windows.
#include "ui/platform/windows/UWindow.h"

#include "app/UApplication.h"
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/windows/UWindowShape.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Pointer types for two USER32 functions that are looked up by name at run time. The program does
// not import them, so it still starts where USER32 lacks them.
typedef BOOL(WINAPI* SetLayeredAttributesFunction)(HWND, COLORREF, BYTE, DWORD);
typedef BOOL(WINAPI* UpdateLayeredFunction)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF, BLENDFUNCTION*,
                                            DWORD);

// The state shared by the windows of the process: the two looked-up functions and three switches.
// layeredFound is settled in the constructor and says what the system offers; layeredOn is the
// adjustable switch and is true only while layeredFound is.
struct UPlacementStatics
{
    SetLayeredAttributesFunction setLayeredAttributes = nullptr;
    UpdateLayeredFunction updateLayered = nullptr;
    bool layeredFound = false;
    bool layeredOn = false;
    bool keepOnScreenSuspended = false;
    bool followMinimize = false;

    UPlacementStatics()
    {
        if (HMODULE user = GetModuleHandleA("USER32")) {
            setLayeredAttributes = reinterpret_cast<SetLayeredAttributesFunction>(
                reinterpret_cast<void*>(GetProcAddress(user, "SetLayeredWindowAttributes")));
            updateLayered = reinterpret_cast<UpdateLayeredFunction>(
                reinterpret_cast<void*>(GetProcAddress(user, "UpdateLayeredWindow")));
        }
        // Both functions must be present. With one of them missing, layered windows count as
        // unsupported, and the opacity and colour key methods then leave the native window alone.
        layeredFound = setLayeredAttributes && updateLayered;
        layeredOn = layeredFound;
    }
};

// The object lives inside the function, so it is built by the first caller, even if that is an
// initialiser of another source file that runs before the constant below.
UPlacementStatics& placementStatics()
{
    static UPlacementStatics statics;
    return statics;
}

// The layered functions are looked up when the program starts.
const bool uplacementBound = (placementStatics(), true);

// At most this many windows are tiled or cascaded.
const int32 kMaxArrangedWindows = 128;

// In these two states the window's rectangle on screen is not its normal one, so callers read or
// change the normal rectangle through WINDOWPLACEMENT instead.
bool isZoomedOrIconic(HWND window) { return IsZoomed(window) || IsIconic(window); }

WINDOWPLACEMENT readPlacement(HWND window)
{
    WINDOWPLACEMENT placement = {};
    // GetWindowPlacement fails unless the length is set first. The structure is zeroed beforehand,
    // so a failed call gives an empty normal rectangle and not leftover stack contents.
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    return placement;
}

UController* controllerInstance() { return UController::getInstance(); }

// The screen position of the MDI client window's upper left corner. Without a controller or client
// window it is (0, 0), so callers can add or subtract it without a check.
UPoint mdiClientOrigin()
{
    POINT origin = {0, 0};
    UController* ui = controllerInstance();
    if (ui && ui->getClientWindow())
        ClientToScreen(ui->getClientWindow(), &origin);
    return UPoint(origin.x, origin.y);
}

// The window's values in its settings group.
const char* const kPlacementSizeKey = "Size";
const char* const kPlacementLocationKey = "Location";
const char* const kPlacementOpacityKey = "Opacity";
const char* const kPlacementViewsKey = "Subviews";

// The settings group of the window (null for an empty name or a closed store).
FDefaults* settingsGroup(UWindow* window)
{
    FDefaultPool* pool = FDefaultPool::instance();
    const CmCString& name = window->getSettingsName();
    if (!pool || name.isEmpty())
        return nullptr;
    // Asking for the name may derive it and fix it in the window (getSettingsName), so even a
    // first lookup of the group has that lasting effect.
    return pool->getDefaults(name.text(), window->getSettingsVersion(), true);
}

} // namespace

//------------------------------------------------------------------------------------------------------------
// Process-wide switches
//------------------------------------------------------------------------------------------------------------

bool UWindow::hasLayeredSupport() { return placementStatics().layeredOn; }

// Returns the previous setting so that a caller can put it back. Switching on has no effect when
// the functions were not found. Windows that are already layered keep their style; the switch is
// read at the next call of an opacity or colour key method.
bool UWindow::setLayeredSupport(bool on)
{
    UPlacementStatics& statics = placementStatics();
    bool previous = statics.layeredOn;
    statics.layeredOn = on && statics.layeredFound;
    return previous;
}

// While suspended, setPosition takes places off the screen as they are. The previous value is
// returned so that nested users can each restore what they found.
bool UWindow::setKeepOnScreenSuspended(bool suspended)
{
    bool previous = placementStatics().keepOnScreenSuspended;
    placementStatics().keepOnScreenSuspended = suspended;
    return previous;
}

bool UWindow::isFollowMinimize() { return placementStatics().followMinimize; }

// Read by onMinimized: when on, child windows are minimised and restored together with their
// parent.
bool UWindow::setFollowMinimize(bool on)
{
    bool previous = placementStatics().followMinimize;
    placementStatics().followMinimize = on;
    return previous;
}

//------------------------------------------------------------------------------------------------------------
// Coordinates
//------------------------------------------------------------------------------------------------------------

URect UWindow::getBorders() const
{
    // Gets the border widths by letting the system grow a 100 by 100 client rectangle for the
    // window's styles and menu. If (100, 100, 200, 200) becomes (92, 69, 208, 208), the result is
    // left 8, top 31, right 8, bottom 8. The URect holds four widths here, not a place. Since
    // nothing is measured on screen, this also works for a minimised window.
    if (!nativeWindow)
        return URect();
    RECT r = {100, 100, 200, 200};
    AdjustWindowRectEx(&r, DWORD(GetWindowLongA(nativeWindow, GWL_STYLE)), GetMenu(nativeWindow) != nullptr,
                       DWORD(GetWindowLongA(nativeWindow, GWL_EXSTYLE)));
    return URect(100 - r.left, 100 - r.top, r.right - 200, r.bottom - 200);
}

// Clamps a client size to sizeLimits, where left and top hold the minimum width and height, right
// and bottom the maximum. The minimum is applied after the maximum and wins if they contradict:
// with maximum 100 and minimum 200, a width of 150 first becomes 100, then 200.
UPoint UWindow::limitSize(const UPoint& wanted) const
{
    UPoint s(wanted);
    if (s.h > sizeLimits.right)
        s.h = sizeLimits.right;
    if (s.h < sizeLimits.left)
        s.h = sizeLimits.left;
    if (s.v > sizeLimits.bottom)
        s.v = sizeLimits.bottom;
    if (s.v < sizeLimits.top)
        s.v = sizeLimits.top;
    return s;
}

// The point that stored locations are relative to: savePlacement subtracts it and
// applyStoredPlacement adds it. Panels therefore keep their place within the MDI client area when
// the main window has moved between sessions.
UPoint UWindow::getLocationOrigin() const { return isTypeOf("UPanel") ? mdiClientOrigin() : UPoint(0, 0); }

// Refreshes frame, and through syncSize also size, from the native window. For a minimised window
// frame takes the normal rectangle, not that of the icon.
void UWindow::syncFrame()
{
    if (!nativeWindow)
        return;
    if (IsIconic(nativeWindow)) {
        frame.setFromRECT(readPlacement(nativeWindow).rcNormalPosition);
    } else {
        RECT outer;
        GetWindowRect(nativeWindow, &outer);
        POINT corners[2] = {{outer.left, outer.top}, {outer.right, outer.bottom}};
        // GetParent also returns the owner of a popup window, whose coordinates are still those of
        // the screen. Only a real child, with WS_CHILD, is converted to its parent's client
        // coordinates.
        if (HWND parentHandle = GetParent(nativeWindow))
            if (GetWindowLongA(nativeWindow, GWL_STYLE) & WS_CHILD)
                MapWindowPoints(nullptr, parentHandle, corners, 2);
        frame.set(corners[0].x, corners[0].y, corners[1].x, corners[1].y);
    }
    // Has to come last: for a minimised window syncSize calculates from the frame just set.
    syncSize();
}

// Sets size to the client area, given relative to the window's outer corner. A window at (100,
// 100) whose client area starts at (108, 131) and measures 400 by 300 gets (8, 31, 408, 331), so
// its width and height are those of the client area.
void UWindow::syncSize()
{
    if (!nativeWindow) {
        UView::syncSize();
        return;
    }
    // A minimised window has no useful client rectangle. The extent is calculated from the normal
    // frame less the borders, and it starts at (0, 0) here.
    if (IsIconic(nativeWindow)) {
        URect borders = getBorders();
        size.set(0, 0, frame.getWidth() - borders.left - borders.right,
                 frame.getHeight() - borders.top - borders.bottom);
        return;
    }
    RECT outer, client;
    GetWindowRect(nativeWindow, &outer);
    GetClientRect(nativeWindow, &client);
    POINT origin = {0, 0};
    ClientToScreen(nativeWindow, &origin);
    int32 left = origin.x - outer.left, top = origin.y - outer.top;
    size.set(left, top, left + client.right, top + client.bottom);
}

bool UWindow::positionChanged()
{
    syncFrame();
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Position and size
//------------------------------------------------------------------------------------------------------------

void UWindow::getPosition(UPoint& out)
{
    // For a maximised or minimised window this answers the place it will return to, so that this
    // is what gets saved and not the place of the enlarged window or the icon.
    if (nativeWindow && isZoomedOrIconic(nativeWindow)) {
        RECT r = readPlacement(nativeWindow).rcNormalPosition;
        out.set(r.left, r.top);
        return;
    }
    out.set(frame.left, frame.top);
}

// Moves the window's outer corner, in the coordinates that frame uses. Unless suspended, the place
// is first corrected so that part of the window stays reachable. A window that is maximised or
// minimised keeps that state and has its normal rectangle moved.
void UWindow::setPosition(const UPoint& position)
{
    // Within the coordinates windows take, so that no arithmetic with the window's extent wraps.
    UPoint p = UDesktop::toPossibleWindowPlace(position);
    if (!nativeWindow) {
        frame.moveTo(p);
        return;
    }
    if (!placementStatics().keepOnScreenSuspended) {
        URect screen = UDesktop::getScreenRect();
        URect r(frame);
        r.moveTo(p);
        int32 w = frame.getWidth(), h = frame.getHeight();
        // For a minimised window the corner itself must lie on the screen; overlapping with the
        // rest of the normal frame is not enough.
        if (state & kMinimized) {
            if (!p.isInRect(screen)) {
                URect area(screen);
                area.inset(-w, -h);
                r.moveInside(area);
                p.set(r.left, r.top);
            }
        } else {
            // The window has to touch the screen less a margin of 50 pixels per side. On a screen
            // 1920 wide, inner runs from 50 to 1870. A window 400 wide and starting at 1800
            // touches it and stays; one starting at 1900 does not and is brought back.
            URect inner(screen);
            inner.inset(50);
            bool touches = r.left <= inner.right && r.right >= inner.left && r.top <= inner.bottom &&
                           r.bottom >= inner.top;
            if (!touches) {
                // Growing inner by the window's own extent gives the area in which the window
                // still touches inner. With inner from 50 to 1870 and a width of 400 it runs from
                // -350 to 2270, so a window at its right limit starts at 1870 and shows 50 pixels.
                URect area(inner);
                area.inset(-w, -h);
                r.moveInside(area);
                p.set(r.left, r.top);
            }
        }
        // The upper left corner is kept on the screen in any case, which keeps the title bar in
        // reach. A window can therefore hang over the right and bottom edges but not the left and
        // top: a place of -100 on a screen starting at 0 becomes 0, although the window would
        // still have been partly visible.
        if (p.h < screen.left)
            p.h = screen.left;
        if (p.v < screen.top)
            p.v = screen.top;
    }
    if (!isZoomedOrIconic(nativeWindow)) {
        SetWindowPos(nativeWindow, nullptr, p.h, p.v, 0, 0, 0x2215);
    } else {
        // SetWindowPos would move the enlarged window or the icon. Here only the normal rectangle
        // is shifted, by an offset that keeps its extent.
        WINDOWPLACEMENT placement = readPlacement(nativeWindow);
        placement.flags = 0;
        // SetWindowPlacement also carries out showCmd, so a command without activation is chosen:
        // moving a window must not make it the active one.
        if (IsWindowVisible(nativeWindow))
            placement.showCmd = SW_SHOWNA;
        else if (state & kMinimized)
            placement.showCmd = SW_SHOWMINNOACTIVE;
        RECT& r = placement.rcNormalPosition;
        OffsetRect(&r, p.h - r.left, p.v - r.top);
        SetWindowPlacement(nativeWindow, &placement);
    }
    syncFrame();
    positionChanged();
}

// Answers the client size. For a maximised or minimised window it is the normal outer rectangle
// less the borders: 416 by 339 with borders of 8, 31, 8 and 8 gives 400 by 300.
void UWindow::getWindowSize(UPoint& out)
{
    if (nativeWindow && isZoomedOrIconic(nativeWindow)) {
        RECT r = readPlacement(nativeWindow).rcNormalPosition;
        URect borders = getBorders();
        out.set(r.right - r.left - borders.left - borders.right, r.bottom - r.top - borders.top - borders.bottom);
        return;
    }
    out.set(getWidth(), getHeight());
}

// Takes a client size, limits it and adds the borders for the native call. Without a native window
// it does nothing, unlike setPosition, which then still moves frame.
void UWindow::setWindowSize(const UPoint& wanted)
{
    if (!nativeWindow)
        return;
    UPoint s = limitSize(wanted);
    if (s.h == getWidth() && s.v == getHeight())
        return;
    if (!isZoomedOrIconic(nativeWindow)) {
        RECT outer, client;
        GetWindowRect(nativeWindow, &outer);
        GetClientRect(nativeWindow, &client);
        // The measured difference between outer and client extent covers whatever the window shows
        // at the moment. It is added because SetWindowPos expects the outer size.
        int32 dw = (outer.right - outer.left) - client.right, dh = (outer.bottom - outer.top) - client.bottom;
        SetWindowPos(nativeWindow, nullptr, 0, 0, s.h + dw, s.v + dh, 0x2316);
        return;
    }
    // Copied before syncFrame overwrites size, since sizeChanged needs the extent from before the
    // change.
    URect oldSize(size);
    URect borders = getBorders();
    WINDOWPLACEMENT placement = readPlacement(nativeWindow);
    RECT& r = placement.rcNormalPosition;
    // The right and bottom edges follow from the left and top ones, so the normal rectangle grows
    // or shrinks without moving.
    r.right = r.left + s.h + borders.left + borders.right;
    r.bottom = r.top + s.v + borders.top + borders.bottom;
    placement.flags = 0;
    placement.showCmd = SW_SHOWNA;
    SetWindowPlacement(nativeWindow, &placement);
    // This road refreshes the object and reports the change itself, as it edits the normal
    // rectangle and not the extent shown on screen.
    syncFrame();
    sizeChanged(oldSize);
}

// Takes over just the positive sides: (200, 100, 0, 0) sets the minimum size and leaves the
// maximum as it was. A limit can be replaced this way but not removed with zero.
void UWindow::setSizeLimits(const URect& limits)
{
    if (limits.left > 0)
        sizeLimits.left = limits.left;
    if (limits.top > 0)
        sizeLimits.top = limits.top;
    if (limits.right > 0)
        sizeLimits.right = limits.right;
    if (limits.bottom > 0)
        sizeLimits.bottom = limits.bottom;
    UPoint current(getWidth(), getHeight());
    // The unlimited current size is passed on purpose: setWindowSize clamps it itself and resizes
    // the window to the result.
    if (nativeWindow && limitSize(current) != current)
        setWindowSize(current);
}

// Takes an outer rectangle. The redraw argument counts only for a window object without native
// window, where the view's own method does the work.
bool UWindow::setFrame(const URect& r, bool redraw)
{
    if (!nativeWindow)
        return UView::setFrame(r, redraw);
    if (r == frame)
        return true;
    // The client size changes by as much as the frame does: with a frame 416 wide and a client
    // area of 400, a new frame of 516 gives a client width of 500. It is calculated before
    // setPosition below can refresh frame.
    UPoint client(getWidth() + r.getWidth() - frame.getWidth(), getHeight() + r.getHeight() - frame.getHeight());
    bool moved = r.left != frame.left || r.top != frame.top;
    bool resized = client.h != getWidth() || client.v != getHeight();
    if (!isZoomedOrIconic(nativeWindow)) {
        if (!moved && !resized)
            return true;
        RECT outer, inner;
        GetWindowRect(nativeWindow, &outer);
        GetClientRect(nativeWindow, &inner);
        int32 dw = (outer.right - outer.left) - inner.right, dh = (outer.bottom - outer.top) - inner.bottom;
        // On this road the rectangle goes to the system as given, in one call, without the
        // corrections of setPosition and setWindowSize. When the size changes, the old contents
        // are thrown away instead of copied, so the client area is painted anew.
        uint32 flags = (moved ? 0x2214 : 0x2216) | (resized ? SWP_NOCOPYBITS : SWP_NOSIZE);
        SetWindowPos(nativeWindow, nullptr, r.left, r.top, client.h + dw, client.v + dh, flags);
        return true;
    }
    if (moved)
        setPosition(UPoint(r.left, r.top));
    if (resized)
        setWindowSize(client);
    return true;
}

// Works on a copy of frame, because frame may change only along with the native window, which
// setPosition takes care of. False without a desktop object.
bool UWindow::centerOnScreen()
{
    UController* ui = controllerInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (!desktop)
        return false;
    URect r(frame);
    desktop->centerInMainArea(r);
    setPosition(UPoint(r.left, r.top));
    return true;
}

// Runs after the client area has changed; oldSize is the extent before. It refreshes the geometry
// first, then lets the views adapt, then the window shape and the controller, and redraws last,
// when they have all settled.
bool UWindow::sizeChanged(const URect& oldSize)
{
    UController* ui = controllerInstance();
    if (ui)
        ui->clearEditFocusView(nullptr);
    syncFrame();
    // Updates are held back while the views are resized, so that half-finished layouts are not
    // drawn. The earlier value is put back, not simply cleared, because the caller may have
    // suspended updates itself.
    bool suspended = (state & kUpdatesSuspended) != 0;
    state |= kUpdatesSuspended;
    UView::sizeChanged(oldSize);
    setStateBits(kUpdatesSuspended, suspended);
    int32 widthChange = getWidth() - oldSize.getWidth();
    if ((style & (kSizable | kSizeGrip)) == (kSizable | kSizeGrip) && nativeWindow && widthChange != 0) {
        UScheme* scheme = UScheme::getCurrent();
        int32 side = scheme ? scheme->getMetric(6) : 0;
        // The strip covers both the new and the old place of the size grip. Growing from 400 to
        // 500 wide with a side of 16, it starts at 500 - 16 - 100 = 384, exactly where the grip
        // stood before (400 - 16). The absolute value keeps the strip from turning inside out when
        // the window shrinks.
        int32 widen = widthChange > 0 ? widthChange : -widthChange;
        invalidateRect(URect(getWidth() - side - widen, getHeight() - side, getWidth() + 1, getHeight() + 1));
    }
    if (windowShape)
        windowShape->windowResized(this);
    if (controller) {
        FMessage sized("MsgWindowSized");
        sized.setObject("Window", this, false);
        // The message carries the address of the caller's rectangle, so a receiver must not keep
        // it beyond this call.
        sized.setObject("OldSize", const_cast<URect*>(&oldSize), false);
        controller->handleMessage(sized);
    }
    if (!suspended) {
        // For this one redraw the background is filled even in a window that normally leaves it
        // out, since newly uncovered areas have no contents yet. The style is restored straight
        // afterwards.
        uint32 savedStyle = style;
        style &= ~uint32(kNoBackgroundFill);
        redraw(true);
        style = savedStyle;
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Show, hide, minimise, maximise
//------------------------------------------------------------------------------------------------------------

void UWindow::show()
{
    if (!nativeWindow) {
        // A window object without native window (a view root, a plane's stand-in) is only marked.
        UView::show();
        return;
    }
    if (hasFlag(kVisible))
        return;
    // Separates the first show from later ones: the window shape is applied and UView::show runs
    // only the first time. After a hide, setting the visible flag is enough.
    bool shownBefore = (state & kShownOnce) != 0;
    state |= kShownOnce;
    if (windowShape && !shownBefore)
        windowShape->applyToWindow(this);
    UApplication* app = UApplication::getInstance();
    bool restoring = (state & kShowsInactive) || (app && app->isRestoringLayout());
    // Remembered here because the Before Open handlers and the style check below may clear these
    // bits. A normal show puts them back, so a request to open minimised or maximised holds even
    // without kMinimizable; a restoring show does not.
    uint32 requested = state & (kMinimized | kMaximized);
    // Stored values are applied at most once. A window whose kPlacementGiven bit is already set
    // keeps the place it was given, and later shows do not undo what the user has moved.
    if (!(state & kPlacementGiven))
        applyStoredPlacement();
    state |= kPlacementGiven | kUpdatesSuspended;
    // Sent while the window is still invisible, so that the controller can prepare it without the
    // changes being seen.
    if (controller) {
        FMessage beforeOpen("Before Open");
        controller->handleMessage(beforeOpen);
    }
    if (shownBefore)
        setFlag(kVisible, true);
    else
        UView::show();
    if (!(style & kMinimizable))
        state &= ~uint32(kMinimized | kMaximized);
    int command;
    // A restoring show, for a layout being rebuilt or a window that shows inactive, avoids
    // activation for the normal and minimised states. In both branches minimised wins over
    // maximised.
    if (restoring) {
        command = (state & kMinimized) ? SW_SHOWMINNOACTIVE : (state & kMaximized) ? SW_MAXIMIZE : SW_SHOWNOACTIVATE;
    } else {
        state |= requested;
        // A window opening in its normal state is raised and its title bar switched to the active
        // look before it appears, so it does not flash up inactive first.
        if (!(state & (kMinimized | kMaximized))) {
            BringWindowToTop(nativeWindow);
            SendMessageA(nativeWindow, WM_NCACTIVATE, TRUE, 0);
        }
        command = (state & kMinimized) ? SW_SHOWMINIMIZED : (state & kMaximized) ? SW_MAXIMIZE : SW_SHOW;
    }
    ShowWindow(nativeWindow, command);
    syncFrame();
    UController* ui = controllerInstance();
    // Not needed if the controller already has this window as the active one; calling it
    // regardless would report the activation twice.
    if (!restoring && (!ui || ui->getActiveWindow() != this))
        onActivated();
    if (ui && ui->getFrameMode() == UController::kMdiFrame && getMenuBar())
        ui->requestMenuRefresh(getMenuBar());
}

void UWindow::hide()
{
    if (!nativeWindow) {
        UView::hide();
        return;
    }
    if (!hasFlag(kVisible))
        return;
    // The window counts as not painted and holds back updates until it is shown again. kShownOnce
    // stays, so the next show takes the shorter way.
    state &= ~uint32(kPainted);
    state |= kUpdatesSuspended;
    ShowWindow(nativeWindow, SW_HIDE);
    syncFrame();
    // The flag is cleared after ShowWindow, so messages the system sends during hiding still find
    // the window marked as visible.
    setFlag(kVisible, false);
}

// Windows with kMinimizable are minimised by the system. Others cannot become an icon, so for them
// minimising means hiding and restoring means showing.
void UWindow::setMinimized(bool minimized)
{
    if (!nativeWindow || minimized == isMinimized())
        return;
    if (style & kMinimizable) {
        // A hidden window must not be passed to ShowWindow, which would make it appear. Only its
        // state is recorded, and show() reads it later.
        if (hasFlag(kVisible))
            ShowWindow(nativeWindow, minimized ? SW_MINIMIZE : SW_RESTORE);
        else
            onMinimized(minimized);
        return;
    }
    if (minimized) {
        hide();
    } else {
        // Cleared before show(), which would otherwise take the bit as a request and open the
        // window minimised again.
        state &= ~uint32(kMinimized);
        show();
    }
    onMinimized(minimized);
}

// A hidden window only gets its state bit, which show() turns into the matching command.
void UWindow::setMaximized(bool maximized)
{
    if (!nativeWindow || maximized == isMaximized())
        return;
    if (!hasFlag(kVisible)) {
        setStateBits(kMaximized, maximized);
        return;
    }
    // SW_RESTORE would bring a minimised window back onto the screen, which is more than ending
    // the maximised state asks for.
    if (!maximized && isMinimized())
        return;
    ShowWindow(nativeWindow, maximized ? SW_MAXIMIZE : SW_RESTORE);
}

// Records the state and passes it on to the child windows. It gives no native command for this
// window itself; setMinimized does that for visible windows.
bool UWindow::onMinimized(bool minimized)
{
    if (minimized) {
        state |= kMinimized;
        UController* ui = controllerInstance();
        // If this was the front document window, it goes to the back of the plane, so that a
        // minimised window does not stay in front of the others.
        if (UDesktop* desktop = ui ? ui->getDesktop() : nullptr)
            if (desktop->getDocumentPlane()->getFrontWindow() == this)
                desktop->getDocumentPlane()->sendToBack(this);
        // The two states exclude each other in the object; onMaximized clears the opposite bit in
        // the same way.
        state &= ~uint32(kMaximized);
    } else {
        state &= ~uint32(kMinimized);
        syncFrame();
    }
    if (hasFlag(kVisible)) {
        // With the follow switch on, each child takes over the parent's state. Otherwise
        // minimising leaves the children alone, and restoring brings back those without
        // kMinimizable, which setMinimized had hidden and which have no icon the user could
        // restore them from.
        bool follow = isFollowMinimize();
        for (int32 i = 0; i < countChildWindows(); ++i) {
            UWindow* child = getChildWindow(i);
            if (follow)
                child->setMinimized(minimized);
            else if (!minimized && !(child->getStyle() & kMinimizable))
                child->setMinimized(false);
        }
    }
    return true;
}

// Keeps the state bits in step and tells the controller, as 1 for maximised and 0 for not. Ending
// the maximised state leaves kMinimized untouched.
bool UWindow::onMaximized(bool maximized)
{
    if (maximized)
        state = (state | kMaximized) & ~uint32(kMinimized);
    else
        state &= ~uint32(kMaximized);
    if (controller) {
        FMessage message("MsgWindowMaximized");
        message.setObject("Window", this, false);
        message.setInt("state", maximized ? 1 : 0);
        controller->handleMessage(message);
    }
    return true;
}

void UWindow::setAlwaysOnTop(bool on)
{
    // The bit is kept even without a native window. SWP_NOACTIVATE changes the stacking order
    // without taking the activation from another window.
    setStateBits(kAlwaysOnTop, on);
    if (nativeWindow)
        SetWindowPos(nativeWindow, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
}

void UWindow::setMaximizable(bool on)
{
    if (((style & kMaximizable) != 0) == on)
        return;
    style = on ? (style | kMaximizable) : (style & ~uint32(kMaximizable));
    if (nativeWindow) {
        // Only the one style bit is changed; the others are read back from the native window,
        // which may have gained some meanwhile.
        LONG native = GetWindowLongA(nativeWindow, GWL_STYLE);
        SetWindowLongA(nativeWindow, GWL_STYLE, on ? (native | WS_MAXIMIZEBOX) : (native & ~LONG(WS_MAXIMIZEBOX)));
    }
}

//------------------------------------------------------------------------------------------------------------
// Maximised size and tracking limits
//------------------------------------------------------------------------------------------------------------

int32 UWindow::limitMinMaxInfo(MINMAXINFO* info)
{
    // Fills in how large the window becomes when maximised and how far the user can drag its
    // edges. -1 leaves the message to the default procedure, 0 means it has been answered.
    if (!info || !nativeWindow)
        return -1;
    UController* ui = controllerInstance();
    int32 mode = ui ? ui->getFrameMode() : UController::kHiddenFrame;
    RECT work = {0, 0, 0, 0};
    if (state & kMinimized) {
        if (mode == UController::kHiddenFrame && (style & kFrameless) &&
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
            info->ptMaxSize.x = work.right;
            info->ptMaxSize.y = work.bottom;
        }
        return -1;
    }
    RECT outer, client;
    GetWindowRect(nativeWindow, &outer);
    GetClientRect(nativeWindow, &client);
    // The border extents, both sides together. MINMAXINFO speaks of outer sizes while the window
    // keeps client sizes, so these are added to the client sizes below.
    int32 bx = (outer.right - outer.left) - client.right, by = (outer.bottom - outer.top) - client.bottom;
    // The first source that applies decides the maximised size: the window's own maximised frame,
    // then the MDI client area, then the work area for frameless windows. If none does, the
    // system's values stay.
    if (!maximizedFrame.isEmpty()) {
        info->ptMaxSize.x = maximizedFrame.getWidth() + bx;
        info->ptMaxSize.y = maximizedFrame.getHeight() + by;
    } else if (mode == UController::kMdiFrame && ui && ui->getClientWindow()) {
        RECT area;
        GetClientRect(ui->getClientWindow(), &area);
        info->ptMaxSize.x = area.right + bx;
        info->ptMaxSize.y = area.bottom + by;
    } else if ((style & kFrameless) && SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
        info->ptMaxSize.x = work.right;
        info->ptMaxSize.y = work.bottom;
    }
    if (mode == UController::kMdiFrame) {
        // Pushes the borders outside the MDI area so that the client area fills it. With bx = 16
        // and by = 39 the side border is 8 and the position (-8, -31): 31 is the title with the
        // upper border, by less the lower border of 8.
        info->ptMaxPosition.x = -(bx / 2);
        info->ptMaxPosition.y = bx / 2 - by;
    }
    if (sizeLimits.right > 0) {
        URect screen = UDesktop::getScreenRect();
        // A maximum beyond twice the screen is taken as unlimited and replaced by the screen's
        // extent. On a screen 1920 wide, 10000 becomes 1920, while 3000 stays 3000. Width and
        // height are judged separately.
        int32 maxWidth = sizeLimits.right, maxHeight = sizeLimits.bottom;
        if (maxWidth > 2 * screen.getWidth())
            maxWidth = screen.getWidth();
        if (maxHeight > 2 * screen.getHeight())
            maxHeight = screen.getHeight();
        info->ptMinTrackSize.x = sizeLimits.left + bx;
        info->ptMinTrackSize.y = sizeLimits.top + by;
        info->ptMaxTrackSize.x = maxWidth + bx;
        info->ptMaxTrackSize.y = maxHeight + by;
    }
    return 0;
}

//------------------------------------------------------------------------------------------------------------
// Tiling and cascading
//------------------------------------------------------------------------------------------------------------

namespace {

// The native handles of the windows to arrange, in list order; false for none or too many.
bool collectArranged(UWindow* owner, CmContainer* windows, CmContainer* leaveOut, std::vector<HWND>& out)
{
    std::vector<UWindow*> candidates;
    if (windows) {
        for (int32 i = 0; i < windows->getCount(); ++i)
            candidates.push_back(static_cast<UWindow*>(windows->at(i)));
    } else {
        for (int32 i = 0; i < owner->countChildWindows(); ++i)
            candidates.push_back(owner->getChildWindow(i));
    }
    // The limit counts the candidates before filtering, so a list of 130 is refused even if most
    // of them would be left out.
    if (candidates.empty() || candidates.size() > size_t(kMaxArrangedWindows))
        return false;
    for (UWindow* window : candidates) {
        if (!window || !window->getWindowHandle())
            continue;
        if (leaveOut && leaveOut->containsIdentical(window))
            continue;
        out.push_back(window->getWindowHandle());
    }
    // True can still come with an empty list, when the candidates had no native window or were
    // left out.
    return true;
}

// The area of a parent's client rectangle in screen coordinates (the desktop's work area without
// parent).
RECT arrangeArea(HWND parentHandle, const RECT* area)
{
    RECT r = {0, 0, 0, 0};
    // A given area is taken in the parent's client coordinates, or as screen coordinates if there
    // is no parent.
    if (area)
        r = *area;
    else if (parentHandle)
        GetClientRect(parentHandle, &r);
    else
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    // Mapping both corners in one call turns the rectangle into screen coordinates, the form
    // placeWindow expects.
    if (parentHandle)
        MapWindowPoints(parentHandle, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Moves a window to a rectangle in screen coordinates (its parent's client coordinates for a child).
void placeWindow(HWND window, int32 x, int32 y, int32 w, int32 h)
{
    POINT p = {x, y};
    // As in syncFrame, a window that merely has an owner keeps screen coordinates; only a WS_CHILD
    // window is placed relative to its parent.
    if (HWND parentHandle = GetParent(window))
        if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD)
            ScreenToClient(parentHandle, &p);
    SetWindowPos(window, nullptr, p.x, p.y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The arrangement where the system leaves it undone (its functions answer 0): equal columns
// (vertical) or rows (horizontal) of the area.
int32 tileByHand(const std::vector<HWND>& windows, bool horizontal, const RECT& area)
{
    int32 n = int32(windows.size());
    if (n == 0)
        return 0;
    int32 w = area.right - area.left, h = area.bottom - area.top;
    for (int32 i = 0; i < n; ++i) {
        // Brings minimised and maximised windows back to normal first, so that the rectangle
        // applies to the window as shown. None of them is activated.
        ShowWindow(windows[i], SW_SHOWNOACTIVATE);
        // Each edge is calculated from the whole extent, so the rounding leaves no gap and nothing
        // is lost at the end. A height of 100 for three windows gives edges at 0, 33, 66 and 100,
        // that is rows of 33, 33 and 34.
        if (horizontal)
            placeWindow(windows[i], area.left, area.top + h * i / n, w, h * (i + 1) / n - h * i / n);
        else
            placeWindow(windows[i], area.left + w * i / n, area.top, w * (i + 1) / n - w * i / n, h);
    }
    return n;
}

// Each window a caption lower and further right than the one before, three quarters of the area.
int32 cascadeByHand(const std::vector<HWND>& windows, const RECT& area)
{
    int32 n = int32(windows.size());
    int32 step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
    // In an area of 1200 by 800 every window becomes 900 by 600. The offset keeps growing with the
    // number of windows and does not start over at the edge.
    int32 w = (area.right - area.left) * 3 / 4, h = (area.bottom - area.top) * 3 / 4;
    for (int32 i = 0; i < n; ++i) {
        ShowWindow(windows[i], SW_SHOWNOACTIVATE);
        placeWindow(windows[i], area.left + step * i, area.top + step * i, w, h);
    }
    return n;
}

} // namespace

// Arranges the given windows, or the child windows if no list is given, and returns how many were
// arranged. The area is worked out twice: once as TileWindows wants it, relative to the parent
// passed along, and once in screen coordinates for tileByHand.
int32 UWindow::tileWindows(bool horizontal, CmContainer* windows, CmContainer* leaveOut)
{
    std::vector<HWND> handles;
    if (!collectArranged(this, windows, leaveOut, handles))
        return 0;
    UController* ui = controllerInstance();
    bool mdi = ui && ui->getFrameMode() == UController::kMdiFrame;
    HWND frameWindow = ui ? ui->getFrameWindow() : nullptr;
    RECT area = {0, 0, 0, 0};
    HWND parentHandle = nullptr;
    RECT onScreen = {0, 0, 0, 0}; // the same area in screen coordinates
    if (nativeWindow) {
        POINT origin = {0, 0};
        ClientToScreen(nativeWindow, &origin);
        area = {origin.x, origin.y, origin.x + getWidth(), origin.y + getHeight()};
        // Copied before the shift below, which makes area relative to the frame window.
        onScreen = area;
        if (mdi && frameWindow) {
            RECT outer;
            GetWindowRect(frameWindow, &outer);
            OffsetRect(&area, -outer.left, -outer.top);
            parentHandle = frameWindow;
        }
    } else if (mdi && frameWindow) {
        GetClientRect(frameWindow, &area);
        parentHandle = frameWindow;
        onScreen = arrangeArea(frameWindow, &area);
    } else {
        // Without a native window and MDI frame the object's own size is used as a screen
        // rectangle, and there is no parent to convert for.
        area = {size.left, size.top, size.right, size.bottom};
        onScreen = area;
    }
    int32 arranged = TileWindows(parentHandle, horizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, &area,
                                 UINT(handles.size()), handles.empty() ? nullptr : handles.data());
    return arranged ? arranged : tileByHand(handles, horizontal, onScreen);
}

int32 UWindow::cascadeWindows(CmContainer* windows, CmContainer* leaveOut)
{
    std::vector<HWND> handles;
    if (!collectArranged(this, windows, leaveOut, handles))
        return 0;
    UController* ui = controllerInstance();
    HWND client = ui ? ui->getClientWindow() : nullptr;
    RECT area = {0, 0, 0, 0};
    RECT* areaPointer = nullptr;
    // A window that is not the desktop gets an area beginning at its own client corner; for the
    // desktop areaPointer stays null and the whole area is used.
    if (!isTypeOf("UDesktop") && client) {
        GetClientRect(client, &area);
        POINT own = {0, 0}, clientOrigin = {0, 0};
        if (nativeWindow)
            ClientToScreen(nativeWindow, &own);
        ClientToScreen(client, &clientOrigin);
        // Shifts the left and top edges by the window's distance from the MDI client area, while
        // the right and bottom edges stay. With origins (300, 200) and (100, 100), the area starts
        // 200 further right and 100 lower.
        area.left += own.x - clientOrigin.x;
        area.top += own.y - clientOrigin.y;
        areaPointer = &area;
    }
    int32 arranged = CascadeWindows(client, MDITILE_SKIPDISABLED, areaPointer, UINT(handles.size()),
                                    handles.empty() ? nullptr : handles.data());
    return arranged ? arranged : cascadeByHand(handles, arrangeArea(client, areaPointer));
}

//------------------------------------------------------------------------------------------------------------
// Opacity and colour keys
//------------------------------------------------------------------------------------------------------------

void UWindow::setOpacity(float alpha)
{
    // Kept even if it cannot be applied, so savePlacement and storeAttributes still write the
    // wanted value.
    opacity = alpha;
    if (!hasLayeredSupport() || !nativeWindow)
        return;
    LONG exStyle = GetWindowLongA(nativeWindow, GWL_EXSTYLE);
    // An opaque window gives up the layered style altogether instead of being drawn with full
    // alpha.
    if (alpha >= 1.0f) {
        if (exStyle & WS_EX_LAYERED)
            SetWindowLongA(nativeWindow, GWL_EXSTYLE, exStyle & ~LONG(WS_EX_LAYERED));
        return;
    }
    // The style has to be there first: the system refuses layered attributes for a window without
    // it.
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongA(nativeWindow, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // Cuts off the fraction, so 0.5 gives 127. Nothing is clamped here, so the caller has to pass
    // a value from 0 up; the roads that restore stored values check theirs beforehand.
    placementStatics().setLayeredAttributes(nativeWindow, 0, BYTE(alpha * 255), LWA_ALPHA);
}

void UWindow::setTransparentColor(const UColor& color)
{
    if (!hasLayeredSupport() || !nativeWindow)
        return;
    LONG exStyle = GetWindowLongA(nativeWindow, GWL_EXSTYLE);
    bool layered = (exStyle & WS_EX_LAYERED) != 0;
    // White stands for no colour key. The layered style is shared with setOpacity, so white takes
    // it away whichever of the two methods had set it.
    if (color == UColor(UColor::kWhite)) {
        if (layered) {
            SetWindowLongA(nativeWindow, GWL_EXSTYLE, exStyle & ~LONG(WS_EX_LAYERED));
            placementStatics().setLayeredAttributes(nativeWindow, color.getColorRef(), 0, 0);
        }
        return;
    }
    // A window that is already layered keeps the attributes it has. To change from one key to
    // another, white must be set in between.
    if (layered)
        return;
    SetWindowLongA(nativeWindow, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    placementStatics().setLayeredAttributes(nativeWindow, color.getColorRef(), 0, LWA_COLORKEY);
}

void UWindow::setTransparentSchemeColor(const char* name, UScheme* scheme)
{
    // Null means the current scheme. A name the scheme does not know leaves the window as it is.
    if (!scheme)
        scheme = UScheme::getCurrent();
    UColor color;
    if (scheme && scheme->findColor(name, color))
        setTransparentColor(color);
}

void UWindow::addOpacityMenu()
{
    // Both styles are needed, as the entries are placed in the system menu. The same pair decides
    // whether opacity is stored and restored.
    if ((style & (kOpacityChangeable | kSystemMenu)) != (kOpacityChangeable | kSystemMenu) || !nativeWindow)
        return;
    // FALSE asks for the window's own copy of the menu, so the additions do not appear in other
    // windows.
    HMENU systemMenu = GetSystemMenu(nativeWindow, FALSE);
    if (!systemMenu)
        return;
    HMENU submenu = CreatePopupMenu();
    for (int32 i = 0; i < 10; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%d %%", 100 - 10 * i);
        // The command id encodes the step: 100 + i stands for 100 - 10 * i percent, so 103 is the
        // entry for 70 %. The ids run from 100 to 109, and whoever handles them must use the same
        // formula.
        AppendMenuA(submenu, MF_STRING, UINT_PTR(100 + i), text);
    }
    AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
    // From here on the submenu belongs to the system menu and is destroyed with it, which is why
    // it is not freed here.
    AppendMenuA(systemMenu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(submenu),
                CmTranslation::translate("Opacity"));
}

//------------------------------------------------------------------------------------------------------------
// Stored placement
//------------------------------------------------------------------------------------------------------------

const CmCString& UWindow::getSettingsName()
{
    // A name that is set wins. Otherwise it comes from the class of the first child if that is
    // derived from UBaseView, from the controller's class if it is a plain UBaseView, and at last
    // from the window's own class. The result is kept, so the first call should come after the
    // view and the controller are in place, or settings land under another name.
    if (!settingsName.isEmpty())
        return settingsName;
    UView* first = getFirstChild();
    if (first && first->isTypeOf("UBaseView")) {
        if (strcmp(first->getClassName(), "UBaseView") != 0)
            settingsName = first->getClassName();
        else if (controller)
            settingsName = controller->getClassName();
    }
    if (settingsName.isEmpty())
        settingsName = getClassName();
    return settingsName;
}

void UWindow::storeViewState(FAttributes& attributes)
{
    // The children write into the same archive, one after another, and restoreViewState reads it
    // in the same order.
    for (int32 i = 0; i < countChildren(); ++i)
        getChild(i)->storeAttributes(attributes);
}

void UWindow::restoreViewState(FAttributes& attributes)
{
    for (int32 i = 0; i < countChildren(); ++i)
        getChild(i)->restoreAttributes(attributes);
}

bool UWindow::archiveControllerState(FAttributes& attributes, bool store)
{
    // A separately set handler takes precedence; otherwise the controller itself is used if it is
    // an FController. False means there was nobody to store or restore the state, which both
    // callers accept.
    UHandler* handler = controllerHandler;
    if (!handler)
        handler = cmCast<FController>(controller);
    if (!handler)
        return false;
    CmRef<CmObject> hold(controller); // the controller may let the window go meanwhile
    UStateStore* archiver = handler->getStateArchiver();
    if (!archiver)
        return false;
    return store ? archiver->storeState(attributes) : archiver->restoreState(attributes);
}

void UWindow::applyStoredPlacement()
{
    // Reads back what savePlacement wrote, each value only if the style asks for it. Size comes
    // before location, because setPosition judges the reachable places by the window's extent.
    FDefaults* group = settingsGroup(this);
    if (!group)
        return;
    // A size or place no window can have is refused: the window keeps its own. A possible place off the
    // present monitors comes onto them (setPosition).
    if (style & kStoreSize)
        if (auto stored = static_cast<UPoint*>(group->readObject(kPlacementSizeKey, "UPoint"))) {
            if (UDesktop::isPossibleWindowSize(stored->h, stored->v))
                setWindowSize(*stored);
            else
                group->refuse(kPlacementSizeKey);
        }
    if (style & kStoreLocation)
        if (auto stored = static_cast<UPoint*>(group->readObject(kPlacementLocationKey, "UPoint"))) {
            const UPoint origin = getLocationOrigin();
            // Added in 64 bits: a damaged value such as 2147483000 plus an origin of 1000 would
            // wrap to a negative number in 32 bits and might then pass the check as a possible
            // place.
            const int64 left = int64(stored->h) + origin.h, top = int64(stored->v) + origin.v;
            if (UDesktop::isPossibleWindowPlace(left, top))
                setPosition(UPoint(int32(left), int32(top)));
            else
                group->refuse(kPlacementLocationKey);
        }
    double storedOpacity = 1.0;
    // The range is left fully open so that the check below alone decides, and an impossible value
    // is refused in the group like a bad size or place.
    if ((style & (kOpacityChangeable | kSystemMenu)) == (kOpacityChangeable | kSystemMenu) &&
        group->readFloat(kPlacementOpacityKey, std::numeric_limits<double>::lowest(),
                         std::numeric_limits<double>::max(), storedOpacity)) {
        if (UDesktop::isPossibleWindowOpacity(storedOpacity))
            setOpacity(storedOpacity < 1.0 ? float(storedOpacity) : 1.0f);
        else
            group->refuse(kPlacementOpacityKey);
    }
    if ((style & kStoreSubviews) && countChildren() > 0)
        if (auto views = static_cast<FAttributes*>(group->readObject(kPlacementViewsKey, "FAttributes")))
            restoreViewState(*views);
}

void UWindow::savePlacement()
{
    // Asked first, so that the controller can still change the window before its values are read.
    // If it answers 0, the message goes on to the base view, provided that is the only child.
    FMessage beforeClose("Before Close");
    beforeClose.setObject("Window", this, false);
    int32 answer = controller ? controller->handleMessage(beforeClose) : 0;
    if (answer == 0 && countChildren() == 1 && getFirstChild()->isTypeOf("UBaseView"))
        getFirstChild()->handleMessage(beforeClose);

    // The group is looked up when the first style bit needs it, and at most once. groupFetched is
    // kept apart from the pointer so that a null answer is remembered too and not asked for again.
    FDefaults* group = nullptr;
    bool groupFetched = false;
    auto fetch = [&]() {
        if (!groupFetched) {
            group = settingsGroup(this);
            groupFetched = true;
        }
        return group;
    };
    if ((style & kStoreSize) && fetch()) {
        UPoint clientSize;
        getWindowSize(clientSize);
        group->setObject(kPlacementSizeKey, new UPoint(clientSize));
    }
    if ((style & kStoreLocation) && fetch()) {
        UPoint position;
        getPosition(position);
        UPoint origin = getLocationOrigin();
        // Relative to the origin: a panel at (340, 260) with the MDI client area at (40, 60)
        // stores (300, 200), and applyStoredPlacement adds the origin valid then.
        group->setObject(kPlacementLocationKey, new UPoint(position.h - origin.h, position.v - origin.v));
    }
    if ((style & kStoreSubviews) && countChildren() > 0 && fetch()) {
        FAttributes* views = new FAttributes();
        storeViewState(*views);
        group->setObject(kPlacementViewsKey, views);
    }
    // An opacity that cannot be used or lies above 1 is not written, and the value stored earlier
    // remains.
    if ((style & (kOpacityChangeable | kSystemMenu)) == (kOpacityChangeable | kSystemMenu) &&
        UDesktop::isPossibleWindowOpacity(opacity) && opacity <= 1.0f && fetch())
        group->setFloat(kPlacementOpacityKey, opacity);
}

bool UWindow::storeAttributes(FAttributes& attributes)
{
    // Position is kept in absolute coordinates here, without the origin that savePlacement
    // subtracts, and restoreAttributes takes it the same way. Both values are those of the normal
    // state, even if the window is maximised or minimised.
    UPoint position;
    getPosition(position);
    attributes.setObject("Position", new UPoint(position), true);
    if (style & kSizable) {
        UPoint clientSize;
        getWindowSize(clientSize);
        attributes.setObject("Size", new UPoint(clientSize), true);
    }
    // The two state keys are written only when they apply; restoreAttributes reads a missing key
    // as 0.
    if (isMinimized())
        attributes.setInt("Minimized", 1);
    if (isMaximized())
        attributes.setInt("Maximized", 1);
    if ((style & (kOpacityChangeable | kSystemMenu)) == (kOpacityChangeable | kSystemMenu))
        attributes.setFloat("Opacity", opacity);
    if (style & kStoreSubviews)
        storeViewState(attributes);
    archiveControllerState(attributes, true);
    return true;
}

bool UWindow::restoreAttributes(FAttributes& attributes)
{
    // Maximised is handled before minimised: for a hidden window onMinimized clears kMaximized, so
    // an archive holding both ends as minimised and not with both bits set.
    if (style & kMaximizable) {
        // Starts at 0 because the key is absent for a window that was not maximised, which then
        // leaves that state.
        int16 value = 0;
        attributes.getInt16("Maximized", value);
        setMaximized(value != 0);
    }
    if (style & kMinimizable) {
        int16 value = 0;
        attributes.getInt16("Minimized", value);
        setMinimized(value != 0);
    }
    // The checks of the settings road: a place or size no window can have, or an opacity that would leave
    // the window invisible, is not taken (the window keeps its own); a possible place off the present
    // monitors comes onto them (setPosition).
    if (hasFlag(kVisible) || !(state & (kMinimized | kMaximized))) {
        // The reference is adopted, so the object is released at the end of the block, also when
        // its value is not taken.
        auto position = CmRef<CmObject>::adopt(attributes.getObject("Position", "UPoint"));
        if (auto place = static_cast<UPoint*>(position.get()))
            if (UDesktop::isPossibleWindowPlace(place->h, place->v))
                setPosition(*place);
        // This local hides the member of the same name up to the end of the block. A window that
        // is not sizable gets null and keeps its extent.
        auto size = CmRef<CmObject>::adopt((style & kSizable) ? attributes.getObject("Size", "UPoint") : nullptr);
        if (auto stored = static_cast<UPoint*>(size.get()))
            if (UDesktop::isPossibleWindowSize(stored->h, stored->v))
                setWindowSize(*stored);
    }
    float storedOpacity = 1.0f;
    if ((style & (kOpacityChangeable | kSystemMenu)) == (kOpacityChangeable | kSystemMenu) &&
        attributes.getFloat32("Opacity", storedOpacity) && UDesktop::isPossibleWindowOpacity(storedOpacity))
        setOpacity(storedOpacity < 1.0f ? storedOpacity : 1.0f);
    if (style & kStoreSubviews)
        restoreViewState(attributes);
    // The result is not used, because a window without a state archiver still counts as restored.
    archiveControllerState(attributes, false);
    return true;
}

void UWindow::setWindowShape(UWindowShape* shape)
{
    // Without this check, setting the same shape again would apply it a second time for nothing.
    if (shape == windowShape)
        return;
    UWindowShape* old = windowShape;
    windowShape = shape;
    if (shape) {
        // The window holds one reference to its shape. The new one is taken before the old one is
        // given up at the end, so the old shape lives until the outline has been replaced.
        shape->addRef();
        shape->applyToWindow(this);
    } else if (old) {
        // Removing the shape has to reset the native outline, which would otherwise keep the form
        // of the old one.
        auto rectangular = new URegion(); // no region: the rectangular outline
        rectangular->applyToWindow(this);
        rectangular->release();
    }
    if (old)
        old->release();
}
