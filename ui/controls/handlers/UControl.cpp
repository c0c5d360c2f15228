/*
 * Binds a view to one value and turns wheel turns, steps and modifier clicks into changes of that
 * value. The value notifies its dependants, and update answers code 1 by taking over the enabled
 * state and redrawing, so a watching control follows its value whoever changed it. bind fills the
 * value pointer, while setValueObject and update leave the old value's dependants before replacing
 * it. A step may run the target's code, so the stepping methods hold a reference to the control
 * until they finish.
 */
#include "ui/controls/handlers/UControl.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "edit/modifiers/GEditModifiers.h"
#include "platform/startup/FInitializer.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"

CM_DEFINE_IID(UModifierTargetInterface, 0x4d675c54, 0x8a934d4c, 0xa071df05, 0x84a61872);

namespace control_base {

const char* const kControlsSet = "Controls";
const char* const kResetAction = "Reset to Default Value";

// The start-up hook "UControl": the set "Controls" joins the global edit-modifier pool.
bool registerControlModifiers()
{
    UControl::registerResetModifiers();
    return true;
}

FInitializer controlModifiersHook(&registerControlModifiers, "UControl");

} // namespace control_base

int32 UControl::getResetModifiers()
{
    if (GEditModifiers* set = GEditModifierPool::getGlobal()->find(control_base::kControlsSet))
        return set->getModifiers(control_base::kResetAction);
    return UController::kCtrl;
}

void UControl::registerResetModifiers()
{
    GEditModifierPool* pool = GEditModifierPool::getGlobal();
    if (pool->find(control_base::kControlsSet))
        return;
    GEditModifiers* set = new GEditModifiers(control_base::kControlsSet);
    set->setModifiers(control_base::kResetAction, UController::kCtrl);
    pool->add(set);
}

int32 UControl::currentModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

UControl::UControl() : value(nullptr) { bind(nullptr, false); }

UControl::UControl(const URect& frame, const char* title, UValue* v) : UView(frame, title), value(nullptr)
{
    bind(v, true);
    // Only the view's state is set here, since it is being copied from the value; bind itself
    // leaves it alone.
    UView::setEnabled(value->isEnabled());
}

UControl::UControl(const URect& frame, const char* title, int32 v, int32 min, int32 max)
    : UView(frame, title), value(nullptr)
{
    UIntValue* made = new UIntValue(min, max);
    made->setValue(v);
    bind(made, true);
    // bind took a reference of its own, so this gives up the one from new: the count goes 1, 2, 1
    // and the control is left as the holder.
    made->decRef();
    UView::setEnabled(value->isEnabled());
}

UControl::UControl(const URect& frame, const char* title, int32 v, int32 min, int32 max, int32 defaultValue)
    : UView(frame, title), value(nullptr)
{
    UIntDefValue* made = new UIntDefValue(min, max, defaultValue);
    made->setValue(v);
    bind(made, true);
    made->decRef();
    UView::setEnabled(value->isEnabled());
}

UControl::UControl(const UControl& other) : UView(other), value(nullptr) { bind(other.value, true); }

UControl::~UControl()
{
    // Unregisters before giving up the reference: other holders may keep the value alive, and it
    // must not notify a destroyed control.
    value->removeDependent(this);
    value->decRef();
    value = nullptr;
}

// Overwrites the pointer without releasing what it held, so a caller that replaces a value must
// unregister from the old one and release it itself. Either branch leaves the control with one
// reference.
void UControl::bind(UValue* newValue, bool watch)
{
    if (newValue)
        newValue->incRef();
    else
        newValue = new UIntValue(0, 100);
    value = newValue;
    if (watch)
        value->addDependent(this);
}

void UControl::setValueObject(UValue* newValue)
{
    UValue* old = value;
    old->removeDependent(this);
    bind(newValue, true);
    // Released only after the new value is bound. If both are the same object, its count goes from
    // 1 to 2 and back to 1 instead of reaching 0 in between.
    old->decRef();
    if (isAttached())
        value->CmObject::signal(1);
}

void UControl::setValue(int32 v) { value->setValue(v); }
int32 UControl::getValue() const { return value->getValue(); }
int32 UControl::getMin() const { return value->getMin(); }
void UControl::setMin(int32 v) { value->setMin(v); }
int32 UControl::getMax() const { return value->getMax(); }
void UControl::setMax(int32 v) { value->setMax(v); }
int32 UControl::clamp(int32 v) const { return value->clamp(v); }

void UControl::setValueEnabled(bool enabled)
{
    value->setEnabled(enabled);
    UView::setEnabled(enabled);
}

bool UControl::redrawThroughWindow(const URect& rect, bool erase)
{
    if (!isVisible())
        return true;
    // Invalidated first, so that with deferred drawing the rectangle is still marked for a later
    // repaint.
    invalidateRect(rect);
    if (!isDrawingDeferred())
        if (UWindow* window = getWindow())
            window->redraw(erase);
    return true;
}

bool UControl::isValueEnabled() const { return value->isEnabled(); }
void UControl::setTarget(CmObject* target, int32 tag) { value->setTarget(target, tag, false); }
void UControl::setTag(int32 tag) { value->setTag(tag); }
int32 UControl::getTag() const { return value->getTag(); }

void UControl::update(CmObject* subject, int32 changeCode)
{
    if (subject != value)
        return;
    if (changeCode == 1) {
        const bool enabled = value->isEnabled();
        UView::setEnabled(enabled);
        UWindow* window = getWindow();
        // A disabled control gives up the focus, so it does not remain the window's focus view.
        if (!enabled && window && window->isFocusView(this))
            window->setFocusView(nullptr);
        URect local;
        redrawRect(getLocalRect(local));
    } else if (changeCode == 2) {
        UValue* old = value;
        old->removeDependent(this);
        // Gives up the control's reference only while another one is counted: a count of 2 falls
        // to 1, and a count of 1 is left as it is.
        if (old->getRefCount() > 1)
            old->decRef();
        value = new UIntValue(0, 100);
        value->addDependent(this);
    }
}

int32 UControl::handleMessage(FMessage& message) { return handleWheel(message, false); }

int32 UControl::handleWheel(FMessage& message, bool horizontalAsVertical)
{
    if (!message.isNamed("Wheel"))
        return 0;
    // Stands before the enabled test, so a declined horizontal turn is swallowed even when the
    // value is disabled.
    if (message.getInt("Axis") == 2 && !horizontalAsVertical)
        return 1;
    if (!value->isEnabled() || value->getMode() == UValue::kModeOnOff)
        return 0;
    turnWheelHeld(message.getInt("Distance"), false, true);
    return 1;
}

void UControl::stepHeld(int32 count, bool bracketed)
{
    CmRef<UControl> keep(this);
    if (bracketed)
        beginStepEdit();
    // The sign gives the direction and the size the number of steps: -3 makes three decrements.
    // With 0 nothing moves, though a bracketed call still begins and ends the edit.
    for (int32 i = 0; i < (count < 0 ? -count : count); ++i) {
        if (count < 0)
            value->decrement();
        else
            value->increment();
    }
    if (bracketed)
        endStepEdit();
}

void UControl::turnWheelHeld(int64 distance, bool invert, bool bracketed)
{
    CmRef<UControl> keep(this);
    if (value->getMode() == UValue::kModeReversedRange)
        distance = -distance;
    // The two reversals cancel out: with a reversed range and invert, a distance of 2 becomes -2
    // and then 2 again.
    if (invert)
        distance = -distance;
    if (bracketed)
        value->beginEdit();
    wheelStep(distance);
    if (bracketed)
        value->setEditing(false);
}

void UControl::wheelStep(int64 distance)
{
    if (value->isDiscrete() || value->getSpan() < 150) {
        // Only the sign counts here: a distance of 5 moves one step just as 1 does, and 0 counts
        // as up.
        if (distance < 0)
            value->decrement();
        else
            value->increment();
    } else {
        wheelMove(distance);
    }
}

void UControl::wheelMove(int64 distance)
{
    value->setNormalized(wheelPosition(distance));
    // The target is told in a separate call after the position has been set, so it finds the new
    // value.
    value->updateTarget();
}

void UControl::beginStepEdit()
{
    if (value->usesEditBrackets())
        value->beginEdit();
}

void UControl::endStepEdit()
{
    if (value->usesEditBrackets())
        value->endEdit();
}

float UControl::wheelPosition(int64 distance) const
{
    const float factor = (currentModifiers() & 1) ? 0.002f : 0.01f;
    // From 0.5 a distance of 3 leads to 0.53, or to 0.506 with Shift. From 0.995 a distance of 1
    // would give 1.005 and is held at 1.
    float position = value->getNormalized() + float(distance) * factor;
    if (position < 0.0f)
        position = 0.0f;
    if (position > 1.0f)
        position = 1.0f;
    return position;
}

CmCString& UControl::getToolTipAt(CmCString& out, const UPoint& where) const
{
    UWindow* window = getWindow();
    // The window's controller takes precedence and the value's target stands in when there is
    // none. Just one of them is asked: if the controller declines, the view's own text is used and
    // the target is not tried.
    CmObject* handler = (window && window->getController()) ? window->getController() : value->getTarget();
    if (!handler)
        return getToolTip(out);
    FMessage message("GetToolTip");
    message.setObject("control", const_cast<UControl*>(this), false);
    CmString* result = new CmString();
    message.setObject("result", result, true);
    message.setObject("where", new UPoint(where), true);
    if (handler->handleMessage(message) == 1) {
        // The text is copied out while the message, which was handed the result string, still
        // exists.
        out = *result;
        return out;
    }
    return getToolTip(out);
}

bool UControl::resetToDefaultOnClick()
{
    const int32 mask = getResetModifiers();
    // The mask must match exactly: with Ctrl (4) set, Ctrl and Shift together give 5 and do not
    // reset. The test for 0 is needed because a plain click also has modifiers 0 and would
    // otherwise match an empty mask.
    if (UController::getMouseDownButtons() != 1 || mask == 0 || currentModifiers() != mask)
        return false;
    return value->resetToDefault();
}

void UControl::passModifiersToTarget()
{
    CmObject* target = value->getTarget();
    if (!target)
        return;
    void* found = nullptr;
    if (target->queryInterface(UModifierTargetInterface::iid.bytes(), &found) != kResultOk || !found)
        return;
    UModifierTargetInterface* modifierTarget = static_cast<UModifierTargetInterface*>(found);
    modifierTarget->setModifiers(static_cast<UValueInterface*>(value), currentModifiers());
    // Gives back the reference that the successful queryInterface handed out.
    modifierTarget->release();
}
