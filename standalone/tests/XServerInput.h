// A person's mouse and keys through the X server that the program's windows are on (the display named by
// DISPLAY): XTEST input given by Debian's xdotool, started as a Unix program from this Windows process.
// Such input meets what a real mouse meets (the X server's pointer grabs, the window under the pointer,
// the keyboard focus) and not only the system's input queue inside Wine, as SendInput does.
// Every call returns once the X server has taken the event (a round trip on xdotool's connection after
// it), or false when it could not be given; the program then sees it as its message loop reads X events.
// Wine starts a Unix program without a process to wait for: the call waits for a file that the shell
// writes after xdotool has ended (a hang guard bounds the wait).
#pragma once

#include "core/CmTypes.h"

#include <string>
#include <utility>
#include <vector>

namespace xserver_input {

// XTEST input can be given: Wine's file-name services, /bin/sh and xdotool are there, DISPLAY is set and
// xdotool runs on it (checked once).
bool available();
// What stands in the way when available() is false, or what the last failed call met.
std::string problem();

// The pointer to the screen point (Wine's screen coordinates).
bool moveTo(int32 x, int32 y);
// A mouse button down or up (1 the primary, 2 the middle, 3 the secondary).
bool press(int32 button = 1);
bool release(int32 button = 1);
// Moves the pointer through the screen points one after the other in one go (a point off the screen
// pushes the pointer to the screen's edge), then releases the button when one is given (1 to 3).
bool moveThrough(const std::vector<std::pair<int32, int32>>& points, int32 releaseButton = 0);
// A key down or up alone (xdotool's key name, e.g. "alt", "shift"), held in between.
bool keyDown(const char* key);
bool keyUp(const char* key);
// Presses and releases a key combination, e.g. "ctrl+s", "ctrl+F1", "alt+f", "Escape" (xdotool's key
// names joined by '+'; letters, digits, '_' and '+' only).
bool keys(const char* combination);

} // namespace xserver_input
