// The rows of the organizer panel's two lists: the window manager's workspaces, or the layouts of its
// current layout list. Columns "#", "Name", "Locked" and (workspaces only) "ID"; a double click on the
// number activates the entry, the name and the ID are edited where they stand, a press on the lock box
// locks or unlocks the selected entries, and the ID is also chosen from a menu.
#pragma once

#include "core/CmRef.h"
#include "ui/views/tables/UMatrixDef.h"

class UPoint;
class UValue;
class UWindow;
class UWindowManager;

class UWindowLayoutListDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UWindowLayoutListDef, UMatrixDef)
public:
    enum Column : int32 { kNumberColumn = 0, kNameColumn = 1, kLockedColumn = 2, kIdColumn = 3 };
    // The tags with which the in-place edits report: the base plus the row.
    enum : int32 { kRenameTag = 1000, kIdEditTag = 23000, kTagRange = 1000 };
    enum : int32 { kTextMargin = 3, kNameEditInset = 3, kLockInset = 2, kCrossInset = 2, kCrossPen = 2, kMaxMenuId = 9 };

    // Over the manager's workspaces or its current layout list.
    UWindowLayoutListDef(UWindowManager* manager, bool workspaces);
    UWindowLayoutListDef(const UWindowLayoutListDef& other);
    ~UWindowLayoutListDef();

    bool isWorkspaceList() const { return workspaces != 0; }
    // The panel's "keepOpen" value (not owned): on, activating an entry leaves the panel open.
    void setKeepOpenValue(UValue* value) { keepOpen = value; }

    //--- Entries (of the workspaces or of the current layout list).
    int32 getEntryCount() const;
    int32 getEntryId(int32 row) const;
    bool isEntryLocked(int32 row) const;
    bool isActiveEntry(int32 row) const;
    // The entry becomes the active workspace or the restored layout; the panel stays (in front) or closes.
    void activateRow(int32 row);
    void beginRename(const URect& cell, int32 row);
    void beginIdEdit(const URect& cell, int32 row);
    // The menu "Undefined", "1" to "9" below the cell; the chosen ID is set.
    void chooseId(const URect& cell, int32 row);

    //--- UMatrixDef
    // The edits' texts: names and IDs.
    void update(CmObject* subject, int32 code) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    // Return and Enter activate the first selected row; Esc closes the panel (and is not taken).
    bool onKeyDown(UKeyCode key) override;
    const char* getRowText(int32 row) override;

private:
    UWindowManager* manager() const { return windowManager.get(); }
    // The panel the list stands in, or null.
    UWindow* panelWindow() const;
    void setEntryId(int32 row, int32 id);
    // A text edit over the cell that reports to this definition with the tag.
    void openEdit(const URect& cell, const char* text, int32 tag);

    CmRef<UWindowManager> windowManager;
    UValue* keepOpen = nullptr;
    uint8 workspaces;
};
