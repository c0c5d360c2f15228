// A press loop's hold on the mouse, the one road of every loop that runs while a mouse button is held:
// from the start of the loop to its end the window pressed in has the mouse, so that the release reaches
// the program wherever it happens.
//
// The press takes the mouse input as the person made it, however late the loop comes to it: each turn
// takes the oldest mouse message waiting in the queue, so that the pointer's place (`where`, and
// UController::getMousePosition while the press runs) and the Shift and Ctrl keys follow each move in
// turn, and the release ends the press at the release's own place. Moves are taken out of the queue; the
// release stays there for its window; a press of another button or the wheel in between is dropped. With
// no input waiting the place is the pointer's.
//
// The press ends with the first release that reaches the program: the turn that takes it answers true
// once more, with the release's place, and the next one false. It also ends when no button is held and no
// input waits (a release that someone else took), when another window takes the mouse away, and when the
// pressed view leaves the window it was pressed in. Once ended it stays ended and gives the mouse back.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/drawing/UPoint.h"

class UView;
class UWindow;

class UMousePress
{
public:
    // A press on the view (a window too), in the window it is in now; null: a press of no view. The
    // pointer's place starts at the enclosing press's, else where the latest button press or release that
    // the program handled happened.
    explicit UMousePress(const UView* view);
    // The same, starting at a screen place that the caller read (the place it placed something at).
    UMousePress(const UView* view, const UPoint& startPlace);
    // Gives the mouse back when this press took it; an enclosing press goes on from this one's place.
    ~UMousePress();

    // The press goes on: takes the next input (see above); false from its end on.
    bool goesOn();
    // A tracking step of the UI controller (an idle pass, fresh modifiers, one pending paint and one
    // timer), then the next input (as goesOn): a release that came while the step ran is taken before the
    // caller's next step, so that a loop's timed step that asks wasReleased() after stepOn never follows
    // the release. No tracking step after the release's turn, nor once the buttons read released.
    bool stepOn();
    // The press ended, or ends after this turn, with a release (not with the mouse taken away or its view
    // out of its window).
    bool wasReleased() const { return released; }
    // The pointer's place (screen) as of the input taken last.
    const UPoint& where() const { return place; }
    // Runs tracking steps while the press goes on.
    void waitForEnd();
    // The window the press began in.
    UWindow* getWindow() const { return window.get(); }

    // The innermost press that runs now, or null.
    static UMousePress* current();
    // One tracking step of the UI controller; true (also without a controller).
    static bool trackingStep();

private:
    UMousePress(const UMousePress&) = delete;
    UMousePress& operator=(const UMousePress&) = delete;

    void take();
    void end();
    // The window still has the mouse (when it had it) and the view is still in it; ends the press if not.
    bool holds();
    // Takes the next mouse input: a move, the release (this turn is then the release's), or the pointer's
    // place now when none waits.
    void takeInput();

    CmRef<UView> view;     // held: the press asks it for its window to the end
    CmRef<UWindow> window; // held: the press gives its mouse back
    UMousePress* enclosing;
    UPoint place;
    bool taken = false;        // this press took the mouse
    bool watched = false;      // the window had the mouse once the press began
    bool releaseTaken = false; // the release's turn was given: the next turn ends the press
    bool ended = false;
    bool released = false;
};
