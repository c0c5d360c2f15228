// The UI controller's view of input: keys and mouse buttons held now, the pointer, the tick count and
// the double-click time. The system source asks Windows; tests install a scripted one, so that press
// loops, drags, holds and auto-repeat run without a person.
#pragma once

#include "core/CmTypes.h"
#include "ui/platform/drawing/UPoint.h"

class UWindow;

// One mouse message waiting in the thread's queue: its number, where it happened (screen coordinates)
// and the buttons and keys held with it (the message's MK_ flags).
struct UPointerInput
{
    uint32 message = 0;
    UPoint where;
    uint32 keys = 0;
};

class UInputSource
{
public:
    virtual ~UInputSource() {}

    // The key or mouse button (a virtual key) is held now (GetAsyncKeyState).
    virtual bool isKeyDown(int32 virtualKey) = 0;
    // The 256 key states of the thread's keyboard (GetKeyboardState).
    virtual bool getKeyboardState(uint8 states[256]) = 0;
    // The pointer in screen coordinates (GetCursorPos / SetCursorPos).
    virtual UPoint getCursorPosition() = 0;
    virtual void setCursorPosition(const UPoint& where) = 0;
    // The system swaps the primary and the secondary button (SM_SWAPBUTTON).
    virtual bool areButtonsSwapped() = 0;
    // Milliseconds (GetTickCount).
    virtual uint32 getTickCount() = 0;
    // The time of the message being processed (GetMessageTime).
    virtual uint32 getMessageTime() = 0;
    // Where the pointer was when the message being processed was made, screen coordinates (GetMessagePos).
    virtual UPoint getMessagePosition() = 0;
    // The longest pause between the presses of a double click (GetDoubleClickTime).
    virtual uint32 getDoubleClickTime() = 0;
    // The calling thread waits (Sleep).
    virtual void sleep(uint32 milliseconds) = 0;
    // Takes the oldest mouse or key message waiting in the calling thread's queue out of it, so that no
    // window gets it (PeekMessage with removal); answers its message number, 0 when none waits.
    virtual uint32 takeQueuedInput() = 0;
    // The window's native window takes the mouse (SetCapture), so that every mouse message, the release
    // over another program's window or the desktop among them, comes to it; false for a window without a
    // native window.
    virtual bool captureMouse(UWindow* window) = 0;
    // The window's native window has the mouse now (GetCapture).
    virtual bool hasMouse(UWindow* window) = 0;
    // Gives the mouse back when the window's native window has it (ReleaseCapture).
    virtual void releaseMouse(UWindow* window) = 0;
    // The oldest mouse message waiting in the calling thread's queue, left there (PeekMessage without
    // removal, which also takes in what the system's input has for the thread); false when none waits.
    virtual bool peekPointerInput(UPointerInput& out) = 0;
    // Takes the oldest mouse message out of the calling thread's queue (PeekMessage with removal).
    virtual void dropPointerInput() = 0;

    // The source in use; the system's own unless a test installed another.
    static UInputSource& get();
    // Installs a source (null: the system's); answers the previous one (null for the system's).
    static UInputSource* install(UInputSource* source);
};
