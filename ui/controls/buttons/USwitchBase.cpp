/*
 * Turns mouse presses and the Return key into changes of a value, and turns the value back into a
 * frame of a film strip. The mode in the style word decides whether a press flips the value, sets
 * one end of its range, steps it, opens a menu or sends a message to the value's target. For
 * drawing, the value picks a group of frames and the press or rollover state picks the look within
 * it. When the value uses edit brackets, the toggle and button paths enclose their changes in
 * beginEdit and endEdit. Most methods use the value without a null check, so it must be set before
 * they run.
 */
#include "ui/controls/buttons/USwitchBase.h"

#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/handlers/UPressTracking.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/skin/events/UIEventCollection.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

namespace {

// A new value is owned by the caller's reference, which has to outlive the use of the returned
// pointer. A given value is passed through and leaves that reference empty.
UValue* valueOrOnOff(UValue* given, CmRef<UValue>& made)
{
    if (given)
        return given;
    made = CmRef<UValue>::adopt(new UValue());
    return made.get();
}

} // namespace

USwitchBase::USwitchBase() : style(0), bitmap(nullptr), action(nullptr) {}

USwitchBase::USwitchBase(const URect& frame, UBitmap* strip, int32 styleWord)
    : USwitchBase(frame, nullptr, strip, styleWord)
{
}

// The base class gets no value at first; takeOwnValue then sets the given one or a new one, so a
// switch built here has a value even when null is passed.
USwitchBase::USwitchBase(const URect& frame, UValue* given, UBitmap* strip, int32 styleWord)
    : UControl(frame, nullptr, nullptr), style(styleWord), bitmap(strip), action(nullptr)
{
    takeOwnValue(given);
    if (bitmap)
        bitmap->incRef();
}

// The strip and the action are shared, not duplicated: a later setAction on one switch changes the
// action object that both hold.
USwitchBase::USwitchBase(const USwitchBase& other)
    : UControl(other), style(other.style), bitmap(other.bitmap), action(other.action)
{
    if (bitmap)
        bitmap->incRef();
    if (action)
        action->incRef();
}

USwitchBase::~USwitchBase()
{
    if (bitmap)
        bitmap->decRef();
    bitmap = nullptr;
    if (action)
        action->decRef();
    action = nullptr;
}

void USwitchBase::takeOwnValue(UValue* given)
{
    CmRef<UValue> made;
    // The local reference to a new value ends with this method, so from then on it lives by what
    // setValueObject keeps.
    setValueObject(valueOrOnOff(given, made));
    // The qualified call bypasses overrides and sets just the view's own enabled state from the
    // value's.
    UView::setEnabled(value->isEnabled());
}

// Retains before releasing, so passing the current strip is harmless. The view is repainted but
// not resized to the new strip.
void USwitchBase::setBitmap(UBitmap* newBitmap)
{
    if (newBitmap)
        newBitmap->incRef();
    if (bitmap)
        bitmap->decRef();
    bitmap = newBitmap;
    invalidate();
}

// The first call creates the action and later calls rename that same object; nothing here removes
// it.
void USwitchBase::setAction(const char* category, const char* name)
{
    if (!action) {
        action = new GAction(category, name);
        return;
    }
    action->setCategory(category);
    action->setName(name);
}

void USwitchBase::update(CmObject* subject, int32 changeCode)
{
    // The subject is compared because a control may hear from other objects too; only code 1 from
    // its own value runs the action, before the base class handles the change.
    if (action && (style & kActionOnChange) && changeCode == 1 && subject == value)
        action->interpret();
    UControl::update(subject, changeCode);
}

//------------------------------------------------------------------------------------------------------------
// Frames of the strip
//------------------------------------------------------------------------------------------------------------

int32 USwitchBase::getLookCount() const { return (style & kRollover) ? 3 : 2; }

// The result is at least 1, which keeps the division in getFrameHeight from a zero divisor.
int32 USwitchBase::getGroupCount() const
{
    switch (getMode()) {
    case kToggle:
    case kOn:
    case kMenu:
    case kActionMenu:
        return 2;
    case kMultiState:
        return value->getMax() > 1 ? value->getMax() : 1;
    default:
        return 1;
    }
}

// A disabled value shows the first group whatever it holds.
int32 USwitchBase::getGroupIndex() const
{
    if (!value->isEnabled())
        return 0;
    switch (getMode()) {
    case kToggle:
    case kOn:
        return value->getValue() != value->getMin() ? 1 : 0;
    case kMultiState: {
        // The value itself, kept within the strip's groups.
        const int32 shown = value->getValue();
        // With a maximum of 3 there are 3 groups, so last is 2: the values 0 to 2 pick their own
        // group and 3 is held at the last one.
        const int32 last = getGroupCount() - 1;
        return shown < 0 ? 0 : (shown > last ? last : shown);
    }
    default:
        return 0;
    }
}

// Gives 0 for the resting look, 1 for pressed and 2 for rollover. Modes that show their value
// through the look instead of a group get 1 from the value alone.
int32 USwitchBase::getLookState() const
{
    int32 base = 0;
    const int32 mode = getMode();
    if ((mode == kOff || mode == kMenu) && value->getValue() > value->getMin())
        base = 1;
    else if (mode == kButton && (style & kPressedWhileNotMin) && value->getValue() != value->getMin())
        base = 1;
    // A press in progress wins over everything else, including the mouse being over the view.
    if (hasFlag(kActiveLook))
        return 1;
    if (!(style & kRollover))
        return base;
    // Look 2 exists only in strips with the rollover flag, where getLookCount is 3. It also
    // replaces a pressed look that came from the value.
    return hasFlag(kMouseOverLook) ? 2 : base;
}

int32 USwitchBase::getFrameHeight() const
{
    if (!bitmap)
        return getHeight();
    // A toggle with rollover has 2 groups of 3 looks, so a strip 120 high gives frames of 20. A
    // remainder of the division is dropped.
    return bitmap->getHeight() / (getGroupCount() * getLookCount());
}

void USwitchBase::drawFrame(UDrawPort* port, int32 drawMode)
{
    if (!bitmap)
        return;
    const int32 h = getFrameHeight();
    const int32 top = h * getFrameIndex();
    // The source takes the view's height, not the frame's, so the clipping below is what keeps it
    // within the strip.
    URect source(0, top, getWidth(), top + getHeight());
    URect destination(0, 0, getWidth(), getHeight());
    // Never beyond the strip: a view larger than a frame shows only what the strip holds.
    const int32 stripWidth = bitmap->getWidth();
    const int32 stripHeight = bitmap->getHeight();
    // Source and destination shrink by the same amount, so the picture is cut and not scaled: a
    // view 50 wide on a strip 40 wide copies 40 to 40.
    if (source.right > stripWidth) {
        destination.right -= source.right - stripWidth;
        source.right = stripWidth;
    }
    if (source.bottom > stripHeight) {
        destination.bottom -= source.bottom - stripHeight;
        source.bottom = stripHeight;
    }
    // A frame that starts at or below the end of the strip leaves nothing to copy.
    if (source.isEmpty())
        return;
    port->drawBitmapRect(bitmap, source, destination, drawMode);
}

//------------------------------------------------------------------------------------------------------------
// Press and keys
//------------------------------------------------------------------------------------------------------------

void USwitchBase::stepValue()
{
    // Wraps around at the top: in a range of 0 to 3, a step from 3 gives 0.
    if (value->getValue() == value->getMax())
        value->setIntValue(value->getMin());
    else
        value->increment();
}

// Either steps the value and leaves it there, or pulses it to the maximum and back to the minimum.
// The caller passes true for tracked when the press has already been followed to its end, and the
// holding loop is then skipped.
void USwitchBase::pressButton(bool tracked)
{
    const int32 mode = getMode();
    // Read once, so beginEdit and endEdit stay paired even if the answer changes during the press.
    const bool bracketed = value->usesEditBrackets();
    UMousePress press(this);
    UPressTracking::showPressed(this, true);
    passModifiersToTarget();
    if (bracketed)
        value->beginEdit();
    // A range with more than two positions is stepped, except in kRepeat, which pulses.
    const bool stepping = mode != kRepeat && value->getSpan() > 1;
    if (stepping)
        stepValue();
    else
        value->setIntValue(value->getMax());
    if (!tracked && UView::getMouseButtons() != 0) {
        UInputSource& input = UInputSource::get();
        uint32 lastSet = input.getTickCount();
        uint32 delay = kFirstRepeatDelay;
        // The loop runs for every mode: outside kRepeat it does nothing but hold the value and the
        // pressed look until the press ends.
        while (press.stepOn()) {
            // The repeats are the time the button was held: none after the release.
            if (mode != kRepeat || press.wasReleased())
                continue;
            const uint32 now = input.getTickCount();
            // The first repeat waits for the longer-standing first delay, later ones for
            // kRepeatDelay. The unsigned difference stays right when the tick count wraps.
            if (now - lastSet > delay) {
                value->setIntValue(value->getMax());
                lastSet = now;
                delay = kRepeatDelay;
            }
        }
    }
    if (!stepping) {
        if (mode == kQuietButton)
            value->setValue(value->getMin());
        else
            value->setIntValue(value->getMin());
    }
    if (bracketed)
        value->endEdit();
    UPressTracking::showPressed(this, false);
}

bool USwitchBase::onMouseDown(const UPoint&)
{
    // The value's target may release this control during the press.
    CmRef<USwitchBase> keep(this);
    // A disabled switch still takes the press, so it does not reach another view.
    if (!value->isEnabled())
        return true;
    // Without a modifier key the press is reported as not handled.
    if ((style & kNeedsModifier) && (currentModifiers() & 7) == 0)
        return false;
    const int32 mode = getMode();
    const bool bracketed = value->usesEditBrackets();
    // These cases act when the button goes down; the rest first let trackInside follow the press.
    const bool atOnce = (style & (kActOnPress | kActAndPass)) || bracketed || mode == kOff || mode == kMenu ||
                        mode == kActionMenu || mode == kRepeat || mode == kMessage;
    // When tracking answers false the value stays as it was, and the redraw brings the view up to
    // date.
    if (!atOnce && !UPressTracking::trackInside(this)) {
        URect local;
        redrawRect(getLocalRect(local));
        return true;
    }
    URect local;
    getLocalRect(local);
    switch (mode) {
    case kToggle: {
        UMousePress press(this);
        passModifiersToTarget();
        if (bracketed)
            value->beginEdit();
        // Any value other than the minimum counts as on: in a range of 0 to 10, a press at 4 gives
        // 0. The event is fired before the value changes.
        const bool switchingOn = value->getValue() == value->getMin();
        UIEventCollection::fireEvent(this, switchingOn ? UIEventCollection::kSwitchOn : UIEventCollection::kSwitchOff);
        value->setIntValue(switchingOn ? value->getMax() : value->getMin());
        if (bracketed) {
            // Drawn before the wait, so the new state shows while the button is held; the edit
            // stays open until the press ends.
            redrawRect(local);
            press.waitForEnd();
            value->endEdit();
        }
        break;
    }
    case kOn:
        passModifiersToTarget();
        UIEventCollection::fireEvent(this, UIEventCollection::kSwitchOn);
        value->setIntValue(value->getMax());
        redrawRect(local);
        break;
    case kOff:
        passModifiersToTarget();
        value->setIntValue(value->getMin());
        redrawRect(local);
        break;
    case kMenu:
    case kActionMenu: {
        UPressTracking::showPressed(this, true);
        passModifiersToTarget();
        // The menu opens from the view's bottom left corner, which has to be converted to screen
        // coordinates.
        UPoint corner(0, getHeight());
        localToScreen(corner);
        UOptionMenu::popupValueMenu(corner, value, true, mode == kActionMenu);
        redrawRect(local);
        // An action menu does not keep the choice: the value goes back to 0 once the menu has
        // closed.
        if (mode == kActionMenu)
            value->setValue(0);
        UPressTracking::showPressed(this, false);
        break;
    }
    case kMessage: {
        UMousePress press(this);
        UPressTracking::showPressed(this, true);
        passModifiersToTarget();
        sendMouseDownMessage();
        // The message goes out at the start of the press; the empty loop then keeps the pressed
        // look until the end.
        while (press.stepOn()) {
        }
        UPressTracking::showPressed(this, false);
        break;
    }
    default:
        // Reaching this line without atOnce means trackInside has already consumed the press.
        pressButton(!atOnce);
        break;
    }
    // With kActAndPass the switch has acted but reports the press as not taken.
    return (style & kActAndPass) == 0;
}

bool USwitchBase::onKeyDown(UKeyCode key)
{
    if (key.keyCode != UKeyCode::kKeyReturn)
        return false;
    // Return is consumed even when disabled, so it triggers nothing elsewhere.
    if (!isValueEnabled())
        return true;
    CmRef<USwitchBase> keep(this);
    const int32 mode = getMode();
    const bool bracketed = value->usesEditBrackets();
    UInputSource& input = UInputSource::get();
    URect local;
    getLocalRect(local);
    switch (mode) {
    case kToggle:
        passModifiersToTarget();
        if (bracketed)
            value->beginEdit();
        // The same flip as with the mouse, but without firing a switch event.
        value->setIntValue(value->getValue() == value->getMin() ? value->getMax() : value->getMin());
        if (bracketed) {
            redrawRect(local);
            input.sleep(kKeyPressTime);
            value->endEdit();
        }
        break;
    case kButton:
    case kOn:
    case kQuietButton:
    case kRepeat: {
        UPressTracking::showPressed(this, true);
        if (bracketed)
            value->beginEdit();
        // Only these two modes step on a key; kRepeat gives a single pulse, as no key is held
        // here.
        const bool stepping =
            (mode == kButton || mode == kQuietButton) && value->getSpan() > 1;
        if (stepping)
            stepValue();
        else
            value->setIntValue(value->getMax());
        // Return has no release to wait for, so a fixed pause keeps the pressed look and the value
        // up for a moment.
        input.sleep(kKeyPressTime);
        if (!stepping) {
            if (mode == kQuietButton)
                value->setValue(value->getMin());
            else
                value->setIntValue(value->getMin());
        }
        if (bracketed)
            value->endEdit();
        UPressTracking::showPressed(this, false);
        break;
    }
    case kMessage: {
        UPressTracking::showPressed(this, true);
        const uint32 pressed = input.getTickCount();
        sendMouseDownMessage();
        const uint32 passed = input.getTickCount() - pressed;
        // Time spent handling the message counts towards the pause. The comparison also prevents a
        // negative remainder when the handler took longer.
        if (passed < uint32(kKeyPressTime))
            input.sleep(kKeyPressTime - passed);
        UPressTracking::showPressed(this, false);
        break;
    }
    // Modes without a case do nothing on Return but still consume it.
    default:
        break;
    }
    return true;
}

// Answers whether the target handled the message; without a target or with a disabled value
// nothing is sent.
bool USwitchBase::sendMouseDownMessage()
{
    CmObject* target = value->getTarget();
    if (!target || !value->isEnabled())
        return false;
    FMessage message("Switch Mouse Down");
    message.setInt("Tag", value->getTag());
    message.setObject("Control", this, false);
    return target->handleMessage(message) != 0;
}

//------------------------------------------------------------------------------------------------------------
// Rollover and focus
//------------------------------------------------------------------------------------------------------------

bool USwitchBase::onMouseEnter(const UPoint&)
{
    if (!(style & kRollover))
        return false;
    setMouseOver(true);
    invalidate();
    return true;
}

bool USwitchBase::onMouseLeave(const UPoint&)
{
    if (style & kRollover) {
        setMouseOver(false);
        invalidate();
    }
    return true;
}

// Hiding the mark means drawing the view again, so the focus must be gone by then: a draw that
// checks hasFocus, as the one in USwitch does, would put the mark back.
void USwitchBase::drawFocus(bool show)
{
    if (!value->isEnabled())
        return;
    URect local;
    getLocalRect(local);
    if (!show) {
        draw(local);
        return;
    }
    // Inset from the edges: a view of 40 by 20 gets a mark from 3, 3 to 36, 16.
    URect mark(3, 3, getWidth() - 4, getHeight() - 4);
    // The mark moves by one pixel with a pressed or non-zero switch; the test is against 0, not
    // the minimum.
    if (hasFlag(kActiveLook) || value->getValue() != 0)
        mark.offset(1, 1);
    UDrawPort port(this);
    UPen dotted(0);
    dotted.setStyle(10);
    port.setPen(dotted);
    port.moveTo(UPoint(mark.left, mark.top));
    port.lineTo(UPoint(mark.right, mark.top));
    port.lineTo(UPoint(mark.right, mark.bottom));
    port.lineTo(UPoint(mark.left, mark.bottom));
    port.lineTo(UPoint(mark.left, mark.top));
}
