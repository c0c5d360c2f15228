// The tree model behind the tree views: one root entry, the flags that new entries copy, the last entry
// number given, and the informer that knows the data model behind the entries (fills them on demand,
// names them, and consents to inserting, moving and removing). Sorting, expansion, lookups by object and
// by path, and both stored forms.
#pragma once

#include "core/CmObject.h"

class CmContainer;
class CmCString;
class GTreeEntry;
class GTreeInformer;

// Selects entries for GTree::collect.
class GTreeEntryFilter
{
public:
    virtual bool accepts(GTreeEntry* entry) = 0;

protected:
    ~GTreeEntryFilter() {}
};

class GTree : public CmObject
{
    CM_CLASS(GTree, CmObject)
public:
    enum Flags : uint32 {
        kAdoptData = 0x01,     // new entries own their data objects, taking over the caller's reference
        kRetainData = 0x02,    // new entries take a reference to their data objects
        kSortEntries = 0x04,   // new entries keep their sub-entries sorted
        kObserveData = 0x08,   // new entries hear their data objects; the informer moves data
        kStoreFilled = 0x10,   // new entries store the sub-entries the informer filled
        kModified = 0x100
    };

    GTree();
    GTree(const char* rootName, CmObject* rootData, uint32 flags);
    // Refers to the same root and informer, holding a reference to each.
    GTree(const GTree& other);
    ~GTree();

    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    bool isModified() const { return (flags & kModified) != 0; }
    void setModified(bool state) { flags = state ? (flags | kModified) : (flags & ~uint32(kModified)); }
    int32 getLastId() const { return lastId; }
    int32 nextId() { return ++lastId; }
    GTreeEntry* getRoot() const { return root; }
    GTreeInformer* getInformer() const { return informer; }
    // Stored without a reference: the informer sets and clears itself.
    void setInformer(GTreeInformer* value) { informer = value; }

    bool getSelectedEntries(CmContainer& list);
    GTreeEntry* setRoot(CmObject* data);
    // Takes the other tree's root, last number and flags; the root is expanded.
    void takeRoot(GTree& other);
    void reset();

    GTreeEntry* addObject(GTreeEntry* parent, CmObject* data, const char* name, int32 index);
    GTreeEntry* addNamedEntry(GTreeEntry* parent, const char* name, int32 index);
    bool insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32 index);
    bool addObjects(GTreeEntry* parent, CmContainer& objects);

    virtual bool hasSubEntries(GTreeEntry* entry, bool foldersOnly);
    bool fillSubEntries(GTreeEntry* entry);
    bool setExpanded(GTreeEntry* entry, bool expand);
    void expandAll(bool expand);
    bool setOpen(GTreeEntry* entry, bool open);
    bool refreshEntry(GTreeEntry* entry);
    void fillAll();
    void sortAll();
    void forgetFilledEntries();
    void invalidateRowCounts();

    bool canDropOn(GTreeEntry* target, CmObject* object);
    bool canMove(GTreeEntry* entry, GTreeEntry* target);
    bool canRemove(GTreeEntry* entry, bool isSubEntry);
    bool removeEntry(GTreeEntry* entry);
    // The entries must share one parent; none may be the root.
    bool removeEntries(CmContainer& entries);
    bool moveEntry(GTreeEntry* entry, GTreeEntry* newParent);
    bool moveEntries(CmContainer& entries, GTreeEntry* newParent);

    GTreeEntry* findObject(const CmObject* object);
    GTreeEntry* findEqual(const CmObject* object);
    GTreeEntry* findParentOfEqual(const CmObject* object);
    bool removeObject(const CmObject* object);
    bool removeEqual(const CmObject* object);
    bool containsObject(const CmObject* object);
    bool collect(GTreeEntryFilter& filter, CmContainer& out);
    int32 countEntries(uint32 walkFlags);
    GTreeEntry* getEntryAt(int32 index, uint32 walkFlags);
    CmObject* getObjectAt(int32 index, uint32 walkFlags);
    int32 indexOf(const GTreeEntry* entry, uint32 walkFlags);

    // The entry's display name: the informer's name of its data object, else its own name.
    const char* getDisplayName(GTreeEntry* entry);
    // The display names from below the stop entry down to the entry, joined by the separator.
    bool getPath(GTreeEntry* entry, CmCString& out, char separator, GTreeEntry* stop);
    GTreeEntry* findByPath(const char* path, char separator, GTreeEntry* start, bool noFill);

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    bool informerAllowsMove(GTreeEntry* oldParent, GTreeEntry* newParent, CmContainer& data);
    bool moveOne(GTreeEntry* entry, GTreeEntry* oldParent, GTreeEntry* newParent);
    void replaceRoot(GTreeEntry* entry);
    void recomputeLastId();

    uint32 flags;
    int32 lastId;
    GTreeEntry* root;
    GTreeInformer* informer;
    bool informerHeld; // a copy holds a reference to the informer it shares
};

// The same tree under its own class name.
class GContainerTree : public GTree
{
    CM_CLASS(GContainerTree, GTree)
public:
    GContainerTree() {}
    GContainerTree(const char* rootName, CmObject* rootData, uint32 flags) : GTree(rootName, rootData, flags) {}
    GContainerTree(const GContainerTree& other) : GTree(other) {}
    ~GContainerTree() {}
};
