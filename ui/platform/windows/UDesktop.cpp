/*
 * Keeps the program's windows in planes held as child views, and answers searches, closing,
 * message delivery and screen geometry from them. A file-local pointer names the current desktop:
 * the constructor sets it and the static screen functions read it. Searches go by plane index
 * first and by position within the plane second, using either a small test function or a
 * "ModelCompare" message that a matching window answers with 1. The monitor functions read the
 * list of monitors from the system again on each call, while monitorCount is a stored number that
 * must be refreshed before getScreenRect can reflect a display change.
 */
#include "ui/platform/windows/UDesktop.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmContainer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <vector>

namespace {

UDesktop*& udesktopInstance()
{
    // Null until a desktop is constructed, so callers of getInstance must expect null early and
    // late in the program's run.
    static UDesktop* desktop = nullptr;
    return desktop;
}

BOOL CALLBACK udesktopCollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    std::vector<HMONITOR>* monitors = reinterpret_cast<std::vector<HMONITOR>*>(data);
    // Monitors past the sixteenth are skipped, not treated as an error; returning TRUE below keeps
    // the enumeration going.
    if (monitors->size() < 16)
        monitors->push_back(monitor);
    return TRUE;
}

// The monitors in the order the system reports them, at most 16; the pseudo monitor when none is known.
std::vector<HMONITOR> udesktopMonitors()
{
    std::vector<HMONITOR> monitors;
    EnumDisplayMonitors(nullptr, nullptr, &udesktopCollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    // The list is therefore never empty, and index 0 is valid for the functions that fall back to
    // it.
    if (monitors.empty())
        monitors.push_back(reinterpret_cast<HMONITOR>(uintptr_t(UDesktop::kPseudoMonitor)));
    return monitors;
}

bool udesktopMonitorInfo(HMONITOR monitor, MONITORINFO& info)
{
    info = {};
    // GetMonitorInfoA fails unless cbSize is filled in first, so this must follow the clearing of
    // the structure.
    info.cbSize = sizeof info;
    // The pseudo monitor is not a real handle, so it has to be caught before the system is asked
    // about it.
    if (monitor == reinterpret_cast<HMONITOR>(uintptr_t(UDesktop::kPseudoMonitor))) {
        // The screen metrics of the primary display.
        info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Without a readable work area the whole screen stands in for it, so both rectangles are
        // usable.
        if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &info.rcWork, 0))
            info.rcWork = info.rcMonitor;
        info.dwFlags = MONITORINFOF_PRIMARY;
        return true;
    }
    return GetMonitorInfoA(monitor, &info) != 0;
}

bool udesktopHasHandle(UWindow* window, const void* handle)
{
    // WindowTest passes its argument as const void*, while a native handle is a non-const pointer;
    // the cast undoes only that.
    return window->hasHandle(static_cast<HWND>(const_cast<void*>(handle)));
}

bool udesktopHasTitle(UWindow* window, const void* title) { return window->hasTitle(static_cast<const char*>(title)); }

bool udesktopShowsType(UWindow* window, const void* className)
{
    return window->showsType(static_cast<const char*>(className));
}

bool udesktopHasController(UWindow* window, const void* controller) { return window->getController() == controller; }

// Asks the window whether it shows the model(s) of the message, unless it is not of the type.
bool udesktopShowsModel(UWindow* window, const char* className, FMessage& compare)
{
    // The type check comes first, so windows of another type do not receive the message.
    if (className && !window->showsType(className))
        return false;
    return window->handleMessage(compare) == 1;
}

CmRef<FMessage> udesktopCompareMessage(const char* attribute, CmObject* model)
{
    // One message serves a whole search: it is built once and handed to window after window, so a
    // handler must leave its attribute as it found it.
    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("ModelCompare"));
    message->setObject(attribute, model, false);
    return message;
}

} // namespace

// The base is built before the instance pointer is set, so this first getScreenRect takes the
// monitor count from the system instead of from a desktop.
UDesktop::UDesktop() : UWindow(getScreenRect(), 0, nullptr), monitorCount(1)
{
    udesktopInstance() = this;
    setFlag(kVisible, true);
    // From here on getScreenRect reads monitorCount, which still holds its initial 1. Counting
    // first is what lets the next line cover all monitors rather than the primary one.
    updateMonitorCount();
    setFrame(getScreenRect());
    URect screen = getScreenRect();
    // getPlane uses the plane number as a child index, so the planes must be added in enum order
    // and nothing else may be inserted among the desktop's children. The qualified call goes to
    // the plain view version of addView, not to a window's override.
    for (int32 i = 0; i < kPlaneCount; ++i)
        UView::addView(new UWindowPlane(screen));
}

UDesktop::~UDesktop()
{
    // Clears the pointer only if it still names this object, so destroying one desktop does not
    // unregister another that was constructed later.
    if (udesktopInstance() == this)
        udesktopInstance() = nullptr;
}

UDesktop* UDesktop::getInstance() { return udesktopInstance(); }

//------------------------------------------------------------------------------------------------------------
// Planes and windows
//------------------------------------------------------------------------------------------------------------

UWindowPlane* UDesktop::getPlane(int32 index) const { return static_cast<UWindowPlane*>(getChild(index)); }

// These five return null when their plane has no window; the loop in closeAllWindows relies on the
// same answer to end.
UWindow* UDesktop::getTopModalWindow() const { return getModalPlane()->getFrontWindow(); }
UWindow* UDesktop::getTopPanel() const { return getPanelPlane()->getFrontWindow(); }
UWindow* UDesktop::getBottomPanel() const { return getPanelPlane()->getBackWindow(); }
UWindow* UDesktop::getTopFullScreenWindow() const { return getFullScreenPlane()->getFrontWindow(); }
UWindow* UDesktop::getTopDocumentWindow() const { return getDocumentPlane()->getFrontWindow(); }

void UDesktop::showPanels(bool show)
{
    UWindowPlane* plane = getPanelPlane();
    UController* controller = UController::getInstance();
    for (int32 i = 0; i < plane->countChildren(); ++i) {
        UWindow* panel = plane->getWindowAt(i);
        // Hiding applies to all panels. Showing leaves a panel untouched if it follows its
        // parent's activation, has a parent, and that parent is not the active window; without a
        // controller no parent counts as active.
        if (!show)
            panel->hide();
        else if (!(panel->getStyle() & kFollowsParentActivation) || !panel->getParentWindow() ||
                 (controller && panel->getParentWindow() == controller->getActiveWindow()))
            panel->show();
    }
}

int32 UDesktop::countWindows() const
{
    int32 count = 0;
    for (int32 i = 0; i < kPlaneCount; ++i)
        count += getPlane(i)->countChildren();
    return count;
}

UWindow* UDesktop::findWindow(WindowTest test, const void* argument) const
{
    // The plane order decides between several matches: a popup wins over a document window that
    // passes the same test.
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        for (int32 j = 0; j < plane->countChildren(); ++j)
            if (test(plane->getWindowAt(j), argument))
                return plane->getWindowAt(j);
    }
    return nullptr;
}

UWindow* UDesktop::findWindowByHandle(HWND handle) const
{
    // A null handle finds nothing and is not compared, so it cannot match a window that has no
    // native handle.
    return handle ? findWindow(&udesktopHasHandle, handle) : nullptr;
}

UWindow* UDesktop::findWindowByTitle(const CmString* title) const
{
    return findWindow(&udesktopHasTitle, title ? title->text() : "");
}

UWindow* UDesktop::findWindowForController(const CmObject* controller) const
{
    // A null controller is not filtered out here: it matches the first window that has no
    // controller.
    return findWindow(&udesktopHasController, controller);
}

UWindow* UDesktop::findWindowBySettingsName(const char* name, CmObject* model) const
{
    // The message exists only when a model is given. The test further down checks for the missing
    // model first, so the empty reference is not dereferenced.
    CmRef<FMessage> compare = model ? udesktopCompareMessage("Model", model) : CmRef<FMessage>();
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        for (int32 j = 0; j < plane->countChildren(); ++j) {
            UWindow* window = plane->getWindowAt(j);
            // A null name is compared as an empty one, so it can match a window whose settings
            // name is empty.
            if (CmCString(name ? name : "") != window->getSettingsName())
                continue;
            if (!model || window->handleMessage(*compare) == 1)
                return window;
        }
    }
    return nullptr;
}

UWindow* UDesktop::findWindowForModel(const char* className, CmObject* model) const
{
    // Without a model there is nothing to compare, so the search falls back to the type alone.
    return model ? matchWindows(className, "Model", model, nullptr) : findWindow(&udesktopShowsType, className);
}

UWindow* UDesktop::findWindowForModels(const char* className, CmObject* models) const
{
    return models ? matchWindows(className, "Models", models, nullptr) : findWindow(&udesktopShowsType, className);
}

// Works in two modes. Without a container the first match ends the search and is returned; with
// one, matches are added in search order and the result is null even when some were found, so
// collecting callers must look at the container.
UWindow* UDesktop::matchWindows(const char* className, const char* attribute, CmObject* model,
                                CmContainer* out) const
{
    CmRef<FMessage> compare = udesktopCompareMessage(attribute, model);
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        for (int32 j = 0; j < plane->countChildren(); ++j) {
            UWindow* window = plane->getWindowAt(j);
            if (!udesktopShowsModel(window, className, *compare))
                continue;
            if (!out)
                return window;
            out->add(window);
        }
    }
    return nullptr;
}

void UDesktop::collectWindowsForModel(const char* className, CmContainer& out, CmObject* model) const
{
    // A null model collects nothing, unlike findWindowForModel, which then searches by type.
    if (model)
        matchWindows(className, "Model", model, &out);
}

void UDesktop::collectWindowsForModels(const char* className, CmContainer& out, CmObject* models) const
{
    if (models)
        matchWindows(className, "Models", models, &out);
}

void UDesktop::collectWindows(const char* className, CmContainer& out) const
{
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        // This asks isTypeOf, whereas findWindowForModel and closeWindowsOfType ask showsType, so
        // the same class name may select different windows.
        for (int32 j = 0; j < plane->countChildren(); ++j)
            if (!className || plane->getWindowAt(j)->isTypeOf(className))
                out.add(plane->getWindowAt(j));
    }
}

void UDesktop::collectWindowsByControllerClass(const char* className, CmContainer& out) const
{
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        for (int32 j = 0; j < plane->countChildren(); ++j) {
            CmObject* controller = plane->getWindowAt(j)->getController();
            // A controller without a class record is left out even when no class name is given,
            // and the check must come before isTypeOf.
            if (controller && controller->getClassRecord() && (!className || controller->isTypeOf(className)))
                out.add(plane->getWindowAt(j));
        }
    }
}

UWindow* UDesktop::findWindowAt(const UPoint& where) const
{
    POINT p = {where.h, where.v};
    HWND handle = WindowFromPoint(p);
    UWindow* window = findWindowByHandle(handle);
    // Climbs from a nested control to the window that holds it. The WS_CHILD test stops the climb
    // at a top-level window, because GetParent would return the owner of a popup there and the
    // search would jump to a different window.
    while (!window && handle && (GetWindowLongA(handle, GWL_STYLE) & WS_CHILD)) {
        handle = GetParent(handle);
        window = findWindowByHandle(handle);
    }
    return window;
}

bool UDesktop::closeWindowsOfType(const char* className)
{
    bool closed = false;
    // The search starts afresh after each close, since closing can change the planes. A window
    // that is still found after close() would be found again forever, so the count bounds the
    // loop.
    for (int32 n = 0; n < 1000; ++n) {
        UWindow* window = findWindow(&udesktopShowsType, className);
        if (!window)
            break;
        window->close();
        closed = true;
    }
    return closed;
}

bool UDesktop::closeAllWindows()
{
    // Asked once, before anything is touched: a refusal here leaves all windows open.
    if (!UWindow::canClose())
        return false;
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        // A window that stays in its plane after closing leaves the plane, so the loop ends.
        while (UWindow* front = plane->getFrontWindow()) {
            front->close();
            // After close() the window may be gone, so its pointer is only compared. It is used
            // again only when the plane still holds it in front.
            if (plane->getFrontWindow() == front)
                plane->removeView(front);
        }
    }
    return true;
}

int32 UDesktop::handleMessage(FMessage& message)
{
    for (int32 i = 0; i < kPlaneCount; ++i) {
        UWindowPlane* plane = getPlane(i);
        // Works on a copy of the plane's windows, because a handler may close or open windows and
        // shift the indices. containsWindow is asked before each call so that a window removed by
        // an earlier handler is not touched. A window opened in the same plane meanwhile does not
        // get the message, but one opened in a later plane does, as that plane is copied later.
        std::vector<UWindow*> windows;
        for (int32 j = 0; j < plane->countChildren(); ++j)
            windows.push_back(plane->getWindowAt(j));
        for (UWindow* window : windows)
            if (plane->containsWindow(window))
                window->handleMessage(message);
    }
    return 1;
}

//------------------------------------------------------------------------------------------------------------
// Screen and monitors
//------------------------------------------------------------------------------------------------------------

int32 UDesktop::updateMonitorCount()
{
    monitorCount = GetSystemMetrics(SM_CMONITORS);
    // GetSystemMetrics returns 0 on failure; at least one monitor is assumed.
    if (monitorCount < 1)
        monitorCount = 1;
    return monitorCount;
}

bool UDesktop::isPossibleWindowPlace(int64 left, int64 top)
{
    // Both ends belong to the range: 32767 passes and 32768 is refused.
    return left >= kMinWindowCoordinate && left <= kMaxWindowCoordinate && top >= kMinWindowCoordinate &&
           top <= kMaxWindowCoordinate;
}

bool UDesktop::isPossibleWindowSize(int64 width, int64 height)
{
    return width >= 1 && height >= 1 && width <= kMaxWindowCoordinate && height <= kMaxWindowCoordinate;
}

UPoint UDesktop::toPossibleWindowPlace(const UPoint& place)
{
    const auto within = [](int32 c) {
        return c < kMinWindowCoordinate ? int32(kMinWindowCoordinate) : c > kMaxWindowCoordinate ? int32(kMaxWindowCoordinate) : c;
    };
    return UPoint(within(place.h), within(place.v));
}

// A comparison with NaN is false, so NaN is refused here; turned round as "not fainter than", the
// test would let it through.
bool UDesktop::isPossibleWindowOpacity(double alpha) { return alpha >= kMinWindowOpacity; }

URect UDesktop::getScreenRect()
{
    static URect screen;
    UDesktop* desktop = getInstance();
    int32 monitors = desktop ? desktop->monitorCount : GetSystemMetrics(SM_CMONITORS);
    // With several monitors this is the box around all of them, whose left and top can be negative
    // when a monitor lies left of or above the primary. With one it is the area a maximized
    // window's client would fill, without caption or taskbar.
    if (monitors > 1)
        screen.set(UPoint(GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)),
                   GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    else
        screen.set(0, 0, GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
    return screen;
}

URect UDesktop::getFrameClientRect()
{
    static URect area;
    // Stays all zero without a controller or frame window, so the result is then an empty
    // rectangle.
    RECT client = {};
    UController* controller = UController::getInstance();
    if (controller && controller->getFrameWindow())
        GetClientRect(controller->getFrameWindow(), &client);
    area.set(0, 0, client.right - client.left, client.bottom - client.top);
    return area;
}

void UDesktop::centerInMainArea(URect& rect)
{
    updateMonitorCount();
    // With one monitor the rectangle is centred in the frame's client area, with several on the
    // whole primary monitor.
    if (monitorCount <= 1) {
        rect.center(getFrameClientRect());
    } else {
        URect primary;
        getMonitorRect(getPrimaryMonitor(), primary, false);
        rect.center(primary);
    }
}

URect UDesktop::getMainRect()
{
    static URect main;
    URect primary;
    getMonitorRect(getPrimaryMonitor(), primary, false);
    URect frame = getFrameClientRect();
    // Takes the part of the frame's client area that fits the primary monitor: a client area of
    // 1200 by 800 on a 1920 by 1080 screen gives 1200 by 800. Without a frame window the area is
    // empty and the whole primary monitor is used.
    if (!frame.intersect(primary, main) || main.isEmpty())
        main = primary;
    return main;
}

int32 UDesktop::getPrimaryMonitor()
{
    // The result is an index into a freshly read list, the same order getMonitorRect uses; it
    // should not be kept across a display change. If no monitor reports itself as primary, the
    // first one is taken.
    std::vector<HMONITOR> monitors = udesktopMonitors();
    for (size_t i = 0; i < monitors.size(); ++i) {
        MONITORINFO info;
        if (udesktopMonitorInfo(monitors[i], info) && (info.dwFlags & MONITORINFOF_PRIMARY))
            return int32(i);
    }
    return 0;
}

bool UDesktop::getMonitorRect(int32 index, URect& out, bool workArea)
{
    std::vector<HMONITOR> monitors = udesktopMonitors();
    MONITORINFO info;
    // The range is checked before the list is indexed. On failure the output still gets a usable
    // rectangle, so callers that ignore the result, as centerInMainArea does, can go on.
    if (index < 0 || index >= int32(monitors.size()) || !udesktopMonitorInfo(monitors[index], info)) {
        out = getSize();
        out.offset(getFrame().left, getFrame().top);
        return false;
    }
    out.setFromRECT(workArea ? info.rcWork : info.rcMonitor);
    return true;
}

int32 UDesktop::getMonitorAt(const UPoint& where)
{
    std::vector<HMONITOR> monitors = udesktopMonitors();
    // With a single monitor the answer is 0 wherever the point lies; with several, 0 also stands
    // for a point on none of them.
    if (monitors.size() < 2)
        return 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        MONITORINFO info;
        if (udesktopMonitorInfo(monitors[i], info) && URect(info.rcMonitor).pointInside(where))
            return int32(i);
    }
    return 0;
}

bool UDesktop::moveOntoMonitorAt(const UPoint& where, URect& rect, int32 margin)
{
    for (HMONITOR monitor : udesktopMonitors()) {
        MONITORINFO info;
        if (!udesktopMonitorInfo(monitor, info))
            continue;
        URect area(info.rcMonitor);
        if (!area.pointInside(where))
            continue;
        // The margin shrinks the area after the hit test, so a point in the outer strip still
        // selects this monitor.
        area.inset(margin);
        rect.moveInside(area);
        return true;
    }
    return false;
}

bool UDesktop::getNearestMonitorArea(const UPoint& where, URect& out)
{
    int64 nearest = -1;
    for (HMONITOR monitor : udesktopMonitors()) {
        MONITORINFO info;
        if (!udesktopMonitorInfo(monitor, info))
            continue;
        URect area(info.rcMonitor);
        // The right and bottom edges lie outside the monitor, hence the added 1: for an area from
        // 0 to 1920, x = 1920 gives 1 and x = 5000 gives 3081, while x = -5 gives 5. A point
        // inside gives 0 both ways.
        const int64 dx = where.h < area.left     ? int64(area.left) - where.h
                         : where.h >= area.right ? int64(where.h) - area.right + 1
                                                 : 0;
        const int64 dy = where.v < area.top       ? int64(area.top) - where.v
                         : where.v >= area.bottom ? int64(where.v) - area.bottom + 1
                                                  : 0;
        // The squared distance is enough for comparing. It is kept in 64 bits because a 32-bit
        // square overflows from 46341 on.
        const int64 distance = dx * dx + dy * dy;
        // A negative value means that no monitor was read yet. On equal distance the monitor
        // listed first stays chosen.
        if (nearest < 0 || distance < nearest) {
            nearest = distance;
            out = area;
        }
    }
    return nearest >= 0;
}

void UDesktop::moveOntoNearestMonitor(const UPoint& where, URect& rect, int32 margin)
{
    if (moveOntoMonitorAt(where, rect, margin))
        return;
    URect chosen;
    if (!getNearestMonitorArea(where, chosen))
        return;
    chosen.inset(margin);
    rect.moveInside(chosen);
}

bool UDesktop::moveWindowOntoMonitor(UWindow* window)
{
    UWindow* parent = window ? window->getParentWindow() : nullptr;
    // Only windows without a parent or directly under the desktop qualify; others are placed
    // relative to their parent.
    if (!window || (parent && !parent->isTypeOf("UDesktop")))
        return false;
    UPoint corner, size;
    window->getPosition(corner);
    window->getWindowSize(size);
    // Within the coordinates windows take, the corner plus the extent cannot wrap.
    corner = toPossibleWindowPlace(corner);
    size = UPoint(size.h < 0 ? 0 : size.h > kMaxWindowCoordinate ? int32(kMaxWindowCoordinate) : size.h,
                  size.v < 0 ? 0 : size.v > kMaxWindowCoordinate ? int32(kMaxWindowCoordinate) : size.v);
    URect frame(corner.h, corner.v, corner.h + size.h, corner.v + size.v);
    // The hit test also moves the rectangle it is given, so it gets a copy; the frame must stay
    // unmoved for the nearest-monitor step.
    URect probe(frame);
    if (moveOntoMonitorAt(corner, probe, 0))
        return false;
    moveOntoNearestMonitor(corner, frame, 0);
    // Only the place is set. The clamped size served the calculation and is not written back to
    // the window.
    window->setPosition(UPoint(frame.left, frame.top));
    return true;
}

void UDesktop::syncFrame()
{
    // The count must be refreshed first, because getScreenRect chooses between one screen and the
    // virtual screen by it.
    updateMonitorCount();
    setFrame(getScreenRect());
}
