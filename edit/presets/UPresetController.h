// The controller a skin talks to about a preset list value: it hands out the value ("preset list") and
// three command values ("store preset", "remove preset", "rename preset"; made on first demand) and builds
// the option menu of a "preset control" element. The hook offers the same three commands as a command
// provider of a preset list value. Main thread only.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "edit/presets/UPresetInterfaces.h"
#include "ui/controls/handlers/UHandler.h"

class UIWizard;
class UPresetListValue;
class UValue;

class UPresetController : public CmObject, public UHandler
{
    CM_CLASS_UNREGISTERED(UPresetController, CmObject)
public:
    // Adopts the caller's reference to the value. Store and rename ask for the name with the skin manager
    // given (held; null: the current one), the one of the dialog that owns the controller.
    explicit UPresetController(UPresetListValue* value, UIWizard* skin = nullptr);
    UPresetController(const UPresetController& other);
    ~UPresetController();

    UPresetListValue* getValue() const { return value; }

    // A command value that turns non-zero runs its command.
    void update(CmObject* subject, int32 changeCode) override;

    //--- UHandler
    void retain() override { addRef(); }
    void releaseRef() override { release(); }
    CmObject* asObject() override { return this; }
    // Exact names, case included; null for any other.
    CmObject* getObjectByName(const char* name) override;
    // A preset option menu for the "preset control" element; null for every other.
    UView* createView(UIElement* element, UIDescription* description) override;

    // The style word of the option menu built for the element.
    static int32 styleForElement(UIElement* element);

private:
    UValue* commandValue(UValue*& slot);

    UPresetListValue* value; // one reference
    UValue* storeCommand;    // one reference each, made on demand
    UValue* removeCommand;
    UValue* renameCommand;
    CmRef<UIWizard> skin;
};

class UPresetControllerHook : public CmObject, public UPresetCommandInterface
{
    CM_CLASS_UNREGISTERED(UPresetControllerHook, CmObject)
public:
    // The value is not counted.
    explicit UPresetControllerHook(UPresetListValue* value = nullptr) : value(value) {}
    UPresetControllerHook(const UPresetControllerHook& other) : CmObject(other), value(other.value) {}
    ~UPresetControllerHook() {}

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    void CM_COMCALL destroy() override { delete this; }
    int32 CM_COMCALL countCommands() override { return 3; }
    const char* CM_COMCALL getCommandTitle(int32 index) override;
    // 0 store, 1 remove, 2 rename; false without a value.
    bool CM_COMCALL executeCommand(int32 index, uint32 context, UPresetHandler* handler) override;

private:
    UPresetListValue* value; // not counted
};
