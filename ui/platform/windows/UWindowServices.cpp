// The window's services part: the component-facing interface of every window, and its listeners.
#include "ui/platform/windows/UWindowServices.h"

#include "app/menus/UMenuBar.h"
#include "core/CmObject.h"
#include "core/containers/CmNodeSteps.h"
#include "ui/controls/handlers/FController.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

CM_DEFINE_IID(UWindowServices, 0x3E11547F, 0x8AA4404F, 0xBBCAF854, 0xD6E2D081);

// The window identifier is answered with the embedded services part, not the window itself. The
// reference is counted on the window, so a component holding the interface keeps the whole window
// alive.
tresult CM_COMCALL UWindow::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, UWindowServices::iid.bytes())) {
        addRef();
        *obj = static_cast<UWindowServices*>(&services);
        return kResultOk;
    }
    return UView::queryInterface(iid, obj);
}

UWindow* UWindow::fromServices(UWindowServices* services)
{
    // The downcast holds only for an interface that is a window's own services part, such as the
    // one queryInterface hands out.
    return services ? static_cast<ServicesPart*>(services)->owner : nullptr;
}

void UWindow::addListener(UWindowListener* listener)
{
    cmCountElementVisits(1);
    // The map keeps each listener's index in the vector. The size is read before push_back, so it
    // is the index the listener is about to get; a duplicate fails to emplace and is not added
    // again.
    if (listener && listenerPlaces.emplace(listener, listeners.size()).second)
        listeners.push_back(listener);
}

void UWindow::removeListener(UWindowListener* listener)
{
    cmCountElementVisits(1);
    auto found = listenerPlaces.find(listener);
    if (found == listenerPlaces.end())
        return;
    // The place is emptied rather than erased, because erasing would shift the later listeners and
    // make their stored indexes wrong.
    listeners[found->second] = nullptr;
    listenerPlaces.erase(found);
    // With 4 places and 2 listeners left, 4 >= 4 and the gaps stay; with 5 places and 2 left, 4 <
    // 5 and the list is packed.
    if (listenerPlaces.size() * 2 >= listeners.size())
        return;
    // Most places are empty: the listeners close up, in their order.
    cmCountElementVisits(int32(listeners.size()));
    // The write index never passes the read index, so packing in place overwrites no listener that
    // is still to be read.
    size_t kept = 0;
    for (UWindowListener* stays : listeners)
        if (stays) {
            listenerPlaces[stays] = kept;
            listeners[kept++] = stays;
        }
    listeners.resize(kept);
}

void UWindow::tellListeners()
{
    std::vector<UWindowListener*> told;
    // The list is moved out before anyone is called, so a listener that adds or removes listeners
    // from windowClosed does not disturb this loop. It also means a second call tells nobody
    // twice.
    told.swap(listeners);
    listenerPlaces.clear();
    cmCountElementVisits(int32(told.size()));
    for (UWindowListener* listener : told)
        if (listener)
            listener->windowClosed(&services);
}

//------------------------------------------------------------------------------------------------------------
// The interface part
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UWindow::ServicesPart::queryInterface(const FUIDBytes iid, void** obj)
{
    return owner->queryInterface(iid, obj);
}

uint32 CM_COMCALL UWindow::ServicesPart::addRef() { return owner->addRef(); }

uint32 CM_COMCALL UWindow::ServicesPart::release() { return owner->release(); }

tresult CM_COMCALL UWindow::ServicesPart::bringToFront()
{
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    if (!desktop)
        return kResultFalse;
    // The plane holding the window has to be found first, since a plane's bringToFront answers
    // true even for a window it does not list.
    for (int32 p = 0; p < UDesktop::kPlaneCount; ++p)
        if (desktop->getPlane(p)->containsWindow(owner))
            return desktop->getPlane(p)->bringToFront(owner) ? kResultOk : kResultFalse;
    return kResultFalse;
}

tresult CM_COMCALL UWindow::ServicesPart::attachToParent(FInterface* parent)
{
    if (!parent)
        return kInvalidArgument;
    // The object itself answers the base identifier, without a reference.
    CmObject* object = nullptr;
    // The type name is checked before the cast below, as any component may be passed in as parent.
    if (parent->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&object)) != kResultOk || !object ||
        !object->isTypeOf("UWindow"))
        return kResultFalse;
    static_cast<UWindow*>(object)->addChildWindow(owner);
    return kResultOk;
}

tresult CM_COMCALL UWindow::ServicesPart::show(bool on)
{
    if (on)
        owner->show();
    else
        owner->hide();
    return kResultOk;
}

tresult CM_COMCALL UWindow::ServicesPart::setState(int32 state)
{
    switch (state) {
    // Both states are checked one after the other, so a window that is minimised and maximised at
    // once loses both.
    case 0:
        if (owner->isMaximized())
            owner->setMaximized(false);
        if (owner->isMinimized())
            owner->setMinimized(false);
        return kResultOk;
    case 1:
        owner->setMinimized(true);
        return kResultOk;
    case 2:
        owner->setMaximized(true);
        return kResultOk;
    }
    return kInvalidArgument;
}

tresult CM_COMCALL UWindow::ServicesPart::activate()
{
    owner->activateWindow();
    return kResultOk;
}

const char* CM_COMCALL UWindow::ServicesPart::getTitle() { return owner->getTitle().text(); }

tresult CM_COMCALL UWindow::ServicesPart::setTitle(const char* title)
{
    owner->setTitle(title);
    return kResultOk;
}

tresult CM_COMCALL UWindow::ServicesPart::close() { return owner->requestClose() ? kResultOk : kResultFalse; }

tresult CM_COMCALL UWindow::ServicesPart::redraw(bool buffered)
{
    return owner->redraw(buffered) ? kResultOk : kResultFalse;
}

tresult CM_COMCALL UWindow::ServicesPart::addListener(UWindowListener* listener)
{
    if (!listener)
        return kInvalidArgument;
    // A listener that is already registered is ignored by the window, and the answer is still
    // kResultOk.
    owner->addListener(listener);
    return kResultOk;
}

tresult CM_COMCALL UWindow::ServicesPart::removeListener(UWindowListener* listener)
{
    owner->removeListener(listener);
    return kResultOk;
}

FInterface* CM_COMCALL UWindow::ServicesPart::getControllerValue(const char* name)
{
    CmObject* controller = owner->getController();
    FControllerInterface* values = nullptr;
    if (!controller || !name ||
        controller->queryInterface(FControllerInterface::iid.bytes(), reinterpret_cast<void**>(&values)) != kResultOk ||
        !values)
        return nullptr;
    UValueInterface* value = values->getValueInterface(name);
    // Only the reference that queryInterface gave on the controller's interface is returned here;
    // the value's own count is left alone.
    values->release();
    return value;
}
