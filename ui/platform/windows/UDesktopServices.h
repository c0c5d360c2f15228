// What plug-in components may ask of the desktop: the front document window and panel, and the control
// under the mouse with its value. The desktop answers this interface under two identifiers; components
// reach it through the host class registry by the first.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

class UDesktop;
class UValueInterface;
class UWindowServices;

class UDesktopServices : public FInterface
{
public:
    // A new proxy that follows the value of the control under the mouse, as its value interface (the
    // caller releases it); null when no control with a value is there.
    virtual UValueInterface* CM_COMCALL getControlValueAtMouse() = 0;
    // The services of the frontmost document window or panel (one reference for the caller), or null.
    virtual UWindowServices* CM_COMCALL getTopDocumentWindow() = 0;
    virtual UWindowServices* CM_COMCALL getTopPanel() = 0;
    // kResultOk with a new proxy of the control's value in `value` and the control's name in `name` (at
    // most nameSize bytes with the terminator; a null name is left out); kResultFalse when no control
    // with a value is under the mouse.
    virtual tresult CM_COMCALL getControlAtMouse(UValueInterface** value, char* name, int32 nameSize) = 0;

    static const FUID iid;
    static const FUID iid2;

protected:
    ~UDesktopServices() {}
};

// The desktop's part. Reference counting does nothing: the desktop lives until the program ends.
class UDesktopServicesPart : public UDesktopServices
{
public:
    explicit UDesktopServicesPart(UDesktop* owner) : owner(owner) {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    UValueInterface* CM_COMCALL getControlValueAtMouse() override;
    UWindowServices* CM_COMCALL getTopDocumentWindow() override;
    UWindowServices* CM_COMCALL getTopPanel() override;
    tresult CM_COMCALL getControlAtMouse(UValueInterface** value, char* name, int32 nameSize) override;

private:
    UDesktop* owner;
};
