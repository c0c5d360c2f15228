// The modal dialog that lists the presets of one list and renames and deletes several of them on a working
// copy; "OK" hands the working copy's state to the list, "Cancel" leaves the list as it was (a folder
// list's files already renamed or deleted stay so). Read-only presets keep their rows and names.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class URowSelection;
class FPresetList;
class UStringList;

class UOrganizePresetsDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UOrganizePresetsDialog, UModalDialog)
public:
    enum Tag : int32 { kOkTag = 96547, kCancelTag = 96548, kRenameTag = 96549, kDeleteTag = 96550 };

    // Without a list the dialog shows nothing but its frame; a null title gives "Organize Presets".
    UOrganizePresetsDialog(FPresetList* list, const char* title);
    ~UOrganizePresetsDialog();

    // The buttons' commands; everything else as by the modal dialog.
    void update(CmObject* subject, int32 code) override;

    UStringList* getStringList() const { return strings; }
    FPresetList* getWorkingCopy() const { return working; }

    // Renames the preset of the row after asking; deletes the rows (last first); applies the working copy.
    void renameRow(int32 row);
    void deleteRows(const URowSelection& rows);
    void apply();

private:
    FPresetList* list;    // not counted
    FPresetList* working; // one reference
    UStringList* strings; // a sub-view
};
