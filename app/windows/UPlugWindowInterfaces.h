// The window factories of outside components: COM-style tables (stdcall, the interface pointer first). A
// component implements IPlugWindowFactory for one kind of its windows and hands it to the host's
// IPlugWindowManager, which it obtains through the host class registry by the manager's identifier; the
// host's layouts then store and re-create those windows. Components are built on this header alone.
#pragma once

#include "core/FInterface.h"

class UWindowServices;

class IPlugWindowFactory : public FInterface
{
public:
    // The ID of the window kind: a text the component owns, equal to its windows' settings name.
    virtual const char* CM_COMCALL getFactoryId() = 0;                                // 3
    // Whether layouts manage the window (its services, or null): 0 means yes.
    virtual tresult CM_COMCALL acceptsWindow(UWindowServices* window, int32 context) = 0; // 4
    // A window of the kind, made or found, with one reference for the host; or null.
    virtual FInterface* CM_COMCALL createWindow(int32 context) = 0;                   // 5

protected:
    ~IPlugWindowFactory() {}
};

class IPlugWindowManager : public FInterface
{
public:
    // The host holds the factory until it is unregistered. 0; 0x80070057 for a null factory or one
    // without an ID.
    virtual tresult CM_COMCALL registerWindowFactory(IPlugWindowFactory* factory) = 0;   // 3
    // Removes and lets go the first factory registered with the same ID. 0 when one was removed, 1 when
    // there was none.
    virtual tresult CM_COMCALL unregisterWindowFactory(IPlugWindowFactory* factory) = 0; // 4

    // The host class identifier.
    static constexpr uint32 iidWords[4] = {0x23F569F3, 0x6EBE44D6, 0x9C0364CE, 0x6908C3E8};

protected:
    ~IPlugWindowManager() {}
};
