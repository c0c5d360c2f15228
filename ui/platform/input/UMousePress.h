// A press loop's hold on the mouse, the one road of every loop that runs while a mouse button is held:
// from the start of the loop to its end the window pressed in has the mouse, so that the release reaches
// the program wherever it happens. The press ends with the first release that reaches the program (the
// buttons' state may still read held after a release outside its windows), when another window takes the
// mouse away, when no button is held, and when the pressed view leaves the window it was pressed in.
// Once ended it stays ended and gives the mouse back.
#pragma once

#include "core/CmRef.h"

class UView;
class UWindow;

class UMousePress
{
public:
    // A press on the view (a window too), in the window it is in now; null: a press of no view.
    explicit UMousePress(const UView* view);
    // Gives the mouse back when this press took it.
    ~UMousePress();

    // The press goes on; false from its end on.
    bool goesOn();
    // While the press goes on, a tracking step of the UI controller (an idle pass, fresh modifiers, one
    // pending paint and one timer); then whether the press still goes on.
    bool stepOn();
    // The press ended with a release (not with the mouse taken away or its view out of its window).
    bool wasReleased() const { return ended && released; }
    // Runs tracking steps while the press goes on.
    void waitForEnd();
    // The window the press began in.
    UWindow* getWindow() const { return window.get(); }

    // One tracking step of the UI controller; true (also without a controller).
    static bool trackingStep();

private:
    UMousePress(const UMousePress&) = delete;
    UMousePress& operator=(const UMousePress&) = delete;

    void take();

    CmRef<UView> view;     // held: the press asks it for its window to the end
    CmRef<UWindow> window; // held: the press gives its mouse back
    bool taken = false;   // this press took the mouse
    bool watched = false; // the window had the mouse once the press began
    bool ended = false;
    bool released = false;
};
