// A modal dialog around any content view with OK and an optional Cancel button; it tells whether the
// person confirmed. OK first asks the dialog's controller with "modal apply" (an answer of -1 keeps the
// dialog open); Cancel, Esc and the close box leave it cancelled.
#pragma once

#include "ui/platform/UModalDialog.h"

class UStandardDialog : public UModalDialog
{
    CM_CLASS(UStandardDialog, UModalDialog)
public:
    UStandardDialog() {}
    // The content view (the caller's reference is taken over) at the margin, the button row below it;
    // the title is the given one, else the content's. The controller (null: none) becomes the window's.
    UStandardDialog(UView* content, uint32 style, bool withCancel, const char* title = nullptr,
                    const char* helpKey = nullptr, CmObject* controller = nullptr);
    UStandardDialog(const UStandardDialog&) = delete;

    // A dialog around the view, run modally: true when it has no Cancel button or was not cancelled.
    static bool run(UView* content, uint32 style, bool withCancel, const char* title = nullptr);

    // "modal ok" and "modal cancel" clear the cancelled flag and count as handled.
    int32 handleMessage(FMessage& message) override;
    // The buttons: OK (tag 1) applies and closes, Cancel (tag -1) asks to close.
    void update(CmObject* subject, int32 code) override;

    bool isCancelled() const { return cancelled; }
    bool hasCancel() const { return withCancel; }

private:
    bool cancelled = true;
    bool withCancel = false;
};
