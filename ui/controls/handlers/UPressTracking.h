// The pressed look of a control while a mouse button is held: it follows the pointer in and out of the
// control through the press (UMousePress), whose every round runs one tracking step of the UI controller.
#pragma once

class UView;

class UPressTracking
{
public:
    // Sets the view's pressed look and redraws it; then, while the press goes on, the look follows the
    // pointer (set inside, cleared outside) and the view redraws when its flags changed. The look is
    // cleared at the end. True when the pointer was inside at the release (also when no button was held);
    // false when the mouse was taken away or the view left its window during the press.
    static bool trackInside(UView* view);
    // Sets or clears the view's pressed look and redraws the whole view.
    static void showPressed(UView* view, bool pressed);
};
