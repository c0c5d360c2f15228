// The message handling shared by every window procedure of the program's window classes: Win32
// messages become calls of the window object and its views, named messages to its controller and the
// UI controller's mouse state. The window procedures handle their own few messages first.
#pragma once

#include "core/CmTypes.h"

struct HWND__;
struct tagMSG;

// -1: not handled (the procedure calls the default procedure); any other value is the result.
int32 handleWindowMessage(HWND__* window, uint32 message, uintptr_t wParam, intptr_t lParam);
// The wheel turn goes as "Wheel" ("Distance" in notches) to the edit focus view, else to the views
// under the pointer, deepest first; true when one took it.
bool dispatchMouseWheel(uintptr_t wParam, intptr_t lParam);
// A message record with the message's time and position, for relaying to tool tips.
void initRelayMessage(tagMSG& out, HWND__* window, uint32 message, uintptr_t wParam, intptr_t lParam);
