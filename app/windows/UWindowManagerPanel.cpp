/*
 * Connects the skin template's buttons, switches and two tables to the window manager. The
 * constructor makes one named value per control before the template is built, because the skin
 * builder asks the handler for values and list views while it builds. A control's change comes
 * back through update() to valueChanged(), which picks an operation by tag and calls the manager.
 * The manager's own changes arrive through the same update() and bring both lists up to date. The
 * list and label pointers stay null when the template lacks those elements, so the operations
 * check them.
 */
#include "app/windows/UWindowManagerPanel.h"

#include "app/windows/UWindowLayoutListDef.h"
#include "app/windows/UWindowManager.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/ULabel.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <vector>

CM_REGISTER_CLASS(UWindowManagerPanel, 0);

// The same name is written out in kTemplateText. The two have to agree, or open() loads a text in
// which buildFromTemplate() finds no template.
const char* const UWindowManagerPanel::kTemplateName = "WindowManagerPanel";

namespace window_manager_panel {

const char* const kPanelSettingsGroup = "Window Manager";
const char* const kKeepOpenKey = "Keep Open";
const uint64 kListStyle = 0x908001A;
const uint16 kColumnFlags = 2;

// The panel's look when the skin has none of its own.
const char* const kTemplateText =
    "<skin><templates>"
    "<template name=\"WindowManagerPanel\" size=\"0,0,440,420\">"
    "<label title=\"Workspaces\" size=\"10,6,320,18\" attach=\"left top\"/>"
    "<view name=\"workspaceList\" size=\"10,26,320,150\" attach=\"left right top\"/>"
    "<button name=\"newWorkspace\" title=\"New\" size=\"340,26,90,20\" attach=\"right top\"/>"
    "<button name=\"removeWorkspace\" title=\"Remove\" size=\"340,52,90,20\" attach=\"right top\"/>"
    "<button name=\"activateWorkspace\" title=\"Activate\" size=\"340,78,90,20\" attach=\"right top\"/>"
    "<button name=\"workspace2layout\" title=\"To Presets\" size=\"340,104,90,20\" attach=\"right top\"/>"
    "<label name=\"layoutsTitle\" title=\"Workspace Presets (Global)\" size=\"10,184,320,18\" attach=\"left top\"/>"
    "<view name=\"layoutList\" size=\"10,204,320,130\" attach=\"all\"/>"
    "<button name=\"newLayout\" title=\"New\" size=\"340,204,90,20\" attach=\"right top\"/>"
    "<button name=\"removeLayout\" title=\"Remove\" size=\"340,230,90,20\" attach=\"right top\"/>"
    "<button name=\"restoreLayout\" title=\"Restore\" size=\"340,256,90,20\" attach=\"right top\"/>"
    "<button name=\"layout2workspace\" title=\"To Workspaces\" size=\"340,282,90,20\" attach=\"right top\"/>"
    "<checkbox name=\"useIDs\" title=\"Use IDs\" size=\"10,342,200,18\" attach=\"left bottom\"/>"
    "<checkbox name=\"projectLayouts\" title=\"Presets in Project\" size=\"10,362,200,18\" attach=\"left bottom\"/>"
    "<checkbox name=\"autoInstantiateLayouts\" title=\"Presets Become Workspaces\" size=\"10,382,200,18\""
    " attach=\"left bottom\"/>"
    "<checkbox name=\"keepOpen\" title=\"Keep Open\" size=\"220,342,110,18\" attach=\"left bottom\"/>"
    "<button name=\"ok\" title=\"OK\" size=\"340,390,90,20\" attach=\"right bottom\"/>"
    "</template>"
    "</templates></skin>";

// The selected rows of a list, first to last.
std::vector<int32> selectedRows(UMatrixView* list)
{
    // A copy of the row numbers, so that callers can change the manager's lists, and with them the
    // view's selection, while they walk through it.
    std::vector<int32> rows;
    // A null list ends the loop at once and gives an empty result.
    for (int32 row = 0; list && row < list->getRowCount(); ++row)
        if (list->isRowSelected(row))
            rows.push_back(row);
    return rows;
}

} // namespace window_manager_panel

using namespace window_manager_panel;

UWindowManagerPanel::UWindowManagerPanel()
    : UPanel(URect(100, 100, 400, 400), kPanelStyle, CmTranslation::translate("Organize Workspaces")), handler(this),
      manager(UWindowManager::getInstance())
{
    // Each name has to match a control's name in the template and each tag a case in
    // valueChanged(): "newWorkspace" gives tag 0, which leads to addEntry(true).
    static const struct {
        int32 tag;
        const char* name;
    } kValues[] = {
        {kNewWorkspace, "newWorkspace"}, {kRemoveWorkspace, "removeWorkspace"},
        {kActivateWorkspace, "activateWorkspace"}, {kNewLayout, "newLayout"}, {kRemoveLayout, "removeLayout"},
        {kRestoreLayout, "restoreLayout"}, {kWorkspaceToLayout, "workspace2layout"},
        {kLayoutToWorkspace, "layout2workspace"}, {kOk, "ok"}, {kUseIds, "useIDs"}, {kKeepOpen, "keepOpen"},
        {kProjectLayouts, "projectLayouts"}, {kAutoInstantiate, "autoInstantiateLayouts"},
    };
    for (const auto& v : kValues)
        values.addBoolValue(this, v.tag, v.name);
    // The option switches start from the manager's flags, so the check boxes show the state that
    // is in force.
    values.setIntValue(kUseIds, manager->hasFlag(UWindowManager::kUseLayoutIds) ? 1 : 0);
    values.setIntValue(kKeepOpen, 1);
    values.setIntValue(kProjectLayouts, manager->hasFlag(UWindowManager::kUseProjectLayouts) ? 1 : 0);
    values.setIntValue(kAutoInstantiate, manager->hasFlag(UWindowManager::kAutoInstantiate) ? 1 : 0);
    // Comes after the values are filled: the build looks them up by name, and createListView()
    // passes the Keep Open value on to the list definitions.
    buildFromTemplate();
    // Registered last, so that the manager's changes meet a panel whose lists are already built.
    manager->addDependent(this);
}

UWindowManagerPanel::~UWindowManagerPanel()
{
    // The switch is read here because removeAll() below drops the values.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->setInt(kPanelSettingsGroup, kKeepOpenKey, values.getIntValue(kKeepOpen));
    manager->removeDependent(this);
    // Controls may hold the values longer: they no longer reach this panel.
    values.setAllTargets(nullptr);
    values.removeAll();
}

const char* UWindowManagerPanel::getBuiltInTemplateText() { return kTemplateText; }

void UWindowManagerPanel::buildFromTemplate()
{
    UIWizard* wizard = UIWizard::getCurrent();
    // The wizard calls back into the handler during this call; that is where workspaceList,
    // layoutList and layoutsTitle are set.
    UView* view = wizard ? wizard->createView(kTemplateName, &handler, nullptr) : nullptr;
    if (!view)
        return;
    addView(view); // takes over the reference
    const URect& made = view->getFrame();
    // The window takes the template's size before the view is attached to all sides. The other way
    // round, growing from the constructor's 300 by 300 to the built-in 440 by 420 would stretch
    // the view as well.
    setWindowSize(UPoint(made.getWidth(), made.getHeight()));
    view->setAttach(kAttachAll);
    UScheme* scheme = getScheme() ? getScheme() : UScheme::getCurrent();
    if (!scheme)
        return;
    const int32 m0 = scheme->getMetric(UScheme::kMetricMargin);
    const int32 m1 = scheme->getMetric(UScheme::kMetricButtonHeight);
    const int32 m2 = scheme->getMetric(UScheme::kMetricButtonWidth);
    const int32 m9 = scheme->getMetric(UScheme::kMetricCheckBoxHeight);
    // Smallest width, smallest height, largest width, largest height. With a margin of 10, buttons
    // of 80 by 20 and check boxes 18 high, this gives 3 * 100 + 60 = 360, 2 * (18 + 60 + 20) + 150
    // = 346, 6 * 100 + 100 + 20 = 720 and kMaxHeight.
    setSizeLimits(URect(3 * (m2 + 20) + 6 * m0, 2 * (m9 + 6 * m0 + m1) + 150, 6 * (m2 + 20) + 10 * m0 + 20, kMaxHeight));
}

void UWindowManagerPanel::open()
{
    UController* controller = UController::getInstance();
    UDesktop* desktop = controller ? controller->getDesktop() : nullptr;
    if (!desktop)
        return;
    // Keeps open() to one panel: it is looked up by class name with no model, and a second call
    // only activates it.
    if (UWindow* shown = desktop->findWindowForModel(staticClassName(), nullptr)) {
        shown->activateWindow();
        return;
    }
    UIWizard* wizard = UIWizard::getCurrent();
    UIDescription* description = wizard->peekDescription();
    const bool known = description && description->findTemplate(kTemplateName);
    // A template from the skin takes precedence. If the built-in text fails to load there is
    // nothing to build from, so no panel is made.
    if (!known && !wizard->loadDescriptionText(kTemplateText))
        return;
    auto panel = new UWindowManagerPanel(); // holds itself until it closes
    // Tells close() that the reference from new is the panel's own to give back. A panel
    // constructed elsewhere keeps this false, and its creator keeps the reference.
    panel->holdsItself = true;
    panel->show();
    controller->focusWindow(panel);
}

void UWindowManagerPanel::close()
{
    // Without this reference the base class's close or the decRef() below could destroy the panel
    // while this method still uses its members.
    CmRef<UWindowManagerPanel> alive(this);
    UPanel::close();
    if (holdsItself) {
        // Cleared before the release, so that a second close() does not give the reference back
        // twice.
        holdsItself = false;
        decRef();
    }
}

//--- Lists.

UMatrixView* UWindowManagerPanel::createListView(const URect& frame, bool workspaces)
{
    // The columns' order has to agree with the column numbers of UWindowLayoutListDef, such as
    // kNameColumn in addEntry(). Layouts get no ID column.
    auto columns = new UColumnList(kColumnFlags);
    columns->addColumn(25, "#", 15, UColumnList::kAddLiteralTitle);
    columns->addColumn(185, CmTranslation::translate("Name"), 50, UColumnList::kAddLiteralTitle);
    columns->addColumn(55, CmTranslation::translate("Locked"), 15, UColumnList::kAddLiteralTitle);
    if (workspaces)
        columns->addColumn(25, CmTranslation::translate("ID"), 15, UColumnList::kAddLiteralTitle);
    auto def = new UWindowLayoutListDef(manager.get(), workspaces);
    auto list = new UMatrixView(frame, kListStyle, def, columns, kHeaderHeight, 0);
    // The count is set directly, since refreshList() tells the lists apart by the workspaceList
    // member, which is assigned only after this method returns.
    list->setRowCount(getEntryCount(workspaces));
    const int32 active = workspaces ? manager->getActiveWorkspaceIndex() : manager->getCurrentLayoutIndex();
    // A negative index means that nothing is active, and the list then starts without a selection.
    if (active >= 0)
        list->selectRow(active);
    def->setKeepOpenValue(values.findValue(kKeepOpen));
    return list;
}

int32 UWindowManagerPanel::getEntryCount(bool workspaces) const
{
    return workspaces ? manager->getWorkspaceCount() : manager->getLayoutCount();
}

void UWindowManagerPanel::refreshList(UMatrixView* list)
{
    if (!list)
        return;
    const int32 count = getEntryCount(list == workspaceList);
    // With an equal count, as after a rename, the selection is kept and the rows are only redrawn.
    // With a different count the selected row numbers could stand for other entries, so the
    // selection is dropped.
    if (list->getRowCount() == count) {
        list->invalidateRow(-1);
        return;
    }
    list->setRowCount(count);
    list->deselectAll();
}

void UWindowManagerPanel::titleLayouts()
{
    if (layoutsTitle)
        layoutsTitle->setTitle(CmTranslation::translate(values.getIntValue(kProjectLayouts) > 0
                                                             ? "Workspace Presets (in Project)"
                                                             : "Workspace Presets (Global)"));
}

//--- Changes.

void UWindowManagerPanel::update(CmObject* subject, int32 changeCode)
{
    // Recognized by identity, before the values are tried.
    if (subject && subject == manager.get()) {
        CmRef<UWindowManagerPanel> alive(this);
        refreshList(workspaceList);
        refreshList(layoutList);
        redraw(true);
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    // Only the panel's own values are handled here; other subjects go on to the base class.
    if (value && values.indexOf(value) >= 0) {
        // An operation may show an alert or switch the arrangement of windows, and the panel can
        // be closed meanwhile. The reference keeps it alive until the operation has returned.
        CmRef<UWindowManagerPanel> alive(this);
        valueChanged(value);
        return;
    }
    UPanel::update(subject, changeCode);
}

void UWindowManagerPanel::valueChanged(UValue* value)
{
    const int32 tag = value->getTag();
    const bool on = value->getValue() > 0;
    // Buttons act on their maximum only, so the change back to zero on release does not run the
    // operation a second time. Switches use "on" and follow both directions.
    const bool pressed = value->getValue() == value->getMax();
    switch (tag) {
    case kNewWorkspace:
    case kNewLayout:
        if (pressed)
            addEntry(tag == kNewWorkspace);
        break;
    case kRemoveWorkspace:
    case kRemoveLayout:
        if (pressed)
            removeSelected(tag == kRemoveWorkspace);
        break;
    case kActivateWorkspace:
    case kRestoreLayout:
        if (pressed)
            activateSelected(tag == kActivateWorkspace);
        break;
    case kUseIds:
        manager->setUseLayoutIds(on);
        // Only the workspace list has an ID column, so the layout list needs no redraw.
        if (workspaceList)
            workspaceList->invalidateRow(-1);
        break;
    case kProjectLayouts:
        manager->setUseProjectLayouts(on);
        // The rows may now come from another list. If both happen to have the same count,
        // refreshList() still redraws them.
        refreshList(layoutList);
        titleLayouts();
        break;
    case kOk:
        manager->updateMenus();
        // The close is posted, because the button that sent this change is still in the middle of
        // its call.
        postClose();
        break;
    case kLayoutToWorkspace:
    case kWorkspaceToLayout:
        if (pressed && workspaceList && layoutList)
            copySelected(tag == kWorkspaceToLayout);
        break;
    case kAutoInstantiate:
        manager->setAutoInstantiate(on);
        break;
    default: // kKeepOpen: read when an entry is activated
        break;
    }
}

void UWindowManagerPanel::addEntry(bool workspaces)
{
    // Creating a workspace also activates it, which rearranges windows; the reference keeps the
    // list valid for the steps that follow.
    CmRef<UMatrixView> list(workspaces ? workspaceList : layoutList);
    if (!list)
        return;
    // No name is asked for, since the row is opened for renaming below.
    const int32 index = workspaces ? manager->newWorkspace(false) : manager->newLayout(false);
    if (index < 0)
        return;
    // The view needs the new row before it can be shown or selected. If the manager's notification
    // has already added it, this only redraws.
    refreshList(list.get());
    list->showCurrentRow(0, index);
    list->deselectAll();
    list->selectRow(index);
    int32 left = 0, right = 0;
    list->getColumnList()->getColumnExtent(UWindowLayoutListDef::kNameColumn, left, right);
    const int32 height = list->getRowHeight();
    // The edit field covers the name cell, measured from the top of the list: with rows 18 high,
    // index 3 reaches from 54 to 72.
    if (auto def = cmCast<UWindowLayoutListDef>(list->getDef()))
        def->beginRename(URect(left, height * index, right, height * (index + 1)), index);
}

void UWindowManagerPanel::removeSelected(bool workspaces)
{
    CmRef<UMatrixView> list(workspaces ? workspaceList : layoutList);
    if (!list)
        return;
    const std::vector<int32> rows = selectedRows(list.get());
    bool told = false;
    // Last row first, so that the numbers still to come stay valid. With rows 1 and 3 selected,
    // removing 1 first would turn 3 into 2.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        if (!workspaces) {
            manager->removeLayout(*row);
        } else if (!manager->removeWorkspace(*row) && *row == manager->getActiveWorkspaceIndex() && !told) {
            told = true;
            UAlert::show(CmTranslation::translate("The active workspace cannot be removed!"),
                         CmTranslation::translate("OK"));
        }
    }
    // Not left to refreshList(), which would keep the selection when the count is unchanged, as
    // when only the active workspace was selected and refused.
    list->setRowCount(getEntryCount(workspaces));
    list->deselectAll();
}

void UWindowManagerPanel::activateSelected(bool workspaces)
{
    UMatrixView* list = workspaces ? workspaceList : layoutList;
    // With several rows selected only the first is activated; -1 stands for no list or no
    // selection.
    const int32 first = list ? list->getFirstSelectedRow() : -1;
    if (first >= 0) {
        if (workspaces)
            manager->activateWorkspace(first);
        else
            manager->activateLayout(first);
    }
    // Applies even when nothing was selected. The value can still be read after the activation
    // because update() holds the panel.
    if (values.getIntValue(kKeepOpen) == 0)
        postClose();
}

void UWindowManagerPanel::copySelected(bool fromWorkspaces)
{
    const std::vector<int32> rows = selectedRows(fromWorkspaces ? workspaceList : layoutList);
    // In list order, so the copies are appended in the same order. They go into the other list, so
    // the remaining row numbers stay right.
    for (int32 row : rows) {
        if (fromWorkspaces)
            manager->addWorkspaceToLayouts(row);
        else
            manager->addLayoutToWorkspaces(row);
    }
}

//--- The skin's handler.

CmObject* UWindowManagerPanel::HandlerPart::asObject() { return owner; }

CmObject* UWindowManagerPanel::HandlerPart::getObjectByName(const char* name)
{
    // Ties a template control to its value: the name in the template is the name given in the
    // constructor's table.
    return owner->values.getObjectByName(name);
}

UView* UWindowManagerPanel::HandlerPart::createView(UIElement* element, UIDescription*)
{
    // The type check is what permits the cast below. Returning null leaves the element to the
    // wizard.
    if (!element || !element->isType(UIViewElement::kType))
        return nullptr;
    URect rect;
    static_cast<UIViewElement*>(element)->getRect(rect);
    // Only the first element of each name becomes a list. The pointer is kept without a reference,
    // as the view belongs to the view tree.
    if (element->getName().compare("layoutList") == 0 && !owner->layoutList)
        return owner->layoutList = owner->createListView(rect, false);
    if (element->getName().compare("workspaceList") == 0 && !owner->workspaceList)
        return owner->workspaceList = owner->createListView(rect, true);
    return nullptr;
}

UView* UWindowManagerPanel::HandlerPart::viewCreated(UView* view, UIElement* element)
{
    // A skin may give this name to another kind of view, so the type is checked before the cast.
    if (view && element && element->getName().compare("layoutsTitle") == 0 && view->isTypeOf("ULabel")) {
        owner->layoutsTitle = static_cast<ULabel*>(view);
        // The title in the template fits global presets only; this sets the one that matches the
        // switch.
        owner->titleLayouts();
    }
    return view;
}
