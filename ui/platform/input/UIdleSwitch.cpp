/*
 * Adds the receiver to the controller's idle list or removes it, comparing the wanted state with
 * the remembered one first so that repeated calls stop early.
 */
#include "ui/platform/input/UIdleSwitch.h"

#include "ui/platform/input/UController.h"

UIdleSwitch::~UIdleSwitch() { enableIdle(false); }

void UIdleSwitch::enableIdle(bool wanted)
{
    if (wanted == on)
        return;
    UController* controller = UController::getInstance();
    if (controller && receiver) {
        if (wanted)
            controller->addIdleReceiver(receiver);
        else
            controller->removeIdleReceiver(receiver);
    }
    on = wanted;
}
