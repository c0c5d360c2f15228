// The push button with a text, operated by a native owner-drawn "BUTTON" child window that its window
// draws in the scheme's look (WM_DRAWITEM). A press, by the mouse or by Return while it has the keyboard
// focus, sets the value to its maximum, which tells the value's target. Dialogs make one of their buttons
// the default button.
#pragma once

#include "ui/controls/handlers/UDialogControl.h"

#include <windows.h>

struct HFONT__;

class UTextButton : public UDialogControl
{
    CM_CLASS_UNREGISTERED(UTextButton, UDialogControl)
public:
    // Kind flag: the button becomes its modal dialog's default button when it gets the focus.
    enum : int32 { kDefaultOnFocus = 0x1 };

    UTextButton();
    // An empty frame takes the scheme's button size.
    UTextButton(const URect& frame, int32 kind, UValue* value, const char* title);
    // No native window and no native font until attached.
    UTextButton(const UTextButton& other);
    ~UTextButton();

    // The native owner-drawn button with the label font.
    bool attached(UView* parent = nullptr) override;
    bool removed(UView* parent = nullptr) override;
    // Called by the window when the native button reports a click: an enabled value goes to its maximum.
    bool onMouseDown(const UPoint& where) override;
    // Return presses the button.
    bool onKeyDown(UKeyCode key) override;
    // Buttons leave the wheel to others.
    int32 handleMessage(FMessage& message) override;
    // Any notice but the value's end: the native button's enabled state follows the value.
    void update(CmObject* subject, int32 changeCode) override;
    // Focusable exactly when enabled.
    void setValueEnabled(bool enabled) override;
    // Stores the flag and repaints the native button, whose default frame the window draws.
    void setDefaultButton(bool on) override;
    bool isDefaultButton() const override { return defaultButton; }
    // In a modal dialog a button of kind kDefaultOnFocus becomes the default button first.
    void onFocusGained() override;
    bool sizeChanged(const URect& oldSize) override;
    bool activate(bool active) override;
    // Widens the frame to the title's width in the label font plus 25, keeping the attached edge; a wider
    // frame stays as it is. The margins are not used.
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;

    int32 getKind() const { return kind; }
    bool isActive() const { return active; }
    // The title's width in the label font.
    int32 getTitleWidth() const;

protected:
    // Offers every message to the UI controller's key handling first, then to the system's procedure.
    static LRESULT CALLBACK buttonProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    void press();

    bool defaultButton = false;
    HFONT__* nativeFont = nullptr;
    int32 kind = 0;
    bool active = true;

private:
    static WNDPROC systemButtonProc;
};
