// Windows of code the program calls out to (a plug-in's editor): the message loop hands each message it
// takes for such a window (the registered root or a window inside it) to the delivery its owner
// registered, in place of dispatching it itself, so that the owner runs the foreign code behind its guard.
#pragma once

#include <windows.h>

typedef void (*UForeignDelivery)(void* context, MSG& message);

// Registers the delivery for the windows under root (a null delivery removes the root's).
void uSetForeignWindow(HWND root, UForeignDelivery delivery, void* context);
// Hands the message to the delivery of its window; false when it has none (the caller dispatches it).
bool uDeliverForeign(MSG& message);
