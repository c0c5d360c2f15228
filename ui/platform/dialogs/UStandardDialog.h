// A modal dialog around any content view with OK and an optional Cancel button; it tells whether the
// person confirmed. OK first asks the dialog's controller with "modal apply" (an answer of -1 keeps the
// dialog open); Cancel, Esc and the close box leave it cancelled.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class UHandler;
class UIWizard;
class UScheme;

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
    // A dialog around the view the wizard (null: the application's) builds from the template with the
    // controller, run modally with the scheme (null: the dialog scheme) as the current scheme. The template
    // gives the Cancel button, the help key, the title (unless given; else the view's, else the template
    // name), the style (unless not 0) and the size limits; the window name (null: the template name)
    // names the dialog's settings. False when the template gives no view; the current scheme comes back
    // in every case. Otherwise as run.
    static bool runTemplate(const char* templateName, UHandler* controller, uint32 style, const char* title,
                            UIWizard* wizard = nullptr, const char* windowName = nullptr, UScheme* scheme = nullptr);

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
