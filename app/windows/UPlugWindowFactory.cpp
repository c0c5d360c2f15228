#include "app/windows/UPlugWindowFactory.h"

#include "app/windows/UPlugWindowInterfaces.h"
#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/platform/windows/UWindow.h"

UPlugWindowFactory::UPlugWindowFactory(IPlugWindowFactory* plug) : plug(plug)
{
    if (plug)
        plug->addRef();
}

UPlugWindowFactory::UPlugWindowFactory(const UPlugWindowFactory& other) : UWindowFactory(other), plug(other.plug)
{
    if (plug)
        plug->addRef();
}

UPlugWindowFactory::~UPlugWindowFactory()
{
    if (plug)
        plug->release();
}

const char* UPlugWindowFactory::getFactoryId() { return plug ? plug->getFactoryId() : nullptr; }

bool UPlugWindowFactory::isFactoryOf(UWindow* window)
{
    const char* id = getFactoryId();
    return window && id && window->getSettingsName() == id;
}

bool UPlugWindowFactory::acceptsWindow(UWindow* window, int32 context)
{
    CmRef<UPlugWindowFactory> hold(this); // the component may unregister meanwhile
    return plug && plug->acceptsWindow(window ? window->getServices() : nullptr, context) == kResultOk;
}

UWindow* UPlugWindowFactory::createWindow(int32 context)
{
    CmRef<UPlugWindowFactory> hold(this); // the component may unregister meanwhile
    FInterface* made = plug ? plug->createWindow(context) : nullptr;
    if (!made)
        return nullptr;
    CmRef<UWindow> window(cmCastInterface<UWindow>(made));
    made->release();
    // A window that only this call holds is open nowhere: it goes with the call.
    if (!window || window->getRefCount() < 2)
        return nullptr;
    return window.get();
}

bool UPlugWindowFactory::storeWindowState(UWindow* window, FAttributes& state, int32 context)
{
    return acceptsWindow(window, context) && UWindowFactory::storeWindowState(window, state, context);
}
