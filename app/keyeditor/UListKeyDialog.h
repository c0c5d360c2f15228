// The dialog that lists key bindings (key, category, command) in a key list. The column layout comes from
// the settings group "ListKeyDialog" and goes back there when the dialog goes.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class CmContainer;
class UMatrixKeyView;

class UListKeyDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UListKeyDialog, UModalDialog)
public:
    enum : uint32 { kAddedStyle = 0x3000 };
    enum : uint64 { kListStyle = 0x808001a };
    enum : int32 { kMinimumHeight = 80, kMaximumSize = 5000 };

    // The records (GKeyCommand, not owned) stay with the caller until the dialog has gone.
    UListKeyDialog(const URect& frame, uint32 style, const char* title, CmContainer* records);
    // Stores the list's column layout.
    ~UListKeyDialog();

    // A value with the tag 0 (the OK button) closes the dialog.
    void update(CmObject* subject, int32 code) override;

    UMatrixKeyView* getKeyView() const { return keyView; }

private:
    UMatrixKeyView* keyView = nullptr; // a child view
};
