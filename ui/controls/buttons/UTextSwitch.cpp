/*
 * Draws a switch with a text on it and lets the user edit that text in place. The shown text is
 * the view's title, while the editable text is a separate string value; the two meet when a switch
 * is built and when an edit closes. A double click lays an edit over the switch that works on the
 * string value, and any notice from the edit posts a message back to the switch. Only when that
 * message arrives is the edit removed and its text taken as the title.
 */
#include "ui/controls/buttons/UTextSwitch.h"

#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"

const char* const UTextSwitch::kRemoveEditMessage = "Remove EditControl";

namespace text_switch {

// Black counts as "no colour chosen": draw lets the font's own colour win only when it is not
// black.
bool isBlack(const UColor& color) { return color.getRGB() == 0; }

} // namespace text_switch

UTextSwitch::UTextSwitch() : textValue(nullptr), editControl(nullptr), textAlign(0) {}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* strip, const char* text, int32 styleWord)
    : USwitch(frame, strip, styleWord), textValue(new UStringValue(text)), editControl(nullptr), textAlign(0)
{
    takeTitle(text);
    // This tests two bits, not a mode: kToggle (1), kOn (2) and kOff (3) pass, but so does kMenu
    // (5 & 3 = 1), while kButton (0), kQuietButton (4) and kMultiState (8) do not.
    useLabelFont((styleWord & 3) != 0);
}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* strip, const char* text, int32 styleWord, UValue* given)
    : USwitch(frame, given, strip, styleWord), textValue(new UStringValue(text)), editControl(nullptr), textAlign(0)
{
    takeTitle(text);
    useLabelFont(false);
}

UTextSwitch::UTextSwitch(const URect& frame, UBitmap* strip, int32 styleWord, UValue* given, UStringValue* text)
    : USwitch(frame, given, strip, styleWord), textValue(text ? text : new UStringValue()), editControl(nullptr),
      textAlign(0)
{
    // A string value made here already carries its creation reference, so only a given one needs
    // another. Either way the destructor gives back exactly one.
    if (text)
        textValue->incRef();
    CmCString shown;
    textValue->toString(shown);
    takeTitle(shown.text());
    useLabelFont(false);
}

// An open edit stays with the original, since it is a child view of that switch.
UTextSwitch::UTextSwitch(const UTextSwitch& other)
    : USwitch(other), font(other.font), textOffset(other.textOffset), textValue(other.textValue),
      editControl(nullptr), textAlign(other.textAlign)
{
    if (textValue)
        textValue->incRef();
}

UTextSwitch::~UTextSwitch()
{
    // The edit may outlive this destructor, so it must no longer hold the switch as a dependent.
    if (editControl)
        editControl->removeDependent(this);
    editControl = nullptr; // a child view: it goes with the tree
    if (textValue)
        textValue->decRef();
    textValue = nullptr;
    // A closing message may still be waiting; delivered later, it would reach a destroyed switch.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
}

void UTextSwitch::takeTitle(const char* text)
{
    // Null and the empty string count as the same title, and an unchanged one costs no redraw.
    if (title == (text ? text : ""))
        return;
    // The qualified call is needed: this class's setTitle calls takeTitle, so a virtual call would
    // recurse without end.
    UView::setTitle(text);
    URect local;
    redrawRect(getLocalRect(local));
}

void UTextSwitch::useLabelFont(bool labelColor)
{
    UScheme* scheme = getScheme();
    if (!scheme)
        return;
    font = scheme->getFont(UScheme::kFontLabel);
    if (labelColor)
        font.setColor(scheme->getColor(UScheme::kColorLabelColor));
}

//------------------------------------------------------------------------------------------------------------
// Drawing
//------------------------------------------------------------------------------------------------------------

bool UTextSwitch::isLit() const
{
    const bool atMax = value->getValue() == value->getMax();
    const bool pressed = hasFlag(kActiveLook);
    const int32 mode = getMode();
    // For these modes a press previews the opposite state: at max the switch is lit at rest and
    // unlit while pressed, and below max it is the other way round.
    if (mode == kToggle || mode == kOn)
        return atMax != pressed;
    return atMax || pressed;
}

int32 UTextSwitch::getFacePart() const
{
    const bool lit = isLit();
    switch (getMode()) {
    case kToggle:
        return lit ? 6 : 4;
    case kOff:
        return 4;
    default:
        return lit ? 5 : 4;
    }
}

void UTextSwitch::draw(const URect& updateRect)
{
    const bool lit = isLit();
    const bool enabled = value->isEnabled();
    UScheme* scheme = getScheme();
    UColor textColor(UColor::kBlack);
    URect local;
    getLocalRect(local);

    if (bitmap) {
        USwitch::draw(updateRect);
    } else if (style & kRollover) {
        // A rollover switch at rest paints no face, only its text, so the background stays
        // visible.
        if (!hasFlag(kMouseOverLook) && !lit) {
            if (scheme)
                textColor = scheme->getColor(UScheme::kColorLabelColor);
        } else if (scheme) {
            UColor face(scheme->getColor(UScheme::kColorButtonFace));
            // The scheme's button face is the starting colour; the default scheme's
            // "rolloverButton" entry may replace it.
            if (UScheme* defaults = UScheme::getDefault())
                defaults->findColor("rolloverButton", face);
            UDrawPort port(this);
            port.setBrush(UBrush(face));
            port.fillRect(local);
            scheme->drawBevel(port, URect(0, 0, local.right - 1, local.bottom - 1), lit);
        }
        if (!text_switch::isBlack(font.getColor()))
            textColor = font.getColor();
    } else if (!(style & kNoFace)) {
        if (scheme) {
            UDrawPort port(this);
            scheme->drawPart(port, getSize(), getFacePart());
        }
        if (hasFocus())
            drawFocus(true);
    }

    // Only the text is hidden; the strip or face is already drawn by now.
    if (!enabled && (style & kHideTextWhenDisabled))
        return;
    URect textRect(local);
    textRect.offset(textOffset.h, textOffset.v);
    if (style & kRollover)
        textRect.left += 3;
    const int32 mode = getMode();
    // The text of a push button moves by one pixel with the lit face. Toggles, which can stay lit,
    // keep theirs in place.
    if (lit && (mode == kButton || mode == kQuietButton))
        textRect.offset(1, 1);
    if (!enabled)
        textColor = scheme ? scheme->getColor(UScheme::kColorLabelColorInactive) : UColor(UColor::kGray50);
    else if (!text_switch::isBlack(font.getColor()))
        textColor = font.getColor();
    // The colour goes into a copy, so the member font keeps its own colour for the tests above at
    // the next draw.
    UFont shown(font);
    shown.setColor(textColor);
    shown.setMode(0);
    UDrawPort port(this);
    port.setFont(shown);
    // An offset along an axis replaces centring on that axis with alignment to the left or top
    // edge.
    if (textOffset.h != 0)
        textAlign |= kAlignLeft;
    if (textOffset.v != 0)
        textAlign |= kAlignTop;
    port.drawStringInRect(title.text(), textRect, textAlign, 0);
}

bool UTextSwitch::redrawRect(const URect& rect)
{
    if (!isVisible())
        return false;
    if (isDrawingDeferred()) {
        invalidateRect(rect);
        return true;
    }
    // These looks can let the background show or leave old pixels behind, so the window repaints
    // what lies below instead of the switch drawing over itself.
    if ((bitmap && bitmap->hasTransparentColor()) || !value->isEnabled() || (style & kRollover))
        return redrawThroughWindow(rect, true);
    draw(rect);
    return true;
}

void UTextSwitch::setTitle(const char* text) { takeTitle(text); }

void UTextSwitch::sizeToFit(int32, int32)
{
    if (bitmap || title.isEmpty())
        return;
    const int32 width = UDrawPort::measureStringWidth(font, title.text()) + kTitleMargin;
    if (frame.getWidth() >= width)
        return;
    URect fitted(frame);
    const bool left = hasFlag(kAttachLeft), right = hasFlag(kAttachRight);
    if (left && !right) {
        fitted.right = fitted.left + width;
    } else if (right && !left) {
        fitted.left = fitted.right - width;
    } else {
        // With both attach flags or neither, the frame grows around its centre: 20 to 60 with
        // width 70 gives left (60 - 70 + 20) / 2 = 5 and right 75.
        fitted.left = (frame.right - width + frame.left) / 2;
        fitted.right = fitted.left + width;
    }
    if (parent)
        parent->resizeChild(this, fitted, isVisible());
    else
        setFrame(fitted, false);
}

//------------------------------------------------------------------------------------------------------------
// Press and the in-place edit
//------------------------------------------------------------------------------------------------------------

bool UTextSwitch::onMouseDown(const UPoint& where)
{
    // A press on a disabled switch is swallowed, which also keeps the edit from opening.
    if (!value->isEnabled())
        return true;
    if (style & kEditOnDoubleClick) {
        UController* controller = UController::getInstance();
        if (controller && controller->isDoubleClick()) {
            openEdit();
            return true;
        }
    }
    return USwitch::onMouseDown(where);
}

void UTextSwitch::openEdit()
{
    // One edit at a time, and none for a default-built switch, which has no text value.
    if (editControl || !textValue)
        return;
    URect local;
    editControl = new UTextEdit(getLocalRect(local), UTextDisplay::kLed, textValue, nullptr, 0);
    editControl->setFont(font);
    editControl->setBackgroundBrush(UBrush(UColor(UColor::kWhite)));
    editControl->setAlignment(UTextDisplay::kAlignLeft);
    editControl->addDependent(this);
    addView(editControl);
    if (UController* controller = UController::getInstance())
        controller->setFocusView(editControl);
}

void UTextSwitch::closeEdit()
{
    if (editControl) {
        UTextEdit* closing = editControl;
        // Cleared before the removal, so that a notice sent by the closing edit no longer matches
        // in update and posts nothing.
        editControl = nullptr;
        closing->removeDependent(this);
        removeView(closing);
        closing->release();
    }
    if (!textValue)
        return;
    CmCString text;
    textValue->toString(text);
    setTitle(text.text());
}

void UTextSwitch::update(CmObject* subject, int32 changeCode)
{
    if (editControl && subject == editControl) {
        // The edit is still in the middle of sending its notice, and closing releases it. Posting
        // delays that until the notice has returned.
        if (FMessenger* messenger = FMessenger::instance())
            messenger->post(this, new FMessage(kRemoveEditMessage));
        return;
    }
    USwitch::update(subject, changeCode);
}

int32 UTextSwitch::handleMessage(FMessage& message)
{
    if (message.isNamed(kRemoveEditMessage)) {
        // A second message is harmless: no edit is left, and the title already equals the text
        // value, so nothing is redrawn.
        closeEdit();
        return 1;
    }
    return USwitch::handleMessage(message);
}
