// The window of every modal dialog: a native window of the class "RavelmontModalWindowClass" with a
// default button, Return, Enter and Esc handling and the standard OK/Cancel row. runModal runs the UI
// controller's modal loop until close ends it; the native window stays until the dialog is destroyed, so
// the caller reads the dialog's fields after the run.
#pragma once

#include "ui/platform/dialogs/UModalLock.h"
#include "ui/platform/windows/UWindow.h"

#include <windows.h>

struct HWND__;
class UControl;
class UDialogButton;
class UHandler;
class UScheme;

class UModalDialog : public UWindow
{
    CM_CLASS(UModalDialog, UWindow)
public:
    // Style bits that the dialog always sets, those of a caption and close box, and the group that marks
    // a borderless, skinned dialog.
    enum : uint32 {
        kDialogBits = 0x400F2,
        kFrameBits = 0xF0,
        kCaptionWithoutClose = 0x40040,
        kSkinnedGroup = 0x10008200
    };
    // The style argument that asks for a caption without close box.
    static const uint32 kNoCloseBoxStyle = uint32(-2);

    UModalDialog();
    // The native window is created at once with the frame (the client area, screen coordinates) and
    // centred on the screen; the dialog scheme (when set) becomes current until the destructor puts back
    // the scheme that was current before.
    UModalDialog(const URect& frame, uint32 style, const char* title);
    UModalDialog(const UModalDialog&) = delete;
    ~UModalDialog();

    bool createWindow() override;
    // Centred on the screen unless the placement was given, then the controller's modal loop until the
    // dialog closes; always true (the dialog's own fields tell how it ended).
    virtual bool runModal();
    // Releases the modal lock when it holds a window, then ends the modal loop; the native window stays.
    void close() override;
    // A modal dialog may always close.
    bool canClose() override { return true; }
    // Return and Enter press the default button (as a click on it), Esc asks the dialog to close.
    bool onKeyDown(UKeyCode key) override;
    // The window's focus view, when it is a native control, takes the keyboard focus again.
    bool onActivated() override;
    // Passed on to the dialog's controller.
    void update(CmObject* subject, int32 code) override;

    // The previous default button loses the default look and is released; the new one is retained.
    void setDefaultButton(UControl* button);
    UControl* getDefaultButton() const { return defaultButton; }
    // The first control below the view (all levels) that answers isDefaultButton becomes the default
    // button; false when none does.
    bool takeDefaultButtonOf(UView* view);
    // The OK button (target the dialog with okTag) and, unless cancelTag is kNoCancel, the Cancel button,
    // right-aligned in a row at the bottom; the OK button becomes the default button. Nothing when the
    // controller answers the condition "hasOwnButtons". With `firstButton`, the row's first button's
    // position in the dialog's coordinates is stored there.
    enum : int32 { kNoCancel = -2 };
    void addStandardButtons(int32 okTag, int32 cancelTag, UPoint* firstButton = nullptr);
    // While online help exists: the scheme's help button carrying the key at the bottom left, attached to
    // the bottom edge. Answers the button, or null.
    UView* addHelpButton(const char* helpKey);
    // The handler (retained) becomes the dialog's controller: its object is the window's controller, and
    // the handler is asked for conditions such as "hasOwnButtons". Null removes both.
    void setControllerHandler(UHandler* handler);
    // The handler while its object is still the window's controller, else null.
    UHandler* getControllerHandler() const;
    // The first dialog control under the view (all levels) whose tag equals the tag, or null.
    static UDialogButton* findControlByTag(UView* view, int32 tag);

    // The owner window held while the dialog runs and the native window it disabled (empty unless a
    // caller locks it); a native window made while it holds one is owned by that window. The dialog
    // releases it when it closes or goes.
    UModalLock& getModalLock() { return modalLock; }

    // The skinned style group is set.
    bool isSkinned() const { return (style & kSkinnedGroup) == kSkinnedGroup; }
    // The dialog scheme, else the window's.
    UScheme* getScheme() const override;
    // The scheme metric (the scheme's value, else the built-in default).
    int32 getMetric(int32 index) const;
    // The built-in default of a scheme metric, for dialogs without a scheme.
    static int32 defaultMetric(int32 index);

    // The dialog of a native window of the modal class, or null.
    static UModalDialog* fromHandle(HWND__* handle);

protected:
    static LRESULT CALLBACK modalWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);
    uint32 nativeStyle() const;

    UControl* defaultButton = nullptr;
    UHandler* controllerHandler = nullptr; // retained
    UModalLock modalLock;
    UScheme* previousScheme = nullptr;
    bool schemeSwitched = false; // the dialog scheme was made current
};
