/*
 * Serves a preset list value to a skin by name and runs store, remove and rename on it. The skin
 * gets command values from getObjectByName(), each made with the controller as its target; when
 * one turns non-zero, update() compares pointers to find which command it is and calls the list
 * value. createView() builds the menu over the same value. The hook reaches the same three
 * operations by index, without command values.
 */
#include "edit/presets/UPresetController.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/presets/UPresetOptionMenu.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIViewElements.h"

#include <cstring>

namespace preset_controller {

const char* const kStoreName = "store preset";
const char* const kRemoveName = "remove preset";
const char* const kRenameName = "rename preset";
const char* const kListName = "preset list";
const char* const kControlElement = "preset control";

} // namespace preset_controller

//------------------------------------------------------------------------------------------------------------
// UPresetController
//------------------------------------------------------------------------------------------------------------

UPresetController::UPresetController(UPresetListValue* value, UIWizard* skin)
    : value(value), storeCommand(nullptr), removeCommand(nullptr), renameCommand(nullptr), skin(skin)
{
}

// The copy shares the value and the command values with the original instead of cloning them. Each
// pointer that is set gets one more reference, to match the releases in the destructor.
UPresetController::UPresetController(const UPresetController& other)
    : CmObject(other), UHandler(other), value(other.value), storeCommand(other.storeCommand),
      removeCommand(other.removeCommand), renameCommand(other.renameCommand), skin(other.skin)
{
    CmObject* held[] = {value, storeCommand, removeCommand, renameCommand};
    for (CmObject* object : held)
        if (object)
            object->addRef();
}

UPresetController::~UPresetController()
{
    UValue* commands[] = {storeCommand, removeCommand, renameCommand};
    for (UValue* command : commands)
        if (command) {
            // A command value can live on in a control that holds it, so it must not keep pointing
            // at a destroyed controller. The check matters because copies share command values:
            // one that targets another controller keeps its target.
            if (command->getTarget() == this)
                command->setTarget(nullptr, 0, false);
            command->release();
        }
    if (value)
        value->release();
}

// Takes the member by reference, so the value made on the first call is stored there and later
// calls return the same one. The reference stays with the controller; the caller gets none of its
// own.
UValue* UPresetController::commandValue(UValue*& slot)
{
    if (!slot) {
        slot = new UValue();
        slot->setTarget(this, 0, false);
    }
    return slot;
}

CmObject* UPresetController::getObjectByName(const char* name)
{
    using namespace preset_controller;
    if (!name)
        return nullptr;
    if (std::strcmp(name, kStoreName) == 0)
        return commandValue(storeCommand);
    if (std::strcmp(name, kRemoveName) == 0)
        return commandValue(removeCommand);
    if (std::strcmp(name, kRenameName) == 0)
        return commandValue(renameCommand);
    if (std::strcmp(name, kListName) == 0)
        return value;
    return nullptr;
}

// An element with properties starts from style 1 and adds a flag for each property that is true,
// so "hidefirst" alone gives 1 | kHideFirst. Only an element without properties is asked for a
// style word of its own, and 1 is the fallback.
int32 UPresetController::styleForElement(UIElement* element)
{
    if (!element)
        return 1;
    if (element->countProperties() > 0) {
        int32 style = 1;
        if (element->getBoolProperty("invisible", false))
            style |= UOptionMenu::kInvisible;
        if (element->getBoolProperty("hidefirst", false))
            style |= UOptionMenu::kHideFirst;
        return style;
    }
    int32 style = 0;
    if (element->isType(UIControlElement::kType) && static_cast<UIControlElement*>(element)->getStyle(style))
        return style;
    return 1;
}

UView* UPresetController::createView(UIElement* element, UIDescription*)
{
    // The type is checked as well as the name, because the cast below relies on the element being
    // a view element.
    if (!element || element->getName().compare(preset_controller::kControlElement) != 0 ||
        !element->isType(UIViewElement::kType))
        return nullptr;
    URect rect;
    static_cast<UIViewElement*>(element)->getRect(rect);
    return new UPresetOptionMenu(rect, styleForElement(element), value);
}

void UPresetController::update(CmObject* subject, int32 changeCode)
{
    // The null check on the subject comes first: a command not made yet is null too, and a null
    // subject would otherwise pass for it.
    if (!subject || !value || (subject != storeCommand && subject != removeCommand && subject != renameCommand)) {
        CmObject::update(subject, changeCode);
        return;
    }
    // A command value going back to zero is ignored, so one press runs its command once.
    if (static_cast<UValue*>(subject)->getValue() == 0)
        return;
    // Both references last until the command returns, since storing and renaming can ask for a
    // name and the controller or its value could be released meanwhile.
    CmRef<UPresetController> alive(this);
    CmRef<UPresetListValue> held(value);
    if (subject == storeCommand)
        held->storePreset(nullptr, skin.get());
    else if (subject == removeCommand)
        held->removeCurrentPreset();
    else
        held->renameCurrentPreset(skin.get());
}

//------------------------------------------------------------------------------------------------------------
// UPresetControllerHook
//------------------------------------------------------------------------------------------------------------

tresult CM_COMCALL UPresetControllerHook::queryInterface(const FUIDBytes iid, void** obj)
{
    CM_QUERY_INTERFACE(iid, obj, UPresetCommandInterface, this)
    return CmObject::queryInterface(iid, obj);
}

const char* CM_COMCALL UPresetControllerHook::getCommandTitle(int32 index)
{
    // The order of the titles must match the indices in executeCommand(), and their number the
    // result of countCommands().
    static const char* const titles[] = {"Store Preset", "Remove Preset", "Rename Preset"};
    if (index < 0 || index >= 3)
        return nullptr;
    return CmTranslation::translate(titles[index]);
}

bool CM_COMCALL UPresetControllerHook::executeCommand(int32 index, uint32, UPresetHandler*)
{
    if (!value)
        return false;
    // The hook does not count its value, so a reference is held here for as long as the command
    // runs.
    CmRef<UPresetListValue> held(value);
    if (index == 0)
        held->storePreset(nullptr);
    else if (index == 1)
        held->removeCurrentPreset();
    else if (index == 2)
        held->renameCurrentPreset();
    return true;
}
