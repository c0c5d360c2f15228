// Native child controls as views, for the dialogs of the UI platform: a push button whose value reports
// a press to its target, and a one-line text field that can be a password field. The native control
// exists while the view is attached to a window that has a native window; the control carries the view in
// its user data, so that the window's command messages find it.
#pragma once

#include "core/CmCString.h"
#include "ui/views/UView.h"

#include <windows.h>

struct HWND__;
class UValue;

class UDialogControl : public UView
{
    CM_CLASS_UNREGISTERED(UDialogControl, UView)
public:
    UDialogControl(const URect& frame, const char* title);
    UDialogControl(const UDialogControl&) = delete;
    // Destroys a native control still there.
    ~UDialogControl();

    // The native control is created in the window (when it has a native window) or destroyed.
    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;
    // The native control follows the frame.
    bool setFrame(const URect& frame, bool redraw = true) override;
    bool isFocusable() const override { return true; }
    // The keyboard focus goes into the native control.
    void onFocusGained() override;
    void setEnabled(bool enabled) override;

    HWND__* getControlHandle() const { return control; }
    // The view of a native control made by this class, or null.
    static UDialogControl* fromHandle(HWND__* handle);

protected:
    // Makes the native control as a child of the window at the rectangle (window coordinates).
    virtual HWND__* createControl(HWND__* parent, const URect& rect) = 0;
    void destroyControl();
    // Return, Enter and Esc pressed in the native control go to the window as key codes (native controls
    // keep the keys otherwise); Tab moves to the next control that takes it.
    static LRESULT CALLBACK controlProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

    HWND__* control = nullptr;
    intptr_t nativeProc = 0;
};

class UDialogButton : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UDialogButton, UDialogControl)
public:
    // A button whose value (a new on/off value) has the tag and the target (not held).
    UDialogButton(const URect& frame, const char* text, CmObject* target, int32 tag);
    ~UDialogButton();

    // A click: the value takes its maximum as a user edit (its target hears it), then its minimum again
    // without telling the target.
    void press();
    // The default look (Return presses it).
    void setDefaultButton(bool on);
    bool isDefaultButton() const { return defaultLook; }
    UValue* getValue() const { return value; }
    int32 getTag() const;
    // The width that fits the text (at least the scheme's button width).
    int32 getFittingWidth() const;

protected:
    HWND__* createControl(HWND__* parent, const URect& rect) override;

private:
    UValue* value;
    bool defaultLook = false;
};

class UDialogTextField : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UDialogTextField, UDialogControl)
public:
    enum : int32 { kMaxText = 1023 };

    // A password field shows no text, and its text is never given to the native control's title or a
    // log: it is read from the control alone.
    UDialogTextField(const URect& frame, const char* text, bool password);
    ~UDialogTextField();

    // The field's text (from the native control while it exists).
    CmCString getText() const;
    void setText(const char* text);
    // The whole text is selected, so that typing replaces it.
    void onFocusGained() override;
    bool isPassword() const { return password; }

protected:
    HWND__* createControl(HWND__* parent, const URect& rect) override;

private:
    CmCString text;
    bool password;
};

class UDialogLabel : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UDialogLabel, UDialogControl)
public:
    // A static text (its title), without prefix characters.
    UDialogLabel(const URect& frame, const char* text);

    bool isFocusable() const override { return false; }

protected:
    HWND__* createControl(HWND__* parent, const URect& rect) override;
};
