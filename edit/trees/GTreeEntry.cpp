/*
 * Implements one node of an edit tree: a list link that may hold a counted list of sub-entries and
 * points up, uncounted, to its parent, which is the tree or another entry. New and given entries
 * pass through placeSubEntry or mergeSubEntries, which link them by index, at the end or in the
 * order of compareEntries, then mark the tree modified and void the cached row counts up the
 * parent chain. An entry must name its parent before it is compared, because the sort direction is
 * the parent's. Changes of observed data reach the informer through update, and loading reads
 * fields in the order save wrote them.
 */
#include "edit/trees/GTreeEntry.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmIterator.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeInformer.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <algorithm>
#include <memory>
#include <vector>

CM_REGISTER_CLASS(GTreeEntry, 3);

namespace {

// Takes a snapshot of the links, so a caller can unlink, relink or release entries while it walks
// them. The vector adds no references, and a null list gives an empty one.
std::vector<GTreeEntry*> entriesOf(const CmIDLinkedList* list)
{
    std::vector<GTreeEntry*> out;
    if (list)
        for (CmIDLink* link = list->getHead(); link; link = link->getNext())
            out.push_back(static_cast<GTreeEntry*>(link));
    return out;
}

} // namespace

GTreeEntry::GTreeEntry()
    : id(0), dataObject(nullptr), subEntries(nullptr), parent(nullptr), rowCount(-1), flags(kNewEntryFlags),
      sortKey(0), dataHeld(false), observing(false), reading(false)
{
}

// Names the parent but does not link the entry into its list; the caller has to place it. The
// tree's flags are copied into the entry's own here, so a later change of them does not reach it.
GTreeEntry::GTreeEntry(GTree* tree, const char* text, CmObject* parentObject, CmObject* data)
    : id(0), dataObject(nullptr), subEntries(nullptr), parent(parentObject ? parentObject : tree),
      name(text ? text : ""), rowCount(-1), flags(kNewEntryFlags), sortKey(0), dataHeld(false), observing(false), reading(false)
{
    const uint32 treeFlags = tree ? tree->getFlags() : 0;
    if (treeFlags & GTree::kSortEntries)
        flags |= kSorted;
    if (treeFlags & GTree::kObserveData)
        flags |= kObservesData;
    if (treeFlags & GTree::kStoreFilled)
        flags |= kStoreFilled;
    if (!data)
        return;
    dataObject = data;
    // With the retain flag the entry adds a reference of its own; with the adopt flag it takes
    // over the caller's. If both are set, retain wins. With neither, the pointer is borrowed and
    // releaseData will not release it.
    if (treeFlags & GTree::kRetainData) {
        data->addRef();
        flags |= kOwnsData;
        dataHeld = true;
    } else if (treeFlags & GTree::kAdoptData) {
        flags |= kOwnsData;
        dataHeld = true;
    }
    startObserving();
}

// The copy shares the other's sub-entry list instead of cloning it, so those entries still name
// the original as their parent. It starts with id 0, an unknown row count and its own registration
// as observer.
GTreeEntry::GTreeEntry(const GTreeEntry& other)
    : CmIDLink(other), id(0), dataObject(other.dataObject), subEntries(other.subEntries), parent(other.parent),
      name(other.name), rowCount(-1), flags(other.flags), sortKey(0), dataHeld(false), observing(false), reading(false)
{
    if (subEntries)
        subEntries->addRef();
    if (dataObject && hasFlag(kOwnsData)) {
        dataObject->addRef();
        dataHeld = true;
    }
    startObserving();
}

GTreeEntry::~GTreeEntry()
{
    releaseSubEntries();
    releaseData();
}

void GTreeEntry::releaseSubEntries()
{
    // The member is cleared first, so code that runs while the list goes away finds an entry
    // without sub-entries. A list shared with a copy may hold entries that name another parent;
    // those keep it.
    CmIDLinkedList* list = subEntries;
    subEntries = nullptr;
    if (!list)
        return;
    // An entry the list held that lives on (held elsewhere) names this entry no more: it may be gone by
    // the time the other holder asks for its parent.
    for (GTreeEntry* e : entriesOf(list))
        if (e->parent == this)
            e->parent = nullptr;
    // Drops this entry's reference only; a list shared with a copy lives on.
    list->release();
}

void GTreeEntry::startObserving()
{
    // The observing flag keeps the registration single, so that one removeDependent in releaseData
    // undoes it. Needs the data object and the flags to be set already.
    if (!observing && dataObject && hasFlag(kObservesData)) {
        dataObject->addDependent(this);
        observing = true;
    }
}

void GTreeEntry::setDataObject(CmObject* object, bool held)
{
    // With held, the caller's reference passes to the entry and none is added. Observing is not
    // started here; callers do that once the flags are final.
    releaseData();
    dataObject = object;
    dataHeld = object && held;
}

void GTreeEntry::releaseData()
{
    // Unregisters before the release, which may destroy the data object.
    if (observing && dataObject)
        dataObject->removeDependent(this);
    observing = false;
    if (dataHeld && dataObject)
        dataObject->release();
    dataHeld = false;
    dataObject = nullptr;
}

GTree* GTreeEntry::getTree() const
{
    // Climbs through entries until it meets the tree. Gives null for a chain that ends early, as
    // with an entry taken out of its list, or that meets an object of another class.
    for (CmObject* p = parent; p;) {
        if (p->isTypeOf("GTree"))
            return static_cast<GTree*>(p);
        if (!p->isTypeOf("GTreeEntry"))
            return nullptr;
        p = static_cast<GTreeEntry*>(p)->parent;
    }
    return nullptr;
}

GTreeEntry* GTreeEntry::getParentEntry() const
{
    return parent && parent->isTypeOf("GTreeEntry") ? static_cast<GTreeEntry*>(parent) : nullptr;
}

// An entry with a data object has no name of its own to offer, so callers must expect null;
// setName refuses such an entry too.
const char* GTreeEntry::getName() const { return dataObject ? nullptr : name.text(); }

bool GTreeEntry::setName(const char* text)
{
    if (dataObject)
        return false;
    name = text ? text : "";
    return true;
}

// An empty entry still counts as a folder while it carries the folder bit.
bool GTreeEntry::isFolder() const { return hasSubEntries() || hasFlag(kFolder); }

bool GTreeEntry::hasSubEntries() const { return subEntries && subEntries->getCount() > 0; }

GTreeEntry* GTreeEntry::getFirstSubEntry() const
{
    return subEntries ? static_cast<GTreeEntry*>(subEntries->getHead()) : nullptr;
}

GTreeEntry* GTreeEntry::getLastSubEntry() const
{
    return subEntries ? static_cast<GTreeEntry*>(subEntries->getTail()) : nullptr;
}

GTreeEntry* GTreeEntry::getSubEntryAt(int32 index) const
{
    return subEntries ? static_cast<GTreeEntry*>(subEntries->at(index)) : nullptr;
}

int32 GTreeEntry::getDepth() const
{
    int32 depth = 0;
    for (GTreeEntry* p = getParentEntry(); p; p = p->getParentEntry())
        ++depth;
    return depth;
}

// With two sub-entries, one of which has three of its own, the shallow count is 2 and the deep
// count is 5.
int32 GTreeEntry::countSubEntries(bool deep) const
{
    int32 count = 0;
    for (GTreeEntry* e = getFirstSubEntry(); e; e = e->nextSibling())
        count += 1 + (deep ? e->countSubEntries(true) : 0);
    return count;
}

int32 GTreeEntry::countDataEntries(bool deep) const
{
    int32 count = 0;
    for (GTreeEntry* e = getFirstSubEntry(); e; e = e->nextSibling())
        count += (e->dataObject ? 1 : 0) + (deep ? e->countDataEntries(true) : 0);
    return count;
}

// Counts the folder bit, not isFolder: an entry that has sub-entries but lacks the bit is left
// out.
int32 GTreeEntry::countFolders(bool deep) const
{
    int32 count = 0;
    for (GTreeEntry* e = getFirstSubEntry(); e; e = e->nextSibling())
        count += (e->hasFlag(kFolder) ? 1 : 0) + (deep ? e->countFolders(true) : 0);
    return count;
}

// Compares by isEqual, so a different object with equal content matches; findSubEntry wants the
// very same object.
bool GTreeEntry::containsData(const CmObject* object, bool deep) const
{
    if (!object)
        return false;
    for (GTreeEntry* e = getFirstSubEntry(); e; e = e->nextSibling())
        if ((e->dataObject && e->dataObject->isEqual(object)) || (deep && e->containsData(object, true)))
            return true;
    return false;
}

bool GTreeEntry::containsEntry(const GTreeEntry* entry, bool deep) const
{
    if (!entry)
        return false;
    for (GTreeEntry* e = getFirstSubEntry(); e; e = e->nextSibling()) {
        cmCountElementVisits(1);
        if (e == entry || (deep && e->containsEntry(entry, true)))
            return true;
    }
    return false;
}

GTreeEntry* GTreeEntry::findSubEntry(const CmObject* object) const
{
    for (GTreeEntry* e = getFirstSubEntry(); e; e = e->nextSibling())
        if (object && e->dataObject == object)
            return e;
    return nullptr;
}

// Tests membership from the neighbours, without a search in the usual cases. An unlinked entry has
// no neighbours and is neither head nor tail, so it fails the first test.
bool GTreeEntry::holdsSubEntry(const GTreeEntry* entry) const
{
    if (!subEntries || !entry)
        return false;
    // A link of this list has neighbours that point back at it, or is this list's head or tail.
    const CmIDLink* previous = entry->getPrevious();
    const CmIDLink* next = entry->getNext();
    if (previous ? previous->getNext() != entry : subEntries->getHead() != entry)
        return false;
    if (next ? next->getPrevious() != entry : subEntries->getTail() != entry)
        return false;
    // An entry with a missing neighbour has just been matched with this list's head or tail, which
    // settles it.
    if (!previous || !next)
        return true;
    // A link inside some list: this one when its parent placed it here, else the head it leads back to.
    const GTreeEntry* owner = entry->getParentEntry();
    if (owner && owner->subEntries == subEntries)
        return true;
    // Linear in the entry's position, and needed only when its parent does not use this list.
    const CmIDLink* link = previous;
    while (link->getPrevious())
        link = link->getPrevious();
    return link == subEntries->getHead();
}

// The list owns its elements, so linking an entry hands a reference to it. Callers whose insert
// fails call releaseEmptyList, so that an entry without sub-entries keeps no list.
CmIDLinkedList* GTreeEntry::ensureSubEntries()
{
    if (!subEntries) {
        subEntries = new CmIDLinkedList();
        subEntries->setOwnership(CmContainer::kOwnsElements);
    }
    return subEntries;
}

void GTreeEntry::releaseEmptyList()
{
    if (subEntries && subEntries->getCount() == 0)
        releaseSubEntries();
}

// Builds the entry with this one as parent but does not link it. The id is drawn from the tree at
// once, so an entry refused later leaves a gap in the numbering.
GTreeEntry* GTreeEntry::newSubEntry(GTree* tree, const char* text, CmObject* data, int32 index)
{
    auto entry = new GTreeEntry(tree, text, this, data);
    if (tree) {
        entry->id = tree->nextId();
        GTreeInformer* informer = tree->getInformer();
        if (informer && data && !informer->hasSubEntries(data, this))
            entry->setFlag(kFolder, false);
    }
    // An entry placed by sort order inherits sorting from its parent even if the tree's flags do
    // not ask for it; one given an explicit index does not.
    if (index < 0 && isSorted())
        entry->setFlag(kSorted, true);
    return entry;
}

// On success the reference from creation belongs to the list, so the caller gets a borrowed
// pointer. On failure that reference is dropped here and null is returned.
GTreeEntry* GTreeEntry::createSubEntry(GTree* tree, const char* text, CmObject* data, int32 index)
{
    if (!tree)
        tree = getTree();
    ensureSubEntries();
    GTreeEntry* entry = newSubEntry(tree, text, data, index);
    if (!placeSubEntry(tree, entry, index)) {
        entry->release();
        releaseEmptyList();
        return nullptr;
    }
    return entry;
}

// Fills made with one slot for each object, in the order of the objects, with null where the entry
// was refused. Returns the number placed.
int32 GTreeEntry::createSubEntries(GTree* tree, CmContainer& objects, std::vector<GTreeEntry*>* made)
{
    if (!tree)
        tree = getTree();
    int32 placed = 0;
    std::unique_ptr<CmIterator> it(objects.newIterator());
    if (made)
        made->clear();
    // Without sorting each entry simply goes to the end, so there is nothing to gain from a merge.
    if (!isSorted()) {
        while (it && !it->done()) {
            GTreeEntry* entry = createSubEntry(tree, nullptr, it->next(), -1);
            placed += entry ? 1 : 0;
            if (made)
                made->push_back(entry);
        }
        return placed;
    }
    ensureSubEntries();
    std::vector<GTreeEntry*> added;
    while (it && !it->done())
        added.push_back(newSubEntry(tree, nullptr, it->next(), -1));
    // Copied before the merge, which sorts its own copy, so the slots still match the objects.
    if (made)
        *made = added;
    std::vector<GTreeEntry*> refused;
    placed = mergeSubEntries(tree, added, refused);
    for (GTreeEntry* entry : refused) {
        if (made)
            std::replace(made->begin(), made->end(), entry, static_cast<GTreeEntry*>(nullptr));
        entry->release();
    }
    return placed;
}

// Needs an existing list and entries that already name this parent. Merging 30b, 5 and 20 into 10,
// 30 (30b equal to 30) sorts them to 5, 20, 30b; 5 is prepended, 20 follows 10 and 30b follows 30,
// giving 5, 10, 20, 30, 30b. Refused entries are not released; that is left to the caller.
int32 GTreeEntry::mergeSubEntries(GTree* tree, std::vector<GTreeEntry*> added, std::vector<GTreeEntry*>& refused)
{
    // Sorted among themselves (stably) and merged into the sorted list in one pass: each lands after the
    // entries not greater than it and after those of its equals that came before it, where placing them
    // one at a time in sort order would put it.
    std::stable_sort(added.begin(), added.end(),
                     [tree](GTreeEntry* a, GTreeEntry* b) { return compareEntries(tree, a, b) < 0; });
    int32 placed = 0;
    GTreeEntry* before = nullptr;
    GTreeEntry* next = getFirstSubEntry();
    for (GTreeEntry* entry : added) {
        while (next && compareEntries(tree, next, entry) <= 0) {
            before = next;
            next = next->nextSibling();
        }
        // A refusal leaves before and next as they are, so the following entry still finds its
        // place.
        if (!(before ? subEntries->insertAfter(before, entry) : subEntries->prepend(entry))) {
            refused.push_back(entry);
            continue;
        }
        // The next entry is not smaller than this one, so it goes behind it or further on, never
        // in front.
        before = entry;
        ++placed;
    }
    if (placed == 0) {
        releaseEmptyList();
        return 0;
    }
    if (tree)
        tree->setModified(true);
    invalidateRowCount();
    return placed;
}

// Each placed entry brings the caller's reference into the list; for those returned as refused the
// caller keeps it. Null and this entry itself are refused.
std::vector<GTreeEntry*> GTreeEntry::addSubEntries(GTree* tree, const std::vector<GTreeEntry*>& entries)
{
    std::vector<GTreeEntry*> refused;
    if (!tree)
        tree = getTree();
    if (!isSorted()) {
        for (GTreeEntry* entry : entries)
            if (!addSubEntry(tree, entry, -1))
                refused.push_back(entry);
        return refused;
    }
    ensureSubEntries();
    std::vector<GTreeEntry*> added;
    std::vector<CmObject*> formerParents;
    for (GTreeEntry* entry : entries) {
        if (!entry || entry == this) {
            refused.push_back(entry);
            continue;
        }
        // Kept in step with added, so a refused entry's former parent is found at the same index.
        formerParents.push_back(entry->parent);
        entry->parent = this; // the sort direction comes from the parent
        added.push_back(entry);
    }
    std::vector<GTreeEntry*> notPlaced;
    mergeSubEntries(tree, added, notPlaced);
    for (GTreeEntry* entry : notPlaced) {
        // The merge sorted a copy, so added still has the order in which the former parents were
        // noted.
        const size_t at = size_t(std::find(added.begin(), added.end(), entry) - added.begin());
        entry->parent = formerParents[at];
        refused.push_back(entry);
    }
    return refused;
}

// On success the list takes over the caller's reference. On failure the caller keeps it and the
// entry gets its former parent back.
bool GTreeEntry::addSubEntry(GTree* tree, GTreeEntry* entry, int32 index)
{
    if (!entry || entry == this)
        return false;
    if (!tree)
        tree = getTree();
    ensureSubEntries();
    CmObject* oldParent = entry->parent;
    entry->parent = this; // the sort direction comes from the parent
    if (!placeSubEntry(tree, entry, index)) {
        entry->parent = oldParent;
        releaseEmptyList();
        return false;
    }
    return true;
}

bool GTreeEntry::placeSubEntry(GTree* tree, GTreeEntry* entry, int32 index)
{
    bool placed;
    // An index from 0 to the count is taken as given, even in a sorted parent: with three entries,
    // 3 appends and 4 is refused. A negative index leaves the place to the sort order, or to the
    // end without sorting.
    if (index >= 0)
        placed = index <= subEntries->getCount() && subEntries->insertAt(index, entry);
    else if (isSorted())
        placed = insertSorted(tree, entry);
    else
        placed = subEntries->append(entry);
    if (!placed)
        return false;
    if (tree)
        tree->setModified(true);
    invalidateRowCount();
    return true;
}

// Keeps the list in the order of compareEntries: after the last entry not greater than the new one, so
// that equal entries stay in the order they came.
bool GTreeEntry::insertSorted(GTree* tree, GTreeEntry* entry)
{
    // The ends are tried first, so entries that arrive in order cost one comparison each.
    GTreeEntry* last = getLastSubEntry();
    if (!last || compareEntries(tree, entry, last) >= 0)
        return subEntries->append(entry);
    GTreeEntry* first = getFirstSubEntry();
    if (compareEntries(tree, entry, first) < 0)
        return subEntries->prepend(entry);
    // Searches backwards for the last entry not greater: putting a second C into A, C, E passes
    // E's neighbour test at C and lands behind it. The tail was already compared above, so the
    // walk starts before it.
    for (GTreeEntry* e = last->previousSibling(); e; e = e->previousSibling())
        if (compareEntries(tree, e, entry) <= 0)
            return subEntries->insertAfter(e, entry);
    // Reached only if the comparison contradicts itself, since the first entry was just found not
    // greater.
    return subEntries->prepend(entry);
}

// True can also mean the entry was not in the list, when the tree observes data. The tree is
// looked up before the unlink, and the entry may be destroyed on return unless someone else holds
// it.
bool GTreeEntry::removeSubEntry(GTreeEntry* entry)
{
    if (!subEntries || !entry)
        return false;
    GTree* tree = getTree();
    const bool present = holdsSubEntry(entry);
    if (present) {
        CmRef<GTreeEntry> leaving(entry); // the list's reference goes with the unlink
        if (!subEntries->unlink(entry))
            return false;
        if (entry->parent == this)
            entry->parent = nullptr; // out of the list, it names no parent
    } else if (!tree || !(tree->getFlags() & GTree::kObserveData)) {
        return false; // with observed data an informer may have taken it out already
    }
    releaseEmptyList();
    invalidateRowCount();
    return true;
}

// Clears the filled flag too, as there are no longer any entries it could describe.
void GTreeEntry::clearSubEntries()
{
    setFlag(kFilled, false);
    releaseSubEntries();
}

// The direction comes from a's parent, so both entries should have the same one. The informer
// decides when both have data; otherwise plain entries come before folders, then fixed ones before
// movable ones, then names decide.
int32 GTreeEntry::compareEntries(GTree* tree, GTreeEntry* a, GTreeEntry* b)
{
    GTreeEntry* parentEntry = a->getParentEntry();
    const bool descending = parentEntry && parentEntry->sortKey < 0;
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (informer && a->dataObject && b->dataObject) {
        int32 result = informer->compareEntries(a, b);
        return descending ? -result : result;
    }
    const bool aFolder = a->isFolder();
    // This rank and the next ignore the direction; a descending parent turns round only the name
    // order or the informer's result.
    if (aFolder != b->isFolder())
        return aFolder ? 1 : -1;
    const bool aMovable = a->hasFlag(kMovable);
    if (aMovable != b->hasFlag(kMovable))
        return aMovable ? 1 : -1;
    int32 result = a->name.compare(b->name, kCaseDefault);
    // Brought to -1, 0 or 1 before the sign may be turned.
    result = result < 0 ? -1 : (result > 0 ? 1 : 0);
    return descending ? -result : result;
}

// Between this call and their return to the list the references belong to nobody, so the caller
// must put every entry back. Needs an existing list.
std::vector<GTreeEntry*> GTreeEntry::takeSubEntries()
{
    std::vector<GTreeEntry*> entries = entriesOf(subEntries);
    // The list lets go of the entries without releasing them; the caller puts them back.
    subEntries->setOwnership(CmContainer::kReferOnly);
    subEntries->removeAll();
    subEntries->setOwnership(CmContainer::kOwnsElements);
    return entries;
}

void GTreeEntry::sortSubEntries()
{
    if (!isSorted() || !subEntries || subEntries->getCount() < 2)
        return;
    GTree* tree = getTree();
    std::vector<GTreeEntry*> entries = takeSubEntries();
    // Short lists are rebuilt by insertion, which for a list already in order takes one comparison
    // per entry after the first.
    if (int32(entries.size()) <= kMaxInsertionSort) {
        for (GTreeEntry* e : entries)
            insertSorted(tree, e);
    } else {
        // Stable, so equal entries keep their order as they do under insertion.
        std::stable_sort(entries.begin(), entries.end(),
                         [tree](GTreeEntry* a, GTreeEntry* b) { return compareEntries(tree, a, b) < 0; });
        for (GTreeEntry* e : entries)
            subEntries->append(e);
    }
    invalidateRowCount();
}

void GTreeEntry::reverseSortOrder()
{
    if (!isSorted() || !hasSubEntries())
        return;
    sortKey = int16(-sortKey);
    std::vector<GTreeEntry*> entries = takeSubEntries();
    // Prepending one after another turns A, B, C into C, B, A without a single comparison.
    for (GTreeEntry* e : entries)
        subEntries->prepend(e);
    invalidateRowCount();
}

// Moves one entry to its place after something it is sorted by has changed. The others must be in
// order already, because insertSorted relies on that.
bool GTreeEntry::resort(GTreeEntry* entry)
{
    if (!isSorted() || !holdsSubEntry(entry))
        return false;
    entry->addRef(); // the list's reference goes with the unlink; this one goes back with the insert
    subEntries->unlink(entry);
    if (!insertSorted(getTree(), entry)) {
        entry->release();
        releaseEmptyList();
        return false;
    }
    invalidateRowCount();
    return true;
}

// Every ancestor entry is reset along with this one; -1 marks a count as not known.
void GTreeEntry::invalidateRowCount()
{
    for (GTreeEntry* e = this; e; e = e->getParentEntry())
        e->rowCount = -1;
}

// Entries are compared by their data, and one without data equals only itself. Any other object is
// compared with this entry's data.
bool GTreeEntry::isEqual(const CmObject* other) const
{
    if (other == this)
        return true;
    if (!other)
        return false;
    if (other->isTypeOf("GTreeEntry")) {
        auto entry = static_cast<const GTreeEntry*>(other);
        if (!dataObject || !entry->dataObject)
            return false;
        // Not symmetric: an entry without sub-entries skips the count, so it can equal one that
        // has three, while the reverse comparison fails.
        if (hasSubEntries() && countSubEntries(false) != entry->countSubEntries(false))
            return false;
        return dataObject->isEqual(entry->dataObject);
    }
    return dataObject && dataObject->isEqual(other);
}

// Ignores notices about any object but its own data, and acts only while the tree still observes
// data, whatever the entry's own flag says.
void GTreeEntry::update(CmObject* subject, int32 changeCode)
{
    if (!subject || subject != dataObject)
        return;
    GTree* tree = getTree();
    GTreeInformer* informer = tree ? tree->getInformer() : nullptr;
    if (!informer || !(tree->getFlags() & GTree::kObserveData))
        return;
    if (changeCode == 2) {
        GTreeEntry* parentEntry = getParentEntry();
        if (!parentEntry)
            return;
        // The list's reference may be the last one on this entry, and the removal gives it up
        // while this method is still running. The parent is held as well because it is passed to
        // the informer afterwards.
        CmRef<GTreeEntry> hold(this);
        CmRef<GTreeEntry> parentHold(parentEntry);
        parentEntry->removeSubEntry(this);
        informer->entryChanged(parentEntry, true, true);
    } else {
        informer->entryChanged(dataObject, true, true);
    }
}

// Refuses an entry that is still being read, which is this one or an ancestor, and one that
// already has a parent. That keeps cycles and double links out of the tree.
bool GTreeEntry::appendReadEntry(GTreeEntry* entry)
{
    if (entry == this || entry->reading || entry->parent || !ensureSubEntries()->append(entry))
        return false;
    entry->parent = this;
    return true;
}

void GTreeEntry::appendRead(CmObject* read)
{
    if (read->isTypeOf("GTreeEntry") && appendReadEntry(static_cast<GTreeEntry*>(read)))
        read->addRef(); // the list's
}

// Runs after the flags are read, since they decide whether filled entries stay and whether the
// data is observed. The filled flag must be cleared after the first test, which depends on it.
void GTreeEntry::adoptLoadedSubEntries()
{
    if (isFilled() && !hasFlag(kStoreFilled)) {
        releaseSubEntries();
    } else {
        for (GTreeEntry* e : entriesOf(subEntries))
            e->parent = this;
    }
    startObserving();
    if (!hasFlag(kStoreFilled) && isFilled())
        flags &= uint16(~(kExpanded | kFilled)); // the informer fills it again
    releaseEmptyList();
}

// loadFields reads these fields in the same order, so a change here needs one there and a new
// version.
bool GTreeEntry::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    archive.writeObject(dataObject);
    stream->writeUInt16(flags);
    // Entries filled by the informer are written as a count of 0 unless the entry is flagged to
    // store them.
    const bool storeSubs = hasSubEntries() && !(isFilled() && !hasFlag(kStoreFilled));
    stream->writeInt32(storeSubs ? subEntries->getCount() : 0);
    if (storeSubs)
        for (GTreeEntry* e : entriesOf(subEntries))
            archive.writeObject(e);
    name.save(archive);
    stream->writeInt32(id);
    return archive.getStatus() == kArchiveOk;
}

// The reading mark lets nested reads recognise this entry as unfinished. It is cleared here, so an
// early failure in loadFields cannot leave it set.
bool GTreeEntry::load(FArchive& archive)
{
    reading = true;
    const bool loaded = loadFields(archive);
    reading = false;
    return loaded;
}

bool GTreeEntry::loadFields(FArchive& archive)
{
    const int32 version = archive.getTag();
    FStream* stream = archive.getStream();
    if (version == 0 || !stream)
        return false;
    clearSubEntries();
    // The reference that reading gave passes to the entry. Observing waits for
    // adoptLoadedSubEntries, because the stored flags are not known yet.
    setDataObject(archive.readObject("CmObject"), true);
    uint16 storedFlags = 0;
    if (!stream->readUInt16(&storedFlags))
        return false;
    flags = storedFlags;
    // Version 1 stored the sub-entries as one list object; later versions store a count followed
    // by the entries.
    if (version == 1) {
        // One stored list, which takes only links read anew (a stored list never links one twice).
        CmRef<CmObject> stored = CmRef<CmObject>::adopt(archive.readObject("CmIDLinkedList"));
        if (archive.getStatus() != kArchiveOk)
            return false;
        if (auto list = cmCast<CmIDLinkedList>(stored))
            // Each link carries the reference its reading gave the list, whatever mode the list stored.
            while (CmIDLink* link = list->removeFirst())
                appendRead(CmRef<CmObject>::adopt(link));
    } else {
        int32 count = 0;
        if (!stream->readInt32(&count) || count < 0)
            return false;
        for (int32 i = 0; i < count; ++i) {
            // A stored reference to an entry read before (this one, an ancestor, one in another list)
            // is passed over.
            CmRef<CmObject> read = CmRef<CmObject>::adopt(archive.readNewObjectData("GTreeEntry"));
            if (archive.getStatus() != kArchiveOk)
                return false;
            if (read)
                appendRead(read);
        }
    }
    if (!name.load(archive))
        return false;
    // Versions before 3 have no id in the stream, so the entry keeps the one it has.
    if (version >= 3 && !stream->readInt32(&id))
        return false;
    adoptLoadedSubEntries();
    flags &= uint16(~kOpen);
    rowCount = -1;
    return archive.getStatus() == kArchiveOk;
}

// Stores the same state as save, but under names, so an empty name or a missing data object can be
// left out. Filled entries follow the same rule as in save.
bool GTreeEntry::storeAttributes(FAttributes& attributes)
{
    if (dataObject)
        attributes.setObject("DataObject", dataObject, false);
    attributes.setInt("Flags", flags);
    if (!name.isEmpty())
        attributes.setCString("Name", name.text(), true);
    if (hasSubEntries() && (!isFilled() || hasFlag(kStoreFilled)))
        for (GTreeEntry* e : entriesOf(subEntries))
            attributes.addToObjectList("SubEntries", e, false);
    attributes.setInt("ID", id);
    return true;
}

bool GTreeEntry::restoreAttributes(FAttributes& attributes)
{
    reading = true;
    restoreFields(attributes);
    reading = false;
    return true;
}

void GTreeEntry::restoreFields(FAttributes& attributes)
{
    clearSubEntries();
    setDataObject(attributes.getObject("DataObject", "CmObject"), true);
    // Starting from the current flags keeps them when the attribute is missing.
    uint16 storedFlags = flags;
    attributes.getUInt16("Flags", storedFlags);
    flags = storedFlags;
    CmCString text;
    name = attributes.getString("Name", text) ? text : CmCString();
    // Has to follow the restored flags, which say whether this entry observes its data.
    startObserving();
    attributes.resetList("SubEntries");
    // An entry of another class makes nothing and is passed over.
    for (int32 i = attributes.getListCount("SubEntries"); i > 0; --i) {
        auto read = CmRef<CmObject>::adopt(attributes.getNextListObject("SubEntries", "GTreeEntry"));
        if (read)
            appendRead(read);
    }
    flags &= uint16(~kOpen);
    int32 storedId = 0;
    // Without a stored id the entry keeps its present one.
    if (attributes.getInt32("ID", storedId))
        id = storedId;
    rowCount = -1;
}
