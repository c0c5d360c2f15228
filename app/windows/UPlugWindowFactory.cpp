#include "app/windows/UPlugWindowFactory.h"

#include "app/windows/UPlugWindowInterfaces.h"
#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowServices.h"

#include <algorithm>
#include <vector>

namespace {

// The reference a component hands over with a window it makes, kept until that window closes: a window
// that only this reference holds stays open while it is shown, and no window keeps it after closing. One
// reference per open window: a window handed again while held gives the further one back at once.
class OpenWindowReferences : public UWindowListener
{
public:
    void keep(UWindow* window)
    {
        CmRef<UWindow> reference(window);
        if (std::find(held.begin(), held.end(), window) != held.end())
            return;
        window->addListener(this);
        held.push_back(reference.detach());
    }
    void CM_COMCALL windowClosed(UWindowServices* services) override
    {
        UWindow* window = UWindow::fromServices(services);
        auto found = std::find(held.begin(), held.end(), window);
        if (found == held.end())
            return;
        held.erase(found);
        window->release(); // the window's close holds it until it ends
    }

private:
    std::vector<UWindow*> held; // one reference each
};

OpenWindowReferences& openWindowReferences()
{
    static OpenWindowReferences references;
    return references;
}

} // namespace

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
    // The handed reference is the host's whether the window is fresh or one the component holds as well.
    CmRef<UWindow> window(cmCastInterface<UWindow>(made));
    made->release();
    if (window)
        openWindowReferences().keep(window.get());
    return window.get();
}

bool UPlugWindowFactory::storeWindowState(UWindow* window, FAttributes& state, int32 context)
{
    return acceptsWindow(window, context) && UWindowFactory::storeWindowState(window, state, context);
}
