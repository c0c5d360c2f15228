/*
 * Lets a component show a host view through the component view interface. attach wraps the view in
 * a UChildWindow under the component's window handle, key, setFocus and setRect act on that
 * window, and detach takes the view out again and closes the window. The window pointer is the
 * state they share: non-null means attached. The wrapper's own reference on the view lasts across
 * attach and detach, so the view can be attached again.
 */
#include "ui/views/plugins/UHostPlugView.h"

#include "ui/platform/windows/UChildWindow.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/layout/UView.h"

UHostPlugView::UHostPlugView(UView* view) : part(this), window(nullptr), view(view), frame(nullptr) {}

UHostPlugView::~UHostPlugView()
{
    // The view may be gone already, handed out by takeView.
    if (view)
        view->release();
    plugRelease(frame);
}

UHostPlugView* UHostPlugView::fromInterface(FInterface* unknown)
{
    // Two steps: any host object is accepted first, then its class is checked by name before the
    // cast.
    CmObject* object = unknown ? plugCall<CmObject*>(nullptr, [&] { return castInterface(unknown, "CmObject"); }) : nullptr;
    return object && object->isClass("UHostPlugView") ? static_cast<UHostPlugView*>(object) : nullptr;
}

UView* UHostPlugView::takeView()
{
    UView* out = view;
    view = nullptr;
    return out;
}

tresult CM_COMCALL UHostPlugView::queryInterface(const FUIDBytes iid, void** obj)
{
    // Both identifiers get the same extended interface pointer.
    if (obj && (FUID::equal(iid, plugIid<UPlugViewInterface>().bytes()) ||
                FUID::equal(iid, plugIid<UPlugViewExInterface>().bytes()))) {
        addRef();
        *obj = static_cast<UPlugViewExInterface*>(&part);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

tresult UHostPlugView::attach(void* windowHandle)
{
    // A second attach without a detach fails, and so does one after takeView.
    if (window || !view)
        return kResultFailed;
    view->setAttach(UView::kAttachAll);
    window = new UChildWindow(static_cast<HWND>(windowHandle), view->getFrame(), 0);
    view->incRef(); // the window adopts a reference of its own; the wrapper keeps its one
    window->addView(view);
    window->show();
    return kResultOk;
}

tresult UHostPlugView::detach()
{
    if (!window)
        return kResultFailed;
    UChildWindow* closing = window;
    // Cleared before the closing starts, so that calls arriving meanwhile find no window and are
    // turned away.
    window = nullptr;
    closing->removeView(view);
    view->decRef(); // the reference removeView handed back
    closing->close();
    // Drops the reference from new in attach.
    closing->decRef();
    return kResultOk;
}

tresult UHostPlugView::key(int32 character, int32 keyCode, int32 modifiers, bool down)
{
    // Answers kResultFalse, the same as for a key the window did not use.
    if (!window)
        return kResultFalse;
    const UKeyCode code{char(character), uint8(keyCode), uint8(modifiers)};
    const bool handled = down ? window->onKeyDown(code) : window->onKeyUp(code);
    return handled ? kResultOk : kResultFalse;
}

tresult UHostPlugView::setRect(const int32* rect)
{
    if (!window)
        return kResultFailed;
    if (!rect)
        return kInvalidArgument;
    window->setFrame(URect(rect[0], rect[1], rect[2], rect[3]), true);
    return kResultOk;
}

tresult UHostPlugView::setFocus(bool on)
{
    if (!window)
        return kResultFailed;
    if (on)
        window->onFocusGained();
    else
        window->onFocusLost();
    return kResultOk;
}

tresult UHostPlugView::getRect(int32* rect)
{
    // Attached, the child window's size counts, otherwise the view's own. The origin is dropped: a
    // frame of 10, 20, 110, 70 is reported as 0, 0, 100, 50.
    const UView* sized = window ? static_cast<const UView*>(window) : view;
    if (!sized)
        return kResultFailed;
    if (!rect)
        return kInvalidArgument;
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = sized->getFrame().getWidth();
    rect[3] = sized->getFrame().getHeight();
    return kResultOk;
}

tresult UHostPlugView::setFrame(FInterface* newFrame)
{
    // Taken before the old one is released, so setting the same frame again can't free it.
    plugAddRef(newFrame);
    plugRelease(frame);
    frame = newFrame;
    return kResultOk;
}
