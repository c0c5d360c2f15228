/*
 * Base behaviour of a view that shows a model and lets a tool edit it. A mouse press goes to the
 * tool in force, the viewer's own or one from an enclosing viewer; this yields a manipulator,
 * which tracks the mouse and whose result is then applied by a finisher, the target viewer or the
 * tool. The selection is made on first use and thrown away when a new tool needs another kind.
 * Cross-hair changes go out through the unit controller shared by related viewers, with a flag
 * that stops them from echoing back. Drags are judged while hovering, and a drop of the viewer's
 * own drag becomes a "Move" or "Duplicate" action.
 */
#include "edit/viewer/GViewer.h"

#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "edit/crosshair/UCrossHairCursor.h"
#include "edit/manipulators/GManipulator.h"
#include "edit/manipulators/GViewerDragFeedback.h"
#include "edit/selection/GSelection.h"
#include "edit/tools/GSelectTool.h"
#include "edit/tools/GTool.h"
#include "platform/convert/UConverter.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UDragPack.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UScrollView.h"

namespace viewer_detail {

// Key codes that modifierBitOf turns into the controller's modifier bits.
enum : uint8 { kKeyShift = 54, kKeyCtrl = 55, kKeyAlt = 56 };

// Without a controller no modifier counts as held.
int32 heldModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

// The point is in the view's own coordinates; a view without a visible rectangle contains no
// point.
bool insideVisible(const UView* view, const UPoint& where)
{
    URect visible;
    return view->getVisibleRect(visible) && visible.pointInside(where);
}

// The view and, depth first, every shown descendant whose frame holds the point (local coordinates of the
// view).
void collectShownViewsAt(UView* view, const UPoint& where, CmContainer& out)
{
    // The starting view goes in untested; the flag and frame tests apply to its descendants, so a
    // hidden child hides its whole subtree from the search.
    out.add(view);
    for (int32 i = 0; i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (!child->hasFlag(UView::kVisible) || !child->getFrame().pointInside(where))
            continue;
        // The copy is converted in place, so `where` stays in this view's coordinates for the
        // siblings that follow.
        UPoint local(where);
        collectShownViewsAt(child, child->parentToLocal(local), out);
    }
}

} // namespace viewer_detail

GViewer::GViewer()
    : model(nullptr), tool(nullptr), selection(nullptr), unitController(nullptr), options(0), crossHair(nullptr)
{
}

GViewer::GViewer(const URect& frame, CmObject* viewModel)
    : UView(frame), model(nullptr), tool(nullptr), selection(nullptr), unitController(nullptr), options(0),
      crossHair(nullptr)
{
    // The member starts as null above because setModel compares with it and releases what it finds
    // there.
    setModel(viewModel);
}

// A copy shares model, tool, selection and cross-hair with the other viewer and takes its own
// reference on each, which the destructor gives back. The tool's viewer and the selection's owner
// are not changed here.
GViewer::GViewer(const GViewer& other)
    : UView(other), model(other.model), tool(other.tool), selection(other.selection),
      unitController(other.unitController), options(other.options), crossHair(other.crossHair)
{
    if (model) {
        model->addRef();
        // Registered separately for the copy, since setModel removes the dependent again when the
        // model goes.
        model->addDependent(this);
    }
    if (tool)
        tool->addRef();
    if (selection)
        selection->addRef();
    if (crossHair)
        crossHair->addRef();
}

GViewer::~GViewer()
{
    if (selection) {
        selection->setSignalling(false);
        // The selection can outlive this viewer through other holders, so its back pointer is
        // cleared. A selection shared through copying may belong to another viewer, whose
        // ownership must stay.
        if (selection->getOwner() == this)
            selection->setOwner(nullptr);
        selection->release();
        selection = nullptr;
    }
    if (tool) {
        // As with the selection, a tool that has since moved to another viewer keeps that viewer.
        if (tool->getViewer() == this)
            tool->setViewer(nullptr);
        tool->release();
        tool = nullptr;
    }
    if (crossHair) {
        crossHair->release();
        crossHair = nullptr;
    }
    // Takes this viewer off the model's dependents and drops the reference in one step.
    setModel(nullptr);
}

//------------------------------------------------------------------------------------------------------------
// Model, unit, selection
//------------------------------------------------------------------------------------------------------------

void GViewer::setModel(CmObject* newModel)
{
    // Setting the same model again must not register the viewer as a dependent twice.
    if (newModel == model)
        return;
    // The new model is held before the old one is released, so a model kept alive only by the old
    // one survives the switch.
    if (newModel) {
        newModel->addRef();
        newModel->addDependent(this);
    }
    if (model) {
        model->removeDependent(this);
        model->release();
    }
    model = newModel;
}

// Passes the unit down through directly nested viewers, each of which passes it on. A child that
// is not a viewer ends the descent on its branch. The unit is not referenced.
void GViewer::setUnitController(GEditUnitController* unit)
{
    unitController = unit;
    for (int32 i = 0; i < countChildren(); ++i)
        if (GViewer* child = cmCast<GViewer>(getChild(i)))
            child->setUnitController(unit);
}

// Null while the viewer belongs to no unit, so callers test the result.
GEditController* GViewer::getEditController() const
{
    return unitController ? unitController->getEditController() : nullptr;
}

// Takes over the caller's reference: none is added here, and the destructor releases it. After
// null, the next getSelection makes a fresh selection.
void GViewer::setSelection(GSelection* newSelection)
{
    if (selection)
        selection->release();
    selection = newSelection;
}

// Creates the selection on first demand. Code that only wants to know whether something is
// selected reads the member instead and so creates nothing.
GSelection* GViewer::getSelection()
{
    if (!selection)
        selection = createSelection();
    return selection;
}

// The returned object carries the reference that the viewer then owns; an override must hand one
// over too.
GSelection* GViewer::createSelection() { return new GSelectionList(this); }

// From here on, neutral answers for subclasses to replace. A non-null drag object stands in for
// the selection in a drag and comes with a reference that the caller releases.
CmObject* GViewer::createDragObject(GSelection*) { return nullptr; }
bool GViewer::selectionWillChange(GSelection*) { return false; }
bool GViewer::selectionChanged(GSelection*) { return false; }
// False passes the finished gesture on to the tool's finishManipulation.
bool GViewer::applyManipulation(GManipulator*) { return false; }
bool GViewer::manipulationStep(GManipulator*, const UPoint&) { return false; }
bool GViewer::directManipulation(GManipulator*, const UPoint&) { return false; }
// Leaves the point where it is.
bool GViewer::snapPoint(UPoint&, CmObject*) { return true; }
CmObject* GViewer::findObjectAt(const UPoint&) { return nullptr; }
bool GViewer::collectObjectsInRect(const URect&, CmContainer&) { return false; }
bool GViewer::getObjectBounds(CmObject*, URect&) { return false; }
bool GViewer::getSelectionBounds(GSelection*, URect&) { return false; }
bool GViewer::setFocusObject(CmObject*, bool) { return false; }
bool GViewer::canDropObject(const UPoint&, CmObject*) { return false; }
bool GViewer::getDragText(const UPoint&, UDragPack*, CmStringBuffer&) { return false; }
bool GViewer::getDragOffset(const UPoint&, UDragPack*, UPoint&) { return false; }

// The answer of snapPoint is ignored: the cross-hair takes the point in whatever state snapping
// left it.
bool GViewer::snapCrossHairPoint(UPoint& where, CmObject* context)
{
    snapPoint(where, context);
    return true;
}

bool GViewer::isCrossHairEnabled() { return UCrossHairCursor::isEnabled(); }

// Searches upwards from the parent, so a viewer never finds itself; null means it is the outermost
// one.
GViewer* GViewer::findParentViewer() const
{
    for (UView* up = getParent(); up; up = up->getParent())
        if (GViewer* viewer = cmCast<GViewer>(up))
            return viewer;
    return nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Tools and gestures
//------------------------------------------------------------------------------------------------------------

GTool* GViewer::getTool() const
{
    // An own tool wins; otherwise the enclosing viewers are asked from the inside out, so nested
    // viewers can work with one tool set on the outermost.
    if (tool)
        return tool;
    GViewer* outer = findParentViewer();
    return outer ? outer->getTool() : nullptr;
}

// Installs the tool, or none for null, and replaces the selection if the tool cannot work with its
// kind. The order matters: old tool detached, new one stored and attached, old one released, new
// selection made.
void GViewer::setTool(GTool* newTool)
{
    bool replace = false;
    // Despite its name isMultiple gives a kind that is matched as bits against those the tool
    // takes. A selection of kind 2 meets a tool of kind 1 as 2 & 1 = 0 and is replaced; a tool of
    // kind 3 gives 2 and keeps it. Kind 0 of the tool makes no demand.
    if (selection && newTool && newTool->getSelectionKind() != 0 && !hasOption(kKeepSelection) &&
        (selection->isMultiple() & newTool->getSelectionKind()) == 0) {
        selection->reservedHookA();
        // Announced before emptying, while the old contents can still be read.
        selectionWillChange(selection);
        selection->removeAll();
        replace = true;
    }
    // The new tool's reference comes first, so that reinstalling the same tool never frees it.
    if (newTool)
        newTool->addRef();
    GTool* old = tool;
    if (old) {
        if (old->showsCrossHair() && crossHair)
            dropCrossHair(false);
        // Detached before the new tool is attached; with the same tool installed again, the
        // reverse order would leave it without a viewer.
        old->setViewer(nullptr);
    }
    tool = newTool;
    if (replace) {
        selection->setSignalling(false);
        if (selection->getOwner() == this)
            selection->setOwner(nullptr);
        selection->release();
        selection = nullptr;
    }
    if (newTool) {
        // Key presses change the tool's modifiers, so a viewer with a tool has to be able to take
        // the focus.
        setFocusable(true);
        newTool->setViewer(this);
    }
    if (old)
        old->release();
    // Made last, so an overriding createSelection already finds the new tool in place.
    if (replace)
        selection = createSelection();
}

// Offers the press to a nested viewer under the point. Null means that none took it, and
// onMouseDown then turns to the tool.
GManipulator* GViewer::createManipulator(GTool* withTool, const UPoint& where)
{
    if (countChildren() == 0)
        return nullptr;
    CmArray found(0, 10);
    viewer_detail::collectShownViewsAt(this, where, found);
    GViewer* chosen = nullptr;
    int32 chosenDepth = 0;
    for (int32 i = 0; i < found.getCount(); ++i) {
        GViewer* viewer = cmCast<GViewer>(found.at(i));
        // The collected list begins with this viewer itself; choosing it would make the call below
        // recurse without end.
        if (!viewer || viewer == this)
            continue;
        const int32 depth = viewer->getDepth();
        // The smallest depth wins, and on a tie the first one found stays: depths 4, 3, 3 choose
        // the second viewer.
        if (!chosen || depth < chosenDepth) {
            chosen = viewer;
            chosenDepth = depth;
        }
    }
    found.removeAll();
    if (!chosen)
        return nullptr;
    // The chosen viewer may lie several levels down, so the point travels through window
    // coordinates rather than one parent step.
    UPoint inChosen(where);
    localToWindow(inChosen);
    chosen->windowToLocal(inChosen);
    // The chosen viewer repeats the search among its own children, so the press can move further
    // inwards.
    return chosen->createManipulator(withTool, inChosen);
}

// Runs a whole gesture: the call returns only after tracking has ended and the result is applied.
// False without a tool or manipulator leaves the press unused.
bool GViewer::onMouseDown(const UPoint& where)
{
    CmRef<GTool> current(getTool());
    if (!current)
        return false;
    // The press may end the viewer's place in its window, or replace its tool: both stay alive until done.
    CmRef<GViewer> self(this);
    CmRef<GEditController> controller(getEditController());
    // Nested viewers come first; the tool makes a manipulator for this viewer only if none of them
    // does.
    GManipulator* manipulator = createManipulator(current, where);
    if (!manipulator)
        manipulator = current->createManipulator(this, where);
    if (!manipulator)
        return false;
    // Decided once before tracking, so that the two controller calls around it stay paired.
    const bool notify = controller && manipulator->notifiesController();
    if (notify)
        controller->reservedHookB(true);
    // The manipulator holds its target; one that leaves its window meanwhile ends the gesture unapplied.
    const bool inWindow = manipulator->getTarget() && !manipulator->targetGone();
    const bool ok = manipulator->track() && !(inWindow && manipulator->targetGone());
    if (notify)
        controller->reservedHookB(false);
    // Held separately, because the target is still needed after the manipulator is released.
    CmRef<GViewer> target(manipulator->getTarget() ? manipulator->getTarget() : this);
    // A gesture that ended unapplied still counts as a used press.
    bool result = true;
    if (ok) {
        // A finisher has the sole say. Without one the target viewer is asked first, and the tool
        // only if the viewer declines.
        if (GManipulationFinisher* finisher = manipulator->getFinisher())
            result = finisher->finish(manipulator);
        else if (!(result = target->applyManipulation(manipulator)))
            result = current->finishManipulation(manipulator);
    }
    manipulator->release();
    // Sent after cancelled gestures too, so the target can clean up in either case.
    FMessage finished("ManipulatorFinished");
    target->handleMessage(finished);
    return result;
}

bool GViewer::onMouseUp(const UPoint&) { return false; }

int32 GViewer::modifierBitOf(const UKeyCode& key)
{
    // A key that produces a character is no modifier, even if its key code matches.
    if (key.character != 0)
        return 0;
    switch (key.keyCode) {
    case viewer_detail::kKeyShift:
        return UController::kShift;
    case viewer_detail::kKeyAlt:
        return UController::kAlt;
    case viewer_detail::kKeyCtrl:
        return UController::kCtrl;
    default:
        return 0;
    }
}

// Adds a pressed modifier to the viewer's own tool; a tool inherited from an outer viewer is not
// touched here. The key goes on to the base class in any case.
bool GViewer::onKeyDown(UKeyCode key)
{
    const int32 bit = modifierBitOf(key);
    if (bit && tool) {
        const UPoint screen = UController::getMousePosition();
        UDesktop* desktop = UDesktop::getInstance();
        // Another window may cover this one at the mouse position; the tool then stays as it is.
        if (desktop && getWindow() && desktop->findWindowAt(screen) == getWindow()) {
            UPoint local(screen);
            screenToLocal(local);
            const uint32 before = tool->getModifiers();
            tool->setModifiers(before | uint32(bit));
            // Replays the mouse position so that the tool reacts to the key without a real move.
            // If the modifiers stay the same, as with a repeating key, nothing is replayed.
            if (tool->getModifiers() != before && viewer_detail::insideVisible(this, local))
                onMouseMove(local);
        }
    }
    return UView::onKeyDown(key);
}

bool GViewer::onKeyUp(UKeyCode key)
{
    const int32 bit = modifierBitOf(key);
    if (bit && tool) {
        const uint32 before = tool->getModifiers();
        // Cleared wherever the mouse is, unlike in onKeyDown, so that a key released outside does
        // not stay set in the tool. Only the replayed move needs the mouse inside.
        tool->setModifiers(before & ~uint32(bit));
        UPoint local;
        getMousePosition(local);
        if (tool->getModifiers() != before && viewer_detail::insideVisible(this, local))
            onMouseMove(local);
    }
    return UView::onKeyUp(key);
}

bool GViewer::onMouseEnter(const UPoint& where)
{
    GTool* current = getTool();
    if (!current)
        return UView::onMouseEnter(where);
    // Keys may have changed while the mouse was elsewhere. This comes before getCursor, so the
    // cursor can already depend on them.
    current->setModifiers(uint32(viewer_detail::heldModifiers()));
    if (UController* controller = UController::getInstance())
        controller->setCursor(current->getCursor(where), this);
    // The else branch also removes a cross-hair left from before the tool or the preference
    // changed.
    if (current->showsCrossHair() && isCrossHairEnabled())
        showCrossHair(where, nullptr, false, false);
    else
        dropCrossHair(false);
    return true;
}

bool GViewer::onMouseMove(const UPoint& where)
{
    GTool* current = getTool();
    if (!current)
        return UView::onMouseMove(where);
    // True tells the tool that the mouse is inside; onMouseLeave passes false.
    current->mouseMoved(where, true);
    if (current->showsCrossHair())
        moveCrossHair(where, nullptr, false);
    return false;
}

bool GViewer::onMouseLeave(const UPoint& where)
{
    GTool* current = getTool();
    if (!current)
        return UView::onMouseLeave(where);
    // Key changes outside go unseen by the tool, so it starts from none and onMouseEnter reads
    // them afresh.
    current->setModifiers(0);
    current->mouseMoved(where, false);
    dropCrossHair(false);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Cross-hair
//------------------------------------------------------------------------------------------------------------

void GViewer::dropCrossHair(bool fromUnit)
{
    // Does nothing without a cross-hair, which also ends any round trip through the unit.
    if (!crossHair)
        return;
    UCrossHairCursor* gone = crossHair;
    // The member is cleared before hiding, so a call that comes back into the viewer meanwhile
    // finds no cross-hair and cannot release it twice.
    crossHair = nullptr;
    gone->hide();
    gone->release();
    // With fromUnit set the call came from the unit, and reporting back would send it round again.
    if (!fromUnit && unitController)
        unitController->hideCrossHair(this);
}

void GViewer::showCrossHair(const UPoint& where, CmObject* context, bool verticalOnly, bool fromUnit)
{
    // Only the outermost viewer shows a cross-hair; nested ones would add a second.
    if (findParentViewer())
        return;
    // An existing cross-hair is reused as it is, so verticalOnly counts only when one is created.
    if (!crossHair) {
        crossHair = new UCrossHairCursor(this, verticalOnly ? UCrossHairCursor::kVerticalOnly : 0);
        crossHair->applyPreferences();
    }
    // Passed as if from the unit, so that the unit gets the single show call below and not a move
    // as well.
    moveCrossHair(where, context, true);
    crossHair->show();
    if (!fromUnit && unitController)
        unitController->showCrossHair(where, context, this);
}

void GViewer::moveCrossHair(const UPoint& where, CmObject* context, bool fromUnit)
{
    if (!crossHair)
        return;
    UPoint snapped(where);
    snapCrossHairPoint(snapped, context);
    crossHair->moveTo(snapped);
    // The unit receives the point as it came, not the one snapped for this viewer.
    if (!fromUnit && unitController)
        unitController->moveCrossHair(where, context, this);
}

void GViewer::hideCrossHair(bool fromUnit) { dropCrossHair(fromUnit); }

// On false `out` is left untouched.
bool GViewer::getCrossHairPoint(UPoint& out) const
{
    if (!crossHair)
        return false;
    out = crossHair->getPosition();
    return true;
}

void GViewer::draw(const URect& updateRect)
{
    UView::draw(updateRect);
    // Drawn after the view's contents so that it lies on top of them.
    drawCrossHair(updateRect);
}

void GViewer::drawCrossHair(const URect& rect)
{
    if (crossHair)
        crossHair->draw(&rect);
}

//------------------------------------------------------------------------------------------------------------
// Unit membership
//------------------------------------------------------------------------------------------------------------

bool GViewer::attached(UView* parentView)
{
    // A nested viewer adopts the unit of the enclosing viewer without registering; an outermost
    // one looks up the parents for an edit frame and registers with its unit. A unit set
    // beforehand is kept.
    if (!unitController) {
        if (GViewer* outer = findParentViewer()) {
            unitController = outer->getUnitController();
        } else {
            UView* up = getParent();
            // Stops at the nearest frame or runs out at null, so the cast below meets either a
            // frame or null.
            while (up && !up->isTypeOf("GEditFrame"))
                up = up->getParent();
            if (GEditFrame* frame = static_cast<GEditFrame*>(up))
                if (GEditUnitController* unit = frame->getUnitController())
                    unit->addViewer(this);
        }
    }
    return UView::attached(parentView);
}

bool GViewer::removed(UView* parentView)
{
    // Leaving the unit or the parent may drop the last other reference; this one keeps the viewer
    // alive through the base call.
    CmRef<GViewer> self(this);
    if (GEditUnitController* unit = unitController) {
        unit->removeViewer(this);
        unitController = nullptr;
    }
    return UView::removed(parentView);
}

void GViewer::onFocusGained()
{
    if (GEditUnitController* unit = unitController) {
        unit->activate();
        unit->bringViewerToFront(this);
    }
    UView::onFocusGained();
}

//------------------------------------------------------------------------------------------------------------
// Drag and drop
//------------------------------------------------------------------------------------------------------------

bool GViewer::acceptsDrag(const UPoint& where, UDragPack* pack)
{
    // Takes the drag with visible feedback if it started here, has a drag text or has bounds in
    // this viewer, for which the pack itself is passed as the object. Otherwise handleDrop decides
    // and no feedback is set.
    CmStringBuffer text;
    URect bounds;
    if (pack->isSource(this) || getDragText(where, pack, text) || getObjectBounds(pack, bounds)) {
        if (GEditController* controller = getEditController())
            controller->reservedHookB(true);
        GViewerDragFeedback* feedback = new GViewerDragFeedback(this, pack);
        if (showsDragCrossHair())
            feedback->setFlags(feedback->getFlags() | GViewerDragFeedback::kShowCrossHair);
        pack->setFeedback(feedback);
        return true;
    }
    return handleDrop(where, pack);
}

bool GViewer::onDragOver(const UPoint& where, UDragPack* pack) { return handleDrop(where, pack); }

bool GViewer::onDragLeave(const UPoint&, UDragPack*)
{
    // Counterpart of the call with true in acceptsDrag.
    if (GEditController* controller = getEditController())
        controller->reservedHookB(false);
    return true;
}

// Judges whether the pack could be dropped at the point. It may also change the pack: a dragged
// selection is swapped for its owner's drag object, if there is one.
bool GViewer::handleDrop(const UPoint& where, UDragPack* pack)
{
    if (pack->isSource(this))
        return true;
    if (GSelection* dragged = cmCast<GSelection>(pack->getItem(0, "GSelection"))) {
        // Emptying the pack below would otherwise free the selection while it is in use.
        CmRef<GSelection> held(dragged);
        GViewer* owner = dragged->getOwner();
        if (!owner)
            return false;
        if (CmObject* standIn = owner->createDragObject(dragged)) {
            pack->removeAll();
            pack->addItem(standIn);
            // Gives back the reference from createDragObject; from here the pack keeps the object.
            standIn->release();
            return canDropObject(where, standIn);
        }
        // For a selection of kind 2 the owner names the objects inside its bounds, and these are
        // tested instead of the selection's own elements.
        if (dragged->isMultiple() == 2) {
            URect bounds;
            CmLinkedList inside;
            if (!owner->getSelectionBounds(dragged, bounds) || !owner->collectObjectsInRect(bounds, inside))
                return false;
            CmIterator* it = inside.newIterator();
            bool any = false;
            while (CmObject* object = it->next())
                if (canDropObject(where, object)) {
                    any = true;
                    break;
                }
            delete it;
            return any;
        }
        UConverter* converter = UConverter::instance();
        CmIterator* it = dragged->getIterator();
        bool any = false;
        // One acceptable object is enough. An object that could be converted to a model counts as
        // well, as unpackDraggedSelection performs that conversion.
        while (CmObject* object = it->next())
            if (canDropObject(where, object) || (converter && converter->canConvert(object, "GModel"))) {
                any = true;
                break;
            }
        delete it;
        return any;
    }
    // An empty pack gives no ground for refusal.
    if (pack->getCount() == 0)
        return true;
    for (int32 i = pack->getCount() - 1; i >= 0; --i)
        if (canDropObject(where, pack->getItem(i, "CmObject")))
            return true;
    return false;
}

// Handles only drags that started in this viewer; others return 0. The result is 1 for a move, 2
// for a copy and 0 if the action was not carried out.
int32 GViewer::onDrop(const UPoint& where, UDragPack* pack)
{
    if (!pack->isSource(this))
        return 0;
    CmRef<GViewer> self(this);
    GViewerDragFeedback feedback(this, pack);
    // Constraint keys are masked out so that they can be combined with copying: with copy 2 and
    // constraint 1, held keys of 3 leave 2 and still copy.
    const int32 modifiers = viewer_detail::heldModifiers() & ~GSelectTool::getConstraintModifiers();
    const int32 copy = GSelectTool::getCopyModifiers();
    const int32 sharedCopy = GSelectTool::getSharedCopyModifiers();
    GAction* action;
    int32 result;
    // The match is exact, so a further key turns the copy into a move. The test for 0 keeps a drag
    // without keys a move even if a copy setting is 0.
    if (modifiers != 0 && (modifiers == copy || modifiers == sharedCopy)) {
        action = new GAction("Edit", "Duplicate");
        if (modifiers == sharedCopy)
            action->setInt("LightCopy", 1);
        result = 2;
    } else {
        action = new GAction("Edit", "Move");
        result = 1;
    }
    UPoint* origin = new UPoint(pack->getStartInSource());
    UPoint* destination = new UPoint(where);
    // Turns mouse positions into object positions. Grabbed 5 to the right of its origin at 105 and
    // dropped at 205, the object moves from 100 to 200; the distance is unchanged.
    const UPoint& grab = feedback.getGrabOffset();
    origin->h -= grab.h;
    destination->h -= grab.h;
    // Without this option the vertical values stay at the mouse, as rows rather than exact heights
    // may matter to the subclass.
    if (hasOption(kFreeVertical)) {
        origin->v -= grab.v;
        destination->v -= grab.v;
        if (destination->v < 0)
            destination->v = 0;
    }
    // A drag bound to one axis ends on the start value of the other, whatever the mouse did; this
    // also overrides the limit to 0 above.
    if (pack->hasFlag(UDragPack::kHorizontal))
        destination->v = origin->v;
    else if (pack->hasFlag(UDragPack::kVertical))
        destination->h = origin->h;
    URect packSize(pack->getDragRect());
    // The two points are handed over with true and not deleted here; the local size and the
    // reference object are only lent with false.
    action->setObject("Origin", origin, true);
    action->setObject("Destination", destination, true);
    action->setObject("Pack Size", &packSize, false);
    action->setObject("RefObject", pack->getReferenceObject(), false);
    FMessage interpret("Interpret");
    interpret.setObject("Action", action, false);
    // The base handleMessage answers 0 to "Interpret", so a drop succeeds only where a subclass
    // carries out the action.
    if (handleMessage(interpret) <= 0)
        result = 0;
    // Taken out before the release: someone may still hold the action, and the size lives on this
    // stack frame.
    action->removeAttribute("Origin");
    action->removeAttribute("Destination");
    action->removeAttribute("Pack Size");
    action->removeAttribute("RefObject");
    action->release();
    return result;
}

// Replaces a selection dragged from another viewer by its objects, ready for dropping. False means
// there was nothing to unpack; the pack is then unchanged.
bool GViewer::unpackDraggedSelection(UDragPack* pack)
{
    if (pack->isSource(this))
        return false;
    GSelection* dragged = cmCast<GSelection>(pack->getItem(0));
    if (!dragged || !dragged->getOwner() || dragged->isEmpty())
        return false;
    CmRef<GSelection> held(dragged);
    GViewer* owner = dragged->getOwner();
    if (CmObject* standIn = owner->createDragObject(dragged)) {
        pack->removeAll();
        pack->addItem(standIn);
        standIn->release();
        return true;
    }
    if (dragged->isMultiple() == 2) {
        URect bounds;
        CmLinkedList inside;
        if (owner->getSelectionBounds(dragged, bounds) && owner->collectObjectsInRect(bounds, inside)) {
            pack->removeAll();
            CmIterator* it = inside.newIterator();
            while (CmObject* object = it->next())
                pack->addItem(object);
            delete it;
        }
        // Also true when the owner gave no bounds or objects; the pack then still holds the
        // selection.
        return true;
    }
    // The objects outlive the package's hold on the selection only through their own holders: collect
    // first, then replace.
    CmLinkedList objects;
    objects.setOwnership(CmContainer::kSharesElements);
    UConverter* converter = UConverter::instance();
    CmIterator* it = dragged->getIterator();
    while (CmObject* object = it->next()) {
        CmObject* converted = nullptr;
        // Models go in as they are; other objects are converted if possible and otherwise kept
        // unconverted.
        if (!object->isTypeOf("GModel") && converter)
            converted = converter->convert(object, "GModel");
        if (converted) {
            objects.add(converted);
            // The list shares its elements, so its own reference keeps the converted object alive.
            converted->release();
        } else {
            objects.add(object);
        }
    }
    delete it;
    pack->removeAll();
    CmIterator* all = objects.newIterator();
    while (CmObject* object = all->next())
        pack->addItem(object);
    delete all;
    return true;
}

//------------------------------------------------------------------------------------------------------------
// Commands, scrolling
//------------------------------------------------------------------------------------------------------------

int32 GViewer::handleMessage(FMessage& message)
{
    // Answers only whether a command is available: 1 for yes, 0 for no or unknown, -1 if the
    // message has no action. Running the command is left to subclasses.
    if (!message.isNamed("CanInterpret"))
        return 0;
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    if (!action)
        return -1;
    if (!(action->getCategory() == "Edit"))
        return 0;
    const CmCString& name = action->getName();
    // Goes through getSelection, so a viewer that has none yet gets one and can still select all.
    if (name == "Select All")
        return getSelection() ? 1 : 0;
    // Reads the member directly: a selection that was never made is as good as an empty one.
    if (name == "Delete" || name == "Cut" || name == "Copy" || name == "Select None")
        return selection && !selection->isEmpty() ? 1 : 0;
    if (name == "Paste") {
        UClipboard* clipboard = UClipboard::getInstance();
        return clipboard && clipboard->getCount() > 0 ? 1 : 0;
    }
    return 0;
}

// Brings the object's top left corner into view; an object without bounds or a viewer outside a
// scroll view is left alone.
void GViewer::scrollToObject(CmObject* object, bool horizontally, bool vertically)
{
    URect bounds;
    if (!getObjectBounds(object, bounds))
        return;
    const UPoint p(bounds.left, bounds.top);
    URect visible;
    getVisibleRect(visible);
    // Only the corner counts, so an object that merely sticks out at the right or bottom causes no
    // scrolling.
    if (visible.pointInside(p))
        return;
    UScrollView* scroller = cmCast<UScrollView>(getScrollView());
    if (!scroller)
        return;
    // Leaves a margin of 20 before the object: with 0 to 300 visible and a left edge at 500, the
    // value becomes 480.
    if (horizontally && (p.h < visible.left || p.h > visible.right)) {
        if (UScrollValue* value = scroller->getHorizontalValue())
            value->setIntValue(p.h - 20);
        if (GEditController* controller = getEditController()) {
            // Sent for horizontal scrolling only; the vertical branch below does not tell the
            // controller.
            FMessage suspend("SuspendAutoScroll");
            controller->handleMessage(suspend);
        }
    }
    if (vertically && (p.v < visible.top || p.v > visible.bottom))
        if (UScrollValue* value = scroller->getVerticalValue())
            value->setIntValue(p.v - 20);
}
