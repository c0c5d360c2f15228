#include "ui/platform/input/UMousePress.h"

#include "ui/platform/input/UController.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <windows.h>

namespace {

UMousePress*& innermostPress()
{
    static UMousePress* press = nullptr;
    return press;
}

bool isButtonRelease(uint32 message)
{
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP || message == WM_XBUTTONUP;
}

// Where a press that names no place starts: at the enclosing press's place, else where the latest button
// press or release that the program handled happened.
UPoint startingPlace(const UMousePress* enclosing)
{
    return enclosing ? enclosing->where() : UController::getMouseDownPosition();
}

} // namespace

UMousePress::UMousePress(const UView* pressed)
    : view(const_cast<UView*>(pressed)), window(pressed ? pressed->getWindow() : nullptr),
      enclosing(innermostPress()), place(startingPlace(enclosing))
{
    innermostPress() = this;
    take();
}

UMousePress::UMousePress(const UView* pressed, const UPoint& startPlace)
    : view(const_cast<UView*>(pressed)), window(pressed ? pressed->getWindow() : nullptr),
      enclosing(innermostPress()), place(startPlace)
{
    innermostPress() = this;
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
    // Out of the chain of running presses (normally the innermost one); the enclosing press goes on from
    // where this one left the pointer.
    for (UMousePress** link = &innermostPress(); *link; link = &(*link)->enclosing)
        if (*link == this) {
            *link = enclosing;
            break;
        }
    if (enclosing)
        enclosing->place = place;
}

UMousePress* UMousePress::current() { return innermostPress(); }

void UMousePress::end()
{
    ended = true;
    if (taken)
        UInputSource::get().releaseMouse(window);
    taken = false;
}

bool UMousePress::goesOn()
{
    if (ended)
        return false;
    if (releaseTaken) {
        end();
        return false;
    }
    if (!holds())
        return false;
    takeInput();
    return true;
}

bool UMousePress::holds()
{
    if (ended)
        return false;
    UInputSource& input = UInputSource::get();
    if ((watched && !input.hasMouse(window)) || (view && view->getWindow() != window)) {
        end();
        return false;
    }
    return true;
}

void UMousePress::takeInput()
{
    UInputSource& input = UInputSource::get();
    UController* controller = UController::getInstance();
    // The buttons are read before the queue: reading them can take in what the system's input has for
    // the thread (Wine reads the display server's events then), so that a release they no longer hold is
    // in the queue when it is looked at.
    const bool buttonsUp = UController::getMouseButtons() == 0;
    UPointerInput next;
    while (input.peekPointerInput(next)) {
        const bool release = isButtonRelease(next.message);
        if (!release && next.message != WM_MOUSEMOVE) {
            input.dropPointerInput(); // another button's press or the wheel: not part of this press
            continue;
        }
        place = next.where;
        if (controller)
            controller->updateModifiersFromPointer(next.keys);
        if (release) {
            // Left in the queue for its window; this turn is the release's.
            released = releaseTaken = true;
        } else {
            input.dropPointerInput();
        }
        return;
    }
    // Nothing waits. With a button held the pointer is where the system has it now; with none the release
    // came before (another loop took it, or it came before this press began): the place taken last is the
    // last one known before it.
    if (buttonsUp)
        released = releaseTaken = true;
    else
        place = input.getCursorPosition();
}

bool UMousePress::stepOn()
{
    // No step after the release's turn or the end, nor once the buttons read released: the release is
    // then taken at once.
    if (!ended && !releaseTaken && UController::getMouseButtons() != 0 && holds())
        trackingStep();
    return goesOn();
}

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
