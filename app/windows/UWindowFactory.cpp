/*
 * Enters factories with the window manager and gives the default way to restore and store a
 * window. Restoring first gets the window from createWindow, then applies the state to it.
 */
#include "app/windows/UWindowFactory.h"

#include "app/windows/UWindowManager.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/platform/windows/UWindow.h"

UWindowFactory::UWindowFactory() { UWindowManager::getInstance()->addFactory(this); }

UWindowFactory::UWindowFactory(const UWindowFactory& other) : CmObject(other)
{
    UWindowManager::getInstance()->addFactory(this);
}

UWindow* UWindowFactory::restoreWindow(FAttributes& state, int32 context)
{
    UWindow* window = createWindow(context);
    if (!window)
        return nullptr;
    // A window already suspended by someone else stays so and is not redrawn here; its earlier
    // setting is put back.
    const bool wasSuspended = window->isDrawingDeferred();
    window->suspendUpdates(true);
    window->restoreAttributes(state);
    window->setStateBits(UWindow::kPlacementGiven, true);
    window->suspendUpdates(wasSuspended);
    if (!wasSuspended)
        window->redraw(true);
    window->show();
    return window;
}

bool UWindowFactory::storeWindowState(UWindow* window, FAttributes& state, int32)
{
    return window && window->storeAttributes(state);
}
