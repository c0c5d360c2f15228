/*
 * Binds a view tree to a native window and carries it through messages, activation, painting,
 * mouse input and closing. setWindowHandle keeps the object's pointer in the native window's user
 * data, which is how fromHandle gets from a handle back to the object. Messages the window does
 * not answer itself go to the focus controller, then to the controller. redraw brackets the
 * drawing with beginPaint and endPaint and may draw through an offscreen bitmap. The paint record
 * and the exclusive-redraw window are shared by all windows.
 */
#include "ui/platform/windows/UWindow.h"

#include "app/UApplication.h"
#include "app/UContextMenu.h"
#include "app/help/UOnlineHelp.h"
#include "app/menus/UMenuBar.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/input/UDropTarget.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UOffscreen.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/windows/UScreen.h"
#include "ui/platform/windows/UWindowMessages.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/windows/UWindowShape.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/views/layout/UWindowMover.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

namespace {

// There is a single paint record and a single update region, so a beginPaint must be matched by
// its endPaint before another window begins to paint.
struct UWindowStatics
{
    UWindow* exclusiveRedraw = nullptr;
    bool closeOverride = false;
    // The one native paint in progress.
    PAINTSTRUCT paint = {};
    HRGN updateRegion = nullptr;
    URect paintRect;
};

UWindowStatics& windowStatics()
{
    static UWindowStatics statics;
    return statics;
}

// Scheme metric of the size-grip side.
const int32 kGripMetric = 6;

// The window kinds' procedures serve their classes from the controller's registration on.
const bool uwindowKindProcedures = (UController::setWindowClassProc(UController::kDocClass, &docWindowProc),
                                    UController::setWindowClassProc(UController::kPanelClass, &panelWindowProc),
                                    UController::setWindowClassProc(UController::kPopupClass, &popupWindowProc), true);

} // namespace

UWindow::UWindow() : nativeWindow(nullptr), style(0), state(0), focusView(nullptr), parentWindow(nullptr) {}

UWindow::UWindow(const URect& frame, uint32 style, const char* title)
    : UView(frame, title), nativeWindow(nullptr), style(style), state(kUpdatesSuspended), focusView(nullptr),
      parentWindow(nullptr), sizeLimits(80, 20, 10000, 10000)
{
    // A window with a frame starts hidden and with updates suspended; redraw refuses to paint
    // while either holds.
    setFlag(kVisible, false);
}

UWindow::~UWindow()
{
    if (childWindows) {
        // The list holds no references and the children may live on. Without this their
        // destructors would call removeChildWindow on a parent that no longer exists.
        for (int32 i = 0; i < childWindows->getCount(); ++i)
            static_cast<UWindow*>(childWindows->at(i))->parentWindow = nullptr;
        childWindows->removeAll();
        delete childWindows;
    }
    if (parentWindow)
        parentWindow->removeChildWindow(this);
    if (windowStatics().exclusiveRedraw == this)
        windowStatics().exclusiveRedraw = nullptr;
    UController* ui = UController::getInstance();
    if (ui && ui->getActiveWindow() == this)
        ui->setActiveWindow(this, false);
    // A window released without closing leaves no pointer to itself in the desktop's planes.
    if (UDesktop* desktop = ui && !isTypeOf("UDesktop") ? ui->getDesktop() : nullptr)
        for (int32 p = 0; p < UDesktop::kPlaneCount; ++p)
            if (desktop->getPlane(p) && desktop->getPlane(p)->containsWindow(this))
                desktop->getPlane(p)->removeView(this);
    // Nor a message posted to it ("closeWindow", the desktop's "redrawWindow") waiting for delivery.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    // The setters are used with null because they also release: the controller loses its
    // reference, and the menu bar is detached before it is released.
    setController(nullptr);
    setMenuBar(nullptr);
    setDrawDevice(nullptr);
    if (windowShape)
        windowShape->release();
    windowShape = nullptr;
    // The tool tip control is owned by the native window, so the system destroys it along with
    // that window; just the pointer has to go.
    toolTipWindow = nullptr;
    sizeGripWindow = nullptr;
    if (nativeWindow) {
        HWND handle = nativeWindow;
        // Unbinding comes first, so that messages sent by DestroyWindow no longer reach this
        // half-destroyed object.
        setWindowHandle(nullptr);
        DestroyWindow(handle);
    }
}

UWindow* UWindow::fromHandle(HWND handle)
{
    // The user data is taken as a UWindow pointer without a check, so the handle must belong to a
    // window whose user data is 0 or was set by setWindowHandle.
    return handle ? reinterpret_cast<UWindow*>(GetWindowLongPtrA(handle, GWLP_USERDATA)) : nullptr;
}

UWindow* UWindow::fromHandleOrAncestor(HWND handle)
{
    // GetParent gives the owner for an owned popup, so a native control or owned window without an
    // object of its own leads to the window it belongs to.
    for (; handle; handle = GetParent(handle))
        if (UWindow* window = fromHandle(handle))
            return window;
    return nullptr;
}

void UWindow::setWindowHandle(HWND handle)
{
    if (handle == nativeWindow)
        return;
    // The views of a visible window leave the attached state when the native window goes and enter it
    // when one appears.
    bool notify = hasFlag(kVisible);
    // The views leave while nativeWindow still names the old handle, so they can still reach it as
    // they detach.
    if (nativeWindow && notify)
        removed();
    // The user data is cleared only if it still names this object; a handle that meanwhile serves
    // another window keeps its binding.
    if (nativeWindow && fromHandle(nativeWindow) == this) {
        SetWindowLongPtrA(nativeWindow, GWLP_USERDATA, 0);
        UDropTarget::revokeWindow(nativeWindow);
    }
    nativeWindow = handle;
    // The binding stands before drop registration and attached() run, so code called from them can
    // already find the window by its handle.
    if (handle)
        SetWindowLongPtrA(handle, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Every program window but a popup takes drops.
    if (handle && !isTypeOf("UPopupWindow"))
        UDropTarget::registerWindow(this);
    if (handle && notify)
        attached();
}

//------------------------------------------------------------------------------------------------------------
// Controller and messages
//------------------------------------------------------------------------------------------------------------

void UWindow::setController(CmObject* object)
{
    if (object == controller)
        return;
    // The handler belongs to the old controller and would be stale after the change;
    // setControllerHandler sets the new one afterwards.
    controllerHandler = nullptr;
    // The new object is held before the old one is released, in case the old controller has the
    // last other reference to it.
    if (object)
        object->incRef();
    if (controller)
        controller->decRef();
    controller = object;
}

void UWindow::setControllerHandler(UHandler* handler)
{
    setController(handler ? handler->asObject() : nullptr);
    controllerHandler = controller ? handler : nullptr;
}

void UWindow::setControllerFocus(CmObject* handler)
{
    // The controller itself is stored as null. Otherwise handleMessage would ask the same object
    // twice, first as focus and then as controller.
    if (handler == controller)
        handler = nullptr;
    if (handler == focusController)
        return;
    if (focusController) {
        FMessage reset("ResetControllerFocus");
        focusController->handleMessage(reset);
    }
    focusController = handler;
    FMessage set("SetControllerFocus");
    // With no handler the focus falls back to the window's controller, which is told in its place.
    if (handler)
        handler->handleMessage(set);
    else if (controller)
        controller->handleMessage(set);
}

uint32 UWindow::frameStyleBits(uint32 style)
{
    uint32 native = 0;
    // A system menu sits in the caption, so either flag brings WS_CAPTION as well: kSystemMenu
    // with kSizable gives WS_CAPTION | WS_SYSMENU | WS_THICKFRAME.
    if (style & (kSystemMenu | kCaptionSystemMenu))
        native |= WS_CAPTION | WS_SYSMENU;
    if (style & kCaption)
        native |= WS_CAPTION;
    if (style & kSizable)
        native |= WS_THICKFRAME;
    if (style & kMaximizable)
        native |= WS_MAXIMIZEBOX;
    if (style & kMinimizable)
        native |= WS_MINIMIZEBOX;
    return native;
}

int32 UWindow::tellController(const char* name)
{
    // Without a controller the answer is 0, which requestClose reads as consent, since only -1
    // forbids the close.
    if (!controller)
        return 0;
    FMessage message(name);
    message.setObject("Window", this, false);
    return controller->handleMessage(message);
}

int32 UWindow::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect")) {
        // A window menu's entry for a window has a negative tag and the window as its target.
        CmObject* object = message.getObject("MenuItem");
        UMenuItem* item = object && object->isTypeOf("UMenuItem") ? static_cast<UMenuItem*>(object) : nullptr;
        // Only a window entry aimed at this window counts; any other menu choice is answered with
        // -1 here and does not reach the controllers.
        if (!item || item->getTag() >= 0 || item->getTarget() != this)
            return -1;
        activateWindow();
        return 1;
    }
    if (message.isNamed("Activate")) {
        activateWindow();
        return 1;
    }
    if (message.isNamed("closeWindow")) {
        requestClose();
        return 1;
    }
    if (message.isNamed("redrawWindow")) {
        redraw(true);
        return 1;
    }
    // An answer of 0 from the focus controller lets the message go on. The controller's answer is
    // final, even 0, and UView sees the message only when there is no controller.
    if (focusController)
        if (int32 answer = focusController->handleMessage(message))
            return answer;
    if (controller)
        return controller->handleMessage(message);
    return UView::handleMessage(message);
}

bool UWindow::postClose()
{
    // Posting lets the caller finish before the window goes. If the window closes earlier, close
    // and the destructor withdraw the message.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, new FMessage("closeWindow"));
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Closing
//------------------------------------------------------------------------------------------------------------

bool UWindow::setCloseOverride(bool on)
{
    // The former value is returned so that the caller can put it back when its own override ends.
    bool old = windowStatics().closeOverride;
    windowStatics().closeOverride = on;
    return old;
}

bool UWindow::requestClose()
{
    if (!canClose())
        return false;
    // Asked before the children, so a veto here leaves the whole tree untouched.
    if (controller && tellController("MsgCloseRequest") == -1)
        return false;
    // A child that closes removes itself from the list, so index 0 is the next one. A child that
    // consents but stays first ends the loop with false instead of repeating forever. With
    // children A and B where B refuses, A is already closed while this window and B stay open.
    while (UWindow* first = getChildWindow(0)) {
        if (!first->requestClose() || getChildWindow(0) == first)
            return false;
    }
    close();
    return true;
}

bool UWindow::canClose()
{
    UController* ui = UController::getInstance();
    if (!ui)
        return true;
    // The override lifts only the check for a running modal loop; a modal owner still forbids the
    // close.
    if (ui->isModalRunning() && !windowStatics().closeOverride)
        return false;
    return !ui->getModalOwner();
}

bool UWindow::canCloseTree()
{
    if (!canClose())
        return false;
    // Merely a query: nothing closes and no controller is asked, so requestClose can still fail
    // after a true answer.
    for (int32 i = 0; i < countChildWindows(); ++i)
        if (!getChildWindow(i)->canCloseTree())
            return false;
    return true;
}

void UWindow::close()
{
    // Taking the window out of the lists of parent and controller may drop the last outside
    // reference, and the steps below still need the object.
    incRef();
    bool shown = (state & kShownOnce) != 0;
    // Keeps redraw from painting while the window is being taken apart.
    state |= kUpdatesSuspended;
    tellListeners();
    // Saved while the window still has its native handle and its place in the tree; a window that
    // was never shown has no placement worth keeping.
    if (shown)
        savePlacement();
    if (parentWindow)
        parentWindow->removeChildWindow(this);
    // Children are closed without being asked. One that is still listed after its close is removed
    // by hand, otherwise the loop would not end.
    while (UWindow* child = getChildWindow(0)) {
        child->close();
        if (getChildWindow(0) == child)
            removeChildWindow(child);
    }
    if (isAttached() && hasFlag(kVisible))
        removed();
    // With the flag off, setWindowHandle(nullptr) below does not detach the views a second time.
    setFlag(kVisible, false);
    UController* ui = UController::getInstance();
    if (shown) {
        if (FDependencies* dependencies = FDependencies::instance())
            dependencies->deliverDeferred();
        // The edit focus is saved before windowClosed, while the focused view still belongs to a
        // window the controller knows.
        if (ui && ui->getEditFocusView() && ui->getEditFocusView()->isDescendantOf(this))
            ui->saveFocus();
    }
    if (ui)
        ui->windowClosed(this);
    // Done after the notifications above, so messages they posted to this window are withdrawn
    // too.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (windowStatics().exclusiveRedraw == this)
        windowStatics().exclusiveRedraw = nullptr;
    setDrawDevice(nullptr);
    if (nativeWindow) {
        // A copy is needed because setWindowHandle clears the member before the native window is
        // destroyed.
        HWND handle = nativeWindow;
        setWindowHandle(nullptr);
        toolTipWindow = nullptr;
        sizeGripWindow = nullptr;
        destroyNativeWindow(handle);
    }
    // This may free the object, so no member can be touched after it.
    decRef();
}

void UWindow::destroyNativeWindow(HWND handle) { DestroyWindow(handle); }

void UWindow::createToolTipControl()
{
    if (!nativeWindow)
        return;
    // TTS_NOPREFIX shows ampersands in the text as they are, and TTS_ALWAYSTIP shows tips even
    // while the owner window is inactive.
    toolTipWindow = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nativeWindow, nullptr,
                                    UController::getInstanceHandle(), nullptr);
}

//------------------------------------------------------------------------------------------------------------
// Child windows
//------------------------------------------------------------------------------------------------------------

void UWindow::setParentWindow(UWindow* window)
{
    if (window)
        window->addChildWindow(this);
    else if (parentWindow)
        parentWindow->removeChildWindow(this);
}

int32 UWindow::countChildWindows() const { return childWindows ? childWindows->getCount() : 0; }

UWindow* UWindow::getChildWindow(int32 index) const
{
    return index >= 0 && index < countChildWindows() ? static_cast<UWindow*>(childWindows->at(index)) : nullptr;
}

void UWindow::addChildWindow(UWindow* child)
{
    if (!child || child == this || child->parentWindow == this)
        return;
    // A window has at most one parent. Going through removeChildWindow also takes its entry out of
    // the menu bar that listed it there.
    if (child->parentWindow)
        child->parentWindow->removeChildWindow(child);
    if (!childWindows)
        childWindows = new CmLinkedList(); // refers only
    if (!childWindows->containsIdentical(child))
        childWindows->append(child);
    child->parentWindow = this;
    if (UMenuBar* bar = getWindowMenuBar(this))
        bar->addWindowEntry(child);
    if (UController* ui = UController::getInstance())
        if (UDesktop* desktop = ui->getDesktop())
            desktop->signal(1);
}

void UWindow::removeChildWindow(UWindow* child)
{
    // A window that is not in the list is ignored, so close and the destructor can both ask for
    // the removal without harm.
    if (!child || !childWindows || !childWindows->containsIdentical(child))
        return;
    childWindows->removeObject(child);
    child->parentWindow = nullptr;
    if (UMenuBar* bar = getWindowMenuBar(this))
        bar->removeWindowEntry(child);
    if (UController* ui = UController::getInstance())
        if (UDesktop* desktop = ui->getDesktop())
            desktop->signal(1);
}

//------------------------------------------------------------------------------------------------------------
// Activation and title
//------------------------------------------------------------------------------------------------------------

bool UWindow::onActivated()
{
    // The window becomes the active one before the controller moves the focus into it.
    activate(true);
    if (UController* ui = UController::getInstance())
        ui->focusWindow(this);
    return true;
}

bool UWindow::onDeactivated()
{
    activate(false);
    return true;
}

bool UWindow::activate(bool active)
{
    if (UController* ui = UController::getInstance())
        ui->setActiveWindow(this, active);
    if (controller) {
        FMessage message("MsgWindowOnActivate");
        message.setInt("State", active ? 1 : 0);
        controller->handleMessage(message);
    }
    // Children marked kFollowsParentActivation are visible only while this window is active: they
    // are hidden when it loses the activation and come back with it.
    for (int32 i = 0; i < countChildWindows(); ++i) {
        UWindow* child = getChildWindow(i);
        if (!(child->getStyle() & kFollowsParentActivation))
            continue;
        // Shown without taking the activation from this window.
        child->setFlag(kVisible, active);
        if (child->nativeWindow)
            ShowWindow(child->nativeWindow, active ? SW_SHOWNOACTIVATE : SW_HIDE);
    }
    return UView::activate(active);
}

void UWindow::activateWindow()
{
    // A window without a minimize box that is minimized all the same is restored here before it is
    // activated.
    if ((state & kMinimized) && !(style & kMinimizable))
        setMinimized(false);
    if (UController* ui = UController::getInstance())
        ui->activateWindow(this);
}

bool UWindow::isActive()
{
    UController* ui = UController::getInstance();
    return ui && ui->getActiveWindow() == this;
}

void UWindow::setTitle(const char* text)
{
    UView::setTitle(text);
    if (nativeWindow)
        SetWindowTextA(nativeWindow, getTitle().text());
    // The entry stands in the bar of the parent, where addChildWindow put it, so the parent is
    // passed and not this window.
    if (UMenuBar* bar = getWindowMenuBar(parentWindow))
        bar->retitleWindowEntry(this);
    tellController("MsgWindowTitle");
    if (UController* ui = UController::getInstance())
        if (UDesktop* desktop = ui->getDesktop())
            desktop->signal(1);
}

UMenuBar* UWindow::getWindowMenuBar(UWindow* owner) const
{
    UController* ui = UController::getInstance();
    if (!ui)
        return nullptr;
    // With a hidden frame the windows have bars of their own, and a missing owner means no bar; in
    // the other modes the controller's one bar serves them.
    if (ui->getFrameMode() == UController::kHiddenFrame)
        return owner ? owner->getMenuBar() : nullptr;
    return ui->getMenuBar();
}

void UWindow::setMenuBar(UMenuBar* bar)
{
    // Without this test, setting the same bar again would release it before it is held anew.
    if (bar == menuBar)
        return;
    if (menuBar) {
        menuBar->detach();
        menuBar->decRef();
    }
    menuBar = bar;
    if (bar) {
        bar->incRef();
        bar->attach(this);
    }
}

bool UWindow::setActiveState(bool active)
{
    if (!nativeWindow)
        return false;
    UApplication* app = UApplication::getInstance();
    // WM_NCACTIVATE changes just the look of the caption, not the activation itself. It is posted,
    // so the caption changes when the message loop gets to it, and it is left out while a layout
    // is being restored.
    if (!app || !app->isRestoringLayout())
        PostMessageA(nativeWindow, WM_NCACTIVATE, active ? TRUE : FALSE, 0);
    UView::setActiveState(active);
    return active;
}

UScheme* UWindow::getScheme() const { return UScheme::getCurrent(); }

namespace {

// The window's only view when it is a base view (it speaks for the window), else null.
UView* onlyBaseView(const UWindow* window)
{
    return window->countChildren() == 1 && window->getFirstChild()->isTypeOf("UBaseView") ? window->getFirstChild()
                                                                                         : nullptr;
}

} // namespace

bool UWindow::onKeyDown(UKeyCode key)
{
    const int32 allModifiers = UKeyCode::kShift | UKeyCode::kAlt | UKeyCode::kCtrl;
    // Only plain F1 or F1 with all three modifiers asks for help; Shift+F1, for example, goes on
    // to the views. The key counts as taken even when there is no topic to show.
    if (key.keyCode == UKeyCode::kKeyF1 && (key.modifiers == 0 || key.modifiers == allModifiers)) {
        UOnlineHelp* help = UOnlineHelp::getInstance();
        if (help && !helpTopic.isEmpty())
            help->showTopic(helpTopic.text());
        return true;
    }
    if (key.keyCode == UKeyCode::kKeyAppKey) {
        // The context menu of the focus view, at its top-left corner.
        UContextMenu menu("Popup Menu", this);
        // If no menu comes up, the key is not used up and goes on to the views below.
        UView* focus = getFocusView();
        if (menu.show(focus ? focus : this, false))
            return true;
    }
    // The reference keeps the base view alive while it handles a key that may remove it from the
    // window.
    if (CmRef<UView> base = onlyBaseView(this))
        return base->onKeyDown(key);
    return UView::onKeyDown(key);
}

bool UWindow::onKeyUp(UKeyCode key)
{
    if (CmRef<UView> base = onlyBaseView(this))
        return base->onKeyUp(key);
    return UView::onKeyUp(key);
}

// A null text is compared as the empty title.
bool UWindow::hasTitle(const char* text) const { return strcmp(getTitle().text(), text ? text : "") == 0; }

bool UWindow::showsType(const char* className) const
{
    if (!className)
        return false;
    if (isTypeOf(className))
        return true;
    // Only the first child speaks for the window's content; further children are not looked at.
    UView* first = getFirstChild();
    return first && first->isTypeOf(className);
}

bool UWindow::isPointInFrame(const UPoint& point) const { return hasFlag(kVisible) && frame.pointInside(point); }

UView* UWindow::getFocusView()
{
    // A stored view that has moved out of this window is forgotten when it is next asked for, so
    // callers get a view inside the window or null.
    if (focusView && !focusView->isDescendantOf(this))
        focusView = nullptr;
    return focusView;
}

UPoint& UWindow::clientToScreen(UPoint& point) const
{
    // Without a native window there is no screen position to work from, and the point comes back
    // unchanged.
    if (nativeWindow) {
        POINT p = {point.h, point.v};
        ClientToScreen(nativeWindow, &p);
        point.fromPOINT(p);
    }
    return point;
}

UPoint& UWindow::screenToClient(UPoint& point) const
{
    if (nativeWindow) {
        POINT p = {point.h, point.v};
        ScreenToClient(nativeWindow, &p);
        point.fromPOINT(p);
    }
    return point;
}

void UWindow::getMousePosition(UPoint& out)
{
    out = UController::getMousePosition();
    screenToClient(out);
}

void UWindow::sizingStarted() { tellController("MsgWindowSizeStart"); }

void UWindow::sizingEnded() { tellController("MsgWindowSizeEnd"); }

bool UWindow::adjustSizingRect(URect&) { return true; }

//------------------------------------------------------------------------------------------------------------
// Tool tips
//------------------------------------------------------------------------------------------------------------

namespace {

void fillToolInfo(TOOLINFOA& info, HWND window, UView* view, const char* text)
{
    memset(&info, 0, sizeof(info));
    // The V2 size leaves out the structure's last field, which the older common controls do not
    // know; they reject a larger size.
    info.cbSize = TTTOOLINFOA_V2_SIZE;
    info.hwnd = window;
    // The control identifies a tool by window and id together. The view's address serves as the
    // id, so removeToolTip finds what addToolTip registered.
    info.uId = reinterpret_cast<UINT_PTR>(view);
    info.hinst = UController::getInstanceHandle();
    info.lpszText = const_cast<char*>(text);
    URect visible;
    // The control expects client coordinates: a visible part of (0, 0, 40, 20) in a view at (100,
    // 30) becomes (100, 30, 140, 50). A view with no visible part keeps the zeroed rectangle.
    if (view->getVisibleRect(visible)) {
        UPoint offset(0, 0);
        view->getWindowOffset(offset);
        visible.offset(offset);
        visible.getRECT(info.rect);
    }
}

} // namespace

bool UWindow::addToolTip(UView* view, const char* text)
{
    if (!view || view->getWindow() != this || !toolTipWindow)
        return false;
    TOOLINFOA info;
    fillToolInfo(info, nativeWindow, view, text ? text : "");
    return SendMessageA(toolTipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info)) != 0;
}

bool UWindow::removeToolTip(UView* view)
{
    // The view may have left the window already (it is going): the registration goes all the same.
    if (view && toolTipWindow) {
        TOOLINFOA info;
        fillToolInfo(info, nativeWindow, view, nullptr);
        SendMessageA(toolTipWindow, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    }
    return true;
}

void UWindow::activateToolTips(bool on)
{
    if (toolTipWindow)
        SendMessageA(toolTipWindow, TTM_ACTIVATE, on ? TRUE : FALSE, 0);
}

//------------------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------------------

UPhysicalDrawDevice* UWindow::getDrawDevice(UPoint&)
{
    if (!drawDevice && nativeWindow) {
        // setDrawDevice keeps a reference of its own, so the creator's is dropped. The caller gets
        // one more reference and must release it; without a native window the result may be null.
        auto screen = new UScreen(this);
        setDrawDevice(screen);
        screen->decRef();
    }
    if (drawDevice)
        drawDevice->incRef();
    return drawDevice;
}

const UBrush& UWindow::getBackgroundBrush() const
{
    return (state & kOwnBackground) ? background : getSchemeBackground();
}

UWindow* UWindow::getExclusiveRedraw() { return windowStatics().exclusiveRedraw; }

void UWindow::setExclusiveRedraw(UWindow* window)
{
    UWindowStatics& statics = windowStatics();
    if (statics.exclusiveRedraw == window)
        return;
    UWindow* previous = statics.exclusiveRedraw;
    // Changed before the loop below, because invalidateRect refuses other windows for as long as
    // an exclusive one is set.
    statics.exclusiveRedraw = window;
    if (window)
        return;
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (!desktop)
        return;
    // Requests of the other windows were refused, not remembered, so they are invalidated as a
    // whole now. The window that held the exclusive redraw missed nothing and is left out.
    for (int32 p = 0; p < UDesktop::kPlaneCount; ++p) {
        UWindowPlane* plane = desktop->getPlane(p);
        for (int32 i = 0; i < plane->countChildren(); ++i)
            if (UWindow* other = plane->getWindowAt(i))
                if (other != previous)
                    other->invalidate();
    }
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(desktop, new FMessage("redrawWindow"), true);
}

bool UWindow::invalidateRect(const URect& rect)
{
    if (!nativeWindow)
        return false;
    UWindow* exclusive = windowStatics().exclusiveRedraw;
    if (exclusive && exclusive != this)
        return false;
    RECT r;
    rect.getRECT(r);
    InvalidateRect(nativeWindow, &r, TRUE);
    return true;
}

bool UWindow::validateRect(const URect& rect)
{
    if (!nativeWindow)
        return false;
    RECT r;
    rect.getRECT(r);
    ValidateRect(nativeWindow, &r);
    return true;
}

bool UWindow::paint(const URect& rect)
{
    // Marked before drawing, so that redraw sets the initial focus no more than once.
    state |= kPainted;
    drawBackground(rect);
    draw(rect);
    return true;
}

void UWindow::beginPaint(URect& rect)
{
    if (!nativeWindow)
        return;
    UWindowStatics& statics = windowStatics();
    // GetUpdateRgn fills an existing region, hence the 1 by 1 placeholder. It must run before
    // BeginPaint, which validates the window and leaves the update region empty.
    statics.updateRegion = CreateRectRgn(0, 0, 1, 1);
    GetUpdateRgn(nativeWindow, statics.updateRegion, FALSE);
    HDC dc = BeginPaint(nativeWindow, &statics.paint);
    // The context belongs to BeginPaint, so it is passed in and the device will not release it.
    auto screen = new UScreen(this, dc);
    setDrawDevice(screen);
    screen->decRef();
    statics.paintRect.setFromRECT(statics.paint.rcPaint);
    rect = statics.paintRect;
}

HRGN__* UWindow::getPaintUpdateRegion() { return windowStatics().updateRegion; }

bool UWindow::endPaint()
{
    if (!nativeWindow)
        return false;
    UWindowStatics& statics = windowStatics();
    // The device draws on the paint's context and must go before EndPaint gives that context back.
    setDrawDevice(nullptr);
    EndPaint(nativeWindow, &statics.paint);
    if (statics.updateRegion)
        DeleteObject(statics.updateRegion);
    statics.updateRegion = nullptr;
    return true;
}

bool UWindow::redraw(bool buffered)
{
    if (!isVisible())
        return false;
    UWindow* exclusive = windowStatics().exclusiveRedraw;
    if (exclusive && exclusive != this)
        return false;
    UController* ui = UController::getInstance();
    // The first redraw of the top document window puts the focus on its first focusable view,
    // unless it has one. This happens before the suspension check, so it works even if nothing is
    // painted.
    if (!(state & kPainted) && !(style & kNoFocusOnFirstRedraw) && ui && ui->getDesktop() &&
        ui->getDesktop()->getTopDocumentWindow() == this) {
        if (!getFocusView())
            setFocusView(ui->findFirstFocusableView(this));
        ui->focusWindow(this);
    }
    if ((state & kUpdatesSuspended) || !nativeWindow)
        return false;

    UPhysicalDrawDevice* aside = drawDevice; // the view part's own device waits for the paint to end
    // Set directly and not through setDrawDevice, which would release the device that is only put
    // aside.
    drawDevice = nullptr;
    URect rect;
    beginPaint(rect);
    UPhysicalDrawDevice* paintDevice = drawDevice;
    if (!rect.isEmpty() && paintDevice) {
        UOffscreen* offscreen = nullptr;
        // Without a shared bitmap the drawing goes straight to the paint device; the result is the
        // same but appears piece by piece.
        if (buffered && !(style & kNoOffscreen)) {
            offscreen = new UOffscreen(this, rect);
            if (offscreen->attachSharedBitmap()) {
                // setDrawDevice releases the device it replaces. The extra reference keeps the
                // paint device until the bitmap has been copied to it and it is the window's
                // device again.
                paintDevice->incRef();
                setDrawDevice(offscreen);
            } else {
                offscreen->decRef();
                offscreen = nullptr;
            }
        }
        drawDevice->setClipRect(rect);
        if (!(style & kNoBackgroundFill)) {
            UDrawPort port(this);
            port.eraseRect(rect);
        }
        paint(rect);
        if (offscreen) {
            offscreen->copyToDevice(paintDevice, nullptr, 0);
            setDrawDevice(paintDevice);
            paintDevice->decRef();
            offscreen->decRef();
        }
    } else {
        // An empty update area counts as a first paint too, and endPaint must still follow.
        state |= kPainted;
    }
    bool answer = endPaint();
    drawDevice = aside;
    // An inverted rectangle equals no real clip, so the remembered clip cannot pass for the
    // current one when this device is used again.
    if (aside)
        aside->getStateCache().appliedClip.set(30000, 30000, -30000, -30000);
    return answer;
}

bool UWindow::drawBackground(const URect& rect)
{
    if (!nativeWindow)
        return false;
    // The corner is filled only for a window that has both flags; others have nothing to draw
    // here.
    if ((style & (kSizable | kSizeGrip)) != (kSizable | kSizeGrip))
        return true;
    UScheme* scheme = UScheme::getCurrent();
    int32 side = scheme ? scheme->getMetric(kGripMetric) : 0;
    // A grip no larger than a scroll bar arrow leaves no uncovered corner. With a grip side of 20
    // and an arrow width of 17, a 400 by 300 window fills (380, 280, 400, 300); without a scheme
    // the side is 0 and nothing is filled.
    if (GetSystemMetrics(SM_CXHSCROLL) >= side)
        return true;
    URect corner(getWidth() - side, getHeight() - side, getWidth(), getHeight());
    if (!corner.intersects(rect))
        return true;
    UColor face;
    face.setColorRef(GetSysColor(COLOR_3DFACE));
    UDrawPort port(this);
    port.setBrush(UBrush(face));
    port.fillRect(corner);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Native state changes and input
//------------------------------------------------------------------------------------------------------------

void UWindow::relayToolTipEvent(HWND handle, uint32 message, uintptr_t wParam, intptr_t lParam)
{
    // The tools are registered without TTF_SUBCLASS, so the control learns of the mouse only
    // through the messages relayed here.
    if (!toolTipWindow)
        return;
    MSG record;
    initRelayMessage(record, handle, message, wParam, lParam);
    SendMessageA(toolTipWindow, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&record));
}

bool UWindow::onMouseDown(const UPoint& where)
{
    CmRef<UWindow> alive(this);
    UController* ui = UController::getInstance();
    // The suspension doubles as a guard: a press that arrives while another is being handled finds
    // it set and reaches no view. A popup's nested loop lifts it for its own run.
    bool wasSuspended = ui && ui->setMouseTrackingSuspended(true);
    bool taken = false;
    if (!wasSuspended) {
        if (UIEventCollection* events = UIEventCollection::getActive())
            events->mouseDown(this, where);
        if (ui && UController::getMouseDownButtons() == 4) {
            // Views on the path under the pointer that take secondary presses get it as a press. The path is
            // held: a press or the controller's answer may rebuild the panel under the pointer.
            CmRef<UView> deepest(this);
            UPoint local(where);
            for (CmRef<UView> view(this);;) {
                CmRef<UView> hit;
                // Children are tried from the last to the first, so where they overlap the later
                // one wins. The point is converted anew at each level.
                for (int32 i = view->countChildren() - 1; i >= 0 && !hit; --i) {
                    UView* child = view->getChild(i);
                    UPoint inChild(local);
                    child->parentToLocal(inChild);
                    if (child->hasFlag(kVisible) && child->hitTest(inChild)) {
                        hit = child;
                        local = inChild;
                    }
                }
                if (!hit)
                    break;
                deepest = hit;
                // The press is dispatched from the window with the window's point, not the local
                // one. The descent goes on afterwards, because the controller and the menu want
                // the deepest view.
                if (hit->hasFlag(kOwnSecondaryClick) && !taken)
                    taken = UView::onMouseDown(where);
                view = hit;
            }
            if (!taken && controller) {
                UPoint origin(0, 0);
                clientToScreen(origin);
                // The controller comes after the views and before the context menu, and only the
                // answer 1 counts as taken. The position lives on this stack frame and is valid
                // only during the call.
                FMessage click("RightMouseClick");
                click.setObject("Window", this, false);
                click.setObject("MouseView", deepest, false);
                click.setObject("Position", &origin, false);
                taken = controller->handleMessage(click) == 1;
            }
            if (!taken) {
                UContextMenu menu("Popup Menu", this);
                taken = menu.show(deepest, true);
            }
        } else {
            taken = UView::onMouseDown(where);
        }
    }
    if (ui)
        ui->setMouseTrackingSuspended(wasSuspended);
    // A press that no view took may move the window by its background or resize it by its border.
    UWindowMover* mover = UWindowMover::getGlobal();
    // The button must still be down: a press whose button was released during the handling above
    // starts no move.
    if (!taken && mover && UController::getMouseButtons() != 0)
        taken = mover->onMouseDown(this);
    return taken;
}

bool UWindow::onMouseUp(const UPoint& where)
{
    CmRef<UWindow> alive(this);
    UWindowMover* mover = UWindowMover::getGlobal();
    if (mover && (getStyle() & kDragByBackground)) {
        // The window ends where the release puts it.
        mover->moveStep(this);
        mover->stopMove();
    }
    UController* ui = UController::getInstance();
    bool wasSuspended = ui && ui->setMouseTrackingSuspended(true);
    if (!wasSuspended)
        if (UIEventCollection* events = UIEventCollection::getActive())
            events->mouseUp(this, where);
    // A release during a suspended press is kept from the views, as the press was; the former
    // suspension is put back afterwards.
    bool taken = !wasSuspended && UView::onMouseUp(where);
    if (ui)
        ui->setMouseTrackingSuspended(wasSuspended);
    return taken;
}

bool UWindow::onMouseMove(const UPoint& where)
{
    if (UIEventCollection* events = UIEventCollection::getActive())
        events->mouseMoved(this, where);
    UWindowMover* mover = UWindowMover::getGlobal();
    if (!mover || !(getStyle() & kDragByBackground))
        return false;
    // A move made with the button held moves the window, however late the loop takes it.
    if (UController::getInputButtons() != 0) {
        mover->moveStep(this);
        return true;
    }
    // No button is held any more, so a move whose release never arrived here ends now.
    mover->stopMove();
    return false;
}

bool UWindow::onMouseEnter(const UPoint& where)
{
    UWindowMover* mover = UWindowMover::getGlobal();
    return mover && mover->onMouseOver(this, where);
}
