/*
 * Hosts a component's view inside the view tree by giving it a native child window and passing
 * events both ways. wrapComponentView builds the view, attached creates the window and stores the
 * view's pointer in the window's user data, and windowProc reads that pointer back to reach the
 * view. Sizes travel in two directions: sizeChanged pushes the view's size to the window and the
 * component, while resizeView takes a size from the component or from WM_SIZE and grows the frame
 * and its ancestors. removed undoes attached in an order that lets the component leave while its
 * window still exists.
 */
#include "ui/views/plugins/UPlugView.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "platform/startup/FInitializer.h"
#include "platform/startup/FTerminator.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/plugins/UHostPlugView.h"
#include "ui/views/plugins/UPlugCall.h"

CM_REGISTER_CLASS_NOFACTORY(UPlugView, 0);

const char* const UPlugView::kWindowClass = "UPlugViewWindowClass";

namespace {

// Without a controller the answer is still true, so a program without a user interface does not
// count this step as failed.
bool registerPlugViewClass() { return UController::getInstance() ? UPlugView::registerClass() : true; }
bool unregisterPlugViewClass() { return UController::getInstance() ? UPlugView::unregisterClass() : true; }

FInitializer gPlugViewInitializer(&registerPlugViewClass, "UPlugView");
FTerminator gPlugViewTerminator(&unregisterPlugViewClass, "UPlugView");

bool isKeyMessage(UINT message)
{
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP ||
           message == WM_CHAR || message == WM_SYSCHAR;
}

} // namespace

bool UPlugView::registerClass()
{
    WNDCLASSA wc = {};
    // A class that is already there counts as success, so the initializer and attached can both
    // call this.
    if (GetClassInfoA(UController::getInstanceHandle(), kWindowClass, &wc))
        return true;
    wc.style = 0;
    wc.lpfnWndProc = &UPlugView::windowProc;
    wc.hInstance = UController::getInstanceHandle();
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kWindowClass;
    return RegisterClassA(&wc) != 0;
}

bool UPlugView::unregisterClass()
{
    UnregisterClassA(kWindowClass, UController::getInstanceHandle());
    return true;
}

UPlugView::UPlugView(const URect& frame, const char* title, UPlugViewInterface* componentView)
    : UView(frame, title), framePart(this), componentView(componentView), childWindow(nullptr)
{
    setFocusable(true);
}

// The frame part is bound to the new view, not copied, so that size requests made through it reach
// the copy. The window stays with the original.
UPlugView::UPlugView(const UPlugView& other)
    : UView(other), framePart(this), componentView(other.componentView), childWindow(nullptr)
{
    plugAddRef(componentView);
}

UPlugView::~UPlugView()
{
    if (childWindow) {
        // DestroyWindow sends messages to windowProc before it returns. With the user data cleared
        // they find no view and cannot reach this half-destroyed object.
        SetWindowLongPtrA(childWindow, GWLP_USERDATA, 0);
        DestroyWindow(childWindow);
        childWindow = nullptr;
    }
    // The reference goes last, so the component's view outlives the window it was given.
    plugRelease(componentView);
}

UView* UPlugView::wrapComponentView(UPlugViewInterface* view)
{
    if (!view)
        return nullptr;
    if (UHostPlugView* host = UHostPlugView::fromInterface(view)) {
        // The inner view is taken out before the release, which may destroy the wrapper that holds
        // it.
        UView* inner = host->takeView();
        view->release();
        return inner;
    }
    URect frame;
    UPlugHold<UPlugViewExInterface> ex(plugQuery<UPlugViewExInterface>(view));
    // The order is left, top, right, bottom. An answer of {10, 20, 310, 220} gives the frame (0,
    // 0, 300, 200): the size is kept and the position dropped.
    int32 rect[4] = {0, 0, 0, 0};
    if (ex && plugCall<tresult>(kResultFailed, [&] { return ex->getRect(rect); }) == kResultOk)
        frame.set(0, 0, rect[2] - rect[0], rect[3] - rect[1]);
    return new UPlugView(frame, "", view);
}

UPlugViewExInterface* UPlugView::extended() const { return plugQuery<UPlugViewExInterface>(componentView); }

tresult CM_COMCALL UPlugView::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, plugIid<UPlugFrameInterface>().bytes())) {
        // The frame part is a member of the view, so the reference is counted on the view that has
        // to stay alive for it.
        addRef();
        *obj = static_cast<UPlugFrameInterface*>(&framePart);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

int32 UPlugView::handleMessage(FMessage& message)
{
    if (message.isNamed("Idle")) {
        if (componentView)
            plugRun([&] { componentView->onIdle(); });
        return 1;
    }
    if (message.isNamed("Wheel")) {
        const float distance = float(message.getInt("Distance"));
        if (!componentView)
            return 0;
        // Just kResultOk counts as handled. Another answer, or a call the guard breaks off, gives
        // 0.
        return plugCall<tresult>(kResultFailed, [&] { return componentView->onWheel(distance); }) == kResultOk ? 1 : 0;
    }
    return 0;
}

bool UPlugView::keyDownTo(UPlugViewInterface* view, UKeyCode key)
{
    // The fallback kResultFailed makes a broken call look like a key that was not taken.
    return view && plugCall<tresult>(kResultFailed, [&] {
                       return view->onKeyDown(int32(key.character), int32(key.keyCode), int32(key.modifiers));
                   }) == kResultOk;
}

bool UPlugView::keyUpTo(UPlugViewExInterface* view, UKeyCode key)
{
    return view && plugCall<tresult>(kResultFailed, [&] {
                       return view->onKeyUp(int32(key.character), int32(key.keyCode), int32(key.modifiers));
                   }) == kResultOk;
}

bool UPlugView::onKeyDown(UKeyCode key) { return keyDownTo(componentView, key); }

bool UPlugView::onKeyUp(UKeyCode key)
{
    // Key-up exists in the extended interface alone, so a component without it gets key-downs but
    // no key-ups, and the answer here is false.
    UPlugHold<UPlugViewExInterface> ex(extended());
    return keyUpTo(ex.get(), key);
}

void UPlugView::onFocusGained()
{
    UPlugHold<UPlugViewExInterface> ex(extended());
    if (ex)
        plugRun([&] { ex->setFocus(true); });
}

void UPlugView::onFocusLost()
{
    UPlugHold<UPlugViewExInterface> ex(extended());
    if (ex)
        plugRun([&] { ex->setFocus(false); });
}

bool UPlugView::sizeChanged(const URect& oldSize)
{
    bool result = UView::sizeChanged(oldSize);
    if (childWindow) {
        // A child window is placed in its parent's client area, so the view's own corner is first
        // converted to window coordinates.
        UPoint corner(0, 0);
        localToWindow(corner);
        // This sends WM_SIZE back through windowProc into resizeView. The size then equals the
        // frame's, so resizeView changes nothing and the round ends there.
        SetWindowPos(childWindow, nullptr, corner.h, corner.v, getWidth(), getHeight(), 0);
    }
    if (componentView) {
        // The component's rect starts at 0, 0 because it is relative to the child window, which
        // already stands at the view's corner.
        const int32 rect[4] = {0, 0, getWidth(), getHeight()};
        plugRun([&] { componentView->setRect(rect); });
    }
    return result;
}

// The order matters: the component gets its frame part first, so it can ask for a size as soon as
// it is attached, then the window is made, and then the component receives the handle.
bool UPlugView::attached(UView* parentView)
{
    {
        UPlugHold<UPlugViewExInterface> ex(extended());
        if (ex)
            plugRun([&] { ex->setFrame(&framePart); });
    }
    UWindow* window = getWindow();
    if (window && !window->getFocusView())
        window->setFocusView(this);
    if (window && !childWindow) {
        // Registers the class here if start-up passed it over because no controller existed yet.
        registerClass();
        UPoint corner(0, 0);
        localToWindow(corner);
        childWindow = CreateWindowExA(0, kWindowClass, "Plugin View", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, corner.h,
                                      corner.v, getWidth(), getHeight(), window->getWindowHandle(), nullptr,
                                      UController::getInstanceHandle(), nullptr);
        // The user data is set after creation, so messages sent during CreateWindowExA find no
        // view and a first WM_SIZE does not resize the frame.
        if (childWindow)
            SetWindowLongPtrA(childWindow, GWLP_USERDATA, LONG_PTR(this));
    }
    if (componentView) {
        HWND handle = childWindow;
        plugRun([&] { componentView->attached(handle); });
    }
    if (UController* ui = UController::getInstance())
        ui->addIdleReceiver(this);
    return UView::attached(parentView);
}

bool UPlugView::removed(UView* parentView)
{
    // Idle passes stop first, so none reaches a component that has already been told it is
    // removed.
    if (UController* ui = UController::getInstance())
        ui->removeIdleReceiver(this);
    if (componentView)
        plugRun([&] { componentView->removed(); });
    {
        UPlugHold<UPlugViewExInterface> ex(extended());
        // The component may hold its view longer than this object lives, so the pointer to the
        // frame part is withdrawn.
        if (ex)
            plugRun([&] { ex->setFrame(nullptr); });
    }
    if (childWindow) {
        HWND handle = childWindow;
        // The member is cleared before the window goes, so code that runs during DestroyWindow no
        // longer sees the old handle.
        childWindow = nullptr;
        SetWindowLongPtrA(handle, GWLP_USERDATA, 0);
        DestroyWindow(handle);
    }
    return UView::removed(parentView);
}

tresult UPlugView::resizeView(FInterface* view, const int32* rect)
{
    if (!rect || !view || view != static_cast<FInterface*>(componentView))
        return kResultFalse;
    const URect old = frame;
    // With a frame of (10, 20, 110, 70) and a rect of {0, 0, 150, 80}, next is (10, 20, 160, 100),
    // dw is 50 and dh is 30. Only differences of the rect count, not its position.
    URect next(old.left, old.top, old.left + (rect[2] - rect[0]), old.top + (rect[3] - rect[1]));
    const int32 dw = next.getWidth() - old.getWidth();
    const int32 dh = next.getHeight() - old.getHeight();
    if (next != old) {
        setFrame(next, true);
        for (UView* ancestor = getParent(); ancestor; ancestor = ancestor->getParent()) {
            URect grown = ancestor->getFrame();
            grown.right += dw;
            grown.bottom += dh;
            // Layout is held while the ancestor grows, so that it does not lay out its children
            // again and disturb the size just set. The earlier state is put back, so an ancestor
            // that was already suspended stays so.
            const bool wasSuspended = ancestor->hasFlag(kLayoutSuspended);
            ancestor->setLayoutSuspended(true);
            ancestor->setFrame(grown, true);
            ancestor->setLayoutSuspended(wasSuspended);
        }
    }
    return kResultOk;
}

LRESULT CALLBACK UPlugView::windowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    UController* ui = UController::getInstance();
    // The controller sees keys before the window does. A key it handles stops here; others go on
    // to DefWindowProcA.
    if (isKeyMessage(message) && ui && ui->handleWindowKeyMessage(handle, message, wParam, lParam))
        return 0;
    auto view = reinterpret_cast<UPlugView*>(GetWindowLongPtrA(handle, GWLP_USERDATA));
    switch (message) {
    case WM_MOVE:
        return 0;
    case WM_SIZE:
        if (view) {
            // WM_SIZE packs the client width in the low word and the height in the high word:
            // 0x00C8012C is 300 by 200.
            const int32 rect[4] = {0, 0, int32(LOWORD(lParam)), int32(HIWORD(lParam))};
            view->resizeView(view->componentView, rect);
        }
        return 0;
    // Windows sends this to a parent when a button goes down in one of its child windows. The
    // click itself goes to that child, so this is where the view learns that it should take the
    // focus.
    case WM_PARENTNOTIFY:
        if ((wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN) && view && ui) {
            // The old focus's commit may rebuild the panel: both views are held through the change.
            CmRef<UPlugView> held(view);
            UWindow* window = view->getWindow();
            CmRef<UView> old = cmHold(ui->getFocusView());
            if (old && old != view && window && old->getWindow() == window) {
                old->onFocusLost();
                ui->setFocusView(reinterpret_cast<UView*>(intptr_t(-1)));
            }
            ui->setFocusView(view);
        }
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}
