// A controller whose values, conditions, sub-controllers, custom views and commands come from a component
// controller: skins and controls use it like any other controller. Values are made on first request over
// the component's parameters and kept; sub-controllers likewise; requests the component does not answer
// go on to an optional parent handler. Every call into the component runs under the crash guard.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/FController.h"
#include "ui/views/plugins/UComponentInterfaces.h"

#include <utility>
#include <vector>

class FAttributes;
class FUID;
class UPluginValue;

// The component's state as attributes, for the preset library's list value.
class UPlugStateInterface
{
public:
    // A new attribute set the component filled, or null.
    virtual FAttributes* getState() = 0;
    // Hands attributes to the component; true when it took them.
    virtual bool setState(int32 word, CmObject* attributes) = 0;

protected:
    ~UPlugStateInterface() {}
};

class UPluginController : public FController
{
    CM_CLASS(UPluginController, FController)
public:
    // Makes the preset controller of a component whose state has that class identifier; the preset library
    // registers it. Null: none.
    typedef UHandler* (*PresetControllerFactory)(const FUID& classId, UPlugStateInterface* state);

    // One reference taken on the component controller; no parent, values, presets or sub-controllers.
    UPluginController(FInterface* component, CmObject* owner);
    // The same component and parent with references of their own; values and sub-controllers are made anew.
    UPluginController(const UPluginController& other);
    ~UPluginController();

    static PresetControllerFactory setPresetControllerFactory(PresetControllerFactory factory);

    // The handler that hears what the component does not answer: the new one retained, the old released.
    void setParent(UHandler* handler);
    UHandler* getParent() const { return parent; }
    FInterface* getComponent() const { return component; }
    CmObject* getOwner() const { return owner; }
    int32 countValues() const { return int32(values.size()); }
    UPlugStateInterface* getStateInterface() { return &statePart; }

    //--- UHandler
    int32 handleMessage(FMessage& message) override;
    CmObject* getObjectByName(const char* name) override;
    bool testCondition(const char* name) override;
    UHandler* getSubHandler(const char* name) override;
    UView* createView(UIElement* element, UIDescription* description) override;

private:
    class StatePart : public UPlugStateInterface
    {
    public:
        explicit StatePart(UPluginController* owner) : owner(owner) {}
        FAttributes* getState() override;
        bool setState(int32 word, CmObject* attributes) override;

    private:
        UPluginController* owner;
    };

    UView* parentView(UIElement* element, UIDescription* description);

    StatePart statePart;
    FInterface* component;
    CmObject* owner;
    std::vector<UPluginValue*> values;
    UHandler* parent;
    UHandler* presets;
    std::vector<std::pair<CmCString, UPluginController*>>* subControllers;
};
