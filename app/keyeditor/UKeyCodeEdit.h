// The key entry field of the command editors: it takes the next key pressed while it has the focus and
// shows it as translated key text; its dependants hear of every taken key with the change code 1. Keys
// that move the focus or ask for help (Tab, Shift+Tab, PgUp, PgDown, F1) and the modifier keys alone go
// on to the window. While it has the focus the field is drawn in inverted colours.
#pragma once

#include "ui/controls/text/UTextDisplay.h"
#include "ui/platform/input/UKeyCode.h"

class UKeyCodeEdit : public UTextDisplay
{
    CM_CLASS_UNREGISTERED(UKeyCodeEdit, UTextDisplay)
public:
    // What the dependants hear when a key was taken.
    enum : int32 { kKeyTaken = 1 };

    // A focusable field with its own text value and no key.
    UKeyCodeEdit(const URect& frame, int32 style);
    // Keeps the key.
    UKeyCodeEdit(const UKeyCodeEdit& other);
    ~UKeyCodeEdit() {}

    // False for the keys the field leaves to the window.
    static bool takesKey(const UKeyCode& key);
    // Stores the key (its character upper-cased), shows its translated text and signals kKeyTaken.
    bool onKeyDown(UKeyCode pressed) override;
    void onFocusGained() override;
    void onFocusLost() override;

    // Shows a text without changing the key.
    void setText(const char* text);
    // The shown text.
    CmCString getText() const;

    // The last key taken (empty at first).
    UKeyCode key;

private:
    // Swaps the text colour with the field's background colour and redraws.
    void invertColors();
};
