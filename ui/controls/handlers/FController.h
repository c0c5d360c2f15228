// The abstract controller of a window, dialog or panel: a handler (answering its values by name), a
// framework object, and a COM-style interface through which components ask for a value's interface by
// name. Concrete controllers define getObjectByName and override one message handler for both paths.
#pragma once

#include "core/CmObject.h"
#include "ui/controls/handlers/UHandler.h"

class UValueInterface;

class FControllerInterface : public FInterface
{
public:
    static const FUID iid;

    // The value known under the name, with one reference for the caller; null when none.
    virtual UValueInterface* CM_COMCALL getValueInterface(const char* name) = 0; // 3

protected:
    ~FControllerInterface() {}
};

class FController : public UHandler, public CmObject, public FControllerInterface
{
    CM_CLASS_UNREGISTERED (FController, CmObject)
public:
    FController() {}
    FController(const FController&) : UHandler(), CmObject(), FControllerInterface() {}
    ~FController() {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    //--- UHandler: references and the object are the controller's.
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    // One handler for both the handler's and the object's messages.
    int32 handleMessage(FMessage& message) override { return CmObject::handleMessage(message); }

    UValueInterface* CM_COMCALL getValueInterface(const char* name) override;
};
