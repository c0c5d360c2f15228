/*
 * Turns a press in a viewer into a selection change, a drag, a command or a rubber band.
 * createManipulator reads the held keys and the object under the mouse; a press on an object is
 * mostly settled at once through selectObject, toggleObject and dragSelection and answered with a
 * GNullManipulator, while the rubber band runs on as a GSelectManipulator. Those helpers work on
 * the tool's own viewer, so the tool must already hold the viewer that is passed in. The key masks
 * live in named sets of the global GEditModifierPool, which the static methods fill and read and
 * each drag looks up afresh.
 */
#include "edit/tools/GSelectTool.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "edit/manipulators/GManipulators.h"
#include "edit/modifiers/GEditModifiers.h"
#include "edit/selection/GSelection.h"
#include "edit/tools/GToolSupport.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/windows/UWindow.h"

const char* const GSelectTool::kDragDropSet = "Drag & Drop";
const char* const GSelectTool::kSelectToolSet = "Select Tool";

namespace select_tool {

const char* const kCopy = "Copy";
const char* const kSharedCopy = "Shared Copy";
const char* const kConstraintDirection = "Constraint Direction";

// Without a controller no key counts as held, so a press is handled as a plain one.
int32 heldModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

bool mouseIsDragged()
{
    UController* controller = UController::getInstance();
    return controller && controller->isDragStart();
}

bool doubleClickFollows()
{
    UController* controller = UController::getInstance();
    return controller && controller->isDoubleClick();
}

// The fallback applies only while the pool lacks the set. Once the set is there its own answer
// counts, even a 0.
int32 dragDropMask(const char* action, int32 fallback)
{
    GEditModifiers* set = GEditModifierPool::getGlobal()->find(GSelectTool::kDragDropSet);
    return set ? set->getModifiers(action) : fallback;
}

} // namespace select_tool

//------------------------------------------------------------------------------------------------------------
// GDragKeyModifiers
//------------------------------------------------------------------------------------------------------------

GDragKeyModifiers::GDragKeyModifiers(const GEditModifiers& set)
    : copy(set.getModifiers(select_tool::kCopy)), sharedCopy(set.getModifiers(select_tool::kSharedCopy)),
      constraint(set.getModifiers(select_tool::kConstraintDirection))
{
}

// The match is exact, so the two kinds of copy stay apart: with Copy on Alt and Shared Copy on
// Shift+Alt, holding both keys equals only the second mask. A zero mask is ruled out first, since
// a drag without keys would otherwise equal it and copy.
bool GDragKeyModifiers::isCopy(int32 modifiers)
{
    return (copy != 0 && copy == modifiers) || (sharedCopy != 0 && sharedCopy == modifiers);
}

// Extra keys do not matter here, unlike in isCopy: with the mask Ctrl, holding Ctrl+Shift still
// constrains. The zero test is needed because any value contains all bits of an empty mask.
bool GDragKeyModifiers::isConstraint(int32 modifiers)
{
    return constraint != 0 && (modifiers & constraint) == constraint;
}

//------------------------------------------------------------------------------------------------------------
// GSelectTool
//------------------------------------------------------------------------------------------------------------

GSelectTool::GSelectTool(GViewer* toolViewer, bool crossHair) : GTool(toolViewer)
{
    flags |= kSelectOrSize;
    if (crossHair)
        flags |= kCrossHair;
}

UBitmap* GSelectTool::getIcon() { return edit_tools::skinBitmap("bmArrowIcon"); }

const char* GSelectTool::getTitle() { return CmTranslation::translate("Object Selection"); }

int32 GSelectTool::getCopyModifiers() { return select_tool::dragDropMask(select_tool::kCopy, UController::kAlt); }

int32 GSelectTool::getSharedCopyModifiers() { return select_tool::dragDropMask(select_tool::kSharedCopy, UController::kShift | UController::kAlt); }

int32 GSelectTool::getConstraintModifiers() { return select_tool::dragDropMask(select_tool::kConstraintDirection, UController::kCtrl); }

// Each call builds and adds a new set, whereas setSelectToolModifiers reuses the one it finds. The
// masks are stored before the set joins the pool, so a lookup does not meet a half-filled set.
void GSelectTool::registerDragDropModifiers(int32 copyMask, int32 sharedCopyMask, int32 constraintMask)
{
    GEditModifiers* set = new GEditModifiers(kDragDropSet);
    set->setModifiers(select_tool::kCopy, copyMask);
    set->setModifiers(select_tool::kSharedCopy, sharedCopyMask);
    set->setModifiers(select_tool::kConstraintDirection, constraintMask);
    GEditModifierPool::getGlobal()->add(set);
}

// The set is created on first use and found again by later calls, so the masks of different
// actions gather in one set.
void GSelectTool::setSelectToolModifiers(const char* action, int32 mask)
{
    GEditModifierPool* pool = GEditModifierPool::getGlobal();
    GEditModifiers* set = pool->find(kSelectToolSet);
    if (!set) {
        set = new GEditModifiers(kSelectToolSet);
        pool->add(set);
    }
    set->setModifiers(action, mask);
}

bool GSelectTool::isSelectToolModifier(const char* action)
{
    GEditModifiers* set = GEditModifierPool::getGlobal()->find(kSelectToolSet);
    return set && set->isHeld(action, select_tool::heldModifiers());
}

void GSelectTool::mouseMoved(const UPoint&, bool inside)
{
    if (inside || !viewer)
        return;
    UController* controller = UController::getInstance();
    if (!controller)
        return;
    UCursor* arrow = UCursor::getCursor(UCursor::kArrow);
    // getCursor hands out a counted reference: it is given back here when the arrow already shows,
    // and otherwise goes on to setCursor.
    if (controller->getCursor() == arrow)
        arrow->release();
    else
        controller->setCursor(arrow, viewer);
}

// The cases run from empty space through Shift alone, Ctrl alone and any other keys to no keys at
// all. The order matters, since the test for any held key would also catch Shift and Ctrl. Null
// comes back only when there is no viewer or no selection to work on.
GManipulator* GSelectTool::createManipulator(GViewer* target, const UPoint& where)
{
    GSelection* selection = target ? target->getSelection() : nullptr;
    if (!selection)
        return nullptr;
    const int32 held = select_tool::heldModifiers();
    const bool shift = (held & UController::kShift) != 0;
    const bool alt = (held & UController::kAlt) != 0;
    const bool ctrl = (held & UController::kCtrl) != 0;
    CmObject* object = target->findObjectAt(where);
    target->setFocusObject(object, true);
    const int32 context = int32(reinterpret_cast<intptr_t>(selection));
    if (!object) {
        // Shift or Ctrl keeps the present selection while the rubber band is drawn; Alt alone does
        // not.
        if (!shift && !ctrl) {
            target->selectionWillChange(selection);
            selection->removeAll();
        }
        return new GSelectManipulator(target, where, context);
    }
    // The object may leave the viewer's model while the press runs: it stays alive until the press ends.
    CmRef<CmObject> pressed(object);
    // With Shift alone a drag draws the rubber band even though it starts on an object; only a
    // click toggles.
    if (shift && !alt && !ctrl) {
        if (select_tool::mouseIsDragged())
            return new GSelectManipulator(target, where, context);
        toggleObject(object);
        if (select_tool::doubleClickFollows()) {
            // The toggle may just have removed the object, so it is made the sole selected one
            // before the command runs.
            selectObject(object, true);
            GCommand command("Edit", "Select Equal Vertical");
            command.execute(0);
        }
        return new GNullManipulator(true);
    }
    if (ctrl && !shift && !alt)
        return clickObject(object, true);
    // Alt, Shift+Alt and other combinations end here. A click selects the object alone; a drag
    // takes the selection along, and GDragKeyModifiers judges whether the keys mean a copy.
    if (held != 0)
        return clickObject(object, false);
    // The earlier state is remembered because selectObject changes it, and the last step below
    // depends on it.
    const bool wasSelected = selection->contains(object);
    if (!wasSelected)
        selectObject(object, true);
    if (select_tool::doubleClickFollows()) {
        GAction* action = new GAction("Edit", "Open");
        // The action names the object only when exactly one object is selected; with several it
        // goes out without one.
        if (target->getSelection() && target->getSelection()->getCount() == 1)
            action->setObject("Object", object, false);
        FMessage interpret("Interpret");
        interpret.setObject("Action", action, false);
        UWindow* window = target->getWindow();
        // The viewer is asked only when it has no window. A result above 0 counts as opened.
        const bool opened = (window ? window->handleMessage(interpret) : target->handleMessage(interpret)) > 0;
        action->release();
        return new GNullManipulator(opened);
    }
    // The drag is tested before the selection is narrowed: pressing one of three selected objects
    // and moving drags all three, while a mere click leaves only the pressed one selected.
    if (select_tool::mouseIsDragged()) {
        dragSelection(object);
        return new GNullManipulator(true);
    }
    if (wasSelected)
        selectObject(object, true);
    return new GNullManipulator(true);
}

// A drag ignores toggle: a selected object takes the whole selection along, and an unselected one
// replaces the selection first.
GManipulator* GSelectTool::clickObject(CmObject* object, bool toggle)
{
    if (select_tool::mouseIsDragged()) {
        selectObject(object, false);
        dragSelection(object);
    } else if (toggle) {
        toggleObject(object);
    } else {
        selectObject(object, true);
    }
    return new GNullManipulator(true);
}

// The exclusive flag matters only for an object that is already selected. With A, B and C
// selected, a call for B leaves B alone when it is true and all three when it is false. An
// unselected object replaces the selection either way.
void GSelectTool::selectObject(CmObject* object, bool exclusive)
{
    GSelection* selection = viewer ? viewer->getSelection() : nullptr;
    if (!selection)
        return;
    const bool selected = selection->contains(object);
    if (selected && (!exclusive || selection->getCount() <= 1))
        return;
    GSelectionQuiet quiet(selection);
    // The object is taken out before the viewer is told, so at selectionWillChange the selection
    // holds just the objects that are about to drop out.
    if (selected)
        selection->remove(object);
    viewer->selectionWillChange(selection);
    selection->removeAll();
    selection->add(object);
    // Ended by hand so that selectionChanged is called outside the quiet phase, with the selection
    // in its final state.
    quiet.end();
    viewer->selectionChanged(selection);
}

void GSelectTool::toggleObject(CmObject* object)
{
    GSelection* selection = viewer ? viewer->getSelection() : nullptr;
    if (!selection)
        return;
    if (selection->contains(object)) {
        GSelectionQuiet quiet(selection);
        viewer->selectionWillChange(selection);
        selection->remove(object);
        quiet.end();
    } else {
        selection->add(object);
    }
    viewer->selectionChanged(selection);
}

void GSelectTool::dragSelection(CmObject* pressed)
{
    GSelection* selection = viewer ? viewer->getSelection() : nullptr;
    if (!selection)
        return;
    // Held until the method returns, so that the viewer outlives a drop that lets go of it.
    CmRef<GViewer> source(viewer);
    GEditModifiers* set = GEditModifierPool::getGlobal()->find(kDragDropSet);
    uint16 dragOptions = UDragPack::kOptConstrain | UDragPack::kOptConstrain2 | UDragPack::kOptCopy;
    const int32 held = select_tool::heldModifiers();
    // One held key of the constraint mask is enough for this option, whereas isConstraint wants
    // the whole mask. Without the set the pack gets neither the option nor key settings.
    if (set && held != 0 && (held & set->getModifiers(select_tool::kConstraintDirection)) != 0)
        dragOptions |= UDragPack::kOptAxisPerMove;
    auto pack = CmRef<UDragPack>::adopt(new UDragPack(selection, viewer, dragOptions));
    if (set)
        pack->setKeyModifiers(new GDragKeyModifiers(*set));
    URect bounds;
    if (viewer->getSelectionBounds(selection, bounds))
        pack->setDragRect(bounds);
    pack->setReferenceObject(pressed);
    pack->doDragDrop();
}
