/*
 * Turns a key press into a stored key and its readable text, or hands it to the base display when
 * takesKey refuses it. A taken key is stored first, then shown, then signalled, so a dependant
 * finds both already new when it is told. Focus gain and loss run the same colour swap, so the
 * normal colours return only when the two calls alternate.
 */
#include "app/keyeditor/UKeyCodeEdit.h"

#include "app/commands/GCommandManager.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"

UKeyCodeEdit::UKeyCodeEdit(const URect& frame, int32 style) : UTextDisplay(frame, style, nullptr, nullptr, 0)
{
    setFocusable(true);
}

UKeyCodeEdit::UKeyCodeEdit(const UKeyCodeEdit& other) : UTextDisplay(other), key(other.key) {}

bool UKeyCodeEdit::takesKey(const UKeyCode& key)
{
    const bool modifierKey = key.keyCode == GCommandManager::kShiftKeyCode ||
                             key.keyCode == GCommandManager::kCtrlKeyCode ||
                             key.keyCode == GCommandManager::kAltKeyCode;
    // With a character present, a modifier code goes on to the tests below.
    if (modifierKey && key.character == 0)
        return false;
    if (key.keyCode == UKeyCode::kKeyTab && (key.modifiers == 0 || key.modifiers == UKeyCode::kShift))
        return false;
    if (key.modifiers == 0 && (key.keyCode == UKeyCode::kKeyPageUp || key.keyCode == UKeyCode::kKeyPageDown ||
                               key.keyCode == UKeyCode::kKeyF1))
        return false;
    return !key.isEmpty();
}

bool UKeyCodeEdit::onKeyDown(UKeyCode pressed)
{
    if (!takesKey(pressed))
        return UTextDisplay::onKeyDown(pressed);
    // The signal runs the dependants' code, which may drop the last other reference to this field.
    CmRef<UKeyCodeEdit> alive(this);
    key = pressed;
    // Only the low byte is upper-cased, so 'a' (97) is stored as 'A' (65).
    key.character = toUpperChar(uint8(key.character));
    CmCString text;
    key.toString(text, true);
    setText(text.text());
    signal(kKeyTaken);
    return true;
}

void UKeyCodeEdit::setText(const char* text)
{
    setDisplayText(text ? text : "");
    invalidate();
}

CmCString UKeyCodeEdit::getText() const
{
    CmCString out;
    getDisplayText(out);
    return out;
}

void UKeyCodeEdit::invertColors()
{
    UFont textFont(getTextFont());
    UBrush field;
    getFieldBrush(field);
    // Saved before the font changes, because the brush needs the old text colour.
    const UColor textColor = textFont.getColor();
    textFont.setColor(field.getColor());
    field.setColor(textColor);
    setFont(textFont);
    setBackgroundBrush(field);
    invalidate();
}

void UKeyCodeEdit::onFocusGained()
{
    UTextDisplay::onFocusGained();
    invertColors();
}

void UKeyCodeEdit::onFocusLost()
{
    UTextDisplay::onFocusLost();
    invertColors();
}
