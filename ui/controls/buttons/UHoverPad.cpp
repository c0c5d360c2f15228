/*
 * Moves a single hover from pad to pad and mirrors it in their values. The hovered pad and the
 * watched text edit are file-wide pointers shared by all pads, so a change made through one pad
 * can end the hover of another. Mouse events and the delay timer lead to setHoveredPad(); leaving
 * a pad either clears the hover or, while a text edit has the focus, leaves that to the edit's
 * next update().
 */
#include "ui/controls/buttons/UHoverPad.h"

#include "core/CmClassRecord.h"
#include "core/FMessage.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UTimer.h"

CM_REGISTER_CLASS(UHoverPad, 0);

namespace {

// One reference on each while set.
UHoverPad* hoveredPad = nullptr;
UView* watchedEdit = nullptr;
// The pad registered as the watched edit's dependant.
UHoverPad* watchingPad = nullptr;

UValue* newPadValue() { return new UIntValue(0, 100); }

// The modifiers of the input being handled, as the controller keeps them: those made with a press, those
// held now for the pointer's tracking.
int32 heldModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

} // namespace

UHoverPad::UHoverPad(const URect& frame, UValue* value, int32 options)
    : UControl(frame, nullptr, value), options(options), timer(nullptr)
{
    if (!value) {
        UValue* own = newPadValue();
        setValueObject(own);
        // Drops the reference from creation, so that the control's own keeps the value alive.
        own->release();
    }
}

UHoverPad::~UHoverPad()
{
    if (watchingPad == this)
        forgetWatchedEdit();
    if (hoveredPad == this) {
        // Only reachable when the pad is destroyed despite the hover's reference: forget it unreleased.
        hoveredPad = nullptr;
        if (value)
            value->setIntValue(0);
    } else
        setHoveredPad(nullptr);
    removePendingTimer();
}

UHoverPad* UHoverPad::getHoveredPad() { return hoveredPad; }

UView* UHoverPad::getWatchedEdit() { return watchedEdit; }

void UHoverPad::setHoveredPad(UHoverPad* pad)
{
    if (pad == hoveredPad)
        return;
    UHoverPad* old = hoveredPad;
    // The new pad is stored and referenced before the old value changes, because a target that
    // hears of the 0 may call back into this method.
    hoveredPad = pad;
    if (pad)
        pad->addRef();
    if (old) {
        if (UValue* oldValue = old->getValueObject())
            oldValue->setIntValue(0);
        old->release();
    }
    // If such a call has hovered another pad meanwhile, this one is no longer current and its
    // value must not go to 1.
    if (pad && hoveredPad == pad)
        if (UValue* newValue = pad->getValueObject())
            newValue->setIntValue(1);
}

void UHoverPad::forgetWatchedEdit()
{
    UView* edit = watchedEdit;
    UHoverPad* pad = watchingPad;
    // Cleared before the calls below, so code they reach finds nothing watched; the release comes
    // last because the edit must survive removeDependent().
    watchedEdit = nullptr;
    watchingPad = nullptr;
    if (edit) {
        if (pad)
            edit->removeDependent(pad);
        edit->release();
    }
}

void UHoverPad::removePendingTimer()
{
    if (!timer)
        return;
    UTimer* pending = timer;
    timer = nullptr;
    if (UController* controller = UController::getInstance())
        controller->removeTimer(pending);
}

void UHoverPad::update(CmObject* subject, int32 changeCode)
{
    // Any change code counts: the first signal ends both the watching and the hover.
    if (subject && subject == watchedEdit) {
        forgetWatchedEdit();
        setHoveredPad(nullptr);
        return;
    }
    UControl::update(subject, changeCode);
}

int32 UHoverPad::handleMessage(FMessage& message)
{
    if (message.isNamed("Wheel"))
        return 0;
    if (message.isNamed("Timer")) {
        UPoint mouse;
        // The mouse may have left during the delay, so its present position is tested, not the one
        // at entry.
        if (hitTest(getMousePosition(mouse)))
            setHoveredPad(this);
        UTimer* fired = cmCast<UTimer>(message.getObject("Timer"));
        // Clearing the fired timer lets a later entry start a new delay, as onMouseEnter() adds
        // one only when none is pending.
        if (fired && fired == timer)
            removePendingTimer();
        return 1;
    }
    return UControl::handleMessage(message);
}

bool UHoverPad::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred())
        return invalidateRect(rect);
    URect area(rect);
    draw(area);
    return true;
}

// Without a modifier this clears the hover of whichever pad has it, not just of this one.
void UHoverPad::followModifiers() { setHoveredPad(heldModifiers() != 0 ? this : nullptr); }

bool UHoverPad::onMouseDown(const UPoint& where)
{
    if (options & kModifierOnly)
        followModifiers();
    return UView::onMouseDown(where);
}

bool UHoverPad::onMouseMove(const UPoint&)
{
    UController* controller = UController::getInstance();
    // While a view has the edit focus, moves leave the hover as it is, whatever modifiers are
    // held.
    if ((options & kModifierOnly) && !(controller && controller->getEditFocusView()))
        followModifiers();
    return true;
}

bool UHoverPad::onMouseEnter(const UPoint&)
{
    if ((options & kModifierOnly) && heldModifiers() == 0)
        return true;
    if (options & kDelayed) {
        UController* controller = UController::getInstance();
        if (controller && !timer)
            timer = controller->addTimer(this, 1, kDelay);
    } else
        setHoveredPad(this);
    return true;
}

bool UHoverPad::onMouseLeave(const UPoint&)
{
    UController* controller = UController::getInstance();
    UView* edit = controller ? controller->getEditFocusView() : nullptr;
    if (edit && edit->isTypeOf("UTextEdit")) {
        // An edit already watched is not registered twice, which would take a second reference; a
        // different one replaces the old, as there is one slot.
        if (edit != watchedEdit) {
            forgetWatchedEdit();
            edit->addRef();
            watchedEdit = edit;
            watchingPad = this;
            edit->addDependent(this);
        }
        return true;
    }
    setHoveredPad(nullptr);
    removePendingTimer();
    return true;
}
