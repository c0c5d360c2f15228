// The choose-columns dialog's controller: it lets the person show, hide, reorder and size the columns of
// a column list in a modal dialog holding a list of the columns (a check box and the title per row),
// buttons to move the selected column up and down and to show or hide it, and a field for its width.
// Live, the given list is edited directly (every change shows in the table at once) and Cancel restores
// a backup made at the start; otherwise a copy is edited and OK copies it back.
#pragma once

#include "core/CmObject.h"
#include "ui/controls/values/UValueList.h"
#include "ui/views/tables/UColumn.h"

class UColumnList;
class UMatrixView;
class URect;

class UColumnChooser : public CmObject, public UValueList
{
    CM_CLASS_UNREGISTERED(UColumnChooser, CmObject)
public:
    // Tags of the values (named "up", "down", "show", "hide", "ok", "cancel", "width").
    enum Tag : int32 { kUp = 100, kDown = 101, kShow = 102, kHide = 103, kOk = 1, kCancel = -1, kWidth = 104 };
    // The list view: vertical bar, field frame, single row selection kept, simple clicks; rows of the
    // check box and title columns under a 16-pixel header height.
    enum : uint64 { kListStyle = 0xb80012 };
    enum : int32 { kHeaderHeight = 16, kCheckWidth = 20, kTitleWidth = 100 };
    enum : int32 { kMaxWidth = UColumn::kMaxWidth };

    // Retains the list; live edits it, else a copy of it.
    UColumnChooser(UColumnList* list, bool live);
    UColumnChooser(const UColumnChooser&) = delete;
    ~UColumnChooser();

    // Builds the dialog, runs it modally and returns when it has closed. Live, a dialog closed without OK
    // or Cancel (Esc, the close box) restores the backup as Cancel does.
    void runDialog();

    // The view for the dialog's element named "columns" (only while none exists), else null.
    UView* createView(UIElement* element, UIDescription* description) override;
    // The dialog's list of the columns in the rectangle; kept as the matrix. Null when one exists.
    UMatrixView* createColumnsView(const URect& rect);
    CmObject* asObject() override { return this; }
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    // Both bases answer messages: the object's answer serves.
    int32 handleMessage(FMessage& message) override { return CmObject::handleMessage(message); }

    // The first selected row; -1 without matrix or selection.
    int32 getSelectedRow() const;
    // The width field and the buttons follow the column at the row.
    void updateControls(int32 row);
    // Shows or hides a hideable column at the row (the list signals once).
    void toggleVisibility(int32 row);

    // The values act by their tags; a change of the edited list redraws the dialog's list.
    void update(CmObject* subject, int32 changeCode) override;

    UColumnList* getWorkingList() const { return working; }
    UColumnList* getOtherList() const { return other; }
    UMatrixView* getMatrix() const { return matrix; }
    bool isLive() const { return live; }

private:
    // Asks the dialog window whose controller this is to close.
    void closeDialog();
    void forgetMatrix();

    bool live;
    bool ended = false; // OK or Cancel acted
    UColumnList* working;
    UColumnList* other;
    UMatrixView* matrix = nullptr;
};
