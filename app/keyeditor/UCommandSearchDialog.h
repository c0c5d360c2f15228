// The dialog in which a person finds commands by part of their title or category: every change of the
// search text lists the matching commands (key, translated category, title) at once; the selected row
// is the chosen command.
#pragma once

#include "core/containers/CmArray.h"
#include "ui/platform/dialogs/UModalDialog.h"

class CmCString;
class GCommandManager;
class UMatrixKeyView;
class UStringValue;
class UTextEdit;

class UCommandSearchDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UCommandSearchDialog, UModalDialog)
public:
    enum : uint32 { kDialogStyle = 0x430f3 };
    enum : int32 { kWidth = 300, kHeight = 400, kMinimumHeight = 100, kMaximumSize = 5000, kSearchTag = 100 };

    explicit UCommandSearchDialog(GCommandManager* manager);
    ~UCommandSearchDialog();

    // The text change searches; the OK button (tag 1) closes the dialog.
    void update(CmObject* subject, int32 code) override;

    // Lists the commands that match the search text (none for an empty text).
    void search();
    // The selected row's category (translated) and command title; false without a selected row.
    bool getSelectedCommand(CmCString& category, CmCString& title) const;

    UStringValue* getSearchValue() const { return searchText; }
    UMatrixKeyView* getResultView() const { return resultView; }
    const CmArray& getResults() const { return results; }

    // The wildcard pattern of a search text: "*" before and after unless it starts or ends with "*".
    static CmCString searchPattern(const char* text);

private:
    GCommandManager* manager;
    UStringValue* searchText;             // owned
    UTextEdit* searchEdit = nullptr;      // a child view
    UMatrixKeyView* resultView = nullptr; // a child view
    CmArray results;                      // owning GKeyCommand records
};
