// The base of the controls that a native Win32 child control draws and operates. It keeps the handle of
// the native child window and keeps that window in step with the view: position and size, visibility
// (shown only while some part of the control is visible), enabled state, title and keyboard focus. The
// subclasses create the native window when attached to a window that has its native window (through
// createNativeWindow) and destroy it when removed.
#pragma once

#include "ui/controls/handlers/UControl.h"

struct HWND__;

class UDialogControl : public UControl
{
    CM_CLASS_UNREGISTERED(UDialogControl, UControl)
public:
    UDialogControl();
    UDialogControl(const URect& frame, const char* title, UValue* value);
    UDialogControl(const URect& frame, const char* title, int32 value, int32 min, int32 max);
    // The copy has no native window until it is attached.
    UDialogControl(const UDialogControl& other);
    // A native window still there (a control destroyed while attached) goes with the control, so that no
    // window procedure finds a freed control in its user data.
    ~UDialogControl();

    // The subclass creates (destroys) its native window.
    bool attached(UView* parent = nullptr) override = 0;
    bool removed(UView* parent = nullptr) override = 0;

    // The native control paints itself.
    bool drawBackground(const URect& updateRect) override;
    // The whole native window is invalidated with erasing.
    bool invalidateRect(const URect& rect) override;
    // The native window takes the keyboard focus, unless the value is disabled.
    void onFocusGained() override;
    // The keyboard focus goes to the foreground window.
    void onFocusLost() override;
    void setTitle(const char* title) override;
    void setValueEnabled(bool enabled) override;
    void setEnabled(bool enabled) override;
    // The native window moves with the control and is shown only while part of the control is visible.
    bool positionChanged() override;
    bool sizeChanged(const URect& oldSize) override;

    // Walks up the parents: the first base view that makes its controller the window's focus controller
    // ends the walk.
    void activateEnclosingController();

    HWND__* getControlHandle() const { return nativeWindow; }
    // The control of a native window made by createNativeWindow, or null.
    static UDialogControl* fromHandle(HWND__* handle);

protected:
    // A visible child window of the class (WS_CHILD | WS_VISIBLE plus the style) in the native window of
    // the control's window, at the control's place, carrying the control in its user data. Null without
    // a window or native window.
    HWND__* createNativeWindow(const char* className, const char* text, uint32 style, uint32 exStyle = 0);
    void destroyNativeWindow();
    // Moves the native window to the control's rectangle in window coordinates.
    void moveNativeWindow();
    // Shows or hides the native window by the control's visible rectangle.
    void syncNativeVisibility();

    HWND__* nativeWindow = nullptr;
};
