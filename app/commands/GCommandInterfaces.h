// The command system as loaded components see it: COM-style tables (stdcall, the interface pointer first).
// The host offers GCommandManagerInterface: register and remove commands, fire them, ask whether they can
// run, list categories and commands with their titles, and add a handler of the component's own to the
// dispatch chain. A component implements GCommandHandlerInterface for its commands and, when its editor
// wants commands before the host's edit controller, GEditorCommandHandlerInterface. Texts handed out point
// at the host's own buffers, valid until the named object changes or goes. Components are built on this
// header alone.
#pragma once

#include "core/FInterface.h"

class GCommandHandlerInterface : public FInterface
{
public:
    // kResultOk: carried out (with checkOnly: available); kResultFailed: failed (not available); any other
    // result: not this component's command.
    virtual tresult CM_COMCALL interpretCommand(const char* category, const char* name, bool checkOnly) = 0; // 3

    static constexpr uint32 iidWords[4] = {0x9FC17BEB, 0x3A514077, 0xA25A7726, 0xD3D3D711};

protected:
    ~GCommandHandlerInterface() {}
};

class GEditorCommandHandlerInterface : public FInterface
{
public:
    // kResultOk when the component's editor takes the command.
    virtual tresult CM_COMCALL canEditorInterpret(const char* category, const char* name) = 0; // 3

    static constexpr uint32 iidWords[4] = {0x6B9BCBD8, 0xB24F4DFA, 0xA50E2FB9, 0xEC5D18F7};

protected:
    ~GEditorCommandHandlerInterface() {}
};

class GCommandManagerInterface : public FInterface
{
public:
    // Registers the command (its title unchanged when it exists); the person can no longer switch it
    // off. kResultFalse when no command came back.
    virtual tresult CM_COMCALL registerCommand(const char* category, const char* name) = 0;          // 3
    virtual tresult CM_COMCALL unregisterCommand(const char* category, const char* name) = 0;        // 4
    // The handler joins the dispatch chain (held until removed).
    virtual tresult CM_COMCALL addCommandHandler(GCommandHandlerInterface* handler) = 0;             // 5
    // kResultFalse when the handler was not added.
    virtual tresult CM_COMCALL removeCommandHandler(GCommandHandlerInterface* handler) = 0;          // 6
    // Fires the command on the main thread; from another thread it is posted to the command and fired
    // in the main thread's next delivery (kResultOk). kResultOk done, kResultFailed failed, kResultFalse
    // nobody took it.
    virtual tresult CM_COMCALL executeCommand(const char* category, const char* name) = 0;           // 7
    // kResultOk when available, kResultFalse when not.
    virtual tresult CM_COMCALL canExecuteCommand(const char* category, const char* name) = 0;        // 8
    virtual int32 CM_COMCALL getCategoryCount() = 0;                                                  // 9
    // kInvalidArgument for a bad index or a null out pointer.
    virtual tresult CM_COMCALL getCategoryName(int32 category, const char** name) = 0;               // 10
    // -1 when none.
    virtual int32 CM_COMCALL findCategoryIndex(const char* name) = 0;                                 // 11
    virtual tresult CM_COMCALL getCategoryTitle(int32 category, const char** title) = 0;             // 12
    // -1 for a bad category index.
    virtual int32 CM_COMCALL getCommandCount(int32 category) = 0;                                     // 13
    virtual tresult CM_COMCALL getCommandName(int32 category, int32 command, const char** name) = 0; // 14
    virtual tresult CM_COMCALL getCommandTitle(int32 category, int32 command, const char** title) = 0; // 15
    // -1 when none; kInvalidArgument for a bad category index.
    virtual int32 CM_COMCALL findCommandIndex(int32 category, const char* name) = 0;                  // 16
    // The last fired command; kResultFalse when none fired yet.
    virtual tresult CM_COMCALL getLastCommand(const char** category, const char** name) = 0;         // 17

    static constexpr uint32 iidWords[4] = {0x762F3F61, 0x11D14115, 0x92F97AC6, 0xF239460F};

protected:
    ~GCommandManagerInterface() {}
};
