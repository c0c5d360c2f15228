/*
 * Ties a component's state to the preset list named by its class identifier. install() registers
 * create(), which fetches the list and builds a controller over it; the controller's value then
 * asks the embedded handler for the state on a store and hands it a preset's object on a recall.
 */
#include "edit/presets/UPluginPresets.h"

#include "core/FUID.h"
#include "persistence/attributes/FAttributes.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetListValue.h"
#include "ui/views/plugins/UPluginController.h"

UPluginPresetController::UPluginPresetController(FPresetList* list, UPlugStateInterface* state)
    : UPresetController(new UPresetListValue(0, list, nullptr)), presets(state)
{
    // Set here because the handler is a member, constructed only after the base class has received
    // the value.
    getValue()->setHandler(&presets);
}

UPluginPresetController::~UPluginPresetController()
{
    // A handler that someone else has set in the meantime is left in place.
    if (UPresetListValue* value = getValue())
        if (value->getHandler() == &presets)
            value->setHandler(nullptr);
}

UHandler* UPluginPresetController::create(const FUID& classId, UPlugStateInterface* state)
{
    FPresetPool* pool = FPresetPool::instance();
    if (!pool || !state)
        return nullptr;
    // Room for 32 digits and the terminating zero.
    char id[33] = {};
    classId.toString(id);
    // Kind 0 asks for a pool list, which comes without a reference for the caller, so there is
    // none to give back.
    FPresetList* list = pool->getList(id, 0, nullptr);
    return list ? new UPluginPresetController(list, state) : nullptr;
}

void UPluginPresetController::install() { UPluginController::setPresetControllerFactory(&create); }

CmObject* CM_COMCALL UPluginPresetController::StatePresets::createPresetObject(uint32)
{
    return state ? state->getState() : nullptr;
}

void CM_COMCALL UPluginPresetController::StatePresets::applyPresetObject(uint32, CmObject* object)
{
    if (state && object)
        state->setState(0, object);
}
