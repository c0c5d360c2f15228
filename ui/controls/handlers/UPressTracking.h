// The loops of a press that a control runs while a mouse button is held: the pressed look that follows
// the pointer in and out of the control, and the plain wait for the release. Every round runs one
// tracking step of the UI controller (an idle pass, fresh modifiers, one pending paint and one timer).
#pragma once

#include "core/CmTypes.h"

class UView;
class UWindow;

class UPressTracking
{
public:
    // A press loop goes on: a mouse button is held and the view is still in the window it was pressed in
    // (a view taken out of its window during its own press stops changing its value).
    static bool pressGoesOn(const UView* view, const UWindow* pressedIn);
    // One tracking step of the UI controller; true (also without a controller).
    static bool idleWhileTracking();
    // Sets the view's pressed look and redraws it; then, while a button is held, the look follows the
    // pointer (set inside, cleared outside) and the view redraws when its flags changed. The look is
    // cleared at the end. True when the pointer was inside at the release (also when no button was held);
    // false when the view left its window during the press.
    static bool trackInside(UView* view);
    // Runs tracking steps while a mouse button is held.
    static void waitForRelease();
    // Sets or clears the view's pressed look and redraws the whole view.
    static void showPressed(UView* view, bool pressed);
};
