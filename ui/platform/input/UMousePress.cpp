#include "ui/platform/input/UMousePress.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

UMousePress::UMousePress(const UView* pressed)
    : view(const_cast<UView*>(pressed)), window(pressed ? pressed->getWindow() : nullptr)
{
    take();
}

void UMousePress::take()
{
    UInputSource& input = UInputSource::get();
    if (!window)
        return;
    // A loop inside another press of the same window leaves the mouse to the outer press and watches it
    // as that press does.
    if (input.hasMouse(window))
        watched = true;
    else
        watched = taken = input.captureMouse(window);
}

UMousePress::~UMousePress()
{
    if (taken)
        UInputSource::get().releaseMouse(window);
}

bool UMousePress::goesOn()
{
    if (ended)
        return false;
    UInputSource& input = UInputSource::get();
    released = UController::getMouseButtons() == 0 || input.isReleaseQueued();
    if (!released && (!watched || input.hasMouse(window)) && (!view || view->getWindow() == window))
        return true;
    ended = true;
    if (taken)
        input.releaseMouse(window);
    taken = false;
    return false;
}

bool UMousePress::stepOn() { return goesOn() && trackingStep() && goesOn(); }

void UMousePress::waitForEnd()
{
    while (goesOn())
        trackingStep();
}

bool UMousePress::trackingStep()
{
    if (UController* controller = UController::getInstance())
        controller->processPendingMessages();
    return true;
}
