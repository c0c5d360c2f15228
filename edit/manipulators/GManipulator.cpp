/*
 * Carries the shared state of a mouse gesture (target viewer, phase, hooks, overlay) and the
 * tracking step that gesture loops are built on. A loop runs while trackingGoesOn answers true and
 * reports its points through notifyHooks, which stores the phase before it tells the viewer and
 * then the hooks. The result is asked for afterwards through apply, which here only passes the
 * question to a finisher. The null variant runs no loop and keeps its fixed answer in the phase.
 */
#include "edit/manipulators/GManipulator.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "edit/manipulators/GManipulationHooks.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/input/UMousePress.h"

#include <windows.h>

GManipulator::GManipulator()
    : target(nullptr), finisher(nullptr), context(0), hooks(0, 10), phase(0), flags(0)
{
    hooks.setOwnership(CmContainer::kOwnsElements);
}

GManipulator::GManipulator(GViewer* viewer, const UPoint& start, int32 manipulationContext)
    : target(viewer), finisher(nullptr), context(manipulationContext), startPoint(start), hooks(0, 10),
      phase(kBegin), flags(kNotifyController)
{
    hooks.setOwnership(CmContainer::kOwnsElements);
}

// The finisher pointer is shared, while the mouse press stays null, so a copy takes a press of its
// own at its first tracking turn.
GManipulator::GManipulator(const GManipulator& other)
    : CmObject(other), attributes(other.attributes), target(other.target), finisher(other.finisher),
      context(other.context), startPoint(other.startPoint), hooks(0, 10), phase(other.phase), flags(other.flags),
      overlay(other.overlay)
{
    hooks.setOwnership(CmContainer::kOwnsElements);
}

GManipulator::~GManipulator() {}

void GManipulator::setTarget(GViewer* viewer) { target = viewer; }

bool GManipulator::apply() { return finisher ? finisher->finish(this) : false; }

void GManipulator::addHook(GManipulationHook* hook)
{
    if (hook)
        hooks.add(hook);
}

GManipulationHook* GManipulator::getHook(int32 index) const
{
    return static_cast<GManipulationHook*>(hooks.at(index));
}

void GManipulator::notifyHooks(const UPoint& where, int32 newPhase, bool tellViewer)
{
    phase = newPhase;
    if (tellViewer && target)
        target->manipulationStep(this, where);
    // Keeps the manipulator alive until the walk ends, even if a hook drops the last other
    // reference to it.
    CmRef<GManipulator> self(this);
    cmForEachStillListed<GManipulationHook>(hooks, [this, &where](GManipulationHook* hook) { hook->manipulate(this, where); });
}

void GManipulator::updateTextFeedback(bool show, const UPoint& where)
{
    const int32 previous = phase;
    // Borrows the phases the text hook knows: move erases and redraws, end only erases. The real
    // phase is put back below, so a scroll in mid-gesture does not leave it at 3.
    phase = show ? kMove : kEnd;
    CmRef<GManipulator> self(this);
    cmForEachStillListed<GManipulationHook>(hooks, [this, &where](GManipulationHook* hook) {
        if (hook->isTypeOf("GStringFeedbackManipHook"))
            hook->manipulate(this, where);
    });
    phase = previous;
}

UDrawPort* GManipulator::openOverlayPort(UView* view) { return overlay.openPort(view ? view : target.get()); }

void GManipulator::drawOverlay(const URect& area, UView* view) { overlay.drawArea(area, view ? view : target.get(), true); }

int32 GManipulator::currentModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

bool GManipulator::isEscapeDown() { return UInputSource::get().isKeyDown(VK_ESCAPE); }

bool GManipulator::targetGone() const { return !target || !target->getWindow(); }

bool GManipulator::trackingGoesOn()
{
    if (!press)
        press.reset(new UMousePress(target.get()));
    // The target is tested again after the step, because a paint or timer run inside it can take
    // the viewer out of its window.
    return !targetGone() && press->stepOn() && !targetGone();
}

UPoint GManipulator::mouseInTarget() const
{
    UPoint where;
    if (target)
        target->getMousePosition(where);
    return where;
}

//------------------------------------------------------------------------------------------------------------
// GNullManipulator
//------------------------------------------------------------------------------------------------------------

GNullManipulator::GNullManipulator(bool result) : ownFinisher(this)
{
    finisher = &ownFinisher;
    phase = result ? 1 : 0;
    flags = result ? kNotifyController : 0;
}

GNullManipulator::GNullManipulator(const GNullManipulator& other) : GManipulator(other), ownFinisher(this)
{
    // The base copy brought over a pointer to the other object's finisher, which would dangle once
    // that object is gone.
    finisher = &ownFinisher;
}
