// The in-place text editor of text edits and value boxes: while its owning control has the keyboard
// focus it lays a native edit field over the control's text, lets the person type and, on leaving,
// writes the text into the value (commit) or throws it away (Escape). It decides where the focus goes
// after Return, steps list and range values with the arrow keys, can set the value on every keystroke,
// limits the length of the text and masks a password. Not a view: the owner forwards its events.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/input/UKeyCode.h"

#include <windows.h>

class UFont;
class UPoint;
class URect;
class UValue;
class UView;

class UTextEditCell : public CmObject
{
    CM_CLASS_UNREGISTERED (UTextEditCell, CmObject)
public:
    enum Flags : int32 {
        kKeepFocus = 0x1,     // Return keeps the keyboard focus on the owner
        kPassword = 0x2,      // the native field masks its text
        kClosing = 0x4,       // no opening while the field closes
        kImmediate = 0x8,     // every keystroke, deletion and paste goes to the value at once
        kAlwaysNotify = 0x10, // Return updates the target even without a change
        kCloseWindow = 0x20   // Return and Escape also close the owner's window
    };

    UTextEditCell();
    // Fields and flags; the copy belongs to nobody yet and starts closed.
    UTextEditCell(const UTextEditCell& other);
    // Commits and closes an open field.
    ~UTextEditCell();

    // Owner (no reference) and value (no reference; the owner holds one); takes the value's text.
    void attach(UView* newOwner, UValue* newValue);
    void setValue(UValue* newValue);
    UView* getOwner() const { return owner; }
    UValue* getValue() const { return value; }

    // Opens the native field over the owner with an enabled value; an open field only takes the focus.
    void open(const UFont& font, const UBrush& fieldBrush, int32 alignment);
    // Reads the typed text, closes the field and commits the text into the value.
    void close();
    bool isOpen() const { return window != nullptr; }

    // Open: the field's text. Closed: the cell's text, set into an enabled value.
    void setText(const char* newText);
    // Open: the field's whole text. Closed: the cell's text.
    CmCString& getText(CmCString& out) const;
    void setSelection(int32 start, int32 end);
    // The value's text while closed, the text at opening while open.
    const CmCString& getCommittedText() const { return text; }
    // Open: fills the owner's rectangle with the cell's brush; false when closed.
    bool fillBackground(const URect& rect);
    // The value's text into the cell (and an open field); false when closed.
    bool updateFromValue();
    bool isFull() const;
    void enforceMaxLength();
    // Immediate mode: the current text into the value.
    void applyTypedText();
    // -1 for no limit.
    void setMaxLength(int32 length) { maxLength = length; }
    int32 getMaxLength() const { return maxLength; }

    bool onKeyDown(const UKeyCode& key);
    bool onKeyUp(const UKeyCode& key);
    // After Return: the next control of a dialog, else the nearest ancestor that takes the focus.
    void leaveFocus();
    // Gives the owner the focus (which opens the field) unless it has it or the field is open.
    bool onMouseDown(const UPoint& where);
    // "Idle"; while open, the menu commands that edit text.
    int32 handleMessage(FMessage& message) override;

    int32 getFlags() const { return flags; }
    void setFlag(int32 flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    HWND getWindowHandle() const { return window; }
    const UBrush& getBrush() const { return brush; }
    HBRUSH getNativeBrush() const { return nativeBrush; }
    // The cell of a native field made by this class, or null.
    static UTextEditCell* fromHandle(HWND handle);
    // True only while a Return commits.
    static bool isReturnPressed();

private:
    static LRESULT CALLBACK fieldProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleFieldMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    CmCString& readField(CmCString& out) const;
    void commit(const CmCString& typed);

    UView* owner;
    UValue* value;
    UBrush brush;
    HWND window;
    HFONT nativeFont;
    HBRUSH nativeBrush;
    int32 flags;
    CmCString text;
    int32 maxLength;
};
