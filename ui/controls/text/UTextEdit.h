// The editable text field: a text display that opens its edit cell's native field when it gets the
// keyboard focus and commits the typed text into its value when it loses it (also when moved or removed).
// The password display masks its text in the native field, when drawn and wherever its text is shown.
#pragma once

#include "ui/controls/text/UTextDisplay.h"
#include "ui/controls/text/UTextEditCell.h"

class UTextEdit : public UTextDisplay
{
    CM_CLASS_UNREGISTERED (UTextEdit, UTextDisplay)
public:
    UTextEdit();
    // Over a new string value of the text that only the edit holds.
    UTextEdit(const URect& frame, int32 style, const char* text, const char* title, int32 fieldWidth);
    // Focusable unless "double-click"; sized to title and field unless "size-display".
    UTextEdit(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth);
    // The copy's cell belongs to the copy, closed.
    UTextEdit(const UTextEdit& other);
    // Commits and closes an open field.
    ~UTextEdit();

    void setStyle(int32 value) override;
    void setValueObject(UValue* newValue) override;
    bool offersValue() const override { return true; }
    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;
    bool positionChanged() override;
    void onFocusGained() override;
    void onFocusLost() override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseEnter(const UPoint&) override { return true; }
    void onIdle(uint32) override {}
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    // The typed text while the field is open.
    CmCString& getDisplayText(CmCString& out) const override;
    void setDisplayText(const char* text) override;
    // "Wheel" steps the value; "SyncValue" writes the typed text into the value without closing.
    int32 handleMessage(FMessage& message) override;

    void setSelection(int32 start, int32 end) { cell.setSelection(start, end); }
    // The committed text.
    CmCString& getEditText(CmCString& out) const;
    UTextEditCell& getCell() { return cell; }

protected:
    // Focusable, cell bound, immediate flag, sizing.
    void setUpEdit();

    UTextEditCell cell;
};

class UPasswordDisplay : public UTextEdit
{
    CM_CLASS_UNREGISTERED (UPasswordDisplay, UTextEdit)
public:
    UPasswordDisplay();
    UPasswordDisplay(const URect& frame, int32 style, const char* text, const char* title, int32 fieldWidth);
    UPasswordDisplay(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth);
    UPasswordDisplay(const UPasswordDisplay& other);
    ~UPasswordDisplay() {}

    // A password is never handed out as the control's value.
    bool offersValue() const override { return false; }
    // One "*" per character, drawn and asked alike, so that no tool tip or caller sees the clear text.
    CmCString& getDisplayText(CmCString& out) const override;
};
