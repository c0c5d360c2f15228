// Native child controls for the dialogs of the UI platform, built on the native child control: the
// dialog's push button, whose value reports a press to its target, a one-line text field that can be a
// password field, and a static label.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UDialogControl.h"
#include "ui/controls/buttons/UTextButton.h"

#include <windows.h>

struct HWND__;

class UDialogButton : public UTextButton
{
    CM_CLASS_UNREGISTERED(UDialogButton, UTextButton)
public:
    // A button whose value (a new on/off value) has the tag and the target (not held).
    UDialogButton(const URect& frame, const char* text, CmObject* target, int32 tag);
    // A button bound to a value of someone else (a controller's "ok" or "cancel").
    UDialogButton(const URect& frame, const char* text, UValue* bound);
    UDialogButton(const UDialogButton&) = delete;
    ~UDialogButton() {}

    // A click: the value takes its maximum as a user edit (its target hears it), then its minimum again
    // without telling the target.
    bool onMouseDown(const UPoint& where) override;
    bool onKeyDown(UKeyCode key) override;
    void press();
    // The width that fits the text (at least the scheme's button width).
    int32 getFittingWidth() const;
};

class UDialogTextField : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UDialogTextField, UDialogControl)
public:
    enum : int32 { kMaxText = 1023 };

    // A password field shows no text, and its text is never given to the native control's title or a
    // log: it is read from the control alone.
    UDialogTextField(const URect& frame, const char* text, bool password);
    UDialogTextField(const UDialogTextField&) = delete;
    ~UDialogTextField();

    bool attached(UView* parent = nullptr) override;
    // The text stays with the view.
    bool removed(UView* parent = nullptr) override;
    // The field's text (from the native control while it exists).
    CmCString getText() const;
    void setText(const char* text);
    // The whole text is selected, so that typing replaces it.
    void onFocusGained() override;
    bool isPassword() const { return password; }

protected:
    // Return, Enter and Esc pressed in the field go to the window as key codes (the field keeps the keys
    // otherwise); Tab moves to the next control that takes it.
    static LRESULT CALLBACK fieldProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static WNDPROC systemEditProc;
    CmCString text;
    bool password;
};

class UDialogLabel : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UDialogLabel, UDialogControl)
public:
    // A static text (its title), without prefix characters.
    UDialogLabel(const URect& frame, const char* text);
    UDialogLabel(const UDialogLabel&) = delete;

    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;
};
