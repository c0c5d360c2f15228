// One entry of a tree model: a name or a data object, the sub-entries (an intrusive list of entries that
// the list owns), the parent (an entry, or for the root the tree itself), a word of state flags, the sort
// key of the sub-entries and the row count the viewers cache.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmIDLink.h"

#include <vector>

class CmContainer;
class CmIDLinkedList;
class GTree;

class GTreeEntry : public CmIDLink
{
    CM_CLASS(GTreeEntry, CmIDLink)
public:
    enum Flags : uint16 {
        kOwnsData = 0x0001,
        kSorted = 0x0002,
        kMarked = 0x0004, // chosen in a check column (the preference editor's "Store")
        kOpen = 0x0008,
        kExpanded = 0x0010,
        kMovable = 0x0020,
        kDropTarget = 0x0040,
        kFilled = 0x0100,
        kFolder = 0x0200,
        kObservesData = 0x0400,
        kStoreFilled = 0x0800,
        kMoved = 0x1000,      // a re-sort moved the entry among its siblings
        kRefreshing = 0x2000, // the sub-entries are about to be refilled (and freed)
        kNewEntryFlags = kFolder | kDropTarget | kMovable
    };
    // Entries that a sort puts back one by one; more are sorted as a whole.
    enum : int32 { kMaxInsertionSort = 40 };

    GTreeEntry();
    // A null parent makes the tree the parent. The flags and the hold on the data object follow the
    // tree's flags: 0x02 takes a reference, 0x01 adopts the caller's.
    GTreeEntry(GTree* tree, const char* name, CmObject* parent, CmObject* data);
    // Same data, parent and flags; shares the other's sub-entry list.
    GTreeEntry(const GTreeEntry& other);
    ~GTreeEntry();

    int32 getID() const { return id; }
    void setID(int32 value) { id = value; }
    CmObject* getDataObject() const { return dataObject; }
    CmObject* getParent() const { return parent; }
    void setParent(CmObject* object) { parent = object; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool hasFlag(uint16 bit) const { return (flags & bit) != 0; }
    void setFlag(uint16 bit, bool state) { flags = state ? uint16(flags | bit) : uint16(flags & ~bit); }
    int16 getRowCount() const { return rowCount; }
    void setRowCount(int16 value) { rowCount = value; }
    bool isExpanded() const { return hasFlag(kExpanded); }
    bool isSorted() const { return hasFlag(kSorted); }
    bool isFilled() const { return hasFlag(kFilled); }

    // The first object up the parent chain that is a tree.
    GTree* getTree() const;
    GTreeEntry* getParentEntry() const;
    // The own name ("" when none); null for an entry with a data object, which only the informer names.
    const char* getName() const;
    // Refused for an entry with a data object.
    bool setName(const char* text);
    // Has sub-entries, or the folder bit.
    bool isFolder() const;

    bool hasSubEntries() const;
    CmIDLinkedList* getSubEntries() const { return subEntries; }
    GTreeEntry* getFirstSubEntry() const;
    GTreeEntry* getLastSubEntry() const;
    GTreeEntry* getSubEntryAt(int32 index) const;
    GTreeEntry* nextSibling() const { return static_cast<GTreeEntry*>(getNext()); }
    GTreeEntry* previousSibling() const { return static_cast<GTreeEntry*>(getPrevious()); }
    bool isLastSibling() const { return getNext() == nullptr; }
    // Ancestors that are entries (the root has depth 0).
    int32 getDepth() const;
    int32 countSubEntries(bool deep) const;
    int32 countDataEntries(bool deep) const;
    int32 countFolders(bool deep) const;
    // Some sub-entry's data object is equal to the object.
    bool containsData(const CmObject* object, bool deep) const;
    bool containsEntry(const GTreeEntry* entry, bool deep) const;
    // The first direct sub-entry over that very object.
    GTreeEntry* findSubEntry(const CmObject* object) const;
    // Whether that very entry stands in the sub-entry list; constant time for an entry this one placed.
    bool holdsSubEntry(const GTreeEntry* entry) const;

    // A new sub-entry at the index (-1: in sort order when sorted, else last); null when refused.
    GTreeEntry* createSubEntry(GTree* tree, const char* name, CmObject* data, int32 index);
    // New sub-entries over the objects, placed as createSubEntry with index -1 places them one after
    // another, with work that grows as n log n in a sorted list; answers how many were placed. `made`,
    // when given, receives each object's entry in the objects' order (null where one was refused).
    int32 createSubEntries(GTree* tree, CmContainer& objects, std::vector<GTreeEntry*>* made = nullptr);
    // Places an existing entry (the list takes over the caller's reference) and becomes its parent.
    bool addSubEntry(GTree* tree, GTreeEntry* entry, int32 index);
    // Places existing entries as addSubEntry with index -1 places them one after another, in one pass in a
    // sorted list; answers those refused (their references stay the caller's).
    std::vector<GTreeEntry*> addSubEntries(GTree* tree, const std::vector<GTreeEntry*>& entries);
    bool removeSubEntry(GTreeEntry* entry);
    // Forgets the filling and releases every sub-entry.
    void clearSubEntries();

    void setSorted(bool state) { setFlag(kSorted, state); }
    // 0 unsorted; otherwise abs(key) - 1 is the sort column and a negative key sorts descending.
    void setSortKey(int16 key) { sortKey = key; }
    int16 getSortKey() const { return sortKey; }
    int32 getSortColumn() const { return (sortKey < 0 ? -sortKey : sortKey) - 1; }
    void sortSubEntries();
    void reverseSortOrder();
    // Takes the sub-entry out and puts it back in sort order.
    bool resort(GTreeEntry* entry);
    // Marks the cached row count invalid here and in every ancestor entry.
    void invalidateRowCount();

    // The order of two entries in a tree's sort (a's parent gives the direction).
    static int32 compareEntries(GTree* tree, GTreeEntry* a, GTreeEntry* b);

    bool isEqual(const CmObject* other) const override;
    // Changes of the own data object, when the tree observes data.
    void update(CmObject* subject, int32 changeCode) override;
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    friend class GTree;
    // A sub-entry not yet placed: numbered, folder bit by the informer, sorted flag as its place asks.
    GTreeEntry* newSubEntry(GTree* tree, const char* text, CmObject* data, int32 index);
    bool placeSubEntry(GTree* tree, GTreeEntry* entry, int32 index);
    bool insertSorted(GTree* tree, GTreeEntry* entry);
    // Merges entries not yet listed into the sorted list, each where placing them one at a time puts it;
    // those the list refused go to `refused`. Answers how many were placed.
    int32 mergeSubEntries(GTree* tree, std::vector<GTreeEntry*> added, std::vector<GTreeEntry*>& refused);
    CmIDLinkedList* ensureSubEntries();
    // The sub-entries in order, taken out of the list with the list's references.
    std::vector<GTreeEntry*> takeSubEntries();
    void releaseEmptyList();
    // Lets go of the sub-entry list; the entries in it no longer name this entry as their parent.
    void releaseSubEntries();
    // Appends an entry that was read; refuses one that already stands in the tree or is being read
    // (a stored reference back to it would make a cycle).
    bool appendReadEntry(GTreeEntry* entry);
    // The one road of every stored form: an entry read is appended when appendReadEntry takes it; one it
    // refuses, or an object of another class, is passed over. The caller keeps its reference.
    void appendRead(CmObject* read);
    void adoptLoadedSubEntries();
    bool loadFields(FArchive& archive);
    void restoreFields(FAttributes& attributes);
    void startObserving();
    void setDataObject(CmObject* object, bool held);
    void releaseData();

    int32 id;
    CmObject* dataObject;
    CmIDLinkedList* subEntries;
    CmObject* parent;
    CmCString name;
    int16 rowCount;
    uint16 flags;
    int16 sortKey;
    bool dataHeld;  // the entry holds a reference to its data object
    bool observing; // the entry is a dependant of its data object
    bool reading;   // load or restore is running
};
