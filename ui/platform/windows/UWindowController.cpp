/*
 * Links a window with five named values in both directions. Callers fetch a value through
 * getObjectByName; when the minimise, maximise, close or opacity value changes, update applies it
 * to the window that getWindow finds from the window key. Changes that start at the window arrive
 * in handleMessage, which writes the maximise and title values. The constructor registers the
 * controller with four of the values, and the destructor must undo that before it releases them.
 */
#include "ui/platform/windows/UWindowController.h"

#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"

#include <cstring>

UWindowController::UWindowController()
    : minimizeValue(new UValue()), maximizeValue(new UValue()), closeValue(new UValue()),
      titleValue(new UStringValue()), opacityValue(new UIntValue(0, 100))
{
    // The title value is left out because it flows one way: handleMessage writes it and update has
    // no branch for it.
    minimizeValue->addDependent(this);
    maximizeValue->addDependent(this);
    closeValue->addDependent(this);
    opacityValue->addDependent(this);
}

UWindowController::~UWindowController()
{
    // Leaving comes before the releases, since a value that someone else still holds would
    // otherwise keep a pointer to a dead controller.
    minimizeValue->removeDependent(this);
    maximizeValue->removeDependent(this);
    closeValue->removeDependent(this);
    opacityValue->removeDependent(this);
    minimizeValue->decRef();
    maximizeValue->decRef();
    closeValue->decRef();
    titleValue->decRef();
    opacityValue->decRef();
}

// Returns the controller's own pointer without adding a reference, so a caller that keeps it
// beyond the controller's life must hold it.
CmObject* UWindowController::getObjectByName(const char* name)
{
    if (!name)
        return nullptr;
    if (!strcmp(name, "window.minimize"))
        return minimizeValue;
    if (!strcmp(name, "window.maximize"))
        return maximizeValue;
    if (!strcmp(name, "window.close"))
        return closeValue;
    if (!strcmp(name, "window.title"))
        return titleValue;
    if (!strcmp(name, "window.opacity"))
        return opacityValue;
    return nullptr;
}

UWindow* UWindowController::getWindow()
{
    if (!windowKey)
        return nullptr;
    UController* ui = UController::getInstance();
    UDesktop* desktop = ui ? ui->getDesktop() : nullptr;
    return desktop ? desktop->findWindowForController(windowKey) : nullptr;
}

int32 UWindowController::handleMessage(FMessage& message)
{
    if (message.isNamed("MsgWindowMaximized")) {
        maximizeValue->setValue(message.getInt("state"));
        return 1;
    }
    if (message.isNamed("MsgWindowSized")) {
        // Reads the window carried by the message, so this works even without a window key.
        if (UWindow* window = cmCast<UWindow>(message.getObject("Window")))
            maximizeValue->setValue(window->isMaximized() ? 1 : 0);
        return 1;
    }
    if (message.isNamed("MsgWindowTitle")) {
        if (UWindow* window = getWindow())
            titleValue->setText(window->getTitle().text());
        return 1;
    }
    return 0;
}

void UWindowController::update(CmObject* subject, int32 code)
{
    if (code != 1)
        return;
    UWindow* window = getWindow();
    if (!window)
        return;
    if (subject == minimizeValue) {
        if (minimizeValue->getValue() == 0 && (window->getStyle() & UWindow::kMinimizable))
            window->setMinimized(true);
    } else if (subject == maximizeValue) {
        // When the style forbids maximising, the value goes back to 0 so that it does not show a
        // state the window refused.
        if (window->getStyle() & UWindow::kMaximizable)
            window->setMaximized(maximizeValue->getValue() != 0);
        else
            maximizeValue->setValue(0);
    } else if (subject == closeValue) {
        if (closeValue->getValue() == 0)
            window->postClose();
    } else if (subject == opacityValue) {
        if (window->getStyle() & UWindow::kOpacityChangeable)
            window->setOpacity(opacityValue->getNormalized());
    }
}
