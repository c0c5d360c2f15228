// A popup: a topmost tool window for transient content (short messages that close by themselves, lists
// that drop down from a control), kept in the desktop's popup plane. It stays open until code closes it,
// its auto-close time passes or, when asked, it loses activation; runPopup runs a nested loop until then.
// A popup holds itself while it is open: closing drops that reference, so its creator takes a reference
// of its own to keep the object after the close.
#pragma once

#include "ui/platform/windows/UWindow.h"

#include <windows.h>

#include <functional>

class UPopupWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(UPopupWindow, UWindow)
public:
    // The dialog-frame flag of the popup styles.
    enum : uint32 { kDialogFrame = 0x80 };

    UPopupWindow();
    // A frame with no width or height becomes (50, 50, 100, 100). The native window is made at once,
    // the popup joins the popup plane and takes the popup background.
    UPopupWindow(const URect& frame, uint32 style, const char* title = nullptr);
    // The window part, the delay and the start; no native window.
    UPopupWindow(const UPopupWindow& other);
    // Stops being the current popup; the views leave the window and the native window goes.
    ~UPopupWindow();

    bool createWindow() override;
    // Milliseconds above 0: idle calls on and the popup closes at the first idle call that many
    // milliseconds later; otherwise the auto-close stops.
    void setAutoCloseTime(int32 milliseconds);
    bool isAutoCloseArmed() const { return (state & kClosesByItself) != 0; }
    // Closes when the auto-close time has passed.
    void onIdle(uint32 ticks) override;
    // Stops being the current popup, then closes as a window.
    void close() override;
    // Closes when asked to close on losing activation.
    bool onDeactivated() override;
    // A nested loop until this popup closes (a popup run inside it that closes ends only its own run);
    // it closes when it loses activation.
    virtual void runPopup();

    // Closes the message popups that are up, then shows the text in a new popup centred in the main
    // area; it closes when it loses activation and, with ms above 0, after ms milliseconds. The
    // popup is held by the popup plane; the pointer is for the caller to close it early.
    static UPopupWindow* showMessage(const char* text, int32 milliseconds);

    // The popup run by runPopup; the popup (plain or list) whose nested loop runs.
    static UPopupWindow* getCurrentPopup();
    static UPopupWindow* getRunningPopup();

    // The native styles for the style flags.
    static uint32 nativeStyleFor(uint32 style);

protected:
    // Runs the UI controller's message dispatch while the test answers true; the mouse tracking is not
    // suspended meanwhile and the running popup is this one.
    void runNestedLoop(const std::function<bool()>& running);
    static void setRunningPopup(UPopupWindow* popup);
    static void clearCurrentPopup(UPopupWindow* popup);

    int32 autoCloseDelay = 0;
    uint32 autoCloseStart = 0;
    // The running flag of this popup's current runPopup, which closing clears; null outside a run.
    bool* runFlag = nullptr;
};

// The window procedure of the popup class: the shared window message handling, then the default one.
LRESULT CALLBACK popupWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
