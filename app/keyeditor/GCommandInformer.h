// The command tree of the key-command editor that a skin lays out: the command manager's categories with
// their commands, the keys of each command in the "Keys" column, and, while the editor's storage filter is
// on, the "Store" column whose crosses choose the commands an alternate key set or a preset stores. A
// click in the "Store" column marks or unmarks the entry with everything below it (with a modifier key
// held, the whole tree).
#pragma once

#include "edit/trees/GTreeInformer.h"

class GCommandManager;

class GCommandInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(GCommandInformer, GTreeInformer)
public:
    enum Column : int32 { kKeysColumn = 1, kStoreColumn = 2 };
    // Set while there is no "Store" column (also keeps clicks from the informer).
    enum : uint32 { kNoStoreColumn = kNoClicks };

    GCommandInformer(GCommandManager* manager, GTree* tree);
    GCommandInformer(const GCommandInformer& other);
    ~GCommandInformer();

    GCommandManager* getManager() const { return manager; }

    // A category's or a command's title.
    const char* getEntryName(CmObject* object) override;
    // "Keys": the command's key texts joined by "; "; "Store": the cross of a marked entry.
    bool drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // "Commands", "Keys" and, without kNoStoreColumn, "Store".
    bool setupColumns(CmObject* object, UColumnList* columns, int32 which) override;
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                      int32 clickFlags) override;
    // The manager (the root) and the categories.
    bool hasSubEntries(CmObject* object, GTreeEntry* parent) override;
    bool isEntryShown(GTreeEntry* entry) override;
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags) override;

    // Gives the entry and every entry below it (with wholeTree, every entry of the tree) the store mark's
    // new state: the entry's own mark flipped.
    void flipStoreMark(GTreeEntry* entry, bool wholeTree);

private:
    GCommandManager* manager; // not owned
};
