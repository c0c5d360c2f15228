// The small dialog in which a person names a window layout or workspace: one labelled text field holding
// the layout's name, with OK and Cancel. OK copies the field's text into the layout's name and marks the
// dialog confirmed; Cancel leaves the layout as it was. The name stays a text of the layout: nothing makes a
// file or path of it.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class UTextEdit;
class UWindowLayout;

class UNewLayoutDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UNewLayoutDialog, UModalDialog)
public:
    enum : uint32 { kDialogStyle = 0x2000 };
    enum : int32 { kTitleMargin = 150 };

    // The layout (not owned) stays with the caller, who runs the dialog and reads `isConfirmed`.
    UNewLayoutDialog(UWindowLayout* layout, const char* title);
    ~UNewLayoutDialog() {}

    // OK (tag 1) names the layout and closes; Cancel (tag -1) closes.
    void update(CmObject* subject, int32 code) override;

    bool isConfirmed() const { return confirmed != 0; }
    UTextEdit* getNameField() const { return nameField; }
    // The label of the field: "Workspace Name" for a workspace, else "Layout Name" (translated).
    static const char* labelFor(const UWindowLayout* layout);

    // Names the layout through the dialog; true when the person confirmed it.
    static bool askName(UWindowLayout* layout, const char* title);

private:
    uint8 confirmed = 0;
    UWindowLayout* layout;         // not owned
    UTextEdit* nameField = nullptr; // a child view
};
