// A non-modal dialog window among the document windows: a child of the UI controller's client window
// with the dialog scheme. Popup dialogs (bit 28) are borderless; the others take caption, frame and
// boxes from the style bits.
#pragma once

#include "ui/platform/windows/UWindow.h"

class UDialog : public UWindow
{
    CM_CLASS_UNREGISTERED(UDialog, UWindow)
public:
    enum : uint32 { kDialogStyle = 0x40000 };

    // The style gains 0x40000; the native window is made, the dialog joins the document plane and the
    // dialog scheme becomes current.
    UDialog(const URect& frame, uint32 style, const char* title = nullptr);
    UDialog(const UDialog&) = delete;
    // The views leave, the native window goes; the frame window takes the keyboard focus when nothing
    // holds it.
    ~UDialog();

    // A message the window leaves unanswered (other than "ContextMenu") goes on to the parent window,
    // unless that is the desktop.
    int32 handleMessage(FMessage& message) override;
    // The dialog scheme, else the window's.
    UScheme* getScheme() const override;
    // Brought to the front of the document plane with the keyboard focus when not there; then the views
    // are activated.
    bool onActivated() override;
    bool onDeactivated() override;
    bool createWindow() override;

    // The native style and extended style for the style word; mdiClient: the UI controller works with an
    // MDI client.
    static void nativeStylesFor(uint32 style, bool mdiClient, uint32& nativeStyle, uint32& extendedStyle);
};
