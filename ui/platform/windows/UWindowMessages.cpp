/*
 * Turns the native messages of a window into calls on its UWindow, views, controller and menu bar.
 * handleWindowMessage is the entry: it holds the window during the call, offers the message to
 * UController's key handling, then switches on the message number, mostly into a helper. A result
 * of -1 does not mean that nothing was done, as presses, moves and size changes return it after
 * their work. Presses and releases record the pointer in UController before the window hears of
 * them. Activation, clicks and the wheel also look at the top modal window, which can keep input
 * from the windows behind it.
 */
#include "ui/platform/windows/UWindowMessages.h"

#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/sliders/UScrollBar.h"
#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEditCell.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UScreen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/skin/schemes/UScheme.h"

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <vector>

namespace {

// One brush is shared by the windows that ask through handleControlColor. The reference lets
// callers replace the handle as well as read it.
HBRUSH& controlColorBrush()
{
    static HBRUSH brush = nullptr;
    return brush;
}

// Putting the handle back to null makes a second call do nothing, so both WM_DESTROY and the next
// colour request may call this.
void deleteControlColorBrush()
{
    if (controlColorBrush())
        DeleteObject(controlColorBrush());
    controlColorBrush() = nullptr;
}

UPoint clientPoint(LPARAM lParam) { return UPoint(LOWORD(lParam), HIWORD(lParam)); }

// The type test already goes through the pointer, so a control's user data must be null or a live
// CmObject. An object that is not a view gives null, as does a null handle.
UView* viewOfControl(HWND control)
{
    auto object = control ? reinterpret_cast<CmObject*>(GetWindowLongPtrA(control, GWLP_USERDATA)) : nullptr;
    return object && object->isTypeOf("UView") ? static_cast<UView*>(object) : nullptr;
}

// Every way out of a size change puts the follow-minimize flag back as it was.
struct FollowMinimizeScope
{
    // Holding Shift turns the flag on for the length of one size change. A flag that is already on
    // stays on, and without a controller it is left alone.
    FollowMinimizeScope()
    {
        UController* ui = UController::getInstance();
        saved = UWindow::isFollowMinimize();
        if (!saved && ui && (ui->getModifiers() & UController::kShift))
            UWindow::setFollowMinimize(true);
    }
    ~FollowMinimizeScope() { UWindow::setFollowMinimize(saved); }
    bool saved;
};

// Answers 0 when the window's style forbids the new state and the window is restored, otherwise
// -1. The scope object comes first so that the flag covers the notices sent below.
int32 handleSize(UWindow* window, WPARAM type, LPARAM lParam)
{
    FollowMinimizeScope follow;
    uint32 style = window->getStyle();
    HWND handle = window->getWindowHandle();
    if (type == SIZE_MINIMIZED) {
        if (!(style & UWindow::kMinimizable)) {
            ShowWindow(handle, SW_RESTORE);
            return 0;
        }
        // The notice goes out only when the recorded state differs, so repeated size messages do
        // not report the same change twice.
        if (!window->isMinimized())
            window->onMinimized(true);
    } else {
        if (type == SIZE_RESTORED) {
            if (window->isMinimized())
                window->onMinimized(false);
            if (window->isMaximized())
                window->onMaximized(false);
        } else if (type == SIZE_MAXIMIZED) {
            if (!(style & UWindow::kMaximizable)) {
                ShowWindow(handle, SW_RESTORE);
                return 0;
            }
            if (!window->isMaximized())
                window->onMaximized(true);
        }
        // The message carries the new client size. With 400 x 300 recorded and 500 x 300 arriving,
        // sizeChanged is called with the old rectangle, copied beforehand; an equal size calls
        // nothing.
        int32 width = LOWORD(lParam), height = HIWORD(lParam);
        if (width != window->getWidth() || height != window->getHeight()) {
            URect oldSize = window->getSize();
            window->sizeChanged(oldSize);
        }
    }
    if (HWND grip = window->getSizeGripWindow()) {
        if (type == SIZE_MAXIMIZED) {
            ShowWindow(grip, SW_HIDE);
        } else {
            // The grip is a square in the bottom right corner: with a client area of 400 x 300 and
            // a side of 17 it sits at 383, 283. Showing and moving it must not activate it, hence
            // SW_SHOWNA and SWP_NOACTIVATE.
            int32 side = GetSystemMetrics(SM_CXHSCROLL);
            if (!IsWindowVisible(grip))
                ShowWindow(grip, SW_SHOWNA);
            SetWindowPos(grip, nullptr, LOWORD(lParam) - side, HIWORD(lParam) - side, side, side,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            InvalidateRect(grip, nullptr, TRUE);
        }
    }
    return -1;
}

// WA_ACTIVE may be handed on to the modal window, while WA_CLICKACTIVE goes straight to activate
// and is the one case that answers -1 for a window.
int32 handleActivate(UWindow* window, WPARAM wParam)
{
    if (!window)
        return 0;
    UController* ui = UController::getInstance();
    switch (LOWORD(wParam)) {
    case WA_ACTIVE: {
        UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
        UWindow* modal = desktop ? desktop->getTopModalWindow() : nullptr;
        // Outside an MDI frame, a window that is neither a popup nor the modal window itself may
        // not take the activation. A non-null modal also proves that the desktop exists, so it is
        // used unchecked below.
        if (!window->isTypeOf("UPopupWindow") && ui && ui->getFrameMode() != UController::kMdiFrame && modal &&
            modal != window) {
            UWindowPlane* documents = desktop->getDocumentPlane();
            // The document windows are told to draw their captions inactive. The message is
            // posted, so it is handled after the current activation has run its course.
            for (int32 i = 0; i < documents->countChildren(); ++i)
                if (HWND other = documents->getWindowAt(i)->getWindowHandle())
                    PostMessageA(other, WM_NCACTIVATE, 0, 0);
            SetActiveWindow(modal->getWindowHandle());
            return 0;
        }
        window->onActivated();
        return 0;
    }
    case WA_INACTIVE:
        window->onDeactivated();
        return 0;
    case WA_CLICKACTIVE:
        window->activate(true);
        return -1;
    }
    return 0;
}

// Decides whether a click may activate the window. It passes when no modal loop runs, or when the
// window is the modal one, the modal owner or the front popup; otherwise the click is swallowed.
int32 handleMouseActivate(UWindow* window)
{
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    UWindow* modal = desktop ? desktop->getTopModalWindow() : nullptr;
    // The window is tested before each comparison with the owner or the popup, because a null
    // window would otherwise match a null owner or an empty popup plane.
    if (!ui || !ui->isModalRunning() || !modal || modal == window || (window && ui->getModalOwner() == window) ||
        (window && desktop->getPopupPlane()->getFrontWindow() == window))
        return -1;
    // The swallowed click should still bring an inactive application forward, so the frame is
    // activated in place of the clicked window.
    if (ui->getFrameMode() != UController::kMdiFrame && !ui->isApplicationActiveFlag())
        SetActiveWindow(ui->getFrameWindow());
    return MA_NOACTIVATEANDEAT;
}

int32 handleSetCursor(UWindow* window, LPARAM lParam)
{
    UController* ui = UController::getInstance();
    // Hit codes are signed: HTTRANSPARENT is -1 and HTERROR is -2, which an unsigned word would
    // turn into large positive numbers.
    int32 hit = int16(LOWORD(lParam));
    uint32 mouseMessage = HIWORD(lParam);
    if (hit == HTCLIENT) {
        if (ui)
            ui->setCursor(UController::kCurrentCursor, nullptr);
        return 1;
    }
    if (hit != HTNOWHERE)
        return -1;
    // From here on the hit is HTNOWHERE. Only windows that are dragged by their background or have
    // a caption panel react to it; for others the message ends here.
    if (!window || !(window->getStyle() & (UWindow::kDragByBackground | UWindow::kCaptionedPanel)))
        return 1;
    if (mouseMessage == WM_MOUSEMOVE) {
        if (ui)
            ui->setCursor(UCursor::getCursor(5), window);
    } else if (mouseMessage == WM_LBUTTONDOWN) {
        // WM_SETCURSOR carries no position, so it is taken from the message queue. The words are
        // signed because monitors left of or above the primary one have negative coordinates:
        // 0xFFF6 is -10.
        DWORD position = GetMessagePos();
        UPoint screen(int16(LOWORD(position)), int16(HIWORD(position)));
        UController::setMouseDown(screen, 1);
        UController::setDoubleClickState(-1);
        window->onMouseDown(screen);
    }
    return 1;
}

// Records the press in UController and then passes it to the window. Presses made while the menu
// key or a Windows key is down are left alone.
int32 handlePress(HWND handle, UWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((GetKeyState(VK_APPS) | GetKeyState(VK_LWIN) | GetKeyState(VK_RWIN)) & 0x8000)
        return -1;
    UController* ui = UController::getInstance();
    if (ui)
        ui->updateModifiersFromPointer(uint32(wParam));
    if (!window)
        return -1;
    window->relayToolTipEvent(handle, message, wParam, lParam);
    // The mask comes from the buttons held at the time, so a right press while the left button is
    // down gives 1 + 4 = 5.
    int32 buttons = ((wParam & MK_LBUTTON) ? 1 : 0) | ((wParam & MK_RBUTTON) ? 4 : 0) | ((wParam & MK_MBUTTON) ? 2 : 0);
    UPoint where = clientPoint(lParam);
    // The conversion works in place on a copy: UController stores screen coordinates, while the
    // window receives the client point.
    UPoint screen(where);
    window->clientToScreen(screen);
    UController::setMouseDown(screen, buttons);
    UController::setDoubleClickState(-1);
    window->onMouseDown(where);
    return -1;
}

// Counterpart of handlePress. A release is dropped for a window behind the modal one, unless the
// modal loop has an owner.
int32 handleRelease(HWND handle, UWindow* window, UINT message, WPARAM wParam, LPARAM lParam)
{
    UController* ui = UController::getInstance();
    if (ui)
        ui->updateModifiersFromPointer(uint32(wParam));
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    UWindow* modal = desktop ? desktop->getTopModalWindow() : nullptr;
    if (!window || (ui && ui->isModalRunning() && modal && modal != window && !ui->getModalOwner()))
        return -1;
    window->relayToolTipEvent(handle, message, wParam, lParam);
    // The button is read from the message, since the held-button flags in wParam no longer include
    // the one just released.
    int32 button = message == WM_LBUTTONUP ? 1 : (message == WM_RBUTTONUP ? 4 : 2);
    UPoint where = clientPoint(lParam);
    UPoint screen(where);
    window->clientToScreen(screen);
    UController::setMouseDown(screen, button);
    window->onMouseUp(where);
    return -1;
}

// The high word of wParam is the notification code and lParam the control's handle, which is null
// for menu commands. Codes without a case here answer 1.
int32 handleCommand(UWindow* window, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return -1;
    UView* view = viewOfControl(reinterpret_cast<HWND>(lParam));
    UController* ui = UController::getInstance();
    switch (HIWORD(wParam)) {
    case 0:
        if (view && view->isTypeOf("UControl")) {
            UController::setDoubleClickState(-1);
            // A button inside a radio group hands the click to the group, so focus and press both
            // go to the parent.
            if (view->getParent() && view->getParent()->isTypeOf("URadioGroup"))
                view = view->getParent();
            // The press may rebuild the panel and release the view, so it is held until
            // onMouseDown returns.
            CmRef<UView> held = cmHold(view);
            UPoint position = UController::getMousePosition();
            view->screenToLocal(position);
            UPoint screen(position);
            view->localToScreen(screen);
            // A native click brings no button state of its own, so the buttons recorded by the
            // last press are kept and only the position is renewed.
            UController::setMouseDown(screen, UController::getMouseDownButtons());
            URect visible;
            // Focus moves before the press, and only to a view that getVisibleRect reports as
            // visible. The rectangle itself is not used.
            if (ui && view->isFocusable() && view->isEnabled() && view->getVisibleRect(visible))
                ui->setFocusView(view);
            view->onMouseDown(position);
        } else if (!view && window->getMenuBar()) {
            // A command of the window's own menus.
            CmRef<UMenuBar> bar(window->getMenuBar());
            // The bar is held first because activating the window runs other code before the
            // command is carried out.
            window->onActivated();
            bar->handleCommand(int32(HIWORD(wParam)), int32(LOWORD(wParam)));
        }
        return 0;
    case 1:
        // Holding a null view gives a null reference, so a notification from a control without a
        // view is skipped.
        if (CmRef<UView> held = cmHold(view)) {
            FMessage changed("Selection Changed");
            held->handleMessage(changed);
        }
        return 0;
    case 3:
        if (view && ui && view->isFocusable() && view->isEnabled())
            ui->setFocusView(view);
        return 0;
    }
    return 1;
}

int32 handleSysCommand(UWindow* window, WPARAM wParam)
{
    if (!window)
        return -1;
    // Windows' own system commands start at 0xF000; lower numbers are items added to the system
    // menu.
    if (wParam < 0xF000) {
        if (wParam >= 100 && wParam <= 109) {
            // Item 100 gives 100 / 100 = 1.0, item 105 gives 0.5 and item 109 gives 0.1. The cast
            // comes before the division, which would otherwise drop the fraction.
            window->setOpacity(float(110 - int32(wParam)) * 10 / 100);
            return 0;
        }
        return -1;
    }
    // The controller is asked before the change. An answer of 1 cancels the command, and 0 is
    // returned so that it goes no further.
    if ((wParam == SC_MAXIMIZE || wParam == SC_MINIMIZE) && window->getController()) {
        FMessage will(wParam == SC_MAXIMIZE ? "MsgWindowWillMaximize" : "MsgWindowWillMinimize");
        if (window->getController()->handleMessage(will) == 1)
            return 0;
    }
    return -1;
}

int32 handleControlColor(HDC dc, LPARAM lParam)
{
    UView* view = viewOfControl(reinterpret_cast<HWND>(lParam));
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window)
        return -1;
    COLORREF color = window->getBackgroundBrush().getColor().getColorRef();
    // Windows paints with the returned brush after this call and does not delete it. It must
    // therefore outlive the function, and the previous one is deleted here when its successor is
    // made.
    deleteControlColorBrush();
    controlColorBrush() = CreateSolidBrush(color);
    SetBkColor(dc, color);
    return int32(reinterpret_cast<intptr_t>(controlColorBrush()));
}

// An owner-drawn native push button whose user data is a view: the view's scheme draws the button face
// (pressed while selected), the title centred in the scheme's first font (greyed while disabled), the
// default button's frame and the focus rectangle, on the item's device context.
void drawOwnerButton(const DRAWITEMSTRUCT* item)
{
    if (!item || item->CtlType != ODT_BUTTON || !item->hDC)
        return;
    UView* view = viewOfControl(item->hwndItem);
    if (!view)
        return;
    // A view without a scheme of its own is drawn with the standard one.
    UScheme* own = view->getScheme();
    UScheme* scheme = own ? own : &UScheme::getStandard();
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    URect rect;
    view->getLocalRect(rect);
    // A view of its own over the item's context, so that the port draws in the button's coordinates.
    auto canvas = CmRef<UView>::adopt(new UView(rect));
    auto screen = CmRef<UScreen>::adopt(new UScreen(nullptr, item->hDC));
    canvas->setDrawDevice(screen.get());
    {
        // The inner block ends the port's life before the canvas loses its device.
        UDrawPort port(canvas.get());
        scheme->drawPart(port, rect, selected ? 5 : 4);
        UFont font(scheme->getFont(0));
        if (disabled)
            font.setColor(scheme->getColor(21));
        port.setFont(font);
        port.setClipRect(rect);
        URect text(rect);
        // The title moves one pixel right and down while the button is pressed, and the focus
        // rectangle below follows it.
        if (selected)
            text.offset(1, 1);
        port.drawStringInRect(view->getTitle().text(), text, UDrawDevice::kAlignHCenter | UDrawDevice::kAlignVCenter, 0);
        if (!disabled && view->isTypeOf("UControl") && static_cast<UControl*>(view)->isDefaultButton()) {
            port.setPen(scheme->getPen(6));
            port.frameRect(rect);
        }
    }
    // The screen was declared after the canvas and is therefore released first; detaching it keeps
    // the canvas from pointing at a device that is gone.
    canvas->setDrawDevice(nullptr);
    if (!disabled && (item->itemState & ODS_FOCUS)) {
        URect focus(rect);
        // Insetting by 4 on each side turns an 80 x 24 button into a 72 x 16 focus rectangle.
        focus.inset(4, 4);
        if (selected)
            focus.offset(1, 1);
        RECT native;
        focus.getRECT(native);
        DrawFocusRect(item->hDC, &native);
    }
}

// The open field of a text edit cell whose owner is a text display: the display's text colour on its
// field colour (inverted when both are the same), on the brush the cell keeps for its field.
int32 handleEditColor(HDC dc, LPARAM lParam)
{
    HWND control = reinterpret_cast<HWND>(lParam);
    if (!control || !(GetWindowLongA(control, GWL_STYLE) & WS_CHILD))
        return -1;
    UTextEditCell* cell = UTextEditCell::fromHandle(control);
    UTextDisplay* display = cell ? cmCast<UTextDisplay>(cell->getOwner()) : nullptr;
    if (!display)
        return -1;
    const UColor text = display->getTextFont().getColor();
    UBrush field;
    display->getFieldBrush(field);
    UColor back = field.getColor();
    // Equal colours would make the typed text invisible. Only this local copy is inverted, not the
    // display's brush.
    if (back == text)
        back.invert();
    SetTextColor(dc, text.getColorRef());
    SetBkColor(dc, back.getColorRef());
    // The brush belongs to the cell, so nothing is created or deleted here.
    return int32(reinterpret_cast<intptr_t>(cell->getNativeBrush()));
}

// The program's palette, selected into the window's DC in the foreground and realized: 1; 0 without.
int32 realizePalette(HWND handle)
{
    UColorSpace* space = UColorSpace::getCurrent();
    HPALETTE palette = space ? space->getPaletteHandle() : nullptr;
    if (!palette)
        return 0;
    HDC dc = GetDC(handle);
    if (!dc)
        return 0;
    HPALETTE previous = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
    // The earlier palette goes back in before the DC is released, so that the DC does not keep the
    // program's palette selected.
    if (previous)
        SelectPalette(dc, previous, FALSE);
    ReleaseDC(handle, dc);
    return 1;
}

// An application command (a media or browser key) as the key it stands for.
int32 handleAppCommand(LPARAM lParam)
{
    UController* ui = UController::getInstance();
    if (!ui)
        return -1;
    UKeyCode key;
    int32 command = GET_APPCOMMAND_LPARAM(lParam) & 0xFFF;
    // Answers 1 only when the command maps to a key and the key is consumed; otherwise -1, as for
    // a command with no matching key.
    if (ui->keyFromAppCommand(command, GET_KEYSTATE_LPARAM(lParam), key) && ui->dispatchKeyDown(key))
        return 1;
    return -1;
}

} // namespace

// Rebuilds a full MSG from the parameters of a window procedure. Time and position come from the
// last message taken off the queue, so this should be called while that message is still being
// handled.
void initRelayMessage(MSG& out, HWND window, uint32 message, uintptr_t wParam, intptr_t lParam)
{
    out.hwnd = window;
    out.message = message;
    out.wParam = wParam;
    out.lParam = lParam;
    out.time = GetMessageTime();
    DWORD position = GetMessagePos();
    out.pt.x = int16(LOWORD(position));
    out.pt.y = int16(HIWORD(position));
}

// Offers the wheel step first to the view with edit focus, wherever the pointer is, then to the
// views under the pointer. Returns true as soon as one of them takes it.
bool dispatchMouseWheel(uintptr_t wParam, intptr_t lParam)
{
    FMessage wheel("Wheel");
    // The high word is a signed distance in units of 120: 240 gives 2 and -120 gives -1. The
    // division is integral, so 60 gives 0.
    wheel.setInt("Distance", int16(HIWORD(wParam)) / WHEEL_DELTA);
    UController* ui = UController::getInstance();
    if (!ui)
        return false;
    if (CmRef<UView> focus = cmHold(ui->getEditFocusView()))
        if (focus->handleMessage(wheel))
            return true;
    UDesktop* desktop = ui->getDesktop();
    // Unlike the button messages, the wheel message carries screen coordinates, which findWindowAt
    // takes here; they become client coordinates further down.
    UPoint where(int16(LOWORD(lParam)), int16(HIWORD(lParam)));
    UWindow* window = desktop ? desktop->findWindowAt(where) : nullptr;
    if (!window)
        return false;
    UWindow* popup = UPopupWindow::getRunningPopup();
    if (!popup)
        popup = desktop->getPopupPlane()->getFrontWindow();
    // An open popup takes the wheel for itself: over any other window the step is dropped. With
    // the pointer over the popup, the modal test below is skipped.
    if (popup && popup != window)
        return false;
    // Behind a modal window nothing scrolls.
    UWindow* modal = desktop->getTopModalWindow();
    if (!popup && ui->isModalRunning() && modal && modal != window)
        return false;
    window->screenToClient(where);
    CmLinkedList views; // refers only
    window->collectViewsAt(where, &views, true);
    // A view's step may rebuild the panel: the views are asked from a held copy, and one that left the
    // window meanwhile is passed over.
    std::vector<CmRef<UView>> held;
    // Walks the collected list from its end, so the view collected last is asked first.
    for (int32 i = views.getCount() - 1; i >= 0; --i)
        held.push_back(cmHold(static_cast<UView*>(views.at(i))));
    CmRef<UWindow> heldWindow = cmHold(window);
    // The window may be in the list itself, hence the direct comparison beside the getWindow test.
    for (const CmRef<UView>& view : held)
        if (view && (view == heldWindow || view->getWindow() == heldWindow) && view->handleMessage(wheel))
            return true;
    return false;
}

int32 handleWindowMessage(HWND handle, uint32 message, uintptr_t wParam, intptr_t lParam)
{
    // Every message may call out to views and handlers that close and release the window: it is held
    // until the message is done (a window already in its destruction is left to it).
    CmRef<UWindow> held = cmHold(UWindow::fromHandle(handle));
    UWindow* window = held;
    UController* ui = UController::getInstance();
    // Key handling comes before the switch and works from the handle, so it also runs when no
    // UWindow belongs to it.
    if (ui && ui->handleWindowKeyMessage(handle, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_DESTROY:
        // The shared brush goes with whichever window is destroyed; if others remain, the next
        // colour request makes a new one.
        deleteControlColorBrush();
        RevokeDragDrop(handle);
        return 0;
    case WM_MOVE:
        if (window) {
            window->syncFrame();
            window->positionChanged();
        }
        return -1;
    case WM_GETMINMAXINFO:
        return window ? window->limitMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)) : -1;
    case WM_SIZE:
        return window ? handleSize(window, wParam, lParam) : -1;
    case WM_ACTIVATE:
        return handleActivate(window, wParam);
    case WM_PAINT: {
        if (!window) {
            // Without a window nothing would draw, and Windows keeps sending WM_PAINT until the
            // update region is emptied.
            ValidateRect(handle, nullptr);
            return 0;
        }
        if (GetUpdateRect(handle, nullptr, FALSE)) {
            window->suspendUpdates(false);
            window->redraw(false);
        }
        return 0;
    }
    case WM_CLOSE:
        // Returning 0 keeps the default handling from destroying the window, so closing is left to
        // requestClose.
        if (window)
            window->requestClose();
        return 0;
    case WM_ERASEBKGND:
        // Claiming that the background is erased avoids a fill before the window paints itself,
        // which would flicker.
        return 1;
    case WM_SETCURSOR:
        return handleSetCursor(window, lParam);
    case WM_MOUSEACTIVATE:
        return handleMouseActivate(window);
    case WM_COMMAND:
        return handleCommand(window, wParam, lParam);
    case WM_SYSCOMMAND:
        return handleSysCommand(window, wParam);
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (UDialogControl* control = UDialogControl::fromHandle(reinterpret_cast<HWND>(lParam)))
            if (control->isTypeOf("UScrollBar")) {
                CmRef<UScrollBar> bar(static_cast<UScrollBar*>(control));
                // The scroll code is unsigned, but the position is a signed word, so 0xFFFF
                // arrives as -1.
                bar->onScroll(int32(LOWORD(wParam)), int32(int16(HIWORD(wParam))));
            }
        return 0;
    case WM_DRAWITEM:
        drawOwnerButton(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return -1;
    case WM_CTLCOLOREDIT:
        return handleEditColor(reinterpret_cast<HDC>(wParam), lParam);
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        return handleControlColor(reinterpret_cast<HDC>(wParam), lParam);
    case WM_MOUSEMOVE:
        if (window) {
            // The scope object needs a name: an unnamed one would end on this line instead of
            // covering the move and the tool tip.
            const UController::MouseMessageScope handled{uint32(wParam)};
            window->onMouseMove(clientPoint(lParam));
            window->relayToolTipEvent(handle, message, wParam, lParam);
        }
        return -1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        return handlePress(handle, window, message, wParam, lParam);
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        return handleRelease(handle, window, message, wParam, lParam);
    case WM_MOUSEWHEEL:
        // The receiving window only has to exist; dispatchMouseWheel looks up the target by
        // pointer position. 0 means that a view took the step.
        return window && dispatchMouseWheel(wParam, lParam) ? 0 : -1;
    case WM_MENUSELECT:
        if (UMenuBar* bar = window ? window->getMenuBar() : nullptr) {
            HMENU menu = reinterpret_cast<HMENU>(lParam);
            // GetSubMenu gives null when the chosen item opens no submenu, and a null menu handle
            // is not passed to it.
            bar->prepareMenu(menu, menu ? GetSubMenu(menu, LOWORD(wParam)) : nullptr);
        }
        return -1;
    case WM_QUERYNEWPALETTE:
        return realizePalette(handle);
    case WM_APPCOMMAND:
        return handleAppCommand(lParam);
    case WM_SIZING:
        if (window) {
            URect proposed(*reinterpret_cast<RECT*>(lParam));
            // A false result means the rectangle was changed. It is then written back through
            // lParam, and 1 tells Windows to use it for the drag.
            if (!window->adjustSizingRect(proposed)) {
                proposed.getRECT(*reinterpret_cast<RECT*>(lParam));
                return 1;
            }
        }
        return -1;
    case WM_ENTERSIZEMOVE:
        if (window)
            window->sizingStarted();
        return -1;
    case WM_EXITSIZEMOVE:
        if (window)
            window->sizingEnded();
        return -1;
    }
    return -1;
}
