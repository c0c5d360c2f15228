/*
 * Stops a timer by having the UI controller, if any, remove it.
 */
#include "ui/platform/input/UTimer.h"

#include "ui/platform/input/UController.h"

void UTimer::stop()
{
    if (UController* controller = UController::getInstance())
        controller->removeTimer(this);
}
