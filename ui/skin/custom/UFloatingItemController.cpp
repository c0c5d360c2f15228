/*
 * Answers the few requests that concern an item's own window and forwards the rest to the
 * settings' handler part. The settings pointer is valid from construction until the settings
 * announce code 2 or the controller is destroyed, and is null after code 2. The window is not
 * stored but looked up through the desktop on each use, so callers must expect null.
 */
#include "ui/skin/custom/UFloatingItemController.h"

#include "app/UContextMenu.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/custom/UCustomViewLayouts.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"

#include <cstring>

const char* const UFloatingItemController::kFloatingCondition = "isFloatingItem";
const char* const UFloatingItemController::kWindowSubHandler = "floating";

UWindow* UFloatingWindowController::getWindow() { return owner ? owner->findWindow() : nullptr; }

UFloatingItemController::UFloatingItemController(UExtCustomViewSettings* itemSettings)
    : UHandlerForwarder(itemSettings ? itemSettings->getHandler() : nullptr), settings(itemSettings),
      windowController(new UFloatingWindowController(this))
{
    if (settings)
        settings->addDependent(this);
}

UFloatingItemController::~UFloatingItemController()
{
    // The window controller is counted and outlives this object if a reference is held elsewhere;
    // with its owner cleared, getWindow() then returns null instead of following a dangling
    // pointer.
    windowController->forgetOwner();
    windowController->decRef();
    if (settings)
        settings->removeDependent(this);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

UWindow* UFloatingItemController::findWindow() const
{
    UDesktop* desktop = UDesktop::getInstance();
    return desktop ? desktop->findWindowForController(this) : nullptr;
}

void UFloatingItemController::update(CmObject* subject, int32 code)
{
    if (!settings || subject != settings || code != 2) {
        CmObject::update(subject, code);
        return;
    }
    // Ends the dependency before the pointer is cleared, as the destructor skips removeDependent()
    // once settings is null.
    settings->removeDependent(this);
    settings = nullptr;
    // Without this, later requests would still be forwarded to the handler part of settings that
    // are going.
    setTarget(nullptr);
    if (UWindow* window = findWindow())
        window->postClose();
}

int32 UFloatingItemController::handleMessage(FMessage& message)
{
    // Holds a reference until the return, in case handling the message releases the last other
    // one.
    CmRef<UFloatingItemController> alive(this);
    if (message.isNamed("ContextMenu") && settings) {
        CmObject* object = message.getObject("ContextMenu");
        if (object && object->isTypeOf("UContextMenu")) {
            auto menu = static_cast<UContextMenu*>(object);
            CmObject* owner = settings->getLayoutsOwner();
            if (owner && owner->isTypeOf("UCustomViewLayouts"))
                menu->addItemObject(static_cast<UCustomViewLayouts*>(owner)->buildLayoutMenu());
            menu->addItemObject(settings->buildContextMenu());
        }
    }
    return UHandlerForwarder::handleMessage(message);
}

bool UFloatingItemController::testCondition(const char* name)
{
    // Answered before forwarding, so it holds even after the settings are gone.
    if (name && strcmp(name, kFloatingCondition) == 0)
        return true;
    return UHandlerForwarder::testCondition(name);
}

UHandler* UFloatingItemController::getSubHandler(const char* name)
{
    if (name && strcmp(name, kWindowSubHandler) == 0)
        return windowController;
    return UHandlerForwarder::getSubHandler(name);
}
