// The stand-in window component module: our own DLL that takes part in the host's window layouts as a
// component does, through the window factory interfaces alone. Built into the folder "WindowComponents"
// beside the test programs; its entry "GetStandinWindowComponent" hands out the component. It opens its
// windows as panels of a skin of its own through the host's skin host, registers factories for them with
// the host's window manager object and logs what the host asks of them.
#pragma once

#include "core/CmTypes.h"
#include "core/FInterface.h"

class UWindowServices;

// The skin template of the component's windows.
#define STANDIN_WINDOW_TEMPLATE "StandinWindow"

class StandinWindowComponentInterface : public FInterface
{
public:
    // What the factories' createWindow gives.
    enum CreateMode : int32 {
        kOpenNew = 0,     // a new window
        kReuseOpen = 1,   // the window the component opened last while it is open, else a new one
        kNothing = 2,     // null
        kOwnObject = 3,   // an object of the component's own, which has no framework identity
        kSkinHost = 4     // the component's skin host: a framework object that is no window
    };

    // Obtains the window manager object and a skin host through the host context's class interface.
    // kResultFailed when either is missing.
    virtual tresult CM_COMCALL connect(FInterface* hostContext) = 0;
    // A new factory with the ID (null: a factory that answers no ID) handed to registerWindowFactory; the
    // manager's answer. The component lets its own reference go at once.
    virtual tresult CM_COMCALL registerFactory(const char* id) = 0;
    // A fresh factory object with the ID handed to unregisterWindowFactory; the manager's answer.
    virtual tresult CM_COMCALL unregisterFactory(const char* id) = 0;
    // The manager's answer to register and unregister without a factory, as one text "<register>/<unregister>".
    virtual const char* CM_COMCALL tryNullFactory() = 0;
    virtual void CM_COMCALL setCreateMode(int32 mode) = 0;
    // What acceptsWindow answers from now on.
    virtual void CM_COMCALL setAcceptAnswer(tresult answer) = 0;
    // Opens a window as a person would; its services (no reference for the caller), null on failure.
    virtual UWindowServices* CM_COMCALL openWindow() = 0;
    // What the factories heard: "create:<id>;" and "accept:<id>:<mine|other|none>;".
    virtual const char* CM_COMCALL getHeard() = 0;
    virtual void CM_COMCALL clearHeard() = 0;
    // The component's factories and own objects alive.
    virtual int32 CM_COMCALL countLiveObjects() = 0;
    // Releases the manager object and the skin host (the windows the skin host opened close with it).
    // kResultOk when both went with that release.
    virtual tresult CM_COMCALL disconnect() = 0;

protected:
    ~StandinWindowComponentInterface() {}
};

extern "C" typedef StandinWindowComponentInterface*(CM_COMCALL* StandinWindowEntry)();
