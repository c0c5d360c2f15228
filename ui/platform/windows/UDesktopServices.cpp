// The desktop's component interface: the front windows and the control under the mouse.
#include "ui/platform/windows/UDesktopServices.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UDesktopValueProxy.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindowServices.h"

#include <algorithm>
#include <cstring>

// Components ask for the interface by these bytes, so a changed value cuts off those built with
// the old one.
CM_DEFINE_IID(UDesktopServices, 0x207C074C, 0x532441C3, 0x8979A6F7, 0x6DA5024D);
const FUID UDesktopServices::iid2(0x50D9A9D9, 0xA5904D19, 0xA15F7CC8, 0x69D6FCF0);

namespace {

// The interface holds the proxy's one reference.
UValueInterface* newProxyInterface(UValue* value)
{
    // The local reference is dropped on return, so the proxy lives on through the interface alone
    // and goes when the caller releases that.
    auto proxy = CmRef<UDesktopValueProxy>::adopt(new UDesktopValueProxy(value));
    return UValue::getInterface(proxy.get());
}

UWindowServices* servicesOf(UWindow* window)
{
    UWindowServices* services = nullptr;
    // A null window is accepted, so callers can pass the front window of an empty plane directly.
    if (!window || window->queryInterface(UWindowServices::iid.bytes(), reinterpret_cast<void**>(&services)) !=
                       kResultOk)
        return nullptr;
    return services;
}

FInterface* desktopServicesGetter()
{
    // Looked up at each request, so the getter can be registered before a desktop exists and
    // answers null until then.
    UDesktop* desktop = UDesktop::getInstance();
    return desktop ? desktop->getDesktopServices() : nullptr;
}

const FHostClassRegistrar desktopServicesRegistrar(
    [] { registerHostClass(UDesktopServices::iid.bytes(), &desktopServicesGetter); });

} // namespace

//------------------------------------------------------------------------------------------------------------
// UDesktop
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UDesktop::queryInterface(const FUIDBytes iid, void** obj)
{
    // No reference is added, since counting does nothing on the desktop. The pointer handed out is
    // that of the member part, not of the desktop itself.
    if (obj && (FUID::equal(iid, UDesktopServices::iid.bytes()) || FUID::equal(iid, UDesktopServices::iid2.bytes()))) {
        *obj = static_cast<UDesktopServices*>(&desktopServices);
        return kResultOk;
    }
    return UWindow::queryInterface(iid, obj);
}

// Goes from the mouse position to the window, then to the views under the point, then to the
// topmost control among them. Both outputs are reset first. A false result can still come with a
// name, when the control has no value.
bool UDesktop::findControlAt(UValue*& value, CmCString& name, bool test) const
{
    value = nullptr;
    name = "";
    const UPoint mouse = UController::getMousePosition();
    UWindow* window = findWindowAt(mouse);
    if (!window)
        return false;
    UPoint where(mouse);
    window->screenToClient(where);
    CmLinkedList views; // refers only
    window->collectViewsAt(where, &views, true);
    UControl* control = nullptr;
    // The list is searched from its end, where the topmost view is expected, and stops at the
    // first control.
    for (int32 i = views.getCount() - 1; i >= 0 && !control; --i)
        if (views.at(i)->isTypeOf("UControl"))
            control = static_cast<UControl*>(views.at(i));
    if (!control || (test && !control->acceptsValueAccess()))
        return false;
    value = control->getValueObject();
    name = control->getTitle();
    if (name.isEmpty() && value && value->getTarget()) {
        FMessage ask("Get Value Name");
        ask.setObject("Value", value, false);
        // The target writes its answer into this string. If it does not answer, the string stays
        // empty and the tool tip below is tried.
        auto text = CmRef<CmString>::adopt(new CmString());
        ask.setObject("String", text.get(), false);
        value->getTarget()->handleMessage(ask);
        name = *text;
    }
    if (name.isEmpty()) {
        // Starts again from the screen position, because the earlier point was already converted
        // to the window's coordinates.
        UPoint local(mouse);
        control->screenToLocal(local);
        control->getToolTipAt(name, local);
    }
    return value != nullptr;
}

//------------------------------------------------------------------------------------------------------------
// UDesktopServicesPart
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UDesktopServicesPart::queryInterface(const FUIDBytes iid, void** obj)
{
    // The desktop answers for the part, so a component holding this interface can reach what the
    // desktop offers as a window too.
    return owner->queryInterface(iid, obj);
}

UValueInterface* CM_COMCALL UDesktopServicesPart::getControlValueAtMouse()
{
    UValue* value = nullptr;
    CmCString name;
    // A true result guarantees a value, so the proxy is not built on null.
    if (!owner->findControlAt(value, name, true))
        return nullptr;
    return newProxyInterface(value);
}

UWindowServices* CM_COMCALL UDesktopServicesPart::getTopDocumentWindow() { return servicesOf(owner->getTopDocumentWindow()); }

UWindowServices* CM_COMCALL UDesktopServicesPart::getTopPanel() { return servicesOf(owner->getTopPanel()); }

tresult CM_COMCALL UDesktopServicesPart::getControlAtMouse(UValueInterface** value, char* name, int32 nameSize)
{
    // The outputs are cleared before the search, so a caller that gets kResultFalse reads null and
    // an empty name.
    if (value)
        *value = nullptr;
    if (name && nameSize > 0)
        name[0] = 0;
    UValue* found = nullptr;
    CmCString text;
    if (!owner->findControlAt(found, text, true))
        return kResultFalse;
    // The proxy is made only when there is a place to return it; otherwise nobody could release
    // it.
    if (value)
        *value = newProxyInterface(found);
    // A size of 0 or less must be excluded, as nameSize - 1 would turn into a huge unsigned
    // length. With a size of 8 and a name of 11 characters, 7 are copied and the terminator goes
    // to index 7; with a size of 1 only the terminator is written.
    if (name && nameSize > 0) {
        const size_t length = std::min(std::strlen(text.text()), size_t(nameSize - 1));
        std::memcpy(name, text.text(), length);
        name[length] = 0;
    }
    return kResultOk;
}
