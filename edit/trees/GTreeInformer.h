// The data source of a tree model and of the tree viewers over it: it knows the data model behind the
// entries, names them and gives their icons and extra cells, fills an entry's sub-entries on demand,
// orders them, consents to renaming, inserting, moving, removing and dropping, and hears clicks. It holds
// its tree and is the tree's informer while it lives, keeps the viewers attached to it, passes every
// entry change on to them, and carries the drawing style they share.
#pragma once

#include "core/CmListed.h"
#include "core/CmObject.h"
#include "ui/platform/drawing/UColor.h"

#include <functional>
#include <vector>

class CmContainer;
class GTree;
class GTreeEntry;
class GTreeViewerBase;
class UBitmap;
class UBrush;
class UColumnList;
class UDrawPort;
class UFont;
class URect;
class UScheme;
class UValue;

// The drawing style the viewers of one informer share.
class GTreeInformerStyle
{
public:
    enum ColorIndex : int32 {
        kFocusFrame,     // frame around the current row's cell in the edited column
        kSelectedBack,   // background of selected rows
        kExpandBoxFill,
        kDropTargetBack, // background of the drop-target row
        kFolderFill,     // fill of the drawn folder
        kTreeLines,      // expand box frame and sign, dotted tree lines
        kUnused,
        kGridLines,      // column and row lines
        kSelectedText,
        kColorCount
    };

    GTreeInformerStyle();
    GTreeInformerStyle(const GTreeInformerStyle& other);
    ~GTreeInformerStyle();
    GTreeInformerStyle& operator=(const GTreeInformerStyle&) = delete;

    // Colours from the scheme and the named colours, no folder bitmaps, no own brush or font.
    void reset();
    const UColor& getColor(int32 index) const { return colors[index < 0 || index >= kColorCount ? 0 : index]; }
    void setColor(int32 index, const UColor& color);
    // The own brush, else the scheme's list background.
    const UBrush& getBackgroundBrush() const;
    void setBackgroundBrush(const UBrush& brush);
    void setBackgroundColor(int32 namedColor);
    // One font object for the whole process set to the own font (else the scheme's list font), coloured
    // for selected rows while a viewer draws one: use it before the next call.
    UFont& getFont() const;
    void setFont(const UFont& font);
    // Drawn for entries that get no icon from the informer; answers the closed one.
    UBitmap* setFolderBitmaps(UBitmap* closed, UBitmap* open);
    UBitmap* getClosedFolderBitmap() const { return closedFolder; }
    UBitmap* getOpenFolderBitmap() const { return openFolder; }
    UScheme* getScheme() const { return scheme; }

    // Set by the viewers around the drawing of a selected row.
    static void setDrawingSelectedRow(bool on);
    static bool isDrawingSelectedRow();

private:
    UColor colors[kColorCount];
    UBitmap* closedFolder;
    UBitmap* openFolder;
    UBrush* background;
    UFont* font;
    UScheme* scheme;
};

class GTreeInformer : public CmObject
{
    CM_CLASS(GTreeInformer, CmObject)
public:
    enum Options : uint32 {
        kNoRename = 0x01,   // no in-place rename
        kNoDrag = 0x02,     // no drag starts from an entry, and entries are not moved
        kNoClicks = 0x04,   // clicks do not reach entryClicked; Return toggles; no "Open"
        kCopyPaste = 0x08,  // the viewers offer "Copy" and "Paste"
        kCrossLevel = 0x10  // the selection may hold entries of different parents
    };
    // Filling answers: the tree's sort state inverted, the informer's order kept.
    enum FillFlags : uint8 { kInvertSort = 0x01, kKeepOrder = 0x02 };
    // Click flags of entryClicked.
    enum ClickFlags : int32 { kClick = 0, kDoubleClick = 0x1, kCellMove = 0x2, kOpenCommand = 0x4 };
    // Icon answers of getIcon.
    enum IconAnswer : int32 { kNoIcon = -1, kUndecided = 0, kIconGiven = 1 };

    GTreeInformer();
    // Holds the tree and becomes its informer when it has none.
    GTreeInformer(GTree* tree, uint32 options);
    // The same tree (held again, not registered), options, viewers and style.
    GTreeInformer(const GTreeInformer& other);
    ~GTreeInformer();

    uint32 getOptions() const { return options; }
    void setOptions(uint32 value) { options = value; }
    bool hasOption(uint32 option) const { return (options & option) != 0; }
    GTreeEntry* getDropTarget() const { return dropTarget; }
    void setDropTarget(GTreeEntry* entry) { dropTarget = entry; }
    GTreeInformerStyle& getStyle() { return style; }
    const GTreeInformerStyle& getStyle() const { return style; }

    // The attached viewers, in the order they attached.
    int32 countViewers() const { return viewers.count(); }
    GTreeViewerBase* getViewer(int32 index) const;
    void attachViewer(GTreeViewerBase* viewer);
    void detachViewer(GTreeViewerBase* viewer);
    // The one road that calls out to the viewers: each viewer attached when it begins, held while it is
    // called, and passed over once it has left meanwhile; the informer holds itself throughout.
    void forEachViewer(const std::function<void(GTreeViewerBase*)>& call);

    // Adds what the attached viewers (only the given one, when given) have selected: the entries, or with
    // objects their display objects; nothing twice. True when the list grew.
    bool collectSelection(CmContainer& list, bool objects, GTreeViewerBase* viewer);
    // Tells every attached viewer that one entry (or the first entry over a data object) changed; an
    // informer-filled folder whose sub-entries changed is refilled between the two phases.
    void entryChanged(CmObject* target, bool entryChanged, bool subEntriesChanged);

    // The first data object of that class at or above the entry.
    static CmObject* findObjectOfClass(GTreeEntry* entry, const char* className);
    // The same from the parent of the entry that shows the object in this informer's tree.
    CmObject* findOwnerObject(CmObject* object, const char* className) const;

    //--- Slots after those of CmObject.
    // A model's name; null for anything else.
    virtual const char* getEntryName(CmObject* object);
    virtual bool renameEntry(GTreeEntry* entry, const char* newName);
    // The model's icon when the object is a model with one: given (1), else undecided (0).
    virtual int32 getIcon(CmObject* object, int32 state, UBitmap*& out);
    // The icon of the object when it is a model; null otherwise.
    static UBitmap* modelIcon(CmObject* object);
    virtual bool getEntryIcon(GTreeEntry* entry, int32 state, UBitmap*& out);
    // True when the informer drew the cell of an extra column.
    virtual bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32 row);
    virtual bool setupColumns(CmObject* object, UColumnList* columns, int32 which);
    virtual bool isSelectable(int32 column);
    virtual bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                              int32 clickFlags);
    // An in-place edit of a cell was committed; the control wrote its text into the value.
    virtual bool editEntry(GTreeEntry* entry, int32 column, UValue* value, const URect& cell);
    // The entry over the object is a folder whose sub-entries this informer supplies.
    virtual bool hasSubEntries(CmObject* object, GTreeEntry* parent);
    // Asked only of walks that filter through the informer.
    virtual bool isEntryShown(GTreeEntry* entry);
    // Adds the data objects below the object to the list, each with one reference for the list.
    virtual bool fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags);
    // Asked before fillSubEntries, with the entry itself.
    virtual bool fillEntrySubEntries(GTreeEntry* entry, CmContainer& list, uint8* outFlags);
    // -1 when unknown.
    virtual int32 countSubEntries(CmObject* object, bool foldersOnly);
    // True when the informer added the objects to the target's data.
    virtual bool insertObjects(CmContainer& objects, GTreeEntry* target);
    // Removes the objects from the data model; false refuses.
    virtual bool removeObjects(CmContainer& objects, CmObject* parent);
    // Moves the objects in the data model; false refuses.
    virtual bool moveObjects(CmContainer& objects, CmObject* oldParent, CmObject* newParent);
    // 0 the viewer deletes the entries, 1 the informer did, anything else cancels.
    virtual int32 deleteEntries(CmContainer& entries);
    // True when the informer took the drop.
    virtual bool dropOnEntry(CmContainer& objects, GTreeEntry* target);
    // What of the objects is inserted by a paste or a drop.
    virtual bool getInsertObjects(CmContainer& objects, CmContainer& out);
    // Accepts a drop or a move of the object (null: anything) onto the target.
    virtual bool canInsert(CmObject* object, CmObject* target);
    // Consent to remove the object; nested for a sub-entry of an entry being removed.
    virtual bool canRemove(CmObject* object, bool nested);
    virtual bool canRename(CmObject* object);
    // The column of indentation, expand boxes, icons and names.
    virtual int32 getTreeColumn();
    // True when the informer took a click on the entry's expand box.
    virtual bool expandClicked(GTreeEntry* entry);
    // Folders first, then names without regard to case.
    virtual int32 compareEntries(GTreeEntry* a, GTreeEntry* b);
    virtual void rememberSelection(CmContainer* selection, CmContainer& list);
    virtual intptr_t getRefillKey(GTreeEntry* current);
    virtual GTreeEntry* findRefillEntry(GTreeEntry* folder, intptr_t key);
    virtual void restoreSelection(GTreeEntry* folder, CmContainer* selection, CmContainer& list);
    // The mouse moved over a row (null, -1, -1 when it left).
    virtual void mouseOverEntry(GTreeEntry* entry, int32 row, int32 column);
    // The object that stands for the entry's object in selections and drags.
    virtual CmObject* getDisplayObject(CmObject* object);
    virtual GTree* getTree() const { return tree; }
    virtual void selectionChanged(GTreeViewerBase* viewer);

private:
    GTree* tree;
    GTreeEntry* dropTarget;
    uint32 options;
    CmListed<GTreeViewerBase> viewers; // refers only
    GTreeInformerStyle style;
};
