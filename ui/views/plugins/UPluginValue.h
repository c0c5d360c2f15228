// A value whose number, range, text and edit state live in a component parameter. Controls bound to it
// follow the parameter at once: the value hears of the parameter's changes through the parameter's own
// listener list when it has one, else through the component-facing dependency registry. The parameter's
// full value interface (when it answers one) carries range, edit and normalized calls; a basic parameter
// only reads and sets its number and text. Every call into the component runs under the crash guard.
#pragma once

#include "core/CmCString.h"
#include "core/FInterface.h"
#include "core/FPlugDependencies.h"
#include "ui/controls/values/UValue.h"
#include "ui/views/plugins/UComponentInterfaces.h"

class UPluginValue : public UValue
{
    CM_CLASS(UPluginValue, UValue)
public:
    // One reference taken on the parameter; the full interface is asked for once.
    UPluginValue(FInterface* parameter, const char* name);
    // The same parameter, with a reference and a registration of its own.
    UPluginValue(const UPluginValue& other);
    // Undoes the registration, then gives the parameter back.
    ~UPluginValue();

    const CmCString& getName() const { return name; }
    FInterface* getParameter() const { return parameter; }
    bool hasFullInterface() const { return full != nullptr; }
    FDependentInterface* getDependentPart() { return &dependentPart; }
    UPlugValueListener* getListenerPart() { return &listenerPart; }

    //--- CmObject: IUnknown and the dependant identifier give the dependant part, the listener
    // identifier the listener part; every other identifier is the value's.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    //--- UValue
    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override;
    int32 getMax() const override;
    void setMin(int32 value) override;
    void setMax(int32 value) override;
    void setNormalized(float f) override;
    void enableSignals(bool on) override;
    void beginEdit() override;
    void endEdit() override;
    bool isEditing() const override;
    void setEditing(bool on) override;
    void toString(CmCString& out) const override;

    //--- UValueInterface
    void CM_COMCALL setString(const char* text) override;
    void CM_COMCALL setIntValue(int32 value) override;
    float CM_COMCALL getNormalized() override;

private:
    class DependentPart : public FInterfacePart<FDependentInterface, UPluginValue>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL update(FInterface* subject, int32 changeCode) override;
    };
    // The parameter's hold on the listener does not keep the value alive (the value would never go, and
    // so never take its listener back): references on this part count nothing.
    class ListenerPart : public UPlugValueListener
    {
    public:
        explicit ListenerPart(UPluginValue* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override { return owner->queryInterface(iid, obj); }
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        tresult CM_COMCALL findParameter(const char* name, FInterface** out) override;
        tresult CM_COMCALL parameterChanged() override;

    private:
        UPluginValue* owner;
    };

    // Asks for the full interface and registers for change notices.
    void connect();
    UValueInterface* basic() const { return static_cast<UValueInterface*>(parameter); }

    DependentPart dependentPart;
    ListenerPart listenerPart;
    CmCString name;
    FInterface* parameter;
    UValueInterface* full;
    bool listening;
};
