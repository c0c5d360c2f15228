// The program's alerts: `show` tells the person something, `ask` asks a question with up to three answers
// (a null first title is the translated "OK"); both answer the number of the button pressed (1 to 3), or
// 0 when the alert was closed without one. With an option pointer the alert offers the check box "Do not
// show this message again" and writes its state there.
//
// The application shell installs the presenter that shows its own alert window on the main thread and
// hands requests from other threads to the main thread; without one the system's message box stands in.
// A hook (set by tests) answers instead of either.
#pragma once

#include "core/CmTranslation.h"
#include "core/CmTypes.h"

class UAlert
{
public:
    // What a request is: a question (ask) or a message (show).
    enum Kind : int32 { kAsk = 0, kShow = 1 };

    typedef int32 (*AskHook)(const char* message, const char* button1, const char* button2, const char* button3,
                             bool* option);
    typedef void (*ShowHook)(const char* message);

    // How the shell shows alerts.
    struct Presenter
    {
        // The alert window, run on the main thread.
        int32 (*present)(int32 kind, const char* text, const char* button1, const char* button2,
                         const char* button3, bool* option);
        // The request handed to the main thread and waited for, from any other thread.
        int32 (*relay)(int32 kind, const char* text, const char* button1, const char* button2,
                       const char* button3, bool* option);
        bool (*isMainThread)();
    };

    static int32 show(const char* message, const char* button1 = nullptr, const char* button2 = nullptr,
                      const char* button3 = nullptr, bool* option = nullptr);
    static int32 ask(const char* message, const char* button1, const char* button2, const char* button3,
                     bool* option);
    // The forms that always go through the main thread (0 without a presenter).
    static int32 showFromThread(const char* message, const char* button1, const char* button2, const char* button3,
                                bool* option);
    static int32 askFromThread(const char* message, const char* button1, const char* button2, const char* button3,
                               bool* option);

    // Every alert window is made always-on-top or not according to this (false at start).
    static void setAlwaysOnTop(bool state);
    static bool isAlwaysOnTop();

    // Installs the shell's presenter (null: the message box); answers the previous one.
    static const Presenter* setPresenter(const Presenter* presenter);
    static const Presenter* getPresenter();

    // Each answers the hook it replaces; null restores the presenter. A hooked `show` answers 1.
    static AskHook setAskHook(AskHook hook);
    static ShowHook setShowHook(ShowHook hook);
};
