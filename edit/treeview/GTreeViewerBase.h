// The common base of the tree viewers: a viewer over a tree model that learns everything about the data
// from the tree's informer. It owns the informer link, the selection of entries, the extra columns,
// the current entry, the in-place edit (a name edit or an informer's cell editor) and type-ahead, and
// handles keys, selection presses, drag and drop and the "Edit" commands; row geometry, drawing and
// expansion belong to the subclass.
#pragma once

#include "core/CmRef.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/viewer/GViewer.h"
#include "ui/controls/text/UKeySelector.h"
#include "ui/platform/drawing/URect.h"

#include <vector>

class CmArray;
class CmContainer;
class CmIterator;
class GTree;
class GTreeEntry;
class GTreeInformer;
class GTreeIterator;
class GTreeCommand;
class GTreeMacroCommand;
class GTreeSelection;
class UColumnList;
class UControl;
class UDragPack;
class UDrawPort;
class UValue;

// Locates one row: row index (-1: find it from the entry), depth (the root has 0) and entry (null: find
// it from the row index). The entry is held: a row that a press works on outlives a refill of its folder
// (the entry then names no parent).
struct GTreeRow
{
    int32 row = -1;
    int32 depth = 0;
    CmRef<GTreeEntry> entry;

    GTreeRow() {}
    GTreeRow(int32 row, GTreeEntry* entry) : row(row), entry(entry) {}
};

class GTreeViewerBase : public GViewer, public UKeySelectorClient
{
    CM_CLASS_UNREGISTERED(GTreeViewerBase, GViewer)
public:
    enum Options : uint32 {
        kShowLeaves = 0x1,
        kHideRoot = 0x2,
        kAllExpanded = 0x8,
        kMultiSelect = 0x10,
        kNoIcons = 0x20,
        kColumnLines = 0x40,
        kRowLines = 0x80,
        kLastColumnLine = 0x100,
        kRubberSelect = 0x200,
        kNotifyWindow = 0x400,
        kTypeAhead = 0x800,
        kTrackOnce = 0x1000,
        kRowClicks = 0x2000,
        kTransparent = 0x4000,
        kMouseOver = 0x8000,
        kDropOnRowOnly = 0x10000,
        kEditSwitch = 0x40000
    };
    enum : int32 { kRowHeight = 16, kIndent = 25, kIconWidth = 20, kNameEditState = -1000 };

    // Takes a reference to the informer, joins its viewers and hears its tree; asks it for the columns
    // of the set (0 tree viewer, 1 folder viewer).
    GTreeViewerBase(const URect& frame, GTreeInformer* informer, int32 columnSet);
    ~GTreeViewerBase();

    GTreeInformer* getInformer() const { return informer; }
    GTree* getTree() const;
    uint32 getViewerOptions() const { return viewerOptions; }
    void setViewerOptions(uint32 value) { viewerOptions = value; }
    bool hasViewerOption(uint32 option) const { return (viewerOptions & option) != 0; }
    UColumnList* getColumns() const { return columns; }
    GTreeEntry* getCurrentEntry() const { return current; }
    void setCurrentEntry(GTreeEntry* entry) { current = entry; }
    int32 getEditColumn() const { return editColumn; }
    UControl* getEditControl() const { return editControl; }
    GTreeSelection* getTreeSelection() const;
    // The selected entries themselves, for the caller to delete; null without a selection.
    CmIterator* newEntryIterator() const;
    bool isEntrySelected(const GTreeEntry* entry) const;

    void setMargins(int32 left, int32 top);
    bool sizeToContent(bool full, bool includeRows);
    void setKeySelection(bool on);
    bool setColumnList(UColumnList* list);
    bool isRenameEnabled() const;
    void setRenameEnabled(bool on);
    bool isDragEnabled() const;
    void setDragEnabled(bool on);
    // Fills the row from its entry or its index, with the depth; false when the walk ends first.
    bool locateRow(GTreeRow& row);
    // The rows from index first to last that are shown, in order, found in one walk.
    std::vector<GTreeRow> locateRows(int32 first, int32 last);
    bool getEntryRectOfRow(int32 row, URect& out);
    int32 getEntryRow(GTreeEntry* entry);
    bool selectEntry(GTreeEntry* entry, bool select);
    // Selects every entry that shows the object, in a tree collapsed around them, and scrolls to the first,
    // which becomes current; false when no entry shows it.
    bool revealObject(CmObject* object);
    // One entry is shown as the only selection; several replace the selection, the first current.
    void selectEntries(CmContainer& entries, bool scroll);
    // Scrolls the entry's row into view, withRows also the shown rows below it as far as they fit.
    void scrollEntryIntoView(GTreeEntry* entry, bool withRows);
    void scrollRowIntoView(int32 row);
    bool scrollColumnIntoView(int32 column);
    // The column under x (0 without columns).
    int32 getColumnAt(int32 x) const;
    // "Entry Selected" to the window, when selections are reported.
    void sendEntrySelected(GTreeEntry* entry);
    // A temporary value with the tag reaches the window's update.
    void notifyWindow(int32 tag);
    // Words such as "hideRoot" and "multiSelect" in the text add their bits to the word.
    static void parseViewerOptions(const char* text, uint32& options);
    // The row under the point; false above the first row or below the last.
    bool getRowAtPoint(const UPoint& where, GTreeRow& out);
    // Click, modifier-click and drag selection from the press at the point; true when the mouse ended on
    // another row than it started.
    bool trackSelection(const UPoint& where);
    // A drag of the selection, then the drop target cleared.
    void startDrag();
    // Ends the mouse tracking of any viewer's selection press that is in progress.
    static void endMouseTracking();

    // Opens a name edit over the entry's name; false when the entry may not be renamed.
    bool startRename(GTreeEntry* entry, const URect& rect);
    bool startEntryRename(GTreeEntry* entry);
    // Inserts an entry named "New Folder" without data object under the parent as one undoable step,
    // shows and selects it and opens its name edit; false when nothing was inserted.
    bool newFolder(GTreeEntry* parent);
    // Closes an open edit (committing it unless its value was disabled), then installs the control.
    void setEditControl(UControl* control);
    void installEditControl(UControl* control, URect* rect, int32 state);

    void update(CmObject* subject, int32 code) override;
    int32 handleMessage(FMessage& message) override;
    bool onKeyDown(UKeyCode key) override;
    bool onMouseUp(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool handleDrop(const UPoint& where, UDragPack* pack) override;
    int32 onDrop(const UPoint& where, UDragPack* pack) override;
    bool onDragLeave(const UPoint& where, UDragPack* pack) override;
    // Redraws the drop target's cell without its highlight; the target stays set.
    void clearDropHighlight(UDragPack* pack);
    GSelection* createSelection() override;
    bool getSelectionBounds(GSelection* selection, URect& out) override;

    //--- Slots after those of GViewer.
    virtual void showRow(GTreeRow row, bool scroll);
    virtual void showEntryRow(GTreeEntry* entry, bool collapseOldPath, bool scroll);
    virtual GTreeEntry* getDropTarget() = 0;
    virtual void redrawRow(GTreeRow row, bool erase, bool defer) = 0;
    virtual void redrawEntry(GTreeEntry* entry, int32 row, bool erase, bool defer);
    virtual void beginRename() = 0;
    virtual void selectParentEntry() = 0;
    virtual void drawEntry(UDrawPort& port, GTreeEntry* entry, bool erase, bool noHighlight) = 0;
    virtual void syncSelection(bool all);
    virtual bool computeContentSize(URect& out) = 0;
    // The caller deletes the walk over the shown rows.
    virtual GTreeIterator* newRowIterator() { return nullptr; }
    virtual bool getEntryRect(const GTreeRow& row, URect& out) = 0;
    // The rows of newRowIterator, counted.
    virtual int32 getRowCount();
    virtual int32 getRowTop(int32 row) = 0;
    virtual int32 getRowAt(int32 y) = 0;
    virtual void moveHorizontally(bool) {}
    virtual void selectRow(const GTreeRow& row, const URect& rect, bool exclusive) = 0;
    virtual void deselectRow(const GTreeRow& row, const URect& rect) = 0;
    // The width of the icon cell before the entry's name (0 without icons).
    virtual int32 getIconWidth(GTreeEntry* entry);

protected:
    // Type-ahead over the rows.
    const char* getFirstEntry(int32* index, void** context) override;
    const char* getNextEntry(int32* index, void* context) override;
    void selectEntry(int32 index, void* context) override;

    // Empties the selection without a signal; then the entry, when given, is its only member.
    void replaceSelectionQuietly(GTreeEntry* only = nullptr);
    // Closes an open edit control, committing it unless its value was disabled.
    void closeEditControl() { setEditControl(nullptr); }
    // The right edge of a name edit over the frame of the entry's name.
    virtual int32 getNameEditRight(const URect& frame) { return frame.right; }
    // The entry's icon at the point: the informer's, a folder bitmap of the style, or the drawn folder.
    void drawIcon(UDrawPort& port, const UPoint& where, GTreeEntry* entry);
    // Removes the selected entries as "Delete" does.
    void deleteSelection();
    // The tree signals a change once the deferred signals are delivered.
    void treeChangedLater();
    // Runs the command as one undoable step with the translated description, through the viewer's edit
    // controller's processor, else the application's current one; nothing runs without one. Takes over the
    // caller's reference.
    bool performTreeCommand(GTreeCommand* command, const char* description);
    const char* rowName(int32 row);
    // The sort key of the columns' sorting column: its number plus one, negative when reversed.
    int16 getColumnSortKey() const;
    // The entry's rectangle, as wide as the column where the columns have it; false when the entry is not
    // shown (the column's extent is still taken).
    bool getCellRect(GTreeEntry* entry, int32 column, URect& out);
    // The union of the selected entries that are shown: their entry rectangles, or wholeRows their rows
    // across the viewer; empty without one.
    URect getSelectedRowsBounds(bool wholeRows);
    // The modifier keys held now (0 without a UI controller).
    static int32 pressModifiers();
    // After a press on an entry whose folder the informer fills (a selection may refill it), the row is
    // located again by its index with its entry rectangle; false when no such row is left.
    bool relocatePressedRow(GTreeRow& row, URect& rect);
    // The edit target becomes the entry's cell in the column, without a name edit.
    void setEditTarget(GTreeEntry* entry, int32 column)
    {
        editEntry = entry;
        editColumn = column;
        editState = -1;
    }
    // The edit target becomes the entry's cell, then the informer's entryClicked answers.
    bool clickEntry(GTreeEntry* entry, const URect& cell, int32 column, int32 flags);

private:
    // The candidate objects of a drag.
    void collectDragObjects(UDragPack* pack, CmContainer& out);
    GTreeEntry* findDropTarget(const UPoint& where, UDragPack* pack, bool& accepted);
    void redrawDropTargetCell(GTreeEntry* target);
    // Hides the drag image of this viewer's own drag while it is shown; answers whether it did.
    bool hideOwnDragImage(UDragPack* pack);
    // The objects into the target: directly into an entry the informer fills, else as one undoable
    // "Insert".
    void insertObjects(GTreeEntry* target, CmArray& objects);
    // setEditControl without holding the viewer (the destructor closes the edit too).
    void replaceEditControl(UControl* control);
    void drawFolderGlyph(UDrawPort& port, const UPoint& where, bool open);
    // A committed name edit: the new name to the informer or into the entry.
    void commitName(UValue* value);

protected:

    GTreeInformer* informer;
    uint32 viewerOptions;
    UColumnList* columns;
    GTreeEntry* current;
    UControl* editControl;
    GTreeEntry* editEntry;
    int32 editColumn;
    int32 clickRow;
    URect* editRect;
    int32 editState;
    UKeySelector* keySelector;
    int32 leftMargin;
    int32 topMargin;
};
