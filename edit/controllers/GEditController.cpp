/*
 * Runs an editor made of unit controllers: it builds the window and frame around them, passes
 * messages, lookups and view requests on to them, and merges their tools into one list. The value
 * toolIndex is the centre of tool choice. Commands and restored settings change it, and update
 * then looks up the tool at that position and gives it to the units. Positions count hidden tools
 * too, in toolIndex, the tool group and the stored state alike. Title, settings name and help
 * topic come from the active unit. Calls into a unit may change the unit list, so such walks check
 * that a unit is still listed.
 */
#include "edit/controllers/GEditController.h"

#include "app/UApplication.h"
#include "app/UContextMenu.h"
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GActionProcessorBase.h"
#include "app/model/GApplication.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GTool.h"
#include "edit/tools/GToolButton.h"
#include "edit/tools/GToolSupport.h"
#include "edit/viewer/GViewer.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/buttons/URadioGroup.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowController.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/model/USkinClasses.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>

namespace geditcontroller {

// Marks a view as the installed toolbar: installToolbar sets this title and findToolbar looks for
// it, so no other child of the container may carry it.
const char* const kToolbarTitle = "__Toolbar__";
// The frame view's window style.
const uint32 kFrameStyle = 0x31ff;
// Answer of interpretEditCommand for a command that is not an edit command.
const int32 kNotEdit = -2;

bool named(const CmCString& text, const char* name) { return text.compare(name, kCaseDefault) == 0; }

// Serves twice: as the element name that createView looks for, and as the name under which the
// view class is registered. Both ways end in createToolGroup.
const char* const kToolGroupName = "toolGroup";
// The key under which storeAttributes writes the units and restoreAttributes reads them; a change
// makes stored editor state unreadable.
const char* const kUnitList = "Controller";

// The window-control values of an editor act on the editor's window.
class GEditWindowController : public UWindowController
{
    CM_CLASS_UNREGISTERED(GEditWindowController, UWindowController)
public:
    explicit GEditWindowController(GEditController* owner) : owner(owner) {}
    GEditWindowController(const GEditWindowController&) = delete;
    ~GEditWindowController() {}

    UWindow* getWindow() override { return owner ? owner->getWindow() : nullptr; }
    // The owner calls this from its destructor, because others may still hold this controller
    // then. From that point getWindow answers null instead of following a dead pointer.
    void forgetOwner() { owner = nullptr; }

private:
    GEditController* owner; // not held: the owner holds this controller
};

// The edit controller behind a skin's handler: the controller itself or a unit's.
GEditController* editControllerOf(UHandler* handler)
{
    // The answer is null for a null handler, for an object of another kind, and for a unit that
    // belongs to no edit controller at the moment.
    CmObject* object = handler ? handler->asObject() : nullptr;
    if (GEditController* controller = cmCast<GEditController>(object))
        return controller;
    GEditUnitController* unit = cmCast<GEditUnitController>(object);
    return unit ? unit->getEditController() : nullptr;
}

bool isToolGroupElement(UIElement* element)
{
    // The type test must pass before elementRect is called, since that function casts to
    // UIViewElement without a check.
    return element && (element->getType() == UIViewElement::kType || element->getType() == UICustomViewElement::kType) &&
           element->getName().compare(kToolGroupName, kCaseSensitive) == 0;
}

URect elementRect(UIElement* element)
{
    URect rect;
    return static_cast<UIViewElement*>(element)->getRect(rect);
}

// A "toolGroup" view that the edit controller itself did not make (its template was built for a unit).
UView* makeToolGroupView(UIElement* element, UHandler* handler)
{
    GEditController* controller = editControllerOf(handler);
    return controller && isToolGroupElement(element) ? controller->createToolGroup(elementRect(element)) : nullptr;
}

bool registerToolGroupView()
{
    UViewClass::registerClass(kToolGroupName, &makeToolGroupView);
    return true;
}

FInitializer toolGroupHook(&registerToolGroupView, "GEditController");

// Sets a flag for the length of a scope, also when the scope is left by an exception.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : flag(flag) { flag = true; }
    // The end of the scope sets false and does not bring back an earlier value, so scopes on the
    // same flag must not be nested.
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag;
};

// The first unit, in list order, for which `f` answers true (null when none): one walk over the list. For
// questions only; walks whose calls may change the units use the still-listed walks.
template <class F>
GEditUnitController* firstUnit(const CmLinkedList& units, F f)
{
    CmLinkedListIterator it(&units);
    while (!it.done()) {
        GEditUnitController* unit = static_cast<GEditUnitController*>(it.next());
        if (f(unit))
            return unit;
    }
    return nullptr;
}

// Each unit in list order; a unit that an earlier one's call took out of the list is not called.
template <class F>
void forEachUnit(const CmLinkedList& units, F f)
{
    cmForEachStillListed<GEditUnitController>(units, f);
}

} // namespace geditcontroller

namespace gec = geditcontroller;

// Chooses which right click opens the toolbox: when true the plain one, when false the one with a
// modifier key held. The preference item made in registerToolboxPreference is given its address.
bool GEditController::popupToolboxOnRightClick = false;
// True for as long as rightClickToolbox runs, the showing of its context menu included.
bool GEditController::toolboxPopupActive = false;

GEditController::GEditController()
    : actionProcessor(nullptr), toolIndex(new UIntValue(0, 0)), windowController(new gec::GEditWindowController(this)),
      flags(0), activeUnit(nullptr)
{
    units.setOwnership(CmContainer::kOwnsElements);
    // Makes this controller the receiver of the value's changes; they arrive in update, which does
    // the actual tool selection.
    toolIndex->setTarget(this, kToolIndexTag, false);
}

GEditController::~GEditController()
{
    // Posted messages are cancelled first, so that none is delivered to a controller that is
    // already partly taken down.
    FMessenger::instance()->cancelPosted(this);
    if (actionProcessor)
        actionProcessor->release();
    actionProcessor = nullptr;
    // A tool group may still hold the value after the editor is gone, so the value must stop
    // pointing here before this reference is given up. The window controller gets the same
    // treatment below.
    toolIndex->setTarget(nullptr, 0, false);
    toolIndex->release();
    static_cast<gec::GEditWindowController*>(windowController)->forgetOwner();
    windowController->release();
    // Each unit drops its pointer to this controller before the list lets go of it, since a unit
    // that is held elsewhere lives on.
    CmIterator* it = units.newIterator();
    while (CmObject* unit = it->next())
        static_cast<GEditUnitController*>(unit)->setEditController(nullptr);
    delete it;
    units.removeAll();
}

GEditUnitController* GEditController::getUnitAt(int32 index) const
{
    if (index < 0 || index >= units.getCount())
        return nullptr;
    return static_cast<GEditUnitController*>(units.at(index));
}

//------------------------------------------------------------------------------------------------------------
// Units
//------------------------------------------------------------------------------------------------------------

bool GEditController::addUnitController(GEditUnitController* unit)
{
    if (!unit || units.containsIdentical(unit))
        return false;
    units.add(unit);
    unit->setEditController(this);
    // The first unit becomes the active one, so a controller with units can answer title and
    // settings questions without further setup.
    if (units.getCount() == 1)
        setActiveUnit(unit);
    // The new unit may bring tools of its own, so the range of toolIndex is worked out again and
    // the selection goes back to position 0.
    resetToolIndex();
    return true;
}

bool GEditController::removeUnitController(GEditUnitController* unit)
{
    if (!unit)
        return false;
    unit->setEditController(nullptr);
    const bool wasActive = unit == activeUnit;
    // The list may hold the last reference, so the unit is kept alive until the removal and the
    // change of active unit are complete.
    unit->incRef();
    const bool removed = units.remove(unit);
    if (wasActive && removed) {
        // Cleared before the next unit is chosen; otherwise setActiveUnit would call
        // updateWindowTitle on the unit just removed. When no unit is left, getUnitAt(0) is null
        // and activeUnit stays null.
        activeUnit = nullptr;
        setActiveUnit(getUnitAt(0));
    }
    unit->decRef();
    return removed;
}

bool GEditController::setActiveUnit(GEditUnitController* unit)
{
    if (unit == activeUnit)
        return false;
    // The old unit is told while it is still the active one. The new unit is told after activeUnit
    // has changed, so a title question it sends back here is answered by itself. Choosing the unit
    // that is already active changes nothing and answers false.
    if (activeUnit)
        activeUnit->updateWindowTitle(false);
    if (unit) {
        activeUnit = unit;
        unit->updateWindowTitle(true);
    }
    return true;
}

UWindow* GEditController::getWindow() const
{
    UWindow* window = nullptr;
    // The test keeps its result in window, so the walk ends at the first unit that has one.
    // Without such a unit, the desktop is asked for the window that has this object as its
    // controller.
    if (gec::firstUnit(units, [&window](GEditUnitController* unit) { return (window = unit->getWindow()) != nullptr; }))
        return window;
    UDesktop* desktop = UDesktop::getInstance();
    return desktop ? desktop->findWindowForController(this) : nullptr;
}

bool GEditController::getWindowTitle(CmCString& out) { return activeUnit && activeUnit->getWindowTitle(out); }

bool GEditController::getSettingsName(CmCString& name, int32& version)
{
    return activeUnit && activeUnit->getSettingsName(name, version);
}

bool GEditController::getHelpTopic(CmCString& out) { return activeUnit && activeUnit->getHelpTopic(out); }

FDefaults* GEditController::getDefaults()
{
    CmCString name;
    int32 version = 0;
    // A settings name selects shared defaults from the pool by name and version. Only without one
    // do the active unit's own defaults count.
    if (getSettingsName(name, version)) {
        FDefaultPool* pool = FDefaultPool::instance();
        return pool ? pool->getDefaults(name.text(), version, true) : nullptr;
    }
    return activeUnit ? activeUnit->getDefaults() : nullptr;
}

void GEditController::updateWindowTitle()
{
    CmCString title;
    UWindow* window = getWindowTitle(title) ? getWindow() : nullptr;
    if (!window)
        return;
    // A window run by another controller keeps its title, so an editor placed inside a foreign
    // window does not rename it. A window without a controller is accepted.
    if (window->getController() && window->getController() != static_cast<CmObject*>(this))
        return;
    if (window->getTitle().compare(title.text(), kCaseDefault) != 0)
        window->setTitle(title.text());
}

//------------------------------------------------------------------------------------------------------------
// Window and frame
//------------------------------------------------------------------------------------------------------------

UView* GEditController::getToolbarView()
{
    // Only a single unit supplies a toolbar and, in createUnitView, a view. With two or more,
    // neither method picks one of them and both answer null.
    return units.getCount() == 1 && activeUnit ? activeUnit->createToolbarView() : nullptr;
}

UView* GEditController::createUnitView(const URect& frame)
{
    if (units.getCount() != 1 || !activeUnit)
        return nullptr;
    UView* view = activeUnit->createView(frame);
    if (view) {
        view->setAttach(UView::kAttachAll);
        // The target is the view only when it is a GEditFrame, and null for a view of another
        // kind. updateToolCursor later reads it through getTarget to find the viewer under the
        // mouse.
        activeUnit->setTarget(cmCast<GEditFrame>(view));
    }
    return view;
}

UBaseView* GEditController::createFrame(const URect& frame)
{
    CmCString title;
    getWindowTitle(title);
    UBaseView* base = new UBaseView(frame, gec::kFrameStyle, title.text());
    base->setController(this);
    URect inner(0, 0, frame.getWidth(), frame.getHeight());
    // The toolbar goes in first because installToolbar sets its frame; only then is its bottom
    // edge known, where the unit's view begins. Without a toolbar the view takes the full height.
    if (UView* toolbar = getToolbarView()) {
        installToolbar(toolbar, base);
        inner.top = toolbar->getFrame().bottom;
    }
    if (UView* view = createUnitView(inner)) {
        view->setAttach(UView::kAttachAll);
        base->addView(view);
    }
    return base;
}

UView* GEditController::findToolbar(UView* container)
{
    for (int32 i = 0; container && i < container->countChildren(); ++i)
        if (container->getChild(i)->getTitle().compare(gec::kToolbarTitle, kCaseDefault) == 0)
            return container->getChild(i);
    return nullptr;
}

bool GEditController::installToolbar(UView* toolbar, UView* container)
{
    if (!container)
        return true;
    // The old toolbar is taken out before the new one goes in, so a container has one at most. A
    // null toolbar therefore just removes the present one, and a null container counts as success.
    if (UView* old = findToolbar(container)) {
        container->removeViewShifting(old, 0, 3);
        old->release();
    }
    if (toolbar) {
        // A toolbar that reports height 0 gets the standard height, as it would otherwise be
        // invisible.
        const int32 height = toolbar->getFrame().getHeight() ? toolbar->getFrame().getHeight() : kToolbarHeight;
        toolbar->setFrame(URect(0, 0, container->getWidth() - 1, height), false);
        toolbar->setAttach(UView::kAttachLeft | UView::kAttachRight);
        // Without this title the next installToolbar could not find the view and would add a
        // second toolbar.
        toolbar->setTitle(gec::kToolbarTitle);
        container->insertViewShifting(toolbar, 0, 3);
    }
    return true;
}

bool GEditController::getSizeLimits(URect& limits)
{
    // The rectangle is used as four numbers, not as a place: left and top are the least width and
    // height, right and bottom the greatest. Note that getMinimumSize takes the height first. A
    // screen of 1920 by 1080 gives a maximum of 2880 by 1620.
    int32 minHeight = 0, minWidth = 0;
    if (activeUnit && activeUnit->getMinimumSize(minHeight, minWidth)) {
        limits.top = minHeight;
        limits.left = minWidth;
    } else {
        // A fixed minimum: the window's place on the screen has no say in it.
        limits.left = kMinimumWidth;
        limits.top = kMinimumHeight;
    }
    const URect screen = UDesktop::getScreenRect();
    limits.right = int32(screen.getWidth() * 1.5);
    limits.bottom = int32(screen.getHeight() * 1.5);
    return true;
}

UDocWindow* GEditController::createEditorWindow(const URect& frame, int32 style)
{
    // The views built for the editor take the window look, as the window itself will.
    UScheme::useWindowScheme();
    URect insets;
    UDocWindow::getFrameInsets(insets);
    // The given frame includes the window's border, so the content is smaller. With left and right
    // insets of 4, a frame from 100 to 900 gives w = (900 - 8) - (100 + 4) = 788, and the content
    // starts at 104.
    const int32 w = (frame.right - 2 * insets.right) - (frame.left + insets.left);
    const int32 h = (frame.bottom - 2 * insets.bottom) - (frame.top + insets.top);
    const UPoint at(frame.left + insets.left, frame.top + insets.top);
    UBaseView* base = createFrame(URect(0, 0, w, h));
    URect rect(base->getFrame());
    rect.offset(at.h, at.v);
    UDocWindow* window = new UDocWindow(rect, base->getWindowStyle() | uint32(style), nullptr);
    window->setControllerHandler(this);
    CmCString text;
    // When no unit supplies a title, the window takes the one that createFrame gave the base view.
    window->setTitle(getWindowTitle(text) ? text.text() : base->getTitle().text());
    if (getHelpTopic(text))
        window->setHelpTopic(text.text());
    base->setAttach(UView::kAttachAll);
    window->addView(base);
    URect limits(rect);
    getSizeLimits(limits);
    window->setSizeLimits(limits);
    int32 version = 0;
    // The window gets the name and version that getDefaults also uses; without a settings name
    // neither is set.
    if (getSettingsName(text, version)) {
        window->setSettingsName(text.text());
        window->setSettingsVersion(version);
    }
    return window;
}

//------------------------------------------------------------------------------------------------------------
// Action processor and activation
//------------------------------------------------------------------------------------------------------------

GActionProcessorBase* GEditController::getActionProcessor()
{
    // The flag wins over a processor that has been set, so an editor with it has no undo and does
    // not fall back to the shared default.
    if (flags & kNoActionProcessor)
        return nullptr;
    return actionProcessor ? actionProcessor : GActionProcessorBase::getDefaultProcessor();
}

void GEditController::setActionProcessor(GActionProcessorBase* processor)
{
    // The reference passes from the caller to this object: none is added here, and the destructor
    // releases it. Setting the processor that is already held releases nothing.
    if (actionProcessor && actionProcessor != processor)
        actionProcessor->release();
    actionProcessor = processor;
}

bool GEditController::windowActivated(bool active)
{
    GApplication* application = cmCast<GApplication>(UApplication::getInstance());
    // The application's processor follows the active window: it is set on activation and cleared
    // to null on deactivation. An editor without a processor leaves the application's as it is.
    if (GActionProcessorBase* processor = application ? getActionProcessor() : nullptr)
        application->setActionProcessor(active ? processor : nullptr);
    gec::forEachUnit(units, [active](GEditUnitController* unit) { unit->windowActivated(active); });
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Handler
//------------------------------------------------------------------------------------------------------------

CmObject* GEditController::getObjectByName(const char* name)
{
    // The window controller is asked first, so a unit cannot replace a window value by using the
    // same name. Among units, the first in list order with an answer wins.
    if (CmObject* value = windowController->getObjectByName(name))
        return value;
    CmObject* found = nullptr;
    gec::firstUnit(units, [&](GEditUnitController* unit) { return (found = unit->getObjectByName(name)) != nullptr; });
    return found;
}

bool GEditController::testCondition(const char* name)
{
    return gec::firstUnit(units, [name](GEditUnitController* unit) { return unit->testCondition(name); }) != nullptr;
}

UHandler* GEditController::getSubHandler(const char* name)
{
    UHandler* handler = nullptr;
    gec::firstUnit(units, [&](GEditUnitController* unit) { return (handler = unit->getSubHandler(name)) != nullptr; });
    return handler;
}

UView* GEditController::createView(UIElement* element, UIDescription* description)
{
    // The tool group is made here and not by a unit, because it must show the merged tools of all
    // units. Other elements go to the units in turn until one makes a view.
    if (gec::isToolGroupElement(element))
        return createToolGroup(gec::elementRect(element));
    UView* view = nullptr;
    CmStillListed<GEditUnitController>(units).until(
        [&](GEditUnitController* unit) { return (view = unit->createView(element, description)) != nullptr; });
    return view;
}

UView* GEditController::viewCreated(UView* view, UIElement* element)
{
    UView* answer = view;
    // A unit that answers the view it was given has no wish to replace it. The first different
    // answer ends the walk, and later units are not asked.
    CmStillListed<GEditUnitController>(units).until(
        [&](GEditUnitController* unit) { return (answer = unit->viewCreated(view, element)) != view; });
    return answer;
}

void GEditController::templateBuilt(UView* view, UIElement* element)
{
    gec::forEachUnit(units, [&](GEditUnitController* unit) { unit->templateBuilt(view, element); });
}

bool GEditController::storeAttributes(FAttributes& attributes)
{
    // The test answers false on purpose, so the walk reaches every unit. The order of the list is
    // part of the stored form, because restoreAttributes matches sets to units by position.
    gec::firstUnit(units, [&attributes](GEditUnitController* unit) {
        attributes.appendObject(gec::kUnitList, unit, false);
        return false;
    });
    return true;
}

bool GEditController::restoreAttributes(FAttributes& attributes)
{
    // Stored attributes are outside input: only a list of attribute sets counts, one item per unit at most.
    CmRef<GEditController> self(this);
    // Answering true ends the walk, here at the first missing set. With three units and two stored
    // sets, the third unit is left as it is, and further sets are ignored when the units run out.
    CmStillListed<GEditUnitController>(units).until([&attributes](GEditUnitController* unit) {
        auto item = CmRef<FAttributes>::adopt(attributes.getNextSubAttributes(gec::kUnitList));
        if (!item)
            return true;
        unit->restoreAttributes(*item);
        return false;
    });
    // Reading steps through the list, so it is put back for the next reader of the same
    // attributes.
    attributes.resetList(gec::kUnitList);
    return true;
}

int32 GEditController::interpretEditCommand(GAction* action, bool checkOnly)
{
    // The answers are 1 for done or available, 0 for not available, -1 for refused and kNotEdit
    // for a command that is not handled here. Only kNotEdit lets handleMessage go on to the tools
    // and units.
    if (!gec::named(action->getCategory(), "Edit"))
        return gec::kNotEdit;
    GActionProcessorBase* processor = getActionProcessor();
    const bool undo = gec::named(action->getName(), "Undo");
    if (undo || gec::named(action->getName(), "Redo")) {
        // The Edit menus follow the history through the application, not through this question.
        if (!processor || processor->isGrouping() || checkOnly)
            return -1;
        if (undo)
            processor->undo();
        else
            processor->redo();
        return 1;
    }
    if (gec::named(action->getName(), "History")) {
        GActionProcessor* history = cmCast<GActionProcessor>(processor);
        if (!history)
            return 0;
        if (history->isGrouping())
            return -1;
        if (checkOnly)
            return history->getUndoStack().isEmpty() && history->getRedoStack().isEmpty() ? 0 : 1;
        // The processor is held while the history shows, because the editor may be given another
        // one meanwhile and would then release this one.
        CmRef<GActionProcessor> held(history);
        history->showHistory();
        return 1;
    }
    return gec::kNotEdit;
}

void GEditController::tellUnits(FMessage& message)
{
    // In contrast to passToUnits, every unit still listed gets the message and no answer stops the
    // walk. The controller holds itself, as a unit's handler may drop the last outside reference
    // to it.
    CmRef<GEditController> self(this);
    cmForEachStillListed<GEditUnitController>(units, [&message](GEditUnitController* unit) { unit->handleMessage(message); });
}

int32 GEditController::passToUnits(FMessage& message)
{
    CmRef<GEditController> self(this);
    int32 answer = 0;
    bool deferred = false;
    // The active unit is asked before the others, and its answer 1 or -1 is final. The reference
    // keeps it alive even when its own handler takes it out of the list.
    CmRef<GEditUnitController> active(activeUnit);
    if (active) {
        answer = active->handleMessage(message);
        if (answer == 1 || answer == -1)
            return answer;
        deferred = answer == 2;
    }
    // The units there were, each held; one that a unit's handler took out is passed over.
    const std::vector<CmRef<GEditUnitController>> held = cmHeldCopy<GEditUnitController>(units);
    const CmStillListed<GEditUnitController> listed(units);
    for (const CmRef<GEditUnitController>& unit : held) {
        if (unit == active || !listed.stands(unit))
            continue;
        const int32 result = unit->handleMessage(message);
        // After one unit has answered 2, the rest still receive the message, but their answers no
        // longer count. If the first answers 2 and the next -1, the action is still executed,
        // once, and the result is 1.
        if (deferred)
            continue;
        answer = result;
        if (result == 2)
            deferred = true;
        else if (result == 1 || result == -1)
            return result;
    }
    if (answer != 2)
        return answer;
    // A unit asked for the action to be performed and recorded for undo.
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (GActionProcessorBase* processor = action ? getActionProcessor() : nullptr)
        processor->execute(action);
    return 1;
}

int32 GEditController::handleMessage(FMessage& message)
{
    CmRef<GEditController> self(this);
    if (message.isNamed("MsgWindowSized")) {
        // The new size comes from the window itself, while the old one exists only in the message.
        // This is done before the general window handling below, which would end the method at its
        // first non-zero answer.
        UWindow* window = cmCast<UWindow>(message.getObject("Window"));
        URect* oldSize = cmCast<URect>(message.getObject("OldSize"));
        if (window && oldSize)
            windowSized(*oldSize, URect(0, 0, window->getWidth(), window->getHeight()));
        windowController->handleMessage(message);
        return 1;
    }
    if (windowController->handleMessage(message) != 0)
        return 1;
    if (message.isNamed("MsgWindowSizeStart") || message.isNamed("MsgWindowSizeEnd"))
        return 1;
    if (message.isNamed("ContextMenu"))
        return addContextMenuCommands(message);
    // CanInterpret only asks and Interpret acts, yet both take the same path: edit commands, then
    // tool commands, then the units. The flag asking must reach each step, so that a menu check
    // changes nothing.
    const bool asking = message.isNamed("CanInterpret");
    if (asking || message.isNamed("Interpret")) {
        if (GAction* action = cmCast<GAction>(message.getObject("Action"))) {
            const int32 answer = interpretEditCommand(action, asking);
            if (answer != gec::kNotEdit)
                return answer;
            if (gec::named(action->getCategory(), "Tool")) {
                if (gec::named(action->getName(), "Popup Tools")) {
                    if (!asking)
                        openToolPopup(false);
                    return 1;
                }
                // A tool command that matches no tool is not the end: it falls through to the
                // units, which may know it.
                if (interpretToolCommand(action, asking))
                    return 1;
            }
        }
        return passToUnits(message);
    }
    if (message.isNamed("Select Tool")) {
        // A value past 32 bits would wrap onto a tool.
        const int64 index = message.getInt("Index");
        // Tested in 64 bits before the cast: 4294967297 would otherwise become 1 and select the
        // second tool. setToolIndex then checks the upper end of the tool list.
        if (index >= 0 && index <= INT32_MAX)
            setToolIndex(int32(index));
        return 1;
    }
    const bool begin = message.isNamed("Begin Manipulation");
    if (begin || message.isNamed("End Manipulation")) {
        // The state is set before the units hear of it, so a unit that asks during the message
        // already sees the new value.
        setManipulating(begin);
        tellUnits(message);
        return 1;
    }
    // An answer of 0 means that this click is not for the toolbox, and the message goes on to the
    // units at the end of the method.
    if (message.isNamed("RightMouseClick"))
        if (const int32 answer = rightClickToolbox(message))
            return answer;
    if (message.isNamed("MsgWindowOnActivate")) {
        windowActivated(message.getInt("State") != 0);
        return 1;
    }
    if (message.isNamed("MsgCloseRequest")) {
        // The units are held as they were at the start, because a unit may ask the user something
        // in canClose and the list can change meanwhile. The first refusal stops the closing, and
        // later units are not asked.
        const std::vector<CmRef<GEditUnitController>> held = cmHeldCopy<GEditUnitController>(units);
        const CmStillListed<GEditUnitController> listed(units);
        for (const CmRef<GEditUnitController>& unit : held)
            if (listed.stands(unit) && !unit->canClose())
                return -1;
        return 1;
    }
    if (message.isNamed("Before Open")) {
        tellUnits(message);
        return 1;
    }
    return passToUnits(message);
}

//------------------------------------------------------------------------------------------------------------
// Tools
//------------------------------------------------------------------------------------------------------------
bool GEditController::collectTools(CmLinkedList& out, bool withHidden) const
{
    // The class names already in `out`, so that each tool is checked without a walk over the others.
    std::unordered_set<std::string> known;
    // The names already in the list are entered first, so a caller may pass a list that has tools
    // in it and still get one tool per class.
    for (CmLinkedListIterator it(&out); !it.done();)
        known.insert(it.next()->getClassName());
    gec::firstUnit(units, [&](GEditUnitController* unit) {
        for (CmLinkedListIterator it(&unit->getTools()); !it.done();) {
            GTool* tool = static_cast<GTool*>(it.next());
            // The first tool of a class wins. If one unit has Select and Draw and the next Select
            // and Erase, the result is Select, Draw, Erase. Since insert reports whether the name
            // was new, the flag must be tested first, or a hidden tool would block a shown one of
            // its class.
            if ((withHidden || !tool->hasFlag(GTool::kHidden)) && known.insert(tool->getClassName()).second)
                out.add(tool);
        }
        return false;
    });
    return out.getCount() > 0;
}

bool GEditController::hasToolChoice() const
{
    // Looks at each unit's own list, hidden tools included, and not at the merged one: two units
    // with one tool each offer no choice.
    return gec::firstUnit(units, [](GEditUnitController* unit) { return unit->getTools().getCount() > 1; }) != nullptr;
}

void GEditController::resetToolIndex()
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return;
    // The maximum is the last position in the list with hidden tools, so three tools give 2.
    // setToolIndex and restoreToolState test against it. An editor without tools keeps the old
    // range.
    toolIndex->setMax(tools.getCount() - 1);
    toolIndex->setIntValue(0);
}

void GEditController::setToolIndex(int32 index)
{
    // Only an index of the tool list selects: 0 <= index <= the value's maximum.
    if (index < 0 || index > toolIndex->getMax())
        return;
    // Only the value is changed here; the units get their tool when the change arrives in update.
    if (toolIndex->getValue() != index)
        toolIndex->setIntValue(index);
}

void GEditController::selectTool(GTool* tool)
{
    gec::forEachUnit(units, [tool](GEditUnitController* unit) { unit->setTool(tool); });
    // The mouse may be at rest over a viewer, and without this call the cursor would show the old
    // tool until the next movement.
    updateToolCursor();
}

void GEditController::update(CmObject* subject, int32 changeCode)
{
    CmRef<GEditController> self(this);
    if (subject == toolIndex) {
        // Of the value's notifications only code 1 selects a tool; the others are ignored.
        if (changeCode != 1)
            return;
        // The list is collected anew at each change, since units may have come or gone. A position
        // outside it hands null to the units.
        CmLinkedList tools;
        collectTools(tools, true);
        const int32 index = toolIndex->getValue();
        selectTool(index >= 0 && index < tools.getCount() ? static_cast<GTool*>(tools.at(index)) : nullptr);
        return;
    }
    GTool* changedTool = cmCast<GTool>(subject);
    if (!changedTool)
        return;
    gec::forEachUnit(units, [changedTool](GEditUnitController* unit) {
        std::unique_ptr<CmIterator> it(unit->getViewers().newIterator());
        while (it && !it->done()) {
            GTool* tool = static_cast<GViewer*>(it->next())->getTool();
            // Viewers may have separate tool objects of the same class, and these must share one
            // option. The object that changed is left out, and so are tools whose option already
            // agrees, which avoids needless calls.
            if (tool && tool != changedTool && cmNameEquals(tool->getClassName(), changedTool->getClassName()) &&
                tool->getCurrentOption() != changedTool->getCurrentOption())
                tool->setOption(changedTool->getCurrentOption());
        }
    });
    updateToolCursor();
}


void GEditController::updateToolCursor()
{
    GViewer* viewer = nullptr;
    gec::firstUnit(units, [&viewer](GEditUnitController* unit) {
        // A unit without a frame leaves viewer null, and the walk goes on. When the mouse is over
        // none of the viewers, there is no cursor to change.
        if (GEditFrame* frame = unit->getTarget())
            viewer = frame->findViewerUnderMouse();
        return viewer != nullptr;
    });
    if (!viewer)
        return;
    UPoint where;
    viewer->getMousePosition(where);
    if (GTool* tool = viewer->getTool()) {
        if (UController* controller = UController::getInstance())
            controller->setCursor(tool->getCursor(where), viewer);
        if (tool->isTypeOf("GSelectTool"))
            tool->setCursorMode(0);
    }
    // Repeats the mouse position as a movement, so the viewer and its new tool react although the
    // mouse has not moved. It comes last, after the cursor and the select tool's mode have been
    // set.
    viewer->onMouseMove(where);
}

GTool* GEditController::selectedTool() const
{
    CmLinkedList tools;
    collectTools(tools, true);
    const int32 index = toolIndex->getValue();
    // The result is null when the editor has no tools or the position lies outside the present
    // list, so callers must test it.
    return index >= 0 && index < tools.getCount() ? static_cast<GTool*>(tools.at(index)) : nullptr;
}

void GEditController::selectToolByClass(const char* className)
{
    CmLinkedList tools;
    collectTools(tools, true);
    // Classes are compared, not objects, because the merged list has one tool for each class. A
    // null or unknown name leaves the selection as it is.
    for (int32 i = 0; className && i < tools.getCount(); ++i)
        if (cmNameEquals(tools.at(i)->getClassName(), className)) {
            toolIndex->setIntValue(i);
            return;
        }
}

int32 GEditController::getToolOption() const
{
    GTool* tool = selectedTool();
    return tool ? tool->getCurrentOptionIndex() : 0;
}

void GEditController::setToolOption(int32 optionIndex)
{
    GTool* tool = selectedTool();
    if (!tool || tool->getCurrentOptionIndex() == optionIndex)
        return;
    tool->selectOptionAt(optionIndex);
    // Called directly, as for a change notice, so that tools of the same class in other viewers
    // take over the option and the cursor follows.
    update(tool, 1);
}

bool GEditController::interpretToolCommand(GAction* action, bool checkOnly)
{
    CmLinkedList tools;
    if (!action || !collectTools(tools, true))
        return false;
    GTool* current = nullptr;
    // The starting point is the tool a unit really uses, not toolIndex. It may be another object
    // than the one in the merged list, so its position is found by class name.
    gec::firstUnit(units, [&current](GEditUnitController* unit) { return (current = unit->getCurrentTool()) != nullptr; });
    if (!current)
        return false;
    int32 index = -1;
    for (int32 i = 0; i < tools.getCount() && index < 0; ++i)
        if (cmNameEquals(tools.at(i)->getClassName(), current->getClassName()))
            index = i;
    if (index < 0)
        return false;
    const CmCString& name = action->getName();
    const int32 count = tools.getCount();
    int32 target = -1;
    if (gec::named(name, "Next Tool")) {
        // Both directions wrap. With three tools, Next Tool at position 2 gives 0, and Previous
        // Tool at position 0 gives 2.
        target = index + 1 < count ? index + 1 : 0;
    } else if (gec::named(name, "Previous Tool")) {
        target = index > 0 ? index - 1 : count - 1;
    } else {
        // The names "Tool 1" to "Tool 10" count from one, so "Tool 3" gives position 2. They are
        // tried before the tools' own names, which therefore cannot take them over.
        for (int32 n = 1; n <= 10 && target < 0; ++n) {
            char numbered[16];
            std::snprintf(numbered, sizeof numbered, "Tool %d", int(n));
            if (gec::named(name, numbered))
                target = n - 1;
        }
        for (int32 i = 0; i < count && target < 0; ++i) {
            const char* own = static_cast<GTool*>(tools.at(i))->getName();
            if (own && gec::named(name, own))
                target = i;
        }
        if (target < 0)
            return false;
    }
    // The question ends here, after the name is known to match and before anything changes.
    if (checkOnly)
        return true;
    CmRef<GEditController> self(this);
    // Naming the tool already in use moves its option on, so a repeated key steps through them:
    // with three options, 2 is followed by 0. With a single tool, Next Tool ends up here as well,
    // because it wraps to the same position.
    if (target == index) {
        // The selected tool steps to its next option.
        GTool* tool = static_cast<GTool*>(tools.at(index));
        int32 next = tool->getCurrentOptionIndex() + 1;
        if (next == tool->countOptions())
            next = 0;
        tool->selectOptionAt(next);
        update(tool, 1);
        return true;
    }
    toolIndex->setIntValue(target);
    return true;
}

bool GEditController::storeToolState(FAttributes& attributes) const
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return false;
    for (int32 i = 0; i < tools.getCount(); ++i) {
        GTool* tool = static_cast<GTool*>(tools.at(i));
        // Options are kept under the tool's name, so they survive a change in the order of the
        // tools; the selected tool is kept as a position and does not. Tools without a name are
        // left out.
        if (const char* name = tool->getName())
            attributes.setInt(name, tool->getCurrentOptionIndex());
    }
    attributes.setInt("SelectedToolIndex", toolIndex->getValue());
    return true;
}

bool GEditController::restoreToolState(FAttributes& attributes)
{
    CmLinkedList tools;
    int64 stored = 0;
    // Without a stored selection nothing is restored, the options included.
    if (!collectTools(tools, true) || !attributes.getInt64("SelectedToolIndex", stored))
        return false;
    // Stored files are outside input: only an index of the tool list, of a tool that is shown, counts.
    int32 index = 0;
    // The comparisons are made on the 64-bit value, so the casts below cannot wrap. A position
    // that fails falls back to 0, the first tool.
    if (stored >= 0 && stored <= toolIndex->getMax() && stored < tools.getCount() &&
        !static_cast<GTool*>(tools.at(int32(stored)))->hasFlag(GTool::kHidden))
        index = int32(stored);
    toolIndex->setIntValue(index);
    CmRef<GEditController> self(this);
    for (int32 i = 0; i < tools.getCount(); ++i) {
        GTool* tool = static_cast<GTool*>(tools.at(i));
        int64 option = 0;
        const char* name = tool->getName();
        if (!name || !attributes.getInt64(name, option))
            continue;
        // An option that the tool no longer has is skipped and the present one stays. For a tool
        // with three options, only 0 to 2 pass.
        if (option < 0 || option >= tool->countOptions() || option == tool->getCurrentOptionIndex())
            continue;
        tool->selectOptionAt(int32(option));
        update(tool, 1);
    }
    return true;
}

URadioGroup* GEditController::createToolGroup(const URect& frame)
{
    CmLinkedList tools;
    if (!collectTools(tools, true))
        return nullptr;
    URadioGroup* group = new URadioGroup(frame, nullptr, toolIndex, 0);
    // Counts only the buttons that are shown, whereas i counts all tools. If the second of three
    // tools is hidden, the third button gets slot 1 and no gap appears, yet it remains the third
    // view in the group, as toolIndex expects.
    int32 slot = 0;
    for (int32 i = 0; i < tools.getCount(); ++i) {
        GTool* tool = static_cast<GTool*>(tools.at(i));
        UBitmap* bitmap = edit_tools::skinBitmap(tool->countOptions() > 0 ? "bmOptionToolButton" : "bmToolButton");
        URect button;
        GToolButton::getButtonSize(bitmap, button);
        button.offset(button.getWidth() * slot, 0);
        // The added reference is for the button, as the unit's list needs its own.
        tool->addRef();
        GToolButton* made = new GToolButton(button, bitmap, tool, 0, 0);
        if (tool->hasFlag(GTool::kHidden)) {
            // Keeps its place in the group, so the group's positions stay those of the tool list.
            made->setFrame(URect(button.left, button.top, button.left, button.top), false);
            made->syncSize();
        } else {
            ++slot;
        }
        group->addView(made);
    }
    group->sizeToFit(0, 0);
    return group;
}

void GEditController::addToolCommands(UContextMenu* menu)
{
    CmLinkedList tools;
    // One tool alone is no choice, so the menu gets no entries for it. Hidden tools count here,
    // though they are left out below.
    if (!menu || !collectTools(tools, true) || tools.getCount() < 2)
        return;
    for (int32 i = 0; i < tools.getCount(); ++i) {
        GTool* tool = static_cast<GTool*>(tools.at(i));
        const char* name = tool->getName();
        if (tool->hasFlag(GTool::kHidden) || !name)
            continue;
        const char* title = tool->getTitle();
        // The category and the tool's name are what interpretToolCommand looks for, so a chosen
        // entry finds its tool there. The title is only for display, with the name in its place
        // when there is none.
        menu->addCommandItem("Tool", name, title ? title : name, -1, 0, tool->getOptionIcon());
    }
}

void GEditController::openToolPopup(bool rightClick)
{
    CmRef<GEditController> self(this);
    GToolPopup* popup = new GToolPopup(this, rightClick);
    // A popup that could not show itself (no skin for its buttons) holds itself for nothing.
    if (!popup->isVisible())
        popup->close();
}

int32 GEditController::rightClickToolbox(FMessage& message)
{
    UController* ui = UController::getInstance();
    const bool noModifier = !ui || ui->getModifiers() == 0;
    // The preference and the modifier state must match. With the preference on, a plain right
    // click opens the toolbox and one with a modifier goes to the units; with it off, the two
    // change places. Without a UI controller the click counts as plain.
    if (!hasToolChoice() || popupToolboxOnRightClick != noModifier)
        return 0;
    CmRef<GEditController> self(this);
    gec::FlagScope active(toolboxPopupActive);
    UWindow* window = cmCast<UWindow>(message.getObject("Window"));
    UView* view = cmCast<UView>(message.getObject("MouseView"));
    bool shown = false;
    if (view) {
        UContextMenu menu("Popup Menu", window);
        shown = menu.show(view, true);
    }
    // The popup is the second choice, for when the context menu did not show or the message names
    // no view to show it over.
    if (!shown)
        openToolPopup(true);
    return 1;
}

void GEditController::registerToolboxPreference()
{
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (!manager)
        return;
    // The item is given the address of the static flag, so the flag must outlive it, and
    // rightClickToolbox reads the flag afresh at each click.
    auto item = new GPrefBoolValue(CmTranslation::translate("Popup Toolbox on right Click"), &popupToolboxOnRightClick);
    item->setLocation("GEditor", "Popup Toolbox");
    // The path to the preference page, from the outer name to the inner one; the null marks its
    // end.
    const char* page[] = {CmTranslation::translate("Editing"), CmTranslation::translate("Tools"), nullptr};
    manager->addPreference(item, page, nullptr);
}
