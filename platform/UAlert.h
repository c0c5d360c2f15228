// The program's alerts, in their least form: a question with up to three buttons and a plain message.
// A hook (set by tests, or by the application shell once it shows its own alert windows) answers instead
// of the system's message box.
#pragma once

#include "core/CmTranslation.h"
#include "core/CmTypes.h"

class UAlert
{
public:
    typedef int32 (*AskHook)(const char* message, const char* button1, const char* button2, const char* button3,
                             int32 option);
    typedef void (*ShowHook)(const char* message);

    // The number of the button pressed, 1 for the first.
    static int32 ask(const char* message, const char* button1, const char* button2, const char* button3,
                     int32 option);
    static void show(const char* message);

    // Each answers the hook it replaces; null restores the message box.
    static AskHook setAskHook(AskHook hook);
    static ShowHook setShowHook(ShowHook hook);
};
