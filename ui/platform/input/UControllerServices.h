// The UI controller's services as components see them: a COM-style interface (reference counting does
// nothing; the controller lives for the whole run), reached through the host class registry.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

// A component's idle listener: called on every idle pass.
class UIdleListener : public FInterface
{
public:
    virtual void CM_COMCALL onIdle() = 0;

protected:
    ~UIdleListener() {}
};

class UControllerServices : public FInterface
{
public:
    virtual int32 CM_COMCALL processPendingMessages() = 0;
    virtual tresult CM_COMCALL addIdleListener(UIdleListener* listener) = 0;
    virtual tresult CM_COMCALL removeIdleListener(UIdleListener* listener) = 0;
    virtual void CM_COMCALL setWaitCursor(bool on) = 0;
    virtual bool CM_COMCALL isWaitCursor() = 0;
    virtual int32 CM_COMCALL showCursor(bool show) = 0;
    virtual tresult CM_COMCALL disableApplication(const char* text) = 0;
    virtual tresult CM_COMCALL disableApplicationBehind(FInterface* window) = 0;
    virtual tresult CM_COMCALL enableApplication() = 0;
    virtual bool CM_COMCALL isBusy() = 0;
    virtual void CM_COMCALL sleep(int32 milliseconds) = 0;
    virtual uint32 CM_COMCALL getTickCount() = 0;
    virtual bool CM_COMCALL isQuitRequested() = 0;
    virtual bool CM_COMCALL isApplicationActive() = 0;
    virtual bool CM_COMCALL isUIThread() = 0;
    virtual bool CM_COMCALL isEscapePressed() = 0;
    virtual int32 CM_COMCALL getModifiers() = 0;
    virtual bool CM_COMCALL isDoubleClick() = 0;
    virtual bool CM_COMCALL isDragStart() = 0;

    // The two identifiers under which the services are offered.
    static const FUID iid;
    static const FUID iid2;

protected:
    ~UControllerServices() {}
};
