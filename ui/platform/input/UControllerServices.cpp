/*
 * Provides what views and plug-in code ask of the controller: cursor, mouse state, pointer
 * tracking, error box and the application hold. ServicesPart passes most calls on to its owning
 * controller or to UInputSource. The cursor has one kept image and one owner, and the wait cursor
 * covers both without discarding them. Mouse questions are answered from the running press or the
 * message being handled where there is one, otherwise from the live input state. A hold sets
 * modalOwner and disables the frame window; the idle pass keeps it going and ends it when its
 * close box was used.
 */
#include "ui/platform/input/UController.h"

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/platform/input/UControllerState.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/views/display/UToolTip.h"
#include "ui/platform/input/UModalInputBlock.h"
#include "ui/platform/input/UMousePress.h"

#include <algorithm>

namespace {

const LPCSTR kServicesArrow = MAKEINTRESOURCEA(32512);
const LPCSTR kServicesWait = MAKEINTRESOURCEA(32514);

// The holding window that disableApplication makes: a small window with a title and a text whose close
// box asks to end the hold.
class UHoldWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UHoldWindow, UWindow)
public:
    UHoldWindow(const char* title, const char* text) : UWindow(URect(320, 90), 0, title)
    {
        // The window class can be registered once per process. The flag takes the result, so a
        // failed registration is tried again with the next hold window.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = &UHoldWindow::procedure;
            wc.hInstance = UController::getInstanceHandle();
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            wc.lpszClassName = "RavelmontHoldWindowClass";
            registered = RegisterClassA(&wc) != 0;
        }
        // With the frame window as its owner, the hold window stays above it. Without a controller
        // the owner is null and the window stands alone.
        UController* controller = UController::getInstance();
        HWND owner = controller ? controller->getFrameWindow() : nullptr;
        URect area(0, 0, 320, 90);
        area.center(UDesktop::getScreenRect());
        HWND handle = CreateWindowExA(WS_EX_DLGMODALFRAME, "RavelmontHoldWindowClass", title,
                                      WS_POPUP | WS_CAPTION | WS_SYSMENU, area.left, area.top, area.getWidth(),
                                      area.getHeight(), owner, nullptr, UController::getInstanceHandle(), nullptr);
        // The handle is null if creation failed. The object still exists then, which is why
        // disableApplication tests the handle before it shows the window.
        setWindowHandle(handle);
        if (handle)
            CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | SS_CENTER, 10, 20, 300, 40, handle, nullptr,
                            UController::getInstanceHandle(), nullptr);
    }

    // Returning 0 for WM_CLOSE keeps DefWindowProcA from destroying the window while the hold
    // still uses it. The flag is picked up by the idle pass, which calls enableApplication.
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_CLOSE) {
            *UController::getHoldCancelFlag() = true;
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
};

} // namespace

//------------------------------------------------------------------------------------------------------------
// The services part
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UController::ServicesPart::queryInterface(const FUIDBytes iid, void** obj)
{
    // Asking the owner keeps the part and the controller one object to the outside: the same
    // interfaces are found from either.
    return owner()->queryInterface(iid, obj);
}

int32 CM_COMCALL UController::ServicesPart::processPendingMessages() { return owner()->processPendingMessages(); }
tresult CM_COMCALL UController::ServicesPart::addIdleListener(UIdleListener* l) { return owner()->addIdleListener(l); }
tresult CM_COMCALL UController::ServicesPart::removeIdleListener(UIdleListener* l)
{
    return owner()->removeIdleListener(l);
}
void CM_COMCALL UController::ServicesPart::setWaitCursor(bool on) { owner()->setWaitCursor(on); }
bool CM_COMCALL UController::ServicesPart::isWaitCursor() { return owner()->isWaitCursor(); }
// ShowCursor counts: hiding twice takes two calls to show again. The new count is returned, and
// the cursor is visible while it is 0 or more.
int32 CM_COMCALL UController::ServicesPart::showCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }
tresult CM_COMCALL UController::ServicesPart::disableApplication(const char* text)
{
    return owner()->disableApplication(text);
}
tresult CM_COMCALL UController::ServicesPart::disableApplicationBehind(FInterface* window)
{
    return owner()->disableApplicationBehind(window);
}
tresult CM_COMCALL UController::ServicesPart::enableApplication() { return owner()->enableApplication(); }
bool CM_COMCALL UController::ServicesPart::isBusy() { return owner()->isBusy(); }
// A negative time becomes 0; cast directly, -1 would turn into a sleep of 4294967295 ms.
void CM_COMCALL UController::ServicesPart::sleep(int32 ms) { UInputSource::get().sleep(ms > 0 ? uint32(ms) : 0); }
uint32 CM_COMCALL UController::ServicesPart::getTickCount() { return UInputSource::get().getTickCount(); }
bool CM_COMCALL UController::ServicesPart::isQuitRequested()
{
    UController* controller = UController::getInstance();
    return controller && controller->quitRequested;
}
bool CM_COMCALL UController::ServicesPart::isApplicationActive()
{
    UController* controller = UController::getInstance();
    return controller && controller->applicationActive;
}
bool CM_COMCALL UController::ServicesPart::isUIThread() { return UController::isUIThread(); }
bool CM_COMCALL UController::ServicesPart::isEscapePressed() { return UInputSource::get().isKeyDown(VK_ESCAPE); }
int32 CM_COMCALL UController::ServicesPart::getModifiers() { return owner()->modifiers; }
bool CM_COMCALL UController::ServicesPart::isDoubleClick() { return owner()->isDoubleClick(); }
bool CM_COMCALL UController::ServicesPart::isDragStart() { return owner()->isDragStart(); }

//------------------------------------------------------------------------------------------------------------
// Cursor
//------------------------------------------------------------------------------------------------------------

bool UController::isWaitCursor() const { return UControllerState::get().waitCursor; }

// A plain switch, not a counter: one call with false ends the wait cursor however often it was
// set. Nested use goes through UWaitCursor, which remembers the former state. Switching off brings
// back the kept cursor, or the arrow if there is none with a handle.
void UController::setWaitCursor(bool on)
{
    UControllerState& state = UControllerState::get();
    if (state.waitCursor == on)
        return;
    state.waitCursor = on;
    if (on)
        SetCursor(LoadCursorA(nullptr, kServicesWait));
    else
        SetCursor(cursor && cursor->getHandle() ? cursor->getHandle() : LoadCursorA(nullptr, kServicesArrow));
}

// Takes over the caller's reference to newCursor: it is either stored or dropped on each way out.
// kCurrentCursor is a marker and not an object, so it must not be dereferenced; real tells the two
// apart.
bool UController::setCursor(UCursor* newCursor, void* owner)
{
    bool real = newCursor && newCursor != kCurrentCursor;
    // While the desktop owns the cursor, requests that bring both a cursor and an owner are turned
    // away. A null cursor or a call without an owner still gets through.
    if (newCursor && owner && desktop && cursorOwner == desktop) {
        if (real)
            newCursor->decRef();
        return true;
    }
    // Requests made under the wait cursor are dropped, not remembered for later. The marker just
    // puts the wait image back on the screen.
    if (isWaitCursor()) {
        if (newCursor == kCurrentCursor)
            SetCursor(LoadCursorA(nullptr, kServicesWait));
        else if (real)
            newCursor->decRef();
        return true;
    }
    // The cursor is already kept for this owner with a reference of its own, so the one brought
    // along is surplus.
    if (newCursor == cursor && owner == cursorOwner && newCursor != kCurrentCursor) {
        if (real)
            newCursor->decRef();
        return true;
    }
    // Shows the kept cursor again, for when the system has changed the image, and leaves cursor
    // and owner as they are.
    if (newCursor == kCurrentCursor) {
        SetCursor(cursor && cursor->getHandle() ? cursor->getHandle() : LoadCursorA(nullptr, kServicesArrow));
        return true;
    }
    if (!newCursor)
        SetCursor(LoadCursorA(nullptr, kServicesArrow));
    else if (newCursor->getHandle())
        SetCursor(newCursor->getHandle());
    // The same cursor may come back here with a different owner. That works because the call
    // brought its own reference, which outlives the one released here.
    if (cursor)
        cursor->decRef();
    cursor = newCursor;
    cursorOwner = owner;
    return true;
}

// Does nothing under the wait cursor, so the kept cursor is still there when the wait ends. A
// cursor left without an owner by viewRemoved is cleared here too.
void UController::resetCursorForOwner()
{
    if (isWaitCursor() || (!cursor && !cursorOwner))
        return;
    SetCursor(LoadCursorA(nullptr, kServicesArrow));
    if (cursor)
        cursor->decRef();
    cursor = nullptr;
    cursorOwner = nullptr;
}

// Makes the controller forget a view that leaves its window, so that no later mouse, key or idle
// call goes to it. A null view is ignored.
void UController::viewRemoved(UView* view)
{
    if (!view)
        return;
    if (mouseOverView == view)
        mouseOverView = nullptr;
    if (cursorOwner == view) {
        // Under the wait cursor the screen must not change, so just the owner is cleared. The kept
        // cursor stays until a later reset or setCursor replaces it.
        if (!isWaitCursor()) {
            SetCursor(LoadCursorA(nullptr, kServicesArrow));
            if (cursor)
                cursor->decRef();
            cursor = nullptr;
        }
        cursorOwner = nullptr;
    }
    if (focusView == view) {
        focusView = nullptr;
        if (frameMode == kMdiFrame && clientWindow)
            SetActiveWindow(clientWindow);
    }
    if (savedFocusView == view)
        savedFocusView = nullptr;
    if (editFocusView == view)
        editFocusView = nullptr;
    // remove takes out one entry and reports whether it found one, so the loop also clears a view
    // listed more than once.
    while (idleViews.remove(view)) {
    }
    // Nor does its window remember it (or a view inside it) as its focus: the view may go with its last
    // reference.
    if (UWindow* window = view->getWindow())
        if (UView* remembered = window->getFocusView())
            if (remembered->isDescendantOf(view))
                window->setFocusView(nullptr);
}

// Changes the cursor if the state differs from the wanted one. With two nested waits the outer one
// finds false and sets true; the inner one finds true and does nothing, here and at its end, so
// the wait lasts until the outer one goes. Away from the UI thread nothing is touched.
UWaitCursor::UWaitCursor(bool wanted) : previous(false), wanted(wanted)
{
    UController* controller = UController::getInstance();
    if (!controller || !UController::isUIThread())
        return;
    previous = controller->isWaitCursor();
    if (previous != wanted)
        controller->setWaitCursor(wanted);
}

UWaitCursor::~UWaitCursor()
{
    UController* controller = UController::getInstance();
    if (controller && UController::isUIThread() && previous != wanted)
        controller->setWaitCursor(previous);
}

//------------------------------------------------------------------------------------------------------------
// Mouse
//------------------------------------------------------------------------------------------------------------

namespace {

// While a press runs on the UI thread, the pointer is where the input that the press took last puts it.
bool runningPressPlace(UPoint& place)
{
    UMousePress* press = UMousePress::current();
    if (!press || !UController::isUIThread())
        return false;
    place = press->where();
    return true;
}

// The key flags (MK_) of the mouse message being handled by a window, while one is; -1 outside.
int32& handledMouseKeys()
{
    static int32 keys = -1;
    return keys;
}

} // namespace

// The place of the pointer now, whereas getInputPosition gives the place where it was when the
// current message was made. During a press both give the press's own position.
UPoint UController::getMousePosition()
{
    UPoint place;
    return runningPressPlace(place) ? place : UInputSource::get().getCursorPosition();
}

UPoint UController::getInputPosition()
{
    UPoint place;
    return runningPressPlace(place) ? place : UInputSource::get().getMessagePosition();
}

// The initializer saves the former flags before the body overwrites them, so a message handled
// inside another gives the outer one's flags back. The mask keeps the value from being negative,
// which would read as no message. It also cuts off the wheel distance: 0xFF880001, a turn of -120
// with the left button held, becomes 1.
UController::MouseMessageScope::MouseMessageScope(uint32 keys) : previous(handledMouseKeys())
{
    handledMouseKeys() = int32(keys & 0xFFFF);
}

UController::MouseMessageScope::~MouseMessageScope() { handledMouseKeys() = previous; }

// Buttons as they were when the current mouse message was made; outside a message or on another
// thread, as they are now. The MK_ flags already follow swapped buttons, so there is no swap here,
// unlike in getMouseButtons.
int32 UController::getInputButtons()
{
    const int32 keys = handledMouseKeys();
    if (keys < 0 || !isUIThread())
        return getMouseButtons();
    return ((keys & MK_LBUTTON) ? int32(kPrimaryButton) : 0) | ((keys & MK_MBUTTON) ? int32(kMiddleButton) : 0) |
           ((keys & MK_RBUTTON) ? int32(kSecondaryButton) : 0);
}

// Refuses with false while a button is held, since a jump of the pointer would then act as a drag.
bool UController::setMousePosition(const UPoint& where)
{
    if (getMouseButtons() != 0)
        return false;
    UInputSource::get().setCursorPosition(where);
    return true;
}

UPoint UController::getMouseDownPosition() { return UControllerState::get().mouseDownPosition; }

int32 UController::getMouseDownButtons() { return UControllerState::get().mouseDownButtons; }

void UController::setMouseDown(const UPoint& where, int32 buttons)
{
    UControllerState::get().mouseDownPosition = where;
    UControllerState::get().mouseDownButtons = buttons;
}

int32 UController::getDoubleClickState() { return UControllerState::get().doubleClickState; }

void UController::setDoubleClickState(int32 state) { UControllerState::get().doubleClickState = state; }

// The key states are taken as the physical buttons, so the user's swap setting is applied here:
// with swapped buttons, holding the left one gives kSecondaryButton.
int32 UController::getMouseButtons()
{
    UInputSource& input = UInputSource::get();
    bool swapped = input.areButtonsSwapped();
    int32 buttons = 0;
    if (input.isKeyDown(VK_LBUTTON))
        buttons |= swapped ? kSecondaryButton : kPrimaryButton;
    if (input.isKeyDown(VK_MBUTTON))
        buttons |= kMiddleButton;
    if (input.isKeyDown(VK_RBUTTON))
        buttons |= swapped ? kPrimaryButton : kSecondaryButton;
    return buttons;
}

int32 UController::getDragDelay() { return UControllerState::get().dragDelay; }

void UController::setDragDelay(int32 milliseconds) { UControllerState::get().dragDelay = milliseconds; }

// Waits for a second click and keeps the answer in doubleClickState: negative is undecided, 1
// single, 2 double. Later calls for the same press return at once, without another wait.
bool UController::isDoubleClick()
{
    UControllerState& state = UControllerState::get();
    UInputSource& input = UInputSource::get();
    if (state.doubleClickState >= 0)
        return state.doubleClickState == 2;
    // Set before the loop, so a call that comes in through processPendingMessages gets the answer
    // false and does not start a wait of its own.
    state.doubleClickState = 1;
    // Counted from the time of the click, not from now. For a click at 10000 with a limit of 500,
    // a call at 10200 waits 300 at most. The signed comparison below holds when the counter wraps.
    uint32 deadline = input.getDoubleClickTime() + input.getMessageTime();
    UPoint down = state.mouseDownPosition;
    URect square(down.h - 3, down.v - 3, down.h + 3, down.v + 3);
    while (int32(input.getTickCount() - deadline) < 0) {
        processPendingMessages();
        if (!square.pointInside(input.getCursorPosition()))
            break;
        MSG waiting;
        // The second press is looked at but stays in the queue, so it is still dispatched as a
        // message of its own.
        if (PeekMessageA(&waiting, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE | PM_NOYIELD)) {
            const MSG& current = state.message;
            // If the current message is a left press, the waiting one must be for the same window
            // with the same key flags. Any other current message accepts whatever left press is
            // waiting.
            if (current.message != WM_LBUTTONDOWN ||
                (current.hwnd == waiting.hwnd && current.wParam == waiting.wParam)) {
                state.doubleClickState = 2;
                break;
            }
        }
    }
    return state.doubleClickState == 2;
}

// Waits until the button is released, which answers false, or until the pointer has left a small
// square around the press and the drag delay has passed.
bool UController::isDragStart()
{
    UControllerState& state = UControllerState::get();
    UInputSource& input = UInputSource::get();
    UPoint down = state.mouseDownPosition;
    URect square(down.h - 2, down.v - 2, down.h + 2, down.v + 2);
    uint32 start = input.getTickCount();
    bool left = false;
    // The wait is a press loop of the window pressed in: a release anywhere answers false, and the pointer
    // leaves the square by the moves it took before.
    UMousePress press(UWindow::fromHandleOrAncestor(state.message.hwnd));
    for (;;) {
        if (!press.goesOn() || press.wasReleased())
            return false;
        processPendingMessages();
        // Once the pointer has been outside, left stays true, so moving back into the square does
        // not call off the drag.
        if (!left && square.pointInside(press.where()))
            continue;
        if (!left && state.dragDelay <= 0)
            return true;
        left = true;
        // The delay runs from the start of the call, not from leaving the square. With a delay of
        // 200 and a start at 1000, leaving at 1050 answers true from 1201 on, and leaving at 1300
        // answers true at once.
        if (int32(input.getTickCount() - start) > state.dragDelay)
            return true;
    }
}

bool UController::mouseDownAt(const UPoint& where)
{
    // Stored ahead of the early return, because isDoubleClick and isDragStart measure from this
    // position.
    UControllerState::get().mouseDownPosition = where;
    if (mouseTrackingSuspended || !desktop)
        return true;
    CmRef<UWindow> window = cmHold(desktop->findWindowAt(where)); // its views' presses may close it
    if (window && window->isActive()) {
        UPoint inWindow(where);
        window->screenToLocal(inWindow);
        UToolTipCollection::getInstance()->mouseMoved(window, inWindow);
    }
    if (!window)
        return true;
    // The window is activated before it gets the click, so its views handle the press in an active
    // window.
    if (!window->isActive())
        window->activateWindow();
    UPoint local(where);
    window->screenToLocal(local);
    window->onMouseDown(local);
    return true;
}

// During an application hold a release reaches the holding window and no other.
bool UController::mouseUpAt(const UPoint& where)
{
    if (mouseTrackingSuspended || !desktop)
        return true;
    CmRef<UWindow> window = cmHold(desktop->findWindowAt(where));
    if (window && (!modalOwner || window == modalOwner)) {
        UPoint local(where);
        window->screenToLocal(local);
        window->onMouseUp(local);
    }
    return true;
}

// Finds the view under the pointer. The view that had it last is asked first, then the window,
// then the window's children downwards. The first to accept onMouseEnter becomes mouseOverView.
// While tracking is suspended, the wait cursor shows or a hold is on, nothing is asked.
bool UController::trackMouse(const UPoint& where)
{
    if (mouseTrackingSuspended || isWaitCursor() || modalOwner || !desktop)
        return true;
    // The views asked here may rebuild their panel or close the window: each is held while it answers.
    CmRef<UWindow> window = cmHold(desktop->findWindowAt(where));

    if (mouseOverView) {
        if (mouseOverView->isVisible()) {
            CmRef<UView> view = cmHold(mouseOverView);
            UPoint local(where);
            view->screenToLocal(local);
            URect visible;
            // The view keeps the pointer if its visible part contains it and its window is the one
            // in front there. If it does not take the move, the search below goes on.
            if (view->getVisibleRect(visible) && visible.pointInside(local) && view->getWindow() == window) {
                if (view->onMouseMove(local))
                    return true;
            } else {
                // Outside its area the view may still hold on by refusing the leave and taking the
                // move, and tracking then ends here. Otherwise it loses the pointer, along with a
                // cursor it had set.
                if (!view->onMouseLeave(local) && view->onMouseMove(local))
                    return true;
                if (cursorOwner == view)
                    resetCursorForOwner();
                mouseOverView = nullptr;
            }
        }
    }

    if (!window || !window->isEnabled())
        return true;
    UPoint local(where);
    window->screenToLocal(local);
    // A window that accepts the pointer itself hides its children from tracking, since the descent
    // below is not reached.
    if (window->onMouseEnter(local)) {
        mouseOverView = window;
        return true;
    }
    // The window had the pointer but has just declined it, so it is told to leave before its
    // children are asked, with the same right to hold on as a view.
    if (mouseOverView == window) {
        if (!window->onMouseLeave(local) && window->onMouseMove(local))
            return true;
        if (cursorOwner == window)
            resetCursorForOwner();
        mouseOverView = nullptr;
    }
    CmRef<UView> current(window);
    UPoint point(local);
    bool descending = true;
    while (descending && current->countChildren() > 0) {
        descending = false;
        // Children are asked from the highest index down, so where two overlap the later one comes
        // first. A hit child that declines and has children is entered, and its remaining siblings
        // are not tried; one without children is passed over for the next.
        for (int32 i = current->countChildren() - 1; i >= 0; --i) {
            CmRef<UView> child(current->getChild(i));
            // A fresh copy for each child, as parentToLocal changes the point in place.
            UPoint childPoint(point);
            child->parentToLocal(childPoint);
            if (!child->isEnabled() || !child->hasFlag(UView::kVisible) || !child->hitTest(childPoint))
                continue;
            if (child->onMouseEnter(childPoint)) {
                mouseOverView = child;
                return true;
            }
            if (child->countChildren() > 0) {
                current = child;
                point = childPoint;
                descending = true;
                break;
            }
        }
    }
    URect area;
    window->getLocalRect(area);
    area.inset(0, 0, 1, 1);
    // No view took the pointer, so a cursor set by an earlier one goes back to the arrow. Testing
    // cursor as well as cursorOwner covers a cursor whose owner has been removed.
    if (area.pointInside(local) && (cursor || cursorOwner))
        resetCursorForOwner();
    return true;
}

// On release the pointer is tracked at once, as it may have moved meanwhile. The flag has to be
// changed first, because trackMouse returns early while it is set.
bool UController::setMouseTrackingSuspended(bool suspended)
{
    bool previous = mouseTrackingSuspended;
    mouseTrackingSuspended = suspended;
    if (previous && !suspended)
        trackMouse(UInputSource::get().getCursorPosition());
    return previous;
}

//------------------------------------------------------------------------------------------------------------
// Other services
//------------------------------------------------------------------------------------------------------------

namespace {

UController::ErrorBoxHook& uservicesErrorBoxHook()
{
    static UController::ErrorBoxHook hook = nullptr;
    return hook;
}

} // namespace

// Null brings the system's message box back. The former hook is returned so that the caller can
// restore it.
UController::ErrorBoxHook UController::setErrorBoxHook(ErrorBoxHook hook)
{
    ErrorBoxHook previous = uservicesErrorBoxHook();
    uservicesErrorBoxHook() = hook;
    return previous;
}

void UController::showLastError()
{
    // The system allocates the text and stores its address here, hence the cast of a pointer to
    // the pointer and the LocalFree at the end. On failure it stays null and an empty text is
    // shown.
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, GetLastError(), 0x400,
                   reinterpret_cast<char*>(&text), 0, nullptr);
    UController* controller = getInstance();
    if (ErrorBoxHook hook = uservicesErrorBoxHook())
        hook(text ? text : "", "Error");
    else {
        // Keeps the program's other windows from taking input as long as the box is open; the end
        // of the scope lifts it.
        UModalInputBlock block(nullptr);
        MessageBoxA(controller ? controller->getClientWindow() : nullptr, text ? text : "", "Error",
                    MB_ICONEXCLAMATION);
    }
    if (text)
        LocalFree(text);
}

bool UController::getToolTipsEnabled() { return UControllerState::get().toolTipsEnabled; }

void UController::setToolTipsEnabled(bool enabled) { UControllerState::get().toolTipsEnabled = enabled; }

// The first call notes the user's setting before changing it, and whether the request differs from
// it: with the saver on, a first call with false sets screenSaverChanged. Later calls leave these
// notes alone.
void UController::setScreenSaverActive(bool active)
{
    UControllerState& state = UControllerState::get();
    if (!state.screenSaverKnown) {
        BOOL current = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &current, 0);
        state.screenSaverKnown = true;
        state.screenSaverSaved = current != FALSE;
        state.screenSaverChanged = state.screenSaverSaved != active;
    }
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, active ? TRUE : FALSE, nullptr, 0);
}

// A tick already past returns at once, since the signed difference is not positive. It also works
// across the wrap: from 0xFFFFFFFB to tick 5 it sleeps 10.
void UController::sleepUntil(uint32 tick)
{
    UInputSource& input = UInputSource::get();
    int32 rest = int32(tick - input.getTickCount());
    if (rest > 0)
        input.sleep(uint32(rest));
}

//------------------------------------------------------------------------------------------------------------
// Application hold
//------------------------------------------------------------------------------------------------------------

bool UController::isBusy() const { return modalRunning || modalOwner != nullptr; }

UWindow* UController::getHoldingWindow() const { return UControllerState::get().holdingWindow; }

// Points at the shared flag itself, so the hold window's procedure can set it and the idle pass
// sees the request.
bool* UController::getHoldCancelFlag() { return &UControllerState::get().holdCancel; }

void UController::beginApplicationHold(UWindow* window)
{
    if (!window)
        return;
    if (desktop)
        desktop->getModalPlane()->addView(window);
    // Set before tracking is released in the next step, so that trackMouse returns early and no
    // view behind the hold gets the pointer.
    modalOwner = window;
    setMouseTrackingSuspended(false);
    if (cursorOwner && cursorOwner != desktop)
        resetCursorForOwner();
    ReleaseCapture();
    // A running modal loop has its own say over the frame window, so a hold begun inside one
    // leaves the frame alone, and endApplicationHold does the same.
    if (!modalRunning && frameWindow)
        EnableWindow(frameWindow, FALSE);
    if (HWND handle = window->getWindowHandle()) {
        SetActiveWindow(handle);
        BringWindowToTop(handle);
    }
}

void UController::endApplicationHold(UWindow* window)
{
    // Cleared first, because trackMouse at the end does nothing while an owner is set.
    modalOwner = nullptr;
    if (window)
        window->onFocusLost();
    // The frame is enabled before enableApplication closes the hold window. Windows does not
    // activate a disabled window, so in the other order another program could come to the front.
    if (!modalRunning && frameWindow)
        EnableWindow(frameWindow, TRUE);
    if (desktop) {
        if (UWindow* top = desktop->getTopDocumentWindow()) {
            top->setActiveState(true);
            setActiveWindow(top, true);
        }
        if (window)
            desktop->getModalPlane()->removeView(window);
    }
    trackMouse(UInputSource::get().getCursorPosition());
}

// Starts the hold and returns without waiting; the idle passes handle messages meanwhile. One hold
// can exist at a time, and a second request fails. A null or empty text shows the title instead.
tresult UController::disableApplication(const char* text)
{
    UControllerState& state = UControllerState::get();
    if (state.holdingWindow)
        return kResultFailed;
    // A close request left over from an earlier hold would otherwise end this one at the first
    // idle pass.
    state.holdCancel = false;
    const char* title = "Application Disabled";
    UHoldWindow* window = new UHoldWindow(title, text && *text ? text : title);
    if (HWND handle = window->getWindowHandle())
        ShowWindow(handle, SW_SHOW);
    window->show();
    beginApplicationHold(window);
    state.holdingWindow = window;
    state.holdOwnsWindow = true;
    return kResultOk;
}

// Holds the application behind a window the caller already has. No reference is taken here, and
// holdOwnsWindow stays false so that enableApplication does not release one belonging to the
// caller.
tresult UController::disableApplicationBehind(FInterface* component)
{
    UControllerState& state = UControllerState::get();
    if (state.holdingWindow)
        return kResultFailed;
    UWindow* window = component ? cmCastInterface<UWindow>(component) : nullptr;
    if (!window)
        return kInvalidArgument;
    if (HWND handle = window->getWindowHandle())
        ShowWindow(handle, SW_SHOW);
    window->show();
    beginApplicationHold(window);
    state.holdingWindow = window;
    state.holdOwnsWindow = false;
    return kResultOk;
}

tresult UController::enableApplication()
{
    UControllerState& state = UControllerState::get();
    UWindow* window = state.holdingWindow;
    if (!window)
        return kResultFailed;
    // Cleared before the window is called. If closing it leads back here, the second call finds no
    // hold and fails instead of closing the window twice.
    state.holdingWindow = nullptr;
    bool owned = state.holdOwnsWindow;
    state.holdOwnsWindow = false;
    endApplicationHold(window);
    window->close();
    // The reference from disableApplication's new is released last, after close, because the
    // window may be destroyed with it.
    if (owned) {
        window->decRef();
        state.holdCancel = false;
    }
    return kResultOk;
}
