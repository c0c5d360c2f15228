// The presets of a component controller: its "Preset" sub-controller is a preset controller over the
// preset list named by the component state's class identifier (32 hexadecimal digits), which stores and
// recalls the component's state as attributes. The program installs the maker at start-up.
#pragma once

#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetInterfaces.h"

class FPresetList;
class FUID;
class UPlugStateInterface;

class UPluginPresetController : public UPresetController
{
    CM_CLASS_UNREGISTERED(UPluginPresetController, UPresetController)
public:
    // Over a new value of the list that stores and recalls through the state (not held: it belongs to the
    // component controller, which keeps this controller no longer than itself).
    UPluginPresetController(FPresetList* list, UPlugStateInterface* state);
    UPluginPresetController(const UPluginPresetController& other) = delete;
    // The value, which may outlive this controller in a preset control, stops asking it.
    ~UPluginPresetController();

    // The maker the component controllers call: a controller over the pool's list of the identifier; null
    // without a pool, list or state.
    static UHandler* create(const FUID& classId, UPlugStateInterface* state);
    // Makes `create` the component controllers' preset controller maker.
    static void install();

private:
    class StatePresets : public UEmbeddedPresetHandler
    {
    public:
        explicit StatePresets(UPlugStateInterface* state) : state(state) {}
        CmObject* CM_COMCALL createPresetObject(uint32 context) override;
        void CM_COMCALL applyPresetObject(uint32 context, CmObject* object) override;

    private:
        UPlugStateInterface* state;
    };

    StatePresets presets;
};
