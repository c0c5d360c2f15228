// A tree shown as indented 16-pixel rows with dotted connection lines, plus/minus expand boxes, icons,
// names and the informer's extra columns. Rows are selected by clicks, modifier clicks, drags and keys;
// Return and a second click on a selected name rename the entry where it stands; entries are dragged onto
// other entries and objects from elsewhere dropped into them.
#pragma once

#include "core/CmRef.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "edit/trees/GTreeEntry.h"

class GTreeViewer : public GTreeViewerBase
{
    CM_CLASS_UNREGISTERED(GTreeViewer, GTreeViewerBase)
public:
    // The option word's bit 0 hides leaves (stored inverted); bit 3 keeps every entry expanded.
    GTreeViewer(const URect& frame, GTreeInformer* informer, uint32 options);
    ~GTreeViewer();

    GTreeEntry* getOpenFolder() const { return openFolder; }
    // Reveals and selects the entry; unless keepOldPath the old open folder's path collapses.
    void showEntry(GTreeEntry* entry, bool keepOldPath);
    // Expands or collapses every entry.
    void expandAll(bool expand);
    void toggleExpanded();
    int32 getRowLeft(int32 depth) const { return depth * kIndent + leftMargin; }
    int32 getTreeColumnOffset() const;
    // The expand box of a row whose indentation starts at x and whose top is y.
    static URect expandBoxOf(int32 x, int32 y);
    bool hitExpandBox(const UPoint* where, const GTreeRow& row);
    bool hitTestExpandBox(const UPoint& where);
    bool hitTestEntry(const UPoint& where, GTreeEntry*& entry, int32& row);
    // The cell of the tree column, drawn at the rectangle; answers the drawn width.
    int32 drawEntryCell(UDrawPort& port, const URect& rect, GTreeEntry* entry, bool noHighlight, bool drawFocus);

    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    void update(CmObject* subject, int32 code) override;
    int32 handleMessage(FMessage& message) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;
    void onFocusGained() override;
    void onFocusLost() override;

    void showEntryRow(GTreeEntry* entry, bool collapseOldPath, bool scroll) override;
    GTreeEntry* getDropTarget() override;
    void redrawRow(GTreeRow row, bool erase, bool defer) override;
    void beginRename() override;
    void selectParentEntry() override;
    void drawEntry(UDrawPort& port, GTreeEntry* entry, bool erase, bool noHighlight) override;
    void syncSelection(bool all) override;
    bool computeContentSize(URect& out) override;
    GTreeIterator* newRowIterator() override;
    bool getEntryRect(const GTreeRow& row, URect& out) override;
    int32 getRowTop(int32 row) override { return row * kRowHeight + topMargin; }
    int32 getRowAt(int32 y) override { return (y - topMargin) / kRowHeight; }
    void moveHorizontally(bool left) override;
    void selectRow(const GTreeRow& row, const URect& rect, bool exclusive) override;
    void deselectRow(const GTreeRow& row, const URect& rect) override;
    int32 getIconWidth(GTreeEntry* entry) override;

protected:
    int32 getNameEditRight(const URect& frame) override;

private:
    void drawContent(UDrawPort& port, const URect& updateRect);
    void drawRows(UDrawPort& port, const URect& update, int32 areaLeft, int32 areaRight, int32 column);
    void drawGridLines(UDrawPort& port, const URect& update);
    int32 countBranchRows(GTreeEntry* entry, bool lastChildRule);
    bool hasShownSibling(GTreeEntry* entry);
    bool isExpandable(GTreeEntry* entry);
    void setOpenFolder(GTreeEntry* entry);
    void expandAncestors(GTreeEntry* entry);
    // Draws the rectangle at once through an offscreen, or invalidates it while drawing is deferred.
    void paintRect(const URect& rect, bool defer);

    GTreeEntry* openFolder;
    // The entry that becomes current once a folder around the open folder was refilled (held).
    CmRef<GTreeEntry> nextCurrent;
};
