/*
 * Lets a number be changed in place by typing, keys, the wheel, mouse presses, arrows or a popup
 * slider. Typing runs through the cell, which opens when the box gains the focus, while stepBy()
 * turns clicks, drags and wheel turns into value changes. One mouse mode, shared by the boxes,
 * decides what a press on the text does. syncSize() cuts the arrows and the value bar out of the
 * text's rectangle, so both are drawn into the parent and hit-tested apart from the text. The
 * tracking loops hold a reference to the box, as a target may release it during a step.
 */
#include "ui/controls/text/UValueBox.h"

#include "app/preferences/GPreferenceManager.h"
#include "app/preferences/GPreferenceValue.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/sliders/UPopupSlider.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/sliders/USlider.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UMousePress.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/input/UInputSource.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/schemes/UScheme.h"

namespace {

// Mode 0 types on a press, 1 steps on clicks and 2 steps on a drag.
int32& valueBoxMouseMode()
{
    static int32 mode = 0;
    return mode;
}

// A new integer value of the range at the value, its change signal dropped.
UIntValue* valueBoxIntValue(int32 v, int32 min, int32 max)
{
    UIntValue* made = new UIntValue(min, max);
    made->setValue(v);
    FDependencies::instance()->cancelDeferred(made);
    return made;
}

// A value bar colour by name, else the scheme's "datafieldtop".
UBrush valueBarBrush(const UScheme& scheme, const char* name)
{
    UColor color;
    if (!scheme.findColor(name, color))
        color = scheme.getColor(UScheme::kColorDataFieldTop);
    return UBrush(color);
}

void mouseModePreferenceChanged(UValue* value, int32 code)
{
    UValueBox::syncMouseModePreference(value, code != GPreferenceValue::kFillValue);
}

} // namespace

int32 UValueBox::getMouseMode() { return valueBoxMouseMode(); }

void UValueBox::setMouseMode(int32 mode) { valueBoxMouseMode() = mode; }

void UValueBox::registerMouseModePreference()
{
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (!manager)
        return;
    // The position of a choice is the mode number, as syncMouseModePreference() copies one into
    // the other, so the order must stay.
    static const char* const choices[] = {"Text Input on Left-Click", "Increment/Decrement on Left/Right-Click",
                                          "Increment/Decrement on Left-Click and Drag"};
    auto modes = new UStringListValue();
    for (const char* choice : choices)
        modes->addString(CmTranslation::translate(choice));
    auto item = new GPreferenceValue(GPreferenceValue::kOptionMenu, CmTranslation::translate("Value Box/Time Control Mode"),
                                     &mouseModePreferenceChanged, kMouseModeTag, modes);
    item->setLocation("UValueBox", "Mouse Mode");
    const char* page[] = {CmTranslation::translate("Editing"), CmTranslation::translate("Controls"), nullptr};
    manager->addPreference(item, page, nullptr);
}

void UValueBox::syncMouseModePreference(UValue* preferenceValue, bool apply)
{
    if (!preferenceValue || preferenceValue->getTag() != kMouseModeTag)
        return;
    if (!apply)
        preferenceValue->setValue(valueBoxMouseMode());
    else if (preferenceValue->getValue() != valueBoxMouseMode())
        valueBoxMouseMode() = preferenceValue->getValue();
}

UValueBox::UValueBox() { cell.attach(this, value); }

UValueBox::UValueBox(const URect& frame, int32 style, UValue* v, const char* title, int32 fieldWidth)
    : UTextDisplay(frame, style, v ? v : valueBoxIntValue(0, 0, 100), title, fieldWidth)
{
    // Gives back the reference that new made in valueBoxIntValue(); the caller's reference to a
    // value passed in is not touched.
    if (!v)
        value->decRef();
    setup();
}

UValueBox::UValueBox(const URect& frame, int32 style, int32 v, int32 min, int32 max, const char* title,
                     int32 fieldWidth)
    : UTextDisplay(frame, style, valueBoxIntValue(v, min, max), title, fieldWidth)
{
    value->decRef();
    setup();
}

// The copied cell has no owner, so it is attached to this box and to the value its base part
// holds.
UValueBox::UValueBox(const UValueBox& other) : UTextDisplay(other), cell(other.cell) { cell.attach(this, value); }

// Closing here commits the typed text while the base part, which holds the value, still exists.
UValueBox::~UValueBox()
{
    if (cell.isOpen())
        cell.close();
}

void UValueBox::setup()
{
    if (!hasStyle(kSizeDisplay) && !title.isEmpty())
        sizeToFit();
    // sizeToFit() is skipped without a title and may return early, so the text's rectangle is
    // worked out here in any case.
    syncSize();
    cell.attach(this, value);
    cell.setFlag(UTextEditCell::kCloseWindow, hasStyle(kCloseOnReturnEscape));
    setFocusable(true);
    setFlag(kOwnSecondaryClick, true);
}

void UValueBox::setValueObject(UValue* newValue)
{
    // The base takes the new value first. The cell holds no reference and must follow, or it would
    // commit into the old value.
    UTextDisplay::setValueObject(newValue);
    cell.setValue(value);
}

void UValueBox::update(CmObject* subject, int32 changeCode)
{
    if (subject == value && changeCode == 1 && isVisible() && hasStyle(kHorizValueBar) && parent) {
        UDrawPort port(parent);
        drawValueBar(port);
    }
    UTextDisplay::update(subject, changeCode);
}

void UValueBox::syncSize()
{
    UTextDisplay::syncSize();
    if (!hasStyle(kNoUpDown))
        size.right -= arrowWidth();
    if (hasStyle(kHorizValueBar)) {
        size.top += 2;
        size.bottom -= 4;
    }
}

void UValueBox::sizeToFit(int32, int32)
{
    if (title.isEmpty())
        return;
    syncSize();
    // syncSize() has already taken the arrows off, so they are added again. A text 40 wide with a
    // title of 30 and arrows of 10 asks for 40 + 30 + 4 + 10 = 84, and a border metric of 2 makes
    // it 88.
    int32 wanted = size.getWidth() + getTitleWidth() + 4;
    if (!hasStyle(kNoUpDown))
        wanted += arrowWidth();
    if (hasStyle(kBorder))
        wanted += isLed() ? 1 : 2 * borderMetric();
    int32 height = frame.getHeight() + (hasStyle(kHorizValueBar) ? 7 : 0);
    if (wanted == frame.getWidth() && height == frame.getHeight())
        return;
    URect fitted(frame.left, frame.top, frame.left + wanted, frame.top + height);
    if (parent)
        parent->resizeChild(this, fitted, isVisible());
    else
        setFrame(fitted, false);
}

// Outside mode 0 a press is meant for stepping, and taking the focus would open the field. A
// primary press on the value bar is refused for a like reason: it is meant for the slider.
bool UValueBox::isFocusable() const
{
    if (!hasFlag(kFocusable) || getMouseMode() != 0 || hasStyle(kPopupSlider | kPopupVertiSlider))
        return false;
    if (hasStyle(kHorizValueBar) && UController::getMouseDownButtons() == UController::kPrimaryButton) {
        UPoint pressed = UController::getMouseDownPosition();
        return !onValueBar(screenToLocal(pressed));
    }
    return true;
}

void UValueBox::onFocusGained()
{
    cell.setFlag(UTextEditCell::kKeepFocus, hasStyle(kNoNavigation));
    UBrush fieldBrush;
    getFieldBrush(fieldBrush);
    cell.open(getTextFont(), fieldBrush, alignment);
}

void UValueBox::stepBy(int32 delta)
{
    // Long continuous ranges move by a hundredth of the range, or by 0.0005 with fine steps: a
    // delta of 1 takes the position from 0.50 to 0.51, or to 0.5005, and the ends are clamped.
    // Other values take one increment or decrement for each unit of delta.
    if (!value->isDiscrete() && value->getSpan() >= 150) {
        const float unit = value->isFineStep() ? 0.05f * 0.01f : 0.01f;
        float position = value->getNormalized() + float(delta) * unit;
        if (position < 0.0f)
            position = 0.0f;
        if (position > 1.0f)
            position = 1.0f;
        value->setNormalized(position);
        value->updateTarget();
        return;
    }
    for (int32 i = 0; i < (delta < 0 ? -delta : delta); ++i) {
        if (delta < 0)
            value->decrement();
        else
            value->increment();
    }
}

void UValueBox::wheelStep(int64 distance) { stepBy(distance > 0 ? 1 : -1); }

void UValueBox::endStepEdit()
{
    CmRef<UValueBox> keep(this); // the target of the ended edit may release the box
    UTextDisplay::endStepEdit();
    if (hasStyle(kCloseAfterChange))
        if (UWindow* window = getWindow())
            window->postClose();
}

int32 UValueBox::handleMessage(FMessage& message)
{
    if (!message.isNamed("Wheel"))
        return UTextDisplay::handleMessage(message);
    if (!value->isEnabled() || message.getInt("Axis") == 2)
        return 1;
    turnWheelHeld(message.getInt("Distance"), false, true);
    return 1;
}

bool UValueBox::onKeyDown(UKeyCode key)
{
    if (key.modifiers == UKeyCode::kCtrl && (key.character == '+' || key.character == '-')) {
        stepHeld(key.character == '+' ? 1 : -1, true);
        return true;
    }
    // The box steps before the cell sees the key, so here the page keys ask for 10 steps instead
    // of navigating as in UTextEditCell::onKeyDown. With a modifier held they fall through to the
    // cell.
    if (key.modifiers == 0) {
        const int32 count = key.keyCode == UKeyCode::kKeyUp     ? 1
                            : key.keyCode == UKeyCode::kKeyDown  ? -1
                            : key.keyCode == UKeyCode::kKeyPageUp ? 10
                            : key.keyCode == UKeyCode::kKeyPageDown ? -10
                                                                  : 0;
        if (count != 0) {
            stepHeld(count, true);
            return true;
        }
    }
    return cell.onKeyDown(key);
}

// The tests run from the special to the general: disabled, reset, value bar, slider, middle
// button, then the mouse mode. A disabled box uses up the press; false leaves it to others, such
// as the native field of an open cell.
bool UValueBox::onMouseDown(const UPoint& where)
{
    if (!value->isEnabled())
        return true;
    if (resetToDefaultOnClick())
        return true;
    const int32 buttons = UController::getMouseDownButtons();
    const bool primary = buttons == UController::kPrimaryButton;
    const bool secondary = buttons == UController::kSecondaryButton;
    if (primary && onValueBar(where)) {
        // In slider mode 1 the bar is left to onMouseDownInFrame(), which then accepts a press on
        // the handle alone.
        if (USlider::getSliderMode() == 1)
            return false;
        showPopupSlider(true);
        return true;
    }
    if (currentModifiers() == UController::kAlt && !hasStyle(kNoSlider)) {
        showPopupSlider(false);
        return true;
    }
    if (buttons == UController::kMiddleButton) {
        trackMiddleDrag(where);
        return true;
    }
    const int32 mode = getMouseMode();
    if (mode == 0) {
        if (!hasStyle(kPopupSlider | kPopupVertiSlider))
            return secondary ? false : cell.onMouseDown(where);
        if (primary) {
            showPopupSlider(!hasStyle(kPopupVertiSlider));
            return true;
        }
        return cell.onMouseDown(where);
    }
    // While the field is open (after a double click) the presses belong to the typing.
    if ((mode != 1 && mode != 2) || (!primary && !secondary) || (mode == 2 && secondary) || cell.isOpen())
        return cell.onMouseDown(where);
    UController* controller = UController::getInstance();
    if (controller && controller->isDoubleClick()) {
        // A double click brings up the field in the stepping modes, where a single press does not.
        controller->setFocusView(this);
        return true;
    }
    if (mode == 1) {
        int32 delta = secondary ? 1 : -1;
        if (value->getMode() == UValue::kModeReversedRange)
            delta = -delta;
        trackClickSteps(delta);
    } else {
        trackDragSteps();
    }
    return true;
}

// True when the tick came with the button still held. The signed difference survives a wrap of the
// counter: for tick 5 and a count of 0xFFFFFFF0 it is 21, so the wait goes on.
bool UValueBox::holdUntil(UMousePress& press, uint32 tick)
{
    UInputSource& input = UInputSource::get();
    while (int32(tick - input.getTickCount()) > 0)
        if (!press.stepOn() || press.wasReleased())
            return false;
    return true;
}

void UValueBox::trackMiddleDrag(const UPoint& where)
{
    CmRef<UValueBox> keep(this);
    UMousePress press(this);
    beginStepEdit();
    UPoint mouse(where);
    // The pointer's height against the press point gives the direction, and at the same height the
    // last one stays. Until the pointer moves the steps go up.
    bool up = true;
    // One step a turn while the button is held: none at the release.
    while (press.stepOn() && !press.wasReleased()) {
        if (mouse.v != where.v)
            up = mouse.v < where.v;
        const int32 count = (currentModifiers() & UController::kShift) ? 2 : 1;
        for (int32 i = 0; i < count; ++i) {
            if (up)
                value->increment();
            else
                value->decrement();
        }
        getMousePosition(mouse);
    }
    endStepEdit();
}

void UValueBox::trackClickSteps(int32 delta)
{
    CmRef<UValueBox> keep(this);
    UMousePress press(this);
    UInputSource& input = UInputSource::get();
    // The first step comes at once, the second kClickSecondDelay later, the third kClickThirdDelay
    // after that, and further ones kClickRepeatDelay apart. The time is taken before stepping, so
    // a slow target uses up part of the wait instead of adding to it.
    const uint32 delays[] = {kClickSecondDelay, kClickThirdDelay, kClickRepeatDelay};
    beginStepEdit();
    uint32 stepped = input.getTickCount();
    stepBy(delta);
    for (int32 step = 0; press.stepOn() && !press.wasReleased() && holdUntil(press, stepped + delays[step < 2 ? step : 2]);
         ++step) {
        stepped = input.getTickCount();
        stepBy(delta);
    }
    endStepEdit();
}

void UValueBox::trackDragSteps()
{
    CmRef<UValueBox> keep(this);
    UMousePress press(this);
    int32 previous = UController::getMousePosition().v;
    beginStepEdit();
    int32 upward = 0;
    bool moved = false;
    while (press.stepOn()) {
        const int32 height = UController::getMousePosition().v;
        if (height == previous)
            continue;
        upward += previous - height;
        previous = height;
        int32 steps;
        // The first movement steps at once, however small, and its pixels stay in the sum. Were
        // kDragPixelsPerStep 4, moving up 3 and then 2 would give one step, then 5 / 4 = 1 with 1
        // left over. Division and remainder keep the sign, so downward movement works alike.
        if (!moved) {
            steps = upward > 0 ? 1 : -1;
            moved = true;
        } else {
            steps = upward / kDragPixelsPerStep;
            upward %= kDragPixelsPerStep;
        }
        if (value->getMode() == UValue::kModeReversedRange)
            steps = -steps;
        if (steps != 0)
            stepBy(steps);
    }
    endStepEdit();
}

int32 UValueBox::arrowAt(const UPoint& inFrame) const
{
    if (hasStyle(kNoUpDown))
        return kNoArrow;
    const int32 right = size.right;
    const int32 half = frame.getHeight() / 2;
    // The arrows take 10 pixels from the text's right edge. In a frame 21 high, half is 10, so a v
    // of 9 is the up arrow and 10 the down arrow.
    if (inFrame.h < right || inFrame.h >= right + 10 || inFrame.v < 0 || inFrame.v >= frame.getHeight())
        return kNoArrow;
    return inFrame.v < half ? kUpArrow : kDownArrow;
}

bool UValueBox::onMouseDownInFrame(const UPoint& where)
{
    if (!value->isEnabled())
        return true;
    if (resetToDefaultOnClick())
        return false;
    const int32 arrow = arrowAt(where);
    if (arrow == kNoArrow) {
        if (!hasStyle(kHorizValueBar))
            return false;
        URect bar = valueBarArea();
        bar.offset(-frame.left, -frame.top);
        if (USlider::getSliderMode() == 1) {
            // The same inset as in drawValueBar(), so that the handle is hit where it is painted.
            // The call turns bar into the handle's rectangle.
            URect strip(bar);
            getValueBarHandleRect(strip.inset(1, 1, 1, 4), bar);
        } else {
            bar.left += 1;
        }
        if (!bar.pointInside(where))
            return false;
        showPopupSlider(true);
        return true;
    }
    trackArrows(arrow);
    return true;
}

void UValueBox::trackArrows(int32 arrow)
{
    CmRef<UValueBox> keep(this);
    UMousePress press(this);
    UInputSource& input = UInputSource::get();
    int32 pressed = arrow;
    drawArrows(pressed);
    // Due now, so the first step comes at once; the next waits kArrowFirstDelay and later ones
    // kArrowRepeatDelay. The next due time counts from the present tick, so a slow step is not
    // followed by a burst to catch up.
    uint32 due = input.getTickCount();
    uint32 delay = kArrowFirstDelay;
    for (;;) {
        const uint32 now = input.getTickCount();
        if (int32(now - due) >= 0) {
            due = now + delay;
            delay = kArrowRepeatDelay;
            // Off the arrows the clock runs on without stepping, and sliding onto the other arrow
            // reverses the direction.
            if (pressed != kNoArrow) {
                bool up = pressed == kUpArrow;
                if (value->getMode() == UValue::kModeReversedRange)
                    up = !up;
                stepHeld(up ? 1 : -1, true);
            }
        }
        // The steps are the time the button was held: none after the release.
        if (!press.stepOn() || press.wasReleased())
            break;
        UPoint mouse;
        getMousePosition(mouse);
        // The mouse position counts from the text's rectangle, but arrowAt() expects it from the
        // frame.
        const int32 under = arrowAt(UPoint(mouse.h + size.left, mouse.v + size.top));
        if (under != pressed) {
            pressed = under;
            drawArrows(pressed);
        }
    }
    drawArrows(kNoArrow);
}

void UValueBox::drawArrows(int32 pressed)
{
    // LED arrows look the same pressed or not, so there is nothing to redraw.
    if (isLed() || hasStyle(kNoUpDown))
        return;
    UDrawPort port(parent ? parent : this);
    drawUpDown(port, pressed);
}

void UValueBox::draw(const URect& updateRect)
{
    // Under an open field only the background is painted; the native window shows the text.
    if (!cell.fillBackground(updateRect))
        UTextDisplay::draw(updateRect);
}

bool UValueBox::redrawRect(const URect& rect)
{
    if (cell.isOpen()) {
        cell.updateFromValue();
        return true;
    }
    return UTextDisplay::redrawRect(rect);
}

void UValueBox::showPopupSlider(bool below)
{
    UPoint anchor = below ? UPoint(size.left + size.getWidth() / 2, size.bottom + 5)
                          : UPoint(size.right + 10, size.top + size.getHeight() / 2);
    localToScreen(anchor);
    UPopupSlider::showPopupSlider(this, anchor, value, below ? UPopupSlider::kHorizontal : UPopupSlider::kVertical);
}

void UValueBox::getValueBarHandleRect(const URect& bar, URect& out) const
{
    // The handle is 3 wide and travels the rest of the bar: in a bar 103 wide, a position of 0.5
    // puts it at 50 to 53 and 1.0 at 100 to 103, flush with the end.
    const float offset = value->getNormalized() * float(bar.getWidth() - 3);
    out = bar;
    out.left = bar.left + int32(offset + 0.5f);
    out.right = out.left + 3;
}

URect UValueBox::valueBarArea() const
{
    // The result is in the parent's coordinates, 7 high and directly under the text or its border.
    // With a text bottom of 16, a frame top of 100 and no border it runs from 116 to 123.
    URect bar(size);
    bar.offset(frame.left, frame.top);
    if (hasStyle(kBorder)) {
        const int32 grow = borderMetric() - 1;
        bar.inset(-grow, -grow);
    }
    bar.right -= 1;
    bar.top = bar.bottom;
    bar.bottom = bar.top + 7;
    return bar;
}

void UValueBox::drawValueBar(UDrawPort& port)
{
    if (!hasStyle(kHorizValueBar))
        return;
    if (!hasStyle(kTransparent)) {
        URect field(size);
        field.offset(frame.left, frame.top);
        field.top -= 2;
        field.bottom += 4;
        port.setBrush(getBackgroundBrush());
        port.fillRect(field);
    }
    URect strip = valueBarArea();
    strip.inset(1, 1, 1, 4);
    UScheme& scheme = UControlLook::getScheme(this);
    port.setBrush(valueBarBrush(scheme, "valuebarback"));
    port.fillRect(strip);
    URect handle;
    getValueBarHandleRect(strip, handle);
    URect filled(strip.left, strip.top, handle.left, strip.bottom);
    if (hasStyle(kBilinear)) {
        // Filled between the centre and the handle. For a strip from 0 to 103 the centre is 50: a
        // handle at 75 fills 50 to 75, one at 20 fills 23 to 50, and one at 50 gives 53 to 50,
        // which the width test below skips.
        const int32 centre = strip.left + (strip.getWidth() - 3) / 2;
        if (handle.left > centre)
            filled.left = centre;
        else
            filled = URect(handle.right, strip.top, centre, strip.bottom);
    }
    if (filled.right > filled.left) {
        port.setBrush(valueBarBrush(scheme, "valuebar"));
        port.fillRect(filled);
    }
    port.setBrush(valueBarBrush(scheme, "valuebarhandle"));
    port.fillRect(handle);
}

void UValueBox::drawUpDown(UDrawPort& port, int32 pressed)
{
    UScheme& scheme = UControlLook::getScheme(this);
    URect area(size);
    area.offset(frame.left, frame.top);
    area.left = area.right;
    area.right = area.left + arrowWidth();
    if (hasStyle(kBorder)) {
        const int32 grow = borderMetric() - 1;
        area.top -= grow;
        area.bottom += grow;
        area.right += grow;
    }
    const int32 middle = area.top + area.getHeight() / 2;
    URect upper(area.left, area.top, area.right, middle), lower(area.left, middle, area.right, area.bottom);
    if (!isLed()) {
        port.setBrush(scheme.getBrush(UScheme::kColorButtonFace));
        port.fillRect(area);
        scheme.drawPart(port, upper, pressed == kUpArrow ? 10 : 9);
        scheme.drawPart(port, lower, pressed == kDownArrow ? 10 : 9);
        port.setPen(value->isEnabled() ? UPen(UColor(UColor::kBlack)) : scheme.getPen(UScheme::kColorLabelColorInactive));
    } else {
        if (!hasStyle(kTransparent)) {
            UBrush fieldBrush;
            getFieldBrush(fieldBrush);
            port.setBrush(fieldBrush);
            port.fillRect(area);
        }
        port.setPen(UPen(getLedGadgetColor()));
    }
    const int32 cx = area.left + area.getWidth() / 2;
    const int32 upY = upper.top + upper.getHeight() / 2 - 1;
    const int32 downY = lower.top + lower.getHeight() / 2;
    const int8 upStrokes[12] = {0, -1, 0, -1, -1, 0, 1, 0, -2, 1, 2, 1};
    const int8 downStrokes[12] = {-2, -1, 2, -1, -1, 0, 1, 0, 0, 1, 0, 1};
    // Four numbers make a stroke: start h and v, then end h and v, counted from cx and from upY or
    // downY.
    for (int32 i = 0; i < 12; i += 4) {
        port.moveTo(UPoint(cx + upStrokes[i], upY + upStrokes[i + 1]));
        port.lineTo(UPoint(cx + upStrokes[i + 2], upY + upStrokes[i + 3]));
        port.moveTo(UPoint(cx + downStrokes[i], downY + downStrokes[i + 1]));
        port.lineTo(UPoint(cx + downStrokes[i + 2], downY + downStrokes[i + 3]));
    }
}

bool UValueBox::drawBackground(const URect&)
{
    if (hasStyle(kNoUpDown) && !hasStyle(kBorder) && !hasStyle(kHorizValueBar) && title.isEmpty())
        return true;
    UScheme& scheme = UControlLook::getScheme(this);
    UDrawPort port(parent ? parent : this);
    URect outer(size);
    outer.offset(frame.left, frame.top);
    if (hasStyle(kHorizValueBar))
        outer.bottom += 7;
    if (!hasStyle(kNoUpDown))
        outer.right += arrowWidth();
    // LED arrows are drawn before the frame line. The others wait until after the field box, whose
    // part spans their area and would cover them.
    if (isLed() && !hasStyle(kNoUpDown))
        drawUpDown(port, kNoArrow);
    if (hasStyle(kBorder)) {
        if (isLed()) {
            port.setPen(UPen(font.getColor()));
            port.frameRect(outer);
        } else {
            const int32 border = borderMetric();
            outer.inset(-border, -border);
            scheme.drawPart(port, outer, value->isEnabled() ? kPartFieldBox : kPartFieldBoxDisabled);
        }
    }
    if (!hasStyle(kNoUpDown) && !isLed())
        drawUpDown(port, kNoArrow);
    drawValueBar(port);
    // The title is placed against outer, which by now spans the arrows and the bar as well.
    drawTitle(port, outer);
    return true;
}

void UValueBox::drawFocus(bool on)
{
    if (!hasStyle(kBorder) || isLed() || title.isEmpty())
        return;
    drawTitleFocusMark(on, hasStyle(kNoUpDown) ? 0 : 10, hasStyle(kHorizValueBar) ? 7 : 0, 3);
}
