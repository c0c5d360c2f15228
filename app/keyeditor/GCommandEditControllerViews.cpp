// The skin-built key-command editor: its template, the views it makes for the template, and the macro
// controls shown and hidden as a whole.
#include "app/keyeditor/GCommandEditController.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/keyeditor/GCommandInformer.h"
#include "app/keyeditor/GMacroCommandInformer.h"
#include "app/keyeditor/UKeyCodeEdit.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetController.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/trees/GTree.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/ULayoutHold.h"
#include "ui/views/layout/UView.h"
#include "ui/views/tables/UStringList.h"

#include <cstring>

// Must match the name of the main template in the skin text below. The view names there are
// likewise the ones that createView and viewCreated compare with, so both sides have to be renamed
// together.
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

// Names the list in the preset pool. It equals the template's name, but the two are used
// independently.
const char* const kPresetList = "KeyCommands";
const int32 kFolderPresetList = 2;
// The trees: the root hidden, a column header; both scroll bars and a field frame; the header's height.
const uint32 kTreeOptions = 6;
const int32 kTreeStyle = 19;
const int32 kTreeHeaderHeight = 16;
const uint64 kListStyle = 0x180012;

// A null element matches no name, so callers need no test of their own.
bool named(UIElement* element, const char* name) { return element && element->getName().compare(name) == 0; }

URect frameOf(UIElement* element)
{
    // An element that is null or not a view element leaves the frame as its constructor made it.
    URect frame;
    if (element && element->isType(UIViewElement::kType))
        static_cast<UIViewElement*>(element)->getRect(frame);
    return frame;
}

} // namespace key_commands_dialog

//------------------------------------------------------------------------------------------------------------
// UHandler

CmObject* GCommandEditController::getObjectByName(const char* name) { return values.getObjectByName(name); }

bool GCommandEditController::testCondition(const char* name)
{
    // Answers the two variants in the skin text. Without macro support neither the "Show Macros"
    // switch nor the macro controls are built, so their pointers stay null and the code that uses
    // them has to test for that.
    if (name && std::strcmp(name, "macroCommands") == 0)
        return manager && manager->hasMacroSupport();
    return UDialogController::testCondition(name);
}

UHandler* GCommandEditController::getSubHandler(const char* name)
{
    // "Preset" is the name that the KeyCommandPresets view carries as its data attribute in the
    // skin text.
    if (!name || std::strcmp(name, "Preset") != 0)
        return UDialogController::getSubHandler(name);
    // The controller is made on the first request and returned again on later ones. If the pool or
    // the list is missing nothing is remembered, so a later request tries again.
    if (!presetController) {
        FPresetPool* pool = FPresetPool::instance();
        FPresetList* list =
            pool ? pool->getList(key_commands_dialog::kPresetList, key_commands_dialog::kFolderPresetList, nullptr) : nullptr;
        if (!list)
            return nullptr;
        presetController = new UPresetController(new UPresetListValue(0, list, &presetData), getWizard());
    }
    return presetController;
}

UView* GCommandEditController::createView(UIElement* element, UIDescription*)
{
    // The views made here all work on the manager's commands or keys, so none is made without a
    // manager.
    if (!element || !element->isType(UIViewElement::kType) || !manager)
        return nullptr;
    const URect frame = key_commands_dialog::frameOf(element);
    // The test of the member beside each name lets every view be made once. A second element of
    // the same name falls through to the null at the end.
    if (key_commands_dialog::named(element, "commandTree") && !commandViewer) {
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, manager, GTree::kRetainData));
        commandInformer = CmRef<GCommandInformer>::adopt(new GCommandInformer(manager, tree));
        // The store column starts hidden. While this option is set, collectKeyCommands passes no
        // selection of commands and ignores marks in the tree.
        commandInformer->setOptions(commandInformer->getOptions() | GCommandInformer::kNoStoreColumn);
        // The root has no row of its own, so nobody could open it by hand. Expanded here, it lets
        // its sub-entries show.
        tree->setExpanded(tree->getRoot(), true);
        auto view = new GTreeView(frame, commandInformer, key_commands_dialog::kTreeOptions, key_commands_dialog::kTreeStyle,
                                  key_commands_dialog::kTreeHeaderHeight);
        commandTree = view;
        commandViewer = view->getTreeViewer();
        // Makes the controller a dependent of the command tree's viewer. The macro tree's viewer
        // gets none here; its current entry is read when a macro button needs it.
        commandViewer->addDependent(this);
        return view;
    }
    if (key_commands_dialog::named(element, "macroView") && !macroViewer) {
        auto tree = CmRef<GTree>::adopt(new GTree(nullptr, manager, GTree::kRetainData));
        // Besides the manager and the tree, this informer is given the controller itself, unlike
        // the one for the command tree.
        macroInformer = CmRef<GMacroCommandInformer>::adopt(new GMacroCommandInformer(manager, tree, this));
        tree->setExpanded(tree->getRoot(), true);
        auto view = new GTreeView(frame, macroInformer, key_commands_dialog::kTreeOptions, key_commands_dialog::kTreeStyle,
                                  key_commands_dialog::kTreeHeaderHeight);
        view->setTitle(CmTranslation::translate("Macros"));
        macroViewer = view->getTreeViewer();
        return view;
    }
    if (key_commands_dialog::named(element, "keyList") && !keyList) {
        // adopt() takes the reference that new gives, and it belongs to the member. The incRef()
        // below adds a second one for the parent that receives the returned view, so the list
        // outlives neither holder wrongly. The set list and the key field do the same.
        keyList = CmRef<UStringList>::adopt(
            new UStringList(frame, key_commands_dialog::kListStyle, 0, CmTranslation::translate("Keys")));
        keyList->setTarget(this, kKeyListTag);
        keyList->incRef();
        return keyList.get();
    }
    if (key_commands_dialog::named(element, "altKeySetList") && !setList) {
        setList = CmRef<UStringList>::adopt(
            new UStringList(frame, key_commands_dialog::kListStyle, 0, CmTranslation::translate("Alternative Key Sets")));
        // No target is set for this list: its selected row is read only when a set is deleted or
        // loaded.
        setList->incRef();
        return setList.get();
    }
    if (key_commands_dialog::named(element, "keyInput") && !keyInput) {
        keyInput = CmRef<UKeyCodeEdit>::adopt(new UKeyCodeEdit(frame, 1));
        // The key field reports to the controller as a dependent, not through a target and tag as
        // the key list does.
        keyInput->addDependent(this);
        keyInput->incRef();
        return keyInput.get();
    }
    return nullptr;
}

UView* GCommandEditController::viewCreated(UView* view, UIElement* element)
{
    // Only remembers the two views for later and returns the view unchanged. Their names come from
    // the skin text.
    if (key_commands_dialog::named(element, "showMacros"))
        showMacrosView = view;
    else if (key_commands_dialog::named(element, "macroControls"))
        macroControls = view;
    return view;
}

void GCommandEditController::templateBuilt(UView*, UIElement* element)
{
    // Building a nested template can report here too, so only the controller's own template goes
    // on.
    if (!key_commands_dialog::named(element, getTemplateName().text()))
        return;
    // The template is built with the controls in place, and they are hidden here so that the
    // editor opens without them. The parent has to be remembered first, since moveMacroControls
    // works on it and hidden controls have no parent to ask.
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
    // Asking for the present state does nothing. Otherwise the height would be added or taken away
    // twice and the references would no longer balance.
    if (!macroControls || !macroParent || show == areMacroControlsShown())
        return;
    moveMacroControls(show);
    if (showMacrosView)
        showMacrosView->setTitle(CmTranslation::translate(show ? "Hide Macros" : "Show Macros"));
}

// Hiding records the place of the controls, takes them out of the parent and shrinks it. Showing
// works in the other order: the parent grows first and the controls go in afterwards. While they
// are hidden, macroPlace and parentSize are all that is known of their position, and
// followParentSize keeps both current.
void GCommandEditController::moveMacroControls(bool show)
{
    UScheme* scheme = UScheme::getCurrent();
    const int32 spacing = scheme ? scheme->getMetric(0) : 6;
    const int32 direction = UView::kShiftVertical | UView::kShiftForward;
    UWindow* window = macroParent->getWindow();
    // The parent may have been resized while the controls were hidden, so their place is brought
    // up to date before its height is used.
    if (show)
        followParentSize();
    // Hidden controls are measured by the remembered place, visible ones by their real frame.
    const int32 height = (show ? macroPlace : macroControls->getFrame()).getHeight();
    // With the skin's height of 164 and a spacing of 6, change is -170 on hiding and 170 on
    // showing, so a parent 580 high goes to 410 and back.
    const int32 change = (show ? 1 : -1) * (height + spacing);
    if (!show) {
        // Place and parent size are recorded together and before anything is resized, because
        // followParentSize later works from the difference to this size.
        macroPlace = macroControls->getFrame();
        parentSize = macroParent->getSize();
        macroParent->removeViewShifting(macroControls, spacing, direction);
        macroControls->decRef(); // the parent's reference came back: held here alone while hidden
    }
    // The parent grows or shrinks at its bottom; its other views stay where they are.
    {
        // The braces end the hold before the controls are placed below.
        ULayoutHold hold(macroParent);
        // When the parent lies inside a window, the window is resized and the parent is expected
        // to follow. Without a window, or when the parent is the window itself, the parent's own
        // frame is changed.
        if (window && window != macroParent.get()) {
            UPoint size;
            window->getWindowSize(size);
            URect limits;
            window->getSizeLimits(limits);
            // The top of the limits is the smallest height allowed. It moves by the same amount as
            // the window, so the room left for shrinking stays the same.
            limits.top += change;
            if (show)
                window->setSizeLimits(limits);
            // Only the height changes; a width the user has chosen is kept.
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
    // The controls get their frame before they are inserted, and by now that place fits the grown
    // parent.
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
    // The differences are taken from the size recorded last, not from the original one, so each
    // call adds only what has changed since the call before.
    const int32 dx = now.getWidth() - parentSize.getWidth();
    const int32 dy = now.getHeight() - parentSize.getHeight();
    // Recording the new size makes a second call without a resize add nothing.
    parentSize = now;
    const int32 attach = macroControls ? macroControls->getAttach() : 0;
    // Attached right and left, the place stretches: when the parent goes from 640 to 700 wide,
    // right moves from 630 to 690 and left stays at 10. Attached right only, both edges move and
    // the width is kept.
    if (attach & UView::kAttachRight) {
        macroPlace.right += dx;
        if (!(attach & UView::kAttachLeft))
            macroPlace.left += dx;
    }
    // The controls are attached to the bottom but not the top, so they move without changing
    // height. Hiding makes dy -170 and takes 406..570 to 236..400; showing adds 170 again and
    // brings them back to 406..570.
    if (attach & UView::kAttachBottom) {
        macroPlace.bottom += dy;
        if (!(attach & UView::kAttachTop))
            macroPlace.top += dy;
    }
}
