/*
 * Turns the text display into an editable field by putting a text cell on it. The view handles
 * focus, style and value, while the cell holds the text being typed and takes the keys. Gaining
 * the focus opens the cell with the display's font, brush and alignment; losing it, moving or
 * being removed closes it. The cell has to be attached to the view and follow each change of its
 * value. The password variant differs in a cell flag and in masking its display text.
 */
#include "ui/controls/text/UTextEdit.h"

#include "core/FMessage.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/input/UController.h"

namespace {

// A new string value of the text; the caller drops the creation reference once the control holds it.
UValue* textEditValueOf(const char* text) { return new UStringValue(text ? text : ""); }

} // namespace

//------------------------------------------------------------------------------------------------------------
// UTextEdit
//------------------------------------------------------------------------------------------------------------

UTextEdit::UTextEdit() { cell.attach(this, value); }

UTextEdit::UTextEdit(const URect& frame, int32 style, const char* text, const char* title, int32 fieldWidth)
    : UTextDisplay(frame, style, textEditValueOf(text), title, fieldWidth)
{
    // The base constructor has bound the value, so the reference from its creation can go.
    value->decRef();
    setUpEdit();
}

UTextEdit::UTextEdit(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth)
    : UTextDisplay(frame, style, value, title, fieldWidth)
{
    setUpEdit();
}

// The copied cell has to be bound to this view and its value.
UTextEdit::UTextEdit(const UTextEdit& other) : UTextDisplay(other), cell(other.cell) { cell.attach(this, value); }

UTextEdit::~UTextEdit()
{
    // Closed here, while the view's members still exist.
    if (cell.isOpen())
        cell.close();
}

void UTextEdit::setUpEdit()
{
    // With the double-click style the field is not focusable in the ordinary way; onMouseDown asks
    // for the focus itself.
    setFocusable(!hasStyle(kDoubleClick));
    cell.attach(this, value);
    cell.setFlag(UTextEditCell::kImmediate, hasStyle(kImmediate));
    if (!hasStyle(kSizeDisplay))
        sizeToFit();
}

void UTextEdit::setStyle(int32 newStyle)
{
    UTextDisplay::setStyle(newStyle);
    setFocusable(!hasStyle(kDoubleClick));
}

void UTextEdit::setValueObject(UValue* newValue)
{
    UTextDisplay::setValueObject(newValue);
    cell.setValue(value);
}

bool UTextEdit::attached(UView* parent)
{
    cell.setValue(value);
    return UTextDisplay::attached(parent);
}

bool UTextEdit::removed(UView* parent)
{
    // Uses the virtual handler, so that a derived class's own work on losing the focus is done as
    // well.
    if (cell.isOpen())
        onFocusLost();
    return UTextDisplay::removed(parent);
}

bool UTextEdit::positionChanged()
{
    cell.close();
    return UTextDisplay::positionChanged();
}

void UTextEdit::onFocusGained()
{
    // These flags are read again at each opening, so a style changed in between takes effect with
    // the next focus. The immediate flag is set only in setUpEdit.
    cell.setFlag(UTextEditCell::kKeepFocus, hasStyle(kNoNavigation));
    cell.setFlag(UTextEditCell::kAlwaysNotify, hasStyle(kAlwaysNotify));
    cell.setFlag(UTextEditCell::kCloseWindow, hasStyle(kCloseOnReturn));
    UBrush fieldBrush;
    getFieldBrush(fieldBrush);
    cell.open(getTextFont(), fieldBrush, alignment);
}

void UTextEdit::onFocusLost() { cell.close(); }

bool UTextEdit::onMouseDown(const UPoint&)
{
    UController* controller = UController::getInstance();
    if (!controller)
        return false;
    if (hasStyle(kDoubleClick) && !controller->isDoubleClick())
        return false;
    // A field already being edited leaves the press unhandled. Otherwise only the focus is
    // requested, and the cell opens in onFocusGained.
    if (hasFocus() || cell.isOpen())
        return false;
    controller->setFocusView(this);
    return true;
}

bool UTextEdit::onKeyDown(UKeyCode key) { return cell.onKeyDown(key); }

bool UTextEdit::onKeyUp(UKeyCode key) { return cell.onKeyUp(key); }

void UTextEdit::draw(const URect& updateRect)
{
    // When the cell reports that it has filled the background, the display's own text must not be
    // drawn over it.
    if (!cell.fillBackground(updateRect))
        UTextDisplay::draw(updateRect);
}

bool UTextEdit::redrawRect(const URect& rect)
{
    if (cell.updateFromValue())
        return true;
    return UTextDisplay::redrawRect(rect);
}

CmCString& UTextEdit::getDisplayText(CmCString& out) const
{
    if (!value->isEnabled() && hasStyle(kHideInactive)) {
        out = "";
        return out;
    }
    return cell.getText(out);
}

void UTextEdit::setDisplayText(const char* text) { cell.setText(text); }

int32 UTextEdit::handleMessage(FMessage& message)
{
    // Skips the base class, which would refuse the wheel, and asks the control directly.
    if (message.isNamed("Wheel"))
        return UControl::handleMessage(message);
    if (message.isNamed("SyncValue")) {
        if (cell.isOpen()) {
            CmCString typed;
            // Stores the typed text without closing the cell. It is read from the cell and not
            // through getDisplayText, which would deliver asterisks for a password.
            value->setString(cell.getText(typed).text());
        }
        return 1;
    }
    // The cell comes before the base class, and only an answer of exactly 1 ends the handling.
    if (cell.handleMessage(message) == 1)
        return 1;
    return UTextDisplay::handleMessage(message);
}

CmCString& UTextEdit::getEditText(CmCString& out) const
{
    out = cell.getCommittedText();
    return out;
}

//------------------------------------------------------------------------------------------------------------
// UPasswordDisplay
//------------------------------------------------------------------------------------------------------------

UPasswordDisplay::UPasswordDisplay() { cell.setFlag(UTextEditCell::kPassword, true); }

UPasswordDisplay::UPasswordDisplay(const URect& frame, int32 style, const char* text, const char* title,
                                   int32 fieldWidth)
    : UTextEdit(frame, style, text, title, fieldWidth)
{
    cell.setFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay(const URect& frame, int32 style, UValue* value, const char* title,
                                   int32 fieldWidth)
    : UTextEdit(frame, style, value, title, fieldWidth)
{
    cell.setFlag(UTextEditCell::kPassword, true);
}

UPasswordDisplay::UPasswordDisplay(const UPasswordDisplay& other) : UTextEdit(other) {}

CmCString& UPasswordDisplay::getDisplayText(CmCString& out) const
{
    CmCString clear;
    UTextEdit::getDisplayText(clear);
    // Shows one asterisk for each unit of the text's length, so "abc" becomes "***" and an empty
    // text stays empty.
    out = CmCString(clear.length(), '*');
    return out;
}
