// The window as components and other subsystems drive it without knowing the window class: a COM-style
// interface every window offers under the window identifier, and the listener told when it closes.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

class UWindowServices;

// Told when the window it listens to closes.
class UWindowListener
{
public:
    virtual void CM_COMCALL windowClosed(UWindowServices* window) = 0;

protected:
    ~UWindowListener() {}
};

class UWindowServices : public FInterface
{
public:
    // The desktop brings the window to the front of its plane.
    virtual tresult CM_COMCALL bringToFront() = 0;
    // The object behind the interface, when it is a window, takes this window as a child window.
    virtual tresult CM_COMCALL attachToParent(FInterface* parent) = 0;
    virtual tresult CM_COMCALL show(bool show) = 0;
    // 0 restore, 1 minimise, 2 maximise.
    virtual tresult CM_COMCALL setState(int32 state) = 0;
    virtual tresult CM_COMCALL activate() = 0;
    // The title; an empty text when there is none.
    virtual const char* CM_COMCALL getTitle() = 0;
    virtual tresult CM_COMCALL setTitle(const char* title) = 0;
    // The close protocol: the window may refuse (kResultFalse).
    virtual tresult CM_COMCALL close() = 0;
    virtual tresult CM_COMCALL redraw(bool buffered) = 0;
    virtual tresult CM_COMCALL addListener(UWindowListener* listener) = 0;
    virtual tresult CM_COMCALL removeListener(UWindowListener* listener) = 0;
    // The controller's value of that name; null without controller or value.
    virtual FInterface* CM_COMCALL getControllerValue(const char* name) = 0;

    // The window identifier.
    static const FUID iid;

protected:
    ~UWindowServices() {}
};
