// The right-hand pane of an explorer-like pair: one row per entry inside the folder that its tree
// viewer has open, with the informer's columns, full-row selection, multiple selection and a cell cursor
// that moves between the columns. Names are renamed where they stand and the informer may place editors
// into cells; objects dropped on it go into the open folder. A double click on a folder row opens that
// folder in the tree viewer, which then makes this viewer list it.
#pragma once

#include "edit/treeview/GTreeViewerBase.h"

#include <cstdint>

class CmArray;
class GTreeViewer;

class GFolderViewer : public GTreeViewerBase
{
    CM_CLASS_UNREGISTERED(GFolderViewer, GTreeViewerBase)
public:
    enum Direction : int32 { kLeft = 0, kRight = 1, kUp = 2, kDown = 3 };

    // Over the tree viewer's informer with its folder columns; holds and hears the tree viewer.
    GFolderViewer(const URect& frame, GTreeViewer* treeViewer);
    ~GFolderViewer();

    GTreeViewer* getTreeViewer() const { return treeViewer; }
    // The folder listed now; null before the tree viewer opened one.
    GTreeEntry* getShownFolder() const { return shownFolder; }
    // The tree viewer's open folder.
    GTreeEntry* getOpenFolder() const;

    // One row at the top, drawn as far right as right.
    void drawRow(UDrawPort& port, GTreeEntry* entry, int32 top, int32 right, bool noHighlight);
    // Moves the cell cursor (kLeft .. kDown) to the next cell that takes an edit; other directions do not
    // move.
    void moveEditCell(int32 direction);
    // The folder becomes the tree viewer's open folder (its parent expanded there).
    void openFolderEntry(GTreeEntry* entry);

    void draw(const URect& updateRect) override;
    void update(CmObject* subject, int32 code) override;
    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const UPoint& where) override;
    // With an edit open in a cell: Tab, Shift+Tab and the arrows commit it and move the editor to the next
    // cell that takes one; Return commits and Esc cancels it. Otherwise the tree viewers' keys.
    bool onKeyDown(UKeyCode key) override;
    bool sizeChanged(const URect& oldSize) override;
    bool getSelectionBounds(GSelection* selection, URect& out) override;

    GTreeEntry* getDropTarget() override;
    void redrawRow(GTreeRow row, bool erase, bool noHighlight) override;
    void beginRename() override;
    void selectParentEntry() override;
    void drawEntry(UDrawPort& port, GTreeEntry* entry, bool erase, bool noHighlight) override;
    bool computeContentSize(URect& out) override;
    GTreeIterator* newRowIterator() override;
    bool getEntryRect(const GTreeRow& row, URect& out) override;
    int32 getRowTop(int32 row) override { return row * kRowHeight; }
    int32 getRowAt(int32 y) override { return y / kRowHeight; }
    void moveHorizontally(bool left) override;
    void selectRow(const GTreeRow& row, const URect& rect, bool exclusive) override;
    void deselectRow(const GTreeRow& row, const URect& rect) override;

private:
    GFolderViewer(const GFolderViewer&) = delete;

    // The folder of the tree viewer changed: the first child becomes current, the columns follow.
    void showOpenFolder();
    int32 textWidth(GTreeEntry* entry);
    // The two phases of a refill of an entry by the informer: what is current and selected is kept
    // before and found again after.
    void rememberBeforeRefill(GTreeEntry* entry);
    void restoreAfterRefill(GTreeEntry* entry, int32 code);
    // The open folder sorted anew after the column header's sort changed.
    void sortOpenFolder();
    // The open edit control drawn into the cell, when it is that cell's editor.
    bool drawEditControlInCell(UDrawPort& port, GTreeEntry* entry, int32 column, const URect& cell);
    // The extent of a column (its index in the list), false without it.
    bool columnExtent(int32 column, int32& left, int32& right) const;
    int32 columnIndexOf(int32 column) const;
    int32 columnAt(int32 index) const;
    int32 countColumns() const;
    // Asks the informer or starts the rename of the cell; true when something took it.
    bool editCell(GTreeEntry* entry, int32 column, int32 clickFlags);

    // What the viewer keeps between the two phases of a refill: the open folder (held), the current
    // entry's key and row, and what the informer keeps of the selection.
    struct RefillMemory
    {
        GTreeEntry* folder = nullptr;
        intptr_t key = 0;
        int32 row = -1;
        bool pending = false;
        CmArray* saved = nullptr; // made on first use, freed with the viewer

        RefillMemory() = default;
        RefillMemory(const RefillMemory&) = delete;
        RefillMemory& operator=(const RefillMemory&) = delete;
        ~RefillMemory();
        CmArray& savedList();
        void clear();
    };

    GTreeViewer* treeViewer; // counted
    GTreeEntry* shownFolder;
    RefillMemory refillMemory;
};
