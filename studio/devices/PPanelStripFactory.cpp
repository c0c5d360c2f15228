/*
 * Finds the strip among the desktop's windows by class name, and has the studio open one when
 * there is none. createWindow searches twice because showPanels returns no window, so the new
 * strip has to be looked up afterwards.
 */
#include "studio/devices/PPanelStripFactory.h"

#include "app/windows/UWindowManager.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "studio/devices/PStudio.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"

namespace panel_strip_factory {

const char* const kWindowClass = "PPanelStrip";

UWindow* findStrip()
{
    UDesktop* desktop = UDesktop::getInstance();
    if (!desktop)
        return nullptr;
    CmArray found(0, 4);
    desktop->collectWindows(kWindowClass, found);
    return found.getCount() > 0 ? cmCast<UWindow>(found.at(0)) : nullptr;
}

} // namespace panel_strip_factory

PPanelStripFactory::PPanelStripFactory() {}

PPanelStripFactory::PPanelStripFactory(const PPanelStripFactory& other) : UWindowFactory(other) {}

void PPanelStripFactory::install()
{
    // The lookup makes repeated calls harmless, but only while kWindowClass equals the text that
    // getFactoryId returns; with different texts a further factory would be made on later calls.
    UWindowManager* manager = UWindowManager::getInstance();
    if (!manager || manager->findFactoryById(panel_strip_factory::kWindowClass))
        return;
    // The temporary reference ends with this statement, so the factory lives on only through the
    // manager's hold.
    CmRef<PPanelStripFactory>::adopt(new PPanelStripFactory());
}

bool PPanelStripFactory::isFactoryOf(UWindow* window) { return window && window->isClass(panel_strip_factory::kWindowClass); }

bool PPanelStripFactory::acceptsWindow(UWindow* window, int32) { return isFactoryOf(window); }

UWindow* PPanelStripFactory::createWindow(int32)
{
    if (UWindow* open = panel_strip_factory::findStrip())
        return open;
    PStudio* studio = PStudio::getCurrent();
    if (!studio)
        return nullptr;
    studio->showPanels();
    return panel_strip_factory::findStrip();
}
