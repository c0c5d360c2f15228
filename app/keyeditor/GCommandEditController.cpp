// The skin-built key-command editor: construction, the dialog's messages and the values' notices.
#include "app/keyeditor/GCommandEditController.h"

#include "app/commands/GAction.h"
#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GMacroCommandInformer.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/layout/UView.h"
#include "ui/views/tables/UStringList.h"

namespace key_commands_dialog {

// Ties a tag that update() switches on to the name a skin template binds its control to; text
// decides between a string value and an on/off value.
struct NamedValue
{
    int32 tag;
    const char* name;
    bool text;
};
// kKeyListTag has no row here. The rows marked true must stay so: search() and
// showAssignedCommand() cast the values of these two tags to UStringValue without a check.
const NamedValue kValues[] = {
    {GCommandEditController::kOkTag, "ok", false},
    {GCommandEditController::kResetAllTag, "resetAll", false},
    {GCommandEditController::kResetCurrentTag, "resetCurrent", false},
    {GCommandEditController::kShowMacrosTag, "showMacros", false},
    {GCommandEditController::kNewMacroTag, "newMacro", false},
    {GCommandEditController::kDeleteMacroTag, "deleteMacro", false},
    {GCommandEditController::kAddToMacroTag, "addToMacro", false},
    {GCommandEditController::kExpandAllTag, "expandAll", false},
    {GCommandEditController::kCollapseAllTag, "collapseAll", false},
    {GCommandEditController::kRemoveKeyCommandTag, "removeKeyCommand", false},
    {GCommandEditController::kAssignKeyCommandTag, "assignKeyCommand", false},
    {GCommandEditController::kFindCommandFromKeyTag, "findCommandFromKey", false},
    {GCommandEditController::kSearchTag, "search", false},
    {GCommandEditController::kStorageFilterTag, "storageFilter", false},
    {GCommandEditController::kImportKeyFileTag, "importKeyFile", false},
    {GCommandEditController::kStoreAlternateSetTag, "storeAlternateSet", false},
    {GCommandEditController::kDeleteAlternateSetTag, "deleteAlternateSet", false},
    {GCommandEditController::kLoadAlternateSetTag, "loadAlternateSet", false},
    {GCommandEditController::kSearchTextTag, "searchText", true},
    {GCommandEditController::kAssignedCommandTag, "assignedCommand", true},
};

} // namespace key_commands_dialog

//------------------------------------------------------------------------------------------------------------
// Construction

GCommandEditController::GCommandEditController(GCommandManager* manager, const char* templateName)
    : UDialogController(templateName, nullptr, UIWizard::getInstance()), manager(manager), sets(CmRef<GAlternateKeySets>::adopt(new GAlternateKeySets())),
      presetData(this)
{
    for (const key_commands_dialog::NamedValue& v : key_commands_dialog::kValues) {
        if (v.text)
            values.addStringValue(this, v.tag, v.name);
        else
            values.addBoolValue(this, v.tag, v.name);
    }
}

GCommandEditController::~GCommandEditController()
{
    forgetViews();
    if (presetController) {
        // The value may outlive the controller in a preset control; it stops asking this one.
        if (UPresetListValue* value = presetController->getValue())
            value->setHandler(nullptr);
        presetController->release();
        presetController = nullptr;
    }
    // assignKey() and removeKey() update the menu key of the selected command themselves; the
    // menus as a whole are refreshed here, once, and only after a change.
    if (changed && manager) {
        manager->refreshMenuKeys();
        manager->refreshMacroMenus();
    }
    values.removeAll();
}

bool GCommandEditController::hasSkinTemplate()
{
    UIWizard* wizard = UIWizard::getInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    UIElement* element = description ? description->findTemplate(kTemplateName) : nullptr;
    return element && element->isType(UITemplateElement::kType);
}

bool GCommandEditController::installSkinTemplate()
{
    if (hasSkinTemplate())
        return true;
    UIWizard* wizard = UIWizard::getInstance();
    if (!wizard)
        return false;
    // kSkinText is written with single quotes where the description is to have double ones, so an
    // apostrophe used as plain text there would be changed too.
    CmCString text(kSkinText);
    text.replace('\'', '"');
    // A successful load is not taken as proof: the template is looked up again, so a text that
    // loads without defining it gives false.
    return wizard->loadDescriptionText(text.text()) && hasSkinTemplate();
}

void GCommandEditController::run()
{
    CmRef<GCommandEditController> alive(this);
    // Lets OK work again if the same controller is run a second time; update() sets the flag and
    // does not clear it.
    closing = false;
    runDialog(kDialogStyle, CmTranslation::translate("Key Commands"));
    // A modal run ends without "Before Close": its work is done here.
    dialogClosing();
    forgetViews();
}

// Reached from "Before Close" or, for a modal run, from run(). It must precede forgetViews(),
// because the selected command is read through commandViewer.
void GCommandEditController::dialogClosing()
{
    // A copy is stored, and the next "Before Open" looks it up by category and name; with no
    // command selected the earlier one stays.
    if (GCommand* current = getSelectedCommand())
        GCommand::getLastCommand() = *current;
    if (commandViewer)
        commandViewer->removeDependent(this);
    if (keyInput)
        keyInput->removeDependent(this);
    // Controls that are hidden at this point are let go by dropping this reference; for shown ones
    // it stays until forgetViews().
    if (!areMacroControlsShown())
        macroControls = nullptr;
}

// Used by both run() and the destructor, so each step has to cope with pointers that are already
// null. Notices are cut before the references go, as update() compares their sender with these
// very pointers.
void GCommandEditController::forgetViews()
{
    if (commandViewer)
        commandViewer->removeDependent(this);
    if (keyInput)
        keyInput->removeDependent(this);
    if (macroInformer)
        macroInformer->forgetController();
    commandTree = nullptr;
    commandViewer = nullptr;
    macroViewer = nullptr;
    keyList = nullptr;
    setList = nullptr;
    keyInput = nullptr;
    showMacrosView = nullptr;
    // Hidden macro controls are held here alone.
    macroControls = nullptr;
    macroParent = nullptr;
    commandInformer = nullptr;
    macroInformer = nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Messages and notices

int32 GCommandEditController::handleMessage(FMessage& message)
{
    CmRef<GCommandEditController> alive(this);
    if (message.isNamed("Before Open")) {
        refreshAlternateSetList();
        const GCommand& last = GCommand::getLastCommand();
        if (manager)
            selectCommand(manager->findCommand(last.getCategory().text(), last.getName().text()));
        return 0;
    }
    if (message.isNamed("Before Close")) {
        dialogClosing();
        return 1;
    }
    if (message.isNamed("MsgWindowSized")) {
        // Hidden macro controls move and grow with the view they were taken from.
        if (macroControls && !areMacroControlsShown())
            followParentSize();
        return 1;
    }
    if (message.isNamed("Interpret")) {
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        // Unlike OK, this way out does not call saveKeyCommands(), though edits already made stay
        // with the manager.
        if (action && action->getCategory() == "File" && action->getName() == "Key Commands") {
            closeDialog();
            return 1;
        }
    }
    return UDialogController::handleMessage(message);
}

// Sorts a notice by its sender: first the two watched views by identity, then a macro, then a
// value by its tag. Values pass two switches, one for those that react to any change and, behind
// the test for zero, one for push buttons.
void GCommandEditController::update(CmObject* subject, int32 code)
{
    if (!subject)
        return;
    CmRef<GCommandEditController> alive(this);
    if (commandViewer && subject == commandViewer.get()) {
        refillKeyList();
        return;
    }
    if (keyInput && subject == keyInput.get()) {
        showAssignedCommand();
        return;
    }
    if (GMacroCommand* macro = cmCast<GMacroCommand>(subject)) {
        if (commandInformer)
            commandInformer->entryChanged(macro, true, false);
        changed = true;
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    if (!value) {
        UDialogController::update(subject, code);
        return;
    }
    const int32 tag = value->getTag();
    // These act on any change of their value.
    switch (tag) {
    case kOkTag:
        // The flag goes up before closeDialog(), so a further notice from OK during the closing
        // neither closes nor saves twice. A failed save is reported after the dialog was told to
        // close, and the edits remain in the manager.
        if (!closing) {
            closing = true;
            closeDialog();
            if (manager && !manager->saveKeyCommands())
                GPreferenceManager::tellSettingsNotWritten();
        }
        return;
    // The value itself is not read: a notice flips the current state, so two notices in a row
    // bring the controls back to where they were.
    case kShowMacrosTag:
        showMacroControls(!areMacroControlsShown());
        return;
    case kStorageFilterTag:
        setStorageFilter(value->getValue() > 0);
        return;
    // Typing searches at once, and search() starts behind the selection, so a longer text can move
    // on to a later match though the current one still fits.
    case kSearchTextTag:
        search();
        return;
    case kKeyListTag:
    case kAssignedCommandTag:
        return;
    default:
        break;
    }
    // The return of a button to 0 stops here, so a press that sends 1 and then 0 runs its
    // operation once.
    if (value->getValue() == 0)
        return;
    switch (tag) {
    case kResetAllTag: resetAll(); break;
    case kResetCurrentTag: resetCurrent(); break;
    case kNewMacroTag: newMacro(); break;
    case kDeleteMacroTag: deleteMacro(); break;
    case kAddToMacroTag: addToMacro(); break;
    case kExpandAllTag:
    case kCollapseAllTag:
        if (commandViewer)
            commandViewer->expandAll(tag == kExpandAllTag);
        break;
    case kRemoveKeyCommandTag: removeKey(); break;
    case kAssignKeyCommandTag: assignKey(); break;
    case kFindCommandFromKeyTag: findCommandFromKey(); break;
    case kSearchTag: search(); break;
    case kImportKeyFileTag: importKeyFile(); break;
    case kStoreAlternateSetTag: storeAlternateSet(); break;
    case kDeleteAlternateSetTag: deleteAlternateSet(); break;
    case kLoadAlternateSetTag: loadAlternateSet(); break;
    default: UDialogController::update(subject, code); break;
    }
}
