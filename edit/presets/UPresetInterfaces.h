// The COM-style interfaces around a preset list value: the owner that makes and takes preset objects, the
// namer that names a store without asking, and the providers of extra commands at the end of the value.
#pragma once

#include "core/CmCString.h"
#include "core/FInterface.h"

class CmObject;

// Implemented by an owner that supplies and consumes the preset objects itself.
class UPresetHandler : public FInterface
{
public:
    // A new reference to the object to store, or null.
    virtual CmObject* CM_COMCALL createPresetObject(uint32 context) = 0;   // 3
    // A preset's object is recalled; the receiver keeps no pointer to it without a reference.
    virtual void CM_COMCALL applyPresetObject(uint32 context, CmObject* object) = 0; // 4

protected:
    ~UPresetHandler() {}
};

// A preset handler that lives inside its owner: it answers no other interface and counts no references (the
// owner outlives the preset values it is given to).
class UEmbeddedPresetHandler : public UPresetHandler
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }

protected:
    ~UEmbeddedPresetHandler() {}
};

// Supplies the name of a store; false cancels the store.
class UPresetNamer : public FInterface
{
public:
    virtual bool CM_COMCALL getPresetName(CmObject* target, CmCString& name) = 0; // 3

protected:
    ~UPresetNamer() {}
};

// A provider of commands that follow the presets in the value's range.
class UPresetCommandInterface : public FInterface
{
public:
    static const FUID iid;

    virtual void CM_COMCALL destroy() = 0;                                                          // 3
    virtual int32 CM_COMCALL countCommands() = 0;                                                   // 4
    virtual const char* CM_COMCALL getCommandTitle(int32 index) = 0;                                // 5
    virtual bool CM_COMCALL executeCommand(int32 index, uint32 context, UPresetHandler* handler) = 0; // 6

protected:
    ~UPresetCommandInterface() {}
};
