/*
 * Stops a timer by having the UI controller, when there is one, remove it.
 */
#include "ui/platform/UTimer.h"

#include "ui/platform/UController.h"

void UTimer::stop()
{
    if (UController* controller = UController::getInstance())
        controller->removeTimer(this);
}
