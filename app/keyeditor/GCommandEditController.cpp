#include "app/keyeditor/GCommandEditController.h"

#include "app/commands/GAction.h"
#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GKeyCommandEditing.h"
#include "app/keyeditor/GMacroCommandInformer.h"
#include "app/keyeditor/UCommandSearchDialog.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "core/CmCString.h"
#include "core/CmStringBuffer.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/text/CmRegularExpression.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/UIDescription.h"
#include "ui/skin/UIElement.h"
#include "ui/skin/UIViewElements.h"
#include "ui/skin/UIWizard.h"
#include "ui/skin/UScheme.h"
#include "ui/views/layout/ULayoutHold.h"
#include "ui/views/layout/UView.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UStringList.h"

#include <cstring>

const char* const GCommandEditController::kTemplateName = "KeyCommands";

// Coordinates are those of the template's view; "macroControls" stands at the bottom and goes while the
// macros are hidden.
const char* const GCommandEditController::kSkinText =
    "<skin><templates>"
    "<template name='KeyCommandPresets' size='0,0,260,22'>"
    "<view name='preset control' size='0,0,170,22' attach='left right top'/>"
    "<switch name='store preset' title='Store...' style='push' size='176,0,84,22' attach='right top'/>"
    "</template>"
    "<template name='KeyCommands' size='0,0,640,580' attach='all'>"
    "<edit name='searchText' size='10,10,250,22' attach='left right top'/>"
    "<switch name='search' title='Search' style='push' size='266,10,74,22' attach='right top'/>"
    "<view name='commandTree' size='10,38,330,300' attach='all'/>"
    "<switch name='expandAll' title='Expand All' style='push' size='10,344,84,22' attach='left bottom'/>"
    "<switch name='collapseAll' title='Collapse All' style='push' size='100,344,84,22' attach='left bottom'/>"
    "<checkbox name='storageFilter' title='Store Column' size='192,344,148,22' attach='left bottom'/>"
    "<decor style='groupframe' title='Keyboard' size='350,4,280,364' attach='right top bottom'/>"
    "<view name='keyList' size='360,26,260,88' attach='right top bottom'/>"
    "<label title='Type new Key Command' size='360,120,260,18' attach='right bottom'/>"
    "<view name='keyInput' size='360,140,260,22' attach='right bottom'/>"
    "<text name='assignedCommand' size='360,166,260,20' attach='right bottom'/>"
    "<switch name='assignKeyCommand' title='Assign' style='push' size='360,192,84,22' attach='right bottom'/>"
    "<switch name='removeKeyCommand' title='Remove' style='push' size='448,192,84,22' attach='right bottom'/>"
    "<switch name='findCommandFromKey' title='Find' style='push' size='536,192,84,22' attach='right bottom'/>"
    "<switch name='resetCurrent' title='Reset' style='push' size='360,218,84,22' attach='right bottom'/>"
    "<switch name='resetAll' title='Reset All' style='push' size='448,218,84,22' attach='right bottom'/>"
    "<switch name='importKeyFile' title='Import...' style='push' size='536,218,84,22' attach='right bottom'/>"
    "<view name='altKeySetList' size='360,246,260,62' attach='right bottom'/>"
    "<switch name='storeAlternateSet' title='Store Set...' style='push' size='360,312,84,22' attach='right bottom'/>"
    "<switch name='deleteAlternateSet' title='Delete Set' style='push' size='448,312,84,22' attach='right bottom'/>"
    "<switch name='loadAlternateSet' title='Load Set' style='push' size='536,312,84,22' attach='right bottom'/>"
    "<view name='KeyCommandPresets' data='Preset' size='360,340,260,22' attach='right bottom'/>"
    "<variant condition='macroCommands'>"
    "<switch name='showMacros' title='Show Macros' style='onoff' size='10,376,110,22' attach='left bottom'/>"
    "</variant>"
    "<switch name='ok' title='OK' style='push' size='546,376,84,22' attach='right bottom'/>"
    "<variant condition='macroCommands'>"
    "<view name='macroControls' size='10,406,620,164' attach='left right bottom'>"
    "<view name='macroView' size='0,0,480,164' attach='all'/>"
    "<switch name='newMacro' title='New Macro' style='push' size='490,0,130,22' attach='right top'/>"
    "<switch name='deleteMacro' title='Delete' style='push' size='490,28,130,22' attach='right top'/>"
    "<switch name='addToMacro' title='Add Command' style='push' size='490,56,130,22' attach='right top'/>"
    "</view>"
    "</variant>"
    "</template>"
    "</templates></skin>";

namespace key_commands_dialog {

const char* const kMacroCategory = "Macro";
const char* const kPresetList = "KeyCommands";
const int32 kFolderPresetList = 2;
// The trees: the root hidden, a column header; both scroll bars and a field frame; the header's height.
const uint32 kTreeOptions = 6;
const int32 kTreeStyle = 19;
const int32 kTreeHeaderHeight = 16;
const uint64 kListStyle = 0x180012;

struct NamedValue
{
    int32 tag;
    const char* name;
    bool text;
};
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

bool named(UIElement* element, const char* name) { return element && element->getName().compare(name) == 0; }

URect frameOf(UIElement* element)
{
    URect frame;
    if (element && element->isType(UIViewElement::kType))
        static_cast<UIViewElement*>(element)->getRect(frame);
    return frame;
}

// The entry over the object among the entry's direct sub-entries, filling them first.
GTreeEntry* subEntryOf(GTree* tree, GTreeEntry* parent, const CmObject* object)
{
    if (!tree || !parent || !object)
        return nullptr;
    tree->fillSubEntries(parent);
    return parent->findSubEntry(object);
}

} // namespace key_commands_dialog

//------------------------------------------------------------------------------------------------------------
// Construction

GCommandEditController::GCommandEditController(GCommandManager* manager, const char* templateName)
    : UDialogController(templateName), manager(manager), sets(CmRef<GAlternateKeySets>::adopt(new GAlternateKeySets())),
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
    if (changed && manager) {
        manager->refreshMenuKeys();
        manager->refreshMacroMenus();
    }
    values.removeAll();
}

bool GCommandEditController::hasSkinTemplate()
{
    UIWizard* wizard = UIWizard::getCurrent();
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
    CmCString text(kSkinText);
    text.replace('\'', '"');
    return wizard->loadDescriptionText(text.text()) && hasSkinTemplate();
}

void GCommandEditController::run()
{
    CmRef<GCommandEditController> alive(this);
    closing = false;
    runDialog(kDialogStyle, CmTranslation::translate("Key Commands"));
    // A modal run ends without "Before Close": its work is done here.
    dialogClosing();
    forgetViews();
}

void GCommandEditController::dialogClosing()
{
    if (GCommand* current = getSelectedCommand())
        GCommand::getLastCommand() = *current;
    if (commandViewer)
        commandViewer->removeDependent(this);
    if (keyInput)
        keyInput->removeDependent(this);
    if (!areMacroControlsShown())
        macroControls = nullptr;
}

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
// UHandler

CmObject* GCommandEditController::getObjectByName(const char* name) { return values.getObjectByName(name); }

bool GCommandEditController::testCondition(const char* name)
{
    if (name && std::strcmp(name, "macroCommands") == 0)
        return manager && manager->hasMacroSupport();
    return UDialogController::testCondition(name);
}

UHandler* GCommandEditController::getSubHandler(const char* name)
{
    if (!name || std::strcmp(name, "Preset") != 0)
        return UDialogController::getSubHandler(name);
    if (!presetController) {
        FPresetPool* pool = FPresetPool::instance();
        FPresetList* list =
            pool ? pool->getList(key_commands_dialog::kPresetList, key_commands_dialog::kFolderPresetList, nullptr) : nullptr;
        if (!list)
            return nullptr;
        presetController = new UPresetController(new UPresetListValue(0, list, &presetData));
    }
    return presetController;
}

UView* GCommandEditController::createView(UIElement* element, UIDescription*)
{
    if (!element || !element->isType(UIViewElement::kType) || !manager)
        return nullptr;
    const URect frame = key_commands_dialog::frameOf(element);
    if (key_commands_dialog::named(element, "commandTree") && !commandViewer) {
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, manager, GTree::kRetainData));
        commandInformer = CmRef<GCommandInformer>::adopt(new GCommandInformer(manager, tree));
        commandInformer->setOptions(commandInformer->getOptions() | GCommandInformer::kNoStoreColumn);
        tree->setExpanded(tree->getRoot(), true);
        auto view = new GTreeView(frame, commandInformer, key_commands_dialog::kTreeOptions, key_commands_dialog::kTreeStyle,
                                  key_commands_dialog::kTreeHeaderHeight);
        commandTree = view;
        commandViewer = view->getTreeViewer();
        commandViewer->addDependent(this);
        return view;
    }
    if (key_commands_dialog::named(element, "macroView") && !macroViewer) {
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, manager, GTree::kRetainData));
        macroInformer = CmRef<GMacroCommandInformer>::adopt(new GMacroCommandInformer(manager, tree, this));
        tree->setExpanded(tree->getRoot(), true);
        auto view = new GTreeView(frame, macroInformer, key_commands_dialog::kTreeOptions, key_commands_dialog::kTreeStyle,
                                  key_commands_dialog::kTreeHeaderHeight);
        view->setTitle(CmTranslation::translate("Macros"));
        macroViewer = view->getTreeViewer();
        return view;
    }
    if (key_commands_dialog::named(element, "keyList") && !keyList) {
        keyList = CmRef<UStringList>::adopt(
            new UStringList(frame, key_commands_dialog::kListStyle, 0, CmTranslation::translate("Keys")));
        keyList->setTarget(this, kKeyListTag);
        keyList->incRef();
        return keyList.get();
    }
    if (key_commands_dialog::named(element, "altKeySetList") && !setList) {
        setList = CmRef<UStringList>::adopt(
            new UStringList(frame, key_commands_dialog::kListStyle, 0, CmTranslation::translate("Alternative Key Sets")));
        setList->incRef();
        return setList.get();
    }
    if (key_commands_dialog::named(element, "keyInput") && !keyInput) {
        keyInput = CmRef<UKeyCodeEdit>::adopt(new UKeyCodeEdit(frame, 1));
        keyInput->addDependent(this);
        keyInput->incRef();
        return keyInput.get();
    }
    return nullptr;
}

UView* GCommandEditController::viewCreated(UView* view, UIElement* element)
{
    if (key_commands_dialog::named(element, "showMacros"))
        showMacrosView = view;
    else if (key_commands_dialog::named(element, "macroControls"))
        macroControls = view;
    return view;
}

void GCommandEditController::templateBuilt(UView*, UIElement* element)
{
    if (!key_commands_dialog::named(element, getTemplateName().text()))
        return;
    if (macroControls && macroControls->getParent()) {
        macroParent = macroControls->getParent();
        moveMacroControls(false);
    }
    if (showMacrosView)
        showMacrosView->setTitle(CmTranslation::translate("Show Macros"));
}

//------------------------------------------------------------------------------------------------------------
// Showing and hiding the macro controls

bool GCommandEditController::areMacroControlsShown() const { return macroControls && macroControls->getParent(); }

void GCommandEditController::showMacroControls(bool show)
{
    if (!macroControls || !macroParent || show == areMacroControlsShown())
        return;
    moveMacroControls(show);
    if (showMacrosView)
        showMacrosView->setTitle(CmTranslation::translate(show ? "Hide Macros" : "Show Macros"));
}

void GCommandEditController::moveMacroControls(bool show)
{
    UScheme* scheme = UScheme::getCurrent();
    const int32 spacing = scheme ? scheme->getMetric(0) : 6;
    const int32 direction = UView::kShiftVertical | UView::kShiftForward;
    UWindow* window = macroParent->getWindow();
    if (show)
        followParentSize();
    const int32 height = (show ? macroPlace : macroControls->getFrame()).getHeight();
    const int32 change = (show ? 1 : -1) * (height + spacing);
    if (!show) {
        macroPlace = macroControls->getFrame();
        parentSize = macroParent->getSize();
        macroParent->removeViewShifting(macroControls, spacing, direction);
        macroControls->decRef(); // the parent's reference came back: held here alone while hidden
    }
    // The parent grows or shrinks at its bottom; its other views stay where they are.
    {
        ULayoutHold hold(macroParent);
        if (window && window != macroParent.get()) {
            UPoint size;
            window->getWindowSize(size);
            URect limits;
            window->getSizeLimits(limits);
            limits.top += change;
            if (show)
                window->setSizeLimits(limits);
            window->setWindowSize(UPoint(size.h, size.v + change));
            if (!show)
                window->setSizeLimits(limits);
        } else {
            URect frame(macroParent->getFrame());
            frame.bottom += change;
            macroParent->setFrame(frame, false);
        }
    }
    // The hidden controls move as they would in the parent (no size message comes without a window).
    followParentSize();
    if (show) {
        macroControls->setFrame(macroPlace, false);
        macroControls->incRef(); // for the parent
        macroParent->insertViewShifting(macroControls.get(), spacing, direction);
    }
    if (window)
        window->invalidate();
}

void GCommandEditController::followParentSize()
{
    if (!macroParent)
        return;
    const URect now(macroParent->getSize());
    const int32 dx = now.getWidth() - parentSize.getWidth();
    const int32 dy = now.getHeight() - parentSize.getHeight();
    parentSize = now;
    const int32 attach = macroControls ? macroControls->getAttach() : 0;
    if (attach & UView::kAttachRight) {
        macroPlace.right += dx;
        if (!(attach & UView::kAttachLeft))
            macroPlace.left += dx;
    }
    if (attach & UView::kAttachBottom) {
        macroPlace.bottom += dy;
        if (!(attach & UView::kAttachTop))
            macroPlace.top += dy;
    }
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
        if (action && action->getCategory() == "File" && action->getName() == "Key Commands") {
            closeDialog();
            return 1;
        }
    }
    return UDialogController::handleMessage(message);
}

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
        if (!closing) {
            closing = true;
            closeDialog();
            if (manager)
                manager->saveKeyCommands();
        }
        return;
    case kShowMacrosTag:
        showMacroControls(!areMacroControlsShown());
        return;
    case kStorageFilterTag:
        setStorageFilter(value->getValue() > 0);
        return;
    case kSearchTextTag:
        search();
        return;
    case kKeyListTag:
    case kAssignedCommandTag:
        return;
    default:
        break;
    }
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

//------------------------------------------------------------------------------------------------------------
// Selection, the key list and the assigned command

GCommand* GCommandEditController::getSelectedCommand() const
{
    GTreeEntry* entry = commandViewer ? commandViewer->getCurrentEntry() : nullptr;
    return entry ? cmCast<GCommand>(entry->getDataObject()) : nullptr;
}

bool GCommandEditController::selectCommand(GCommand* command)
{
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!command || !tree || !commandViewer || !manager)
        return false;
    GTreeEntry* category = key_commands_dialog::subEntryOf(tree, tree->getRoot(), manager->findCategory(command->getCategory().text()));
    GTreeEntry* entry = key_commands_dialog::subEntryOf(tree, category, command);
    if (!entry)
        return false;
    tree->setExpanded(category, true);
    commandViewer->showEntryRow(entry, false, true);
    refillKeyList();
    return true;
}

void GCommandEditController::refillKeyList()
{
    if (!keyList)
        return;
    keyList->removeAll();
    GCommand* command = getSelectedCommand();
    CmArray bindings(0, 4);
    if (!command || !manager ||
        !manager->getKeyCommands(command->getCategory().text(), command->getName().text(), bindings))
        return;
    for (int32 i = 0; i < bindings.getCount(); ++i)
        keyList->appendString(editorKeyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey()).text());
    keyList->selectRow(0);
}

void GCommandEditController::showAssignedCommand()
{
    auto assigned = static_cast<UStringValue*>(getValue(kAssignedCommandTag));
    if (assigned && keyInput && manager)
        assigned->setText(keyOwnerText(*manager, keyInput->key).text());
}

//------------------------------------------------------------------------------------------------------------
// Keys

void GCommandEditController::assignKey()
{
    CmRef<GCommand> command(getSelectedCommand());
    if (!keyList || !keyInput || !command || !manager)
        return;
    const UKeyCode key = keyInput->key;
    const CmCString text = editorKeyText(key);
    if (text.isEmpty())
        return;
    for (int32 i = 0; i < keyList->getStringCount(); ++i)
        if (keyList->getString(i).compare(text.text()) == 0)
            return;
    if (!takeKeyFromOtherCommand(*manager, key))
        return;
    manager->addKeyCommand(command->getCategory().text(), command->getName().text(), key);
    manager->updateMenuKeys(command.get(), firstKeyOf(*manager, command.get()));
    changed = true;
    if (commandViewer)
        commandViewer->invalidate();
    refillKeyList();
    showAssignedCommand();
}

void GCommandEditController::removeKey()
{
    const int32 row = keyList ? keyList->getSelectedIndex() : -1;
    if (!manager || row < 0 || row >= keyList->getStringCount())
        return;
    const CmCString text = keyList->getString(row);
    if (!askToRemoveKey(text.text()) || !removeShownKey(*manager, text.text()))
        return;
    keyList->removeString(row);
    changed = true;
    if (GCommand* command = getSelectedCommand())
        manager->updateMenuKeys(command, firstKeyOf(*manager, command));
    if (commandViewer)
        commandViewer->invalidate();
    if (keyInput && keyInput->getText().compare(text.text()) == 0) {
        keyInput->key = UKeyCode();
        keyInput->setText("");
        keyInput->signal(UKeyCodeEdit::kKeyTaken);
    }
}

void GCommandEditController::resetCurrent()
{
    GCommand* command = getSelectedCommand();
    if (!command || !manager)
        return;
    resetKeysOf(*manager, *command, false);
    refresh(false);
}

void GCommandEditController::resetAll()
{
    if (manager && askToResetAllKeys(*manager))
        refresh(true);
}

void GCommandEditController::findCommandFromKey()
{
    if (!keyInput || !manager || editorKeyText(keyInput->key).isEmpty())
        return;
    GKeyCommand* binding = manager->findKeyCommand(keyInput->key);
    if (binding)
        selectCommand(manager->findCommand(binding->getCategory().text(), binding->getName().text()));
}

bool GCommandEditController::importKeyFile()
{
    if (!manager || !importKeyCommands(*manager))
        return false;
    refresh(true);
    return true;
}

void GCommandEditController::refresh(bool withMacroTree)
{
    if (withMacroTree)
        refreshMacroTrees();
    changed = true;
    if (commandViewer)
        commandViewer->invalidate();
    refillKeyList();
    showAssignedCommand();
}

void GCommandEditController::refreshMacroTrees()
{
    UWindow* window = commandViewer ? commandViewer->getWindow() : nullptr;
    UWindowUpdateLock lock(window);
    // The command tree keeps its selection when the command is still there.
    CmRef<GCommand> selected(getSelectedCommand());
    if (macroInformer && macroInformer->getTree())
        macroInformer->entryChanged(macroInformer->getTree()->getRoot(), true, true);
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!tree || !manager)
        return;
    GCommandCategory* macros = manager->findCategory(key_commands_dialog::kMacroCategory);
    GTreeEntry* entry = macros ? tree->getRoot()->findSubEntry(macros) : nullptr;
    commandInformer->entryChanged(entry ? entry : tree->getRoot(), true, true);
    if (selected && getSelectedCommand() != selected.get())
        selectCommand(selected);
}

//------------------------------------------------------------------------------------------------------------
// Search and the "Store" column

void GCommandEditController::search()
{
    auto text = static_cast<UStringValue*>(getValue(kSearchTextTag));
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!text || text->getText().isEmpty() || !tree || !commandViewer)
        return;
    const bool wasSensitive = CmStringBuffer::isCaseSensitiveDefault();
    CmStringBuffer::setCaseSensitiveDefault(false);
    CmRegularExpression matcher(UCommandSearchDialog::searchPattern(text->getText().text()).text(), false);
    tree->fillAll();
    GTreeEntry* selected = getSelectedCommand() ? commandViewer->getCurrentEntry() : nullptr;
    GTreeEntry* found = nullptr;
    for (int32 pass = 0; pass < 2 && !found; ++pass) {
        bool skipping = pass == 0 && selected;
        CmCString previousCategory;
        bool first = true;
        for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone() && !found;) {
            GTreeEntry* entry = it.next();
            GCommand* command = cmCast<GCommand>(entry->getDataObject());
            if (!command)
                continue;
            const bool newCategory = first || !(command->getCategory() == previousCategory);
            first = false;
            previousCategory = command->getCategory();
            if (skipping) {
                skipping = entry != selected;
                continue;
            }
            GCommandCategory* category = newCategory ? manager->findCategory(command->getCategory().text()) : nullptr;
            if (matcher.match(command->getTitle().text()) || (category && matcher.match(category->getTitle().text())))
                found = entry;
        }
        if (!selected)
            break;
    }
    CmStringBuffer::setCaseSensitiveDefault(wasSensitive);
    if (found) {
        commandViewer->showEntryRow(found, false, true);
        refillKeyList();
    }
}

void GCommandEditController::setStorageFilter(bool shown)
{
    if (!commandInformer || !commandViewer)
        return;
    UWindow* window = commandViewer->getWindow();
    UWindowUpdateLock lock(window);
    uint32 options = commandInformer->getOptions();
    options = shown ? (options & ~uint32(GCommandInformer::kNoStoreColumn)) : (options | GCommandInformer::kNoStoreColumn);
    commandInformer->setOptions(options);
    auto columns = CmRef<UColumnList>::adopt(new UColumnList(3));
    commandInformer->setupColumns(nullptr, columns, 0);
    if (commandTree)
        commandTree->setColumns(columns); // the header too
    else
        commandViewer->setColumnList(columns);
    const uint32 lines = GTreeViewerBase::kColumnLines | GTreeViewerBase::kRowLines;
    const uint32 viewerOptions = commandViewer->getViewerOptions();
    commandViewer->setViewerOptions(shown ? (viewerOptions | lines) : (viewerOptions & ~lines));
    commandViewer->invalidate();
}

bool GCommandEditController::collectKeyCommands(FAttributes& attributes)
{
    if (!manager)
        return false;
    GTree* tree = commandInformer ? commandInformer->getTree() : nullptr;
    if (!tree || commandInformer->hasOption(GCommandInformer::kNoStoreColumn))
        return GAlternateKeySets::collectKeyCommands(*manager, attributes, nullptr);
    CmArray marked(0, 16);
    for (GTreeIterator it(tree, GTreeIterator::kAll); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (entry->hasFlag(GTreeEntry::kMarked))
            if (GCommand* command = cmCast<GCommand>(entry->getDataObject()))
                marked.add(command);
    }
    return GAlternateKeySets::collectKeyCommands(*manager, attributes, &marked);
}

//------------------------------------------------------------------------------------------------------------
// Alternate key sets

void GCommandEditController::refreshAlternateSetList()
{
    if (!setList)
        return;
    sets->refresh();
    setList->removeAll();
    for (int32 i = 0; i < sets->getCount(); ++i)
        setList->appendString(sets->getName(i).text());
}

bool GCommandEditController::storeAlternateSet()
{
    CmCString name;
    if (!UCommonDialog::askText(CmTranslation::translate("Name"), CmTranslation::translate("Name"), "", name, nullptr))
        return false;
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    if (!collectKeyCommands(*attributes) || !sets->storeSet(name.text(), *attributes))
        return false;
    refreshAlternateSetList();
    return true;
}

bool GCommandEditController::deleteAlternateSet()
{
    const int32 row = setList ? setList->getSelectedIndex() : -1;
    if (row < 0)
        return false;
    // The row means the set file it showed, even when the folder changed since.
    const bool removed = sets->removeSet(row);
    refreshAlternateSetList();
    return removed;
}

bool GCommandEditController::loadAlternateSet()
{
    const int32 row = setList ? setList->getSelectedIndex() : -1;
    if (row < 0 || !manager || !sets->loadSet(row, *manager))
        return false;
    refresh(true);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Macros

bool GCommandEditController::selectMacroEntry(GTreeEntry* entry)
{
    if (!entry || !macroViewer)
        return false;
    macroViewer->showEntryRow(entry, false, true);
    return true;
}

bool GCommandEditController::newMacro()
{
    GMacroCommand* macro = manager ? makeNewMacro(*manager) : nullptr;
    if (!macro)
        return false;
    changed = true;
    refreshMacroTrees();
    GTree* tree = macroInformer ? macroInformer->getTree() : nullptr;
    GTreeEntry* entry = tree ? key_commands_dialog::subEntryOf(tree, tree->getRoot(), macro) : nullptr;
    if (selectMacroEntry(entry))
        macroViewer->startEntryRename(entry);
    return true;
}

bool GCommandEditController::deleteMacro()
{
    GTreeEntry* entry = macroViewer ? macroViewer->getCurrentEntry() : nullptr;
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (!entry || !parent || !manager)
        return false;
    CmRef<GTreeEntry> held(entry);
    CmRef<CmObject> data(entry->getDataObject());
    GTreeEntry* neighbour = entry->nextSibling() ? entry->nextSibling() : entry->previousSibling();
    selectMacroEntry(neighbour ? neighbour : parent);
    if (GMacroCommand* macro = cmCast<GMacroCommand>(parent->getDataObject())) {
        // A step: the one at the entry's place goes, others of the same command stay.
        int32 index = 0;
        for (GTreeEntry* e = parent->getFirstSubEntry(); e && e != entry; e = e->nextSibling())
            ++index;
        if (!macro->removeCommandAt(index))
            return false;
        changed = true;
        macroInformer->entryChanged(parent, true, true);
        return true;
    }
    GMacroCommand* macro = cmCast<GMacroCommand>(data.get());
    if (!macro)
        return false;
    const CmCString name(macro->getName());
    manager->removeCommand(key_commands_dialog::kMacroCategory, name.text());
    changed = true;
    refreshMacroTrees();
    if (GTree* tree = macroInformer->getTree())
        selectMacroEntry(tree->getRoot()->getFirstSubEntry());
    return true;
}

bool GCommandEditController::addToMacro()
{
    GTreeEntry* entry = macroViewer ? macroViewer->getCurrentEntry() : nullptr;
    GTreeEntry* parent = entry ? entry->getParentEntry() : nullptr;
    if (!entry || !parent || !manager)
        return false;
    GTreeEntry* macroEntry = entry;
    int32 insertAt = -1;
    if (cmCast<GMacroCommand>(parent->getDataObject())) {
        // A step: the new one goes right behind it.
        macroEntry = parent;
        insertAt = 1;
        for (GTreeEntry* e = parent->getFirstSubEntry(); e && e != entry; e = e->nextSibling())
            ++insertAt;
    }
    CmRef<GMacroCommand> macro(cmCast<GMacroCommand>(macroEntry->getDataObject()));
    CmRef<GCommand> step(getSelectedCommand());
    // The macro itself is refused with the message too.
    if (!macro || !step || !acceptsMacroStep(macro, step))
        return false;
    const bool added = insertAt < 0 ? macro->appendCommand(step) : macro->insertCommandAt(insertAt, step);
    if (!added)
        return false;
    changed = true;
    const bool wasExpanded = macroEntry->isExpanded();
    macroInformer->entryChanged(macroEntry, true, true);
    GTree* tree = macroInformer->getTree();
    if (insertAt < 0 && !wasExpanded && tree)
        tree->setExpanded(macroEntry, true);
    tree->fillSubEntries(macroEntry);
    selectMacroEntry(macroEntry->getSubEntryAt(insertAt < 0 ? macro->getStepCount() - 1 : insertAt));
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Presets

CmObject* CM_COMCALL GCommandEditController::KeyCommandPresets::createPresetObject(uint32)
{
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    if (!owner->collectKeyCommands(*attributes))
        return nullptr;
    return attributes.detach();
}

void CM_COMCALL GCommandEditController::KeyCommandPresets::applyPresetObject(uint32, CmObject* object)
{
    FAttributes* attributes = cmCast<FAttributes>(object);
    if (!attributes || !owner->manager)
        return;
    CmRef<GCommandEditController> alive(owner);
    owner->manager->restoreAttributes(*attributes);
    owner->refresh(true);
}
