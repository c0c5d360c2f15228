/*
 * Keeps a tree of entries that may carry data objects, and lets an informer speak for that data.
 * Folders are filled on demand: expanding, opening, counting or a path search asks the informer
 * for a folder's objects once and marks it as filled. Changes to entries with data are put to the
 * informer first, and its refusal leaves the entries as they were. Walks go through GTreeIterator;
 * where a step could disturb a walk, the entries are gathered and held beforehand. Saving leaves
 * out a filled root by default, since the informer can supply its contents again.
 */
#include "edit/trees/GTree.h"

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTextBuilder.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/containers/CmIterator.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstring>
#include <memory>
#include <vector>

CM_REGISTER_CLASS(GTree, 2);
CM_REGISTER_CLASS(GContainerTree, 2);

namespace {

// Every entry of the tree in walk order; entries other code may release meanwhile are held.
std::vector<CmRef<GTreeEntry>> allEntries(GTree* tree)
{
    std::vector<CmRef<GTreeEntry>> out;
    GTreeIterator it(tree, GTreeIterator::kAll);
    while (GTreeEntry* entry = it.next())
        out.emplace_back(entry);
    return out;
}

// Whether the entry is the other or lies below it.
bool isAtOrBelow(const GTreeEntry* entry, const GTreeEntry* other)
{
    // Climbs from the entry to the root, so the cost is the entry's depth and not the size of the
    // tree.
    for (const GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (e == other)
            return true;
    return false;
}

bool sameText(const char* a, const char* b)
{
    // Null counts as an empty text, so an entry without a name matches an empty path component.
    return CmCString(a ? a : "").compare(b ? b : "", kCaseDefault) == 0;
}

} // namespace

GTree::GTree() : GTree(nullptr, nullptr, 0) {}

// The tree starts with a root entry, but takeRoot can leave it without one, which is why the
// methods test for null.
GTree::GTree(const char* rootName, CmObject* rootData, uint32 treeFlags)
    : flags(treeFlags), lastId(0), root(nullptr), informer(nullptr), informerHeld(false)
{
    root = new GTreeEntry(this, rootName, nullptr, rootData);
}

// The copy shares the root entry with the other tree instead of duplicating it, and the root's
// parent stays that other tree. It takes its own reference to the informer, hence informerHeld.
GTree::GTree(const GTree& other)
    : CmObject(other), flags(other.flags), lastId(other.lastId), root(other.root), informer(other.informer),
      informerHeld(other.informer != nullptr)
{
    if (root)
        root->addRef();
    if (informer)
        informer->addRef();
}

GTree::~GTree()
{
    replaceRoot(nullptr);
    // Only a counted informer is released; one that was merely pointed to belongs to someone else.
    if (informerHeld && informer)
        informer->release();
    informer = nullptr;
}

// Takes over the caller's reference to the entry; null leaves the tree without a root.
void GTree::replaceRoot(GTreeEntry* entry)
{
    if (root) {
        // A copy of the tree may still hold the root: it must not reach this tree through it.
        if (root->getParent() == this)
            root->setParent(nullptr);
        root->release();
    }
    root = entry;
    if (root)
        root->setParent(this);
}

// Finds the highest ID in use: entries with 3, 8 and 5 give 8, an empty tree 0. Needed after
// reading a root, because lastId is not stored with it.
void GTree::recomputeLastId()
{
    lastId = 0;
    GTreeIterator it(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = it.next())
        if (entry->getID() > lastId)
            lastId = entry->getID();
}

bool GTree::getSelectedEntries(CmContainer& list)
{
    return informer && informer->collectSelection(list, false, nullptr);
}

GTreeEntry* GTree::setRoot(CmObject* data)
{
    replaceRoot(new GTreeEntry(this, nullptr, nullptr, data));
    lastId = 0;
    setModified(true);
    return root;
}

// Moves the root and leaves the other tree without any; flags and last ID come along.
void GTree::takeRoot(GTree& other)
{
    if (&other == this)
        return;
    GTreeEntry* taken = other.root;
    // Cleared before the hand-over, so that the one reference has one owner and the other tree
    // does not release it later.
    other.root = nullptr;
    replaceRoot(taken);
    lastId = other.lastId;
    flags = other.flags;
    if (root)
        setExpanded(root, true);
    deferSignal(1);
}

void GTree::reset()
{
    // The root itself stays, with its data.
    if (root)
        root->clearSubEntries();
    setModified(true);
}

GTreeEntry* GTree::addObject(GTreeEntry* parent, CmObject* data, const char* name, int32 index)
{
    return parent ? parent->createSubEntry(this, name, data, index) : nullptr;
}

GTreeEntry* GTree::addNamedEntry(GTreeEntry* parent, const char* name, int32 index)
{
    return parent ? parent->createSubEntry(this, name, nullptr, index) : nullptr;
}

bool GTree::insertEntry(GTreeEntry* parent, GTreeEntry* entry, int32 index)
{
    if (!parent || !entry)
        return false;
    // Without the folder flag fillSubEntries passes over the entry, so the informer is not asked
    // for children of an object that has none.
    if (informer && entry->getDataObject() && !informer->hasSubEntries(entry->getDataObject(), parent))
        entry->setFlag(GTreeEntry::kFolder, false);
    return parent->addSubEntry(this, entry, index);
}

bool GTree::addObjects(GTreeEntry* parent, CmContainer& objects)
{
    if (!parent)
        return false;
    // The informer goes first and may refuse; entries are made only after it agreed. A parent
    // without data has nothing to insert into and skips this.
    if (informer && parent->getDataObject() && !informer->insertObjects(objects, parent))
        return false;
    // Counted after the informer's turn, as it receives the list itself and could change it.
    if (objects.getCount() == 0)
        return false;
    parent->createSubEntries(this, objects);
    return true;
}

bool GTree::hasSubEntries(GTreeEntry* entry, bool foldersOnly)
{
    if (!entry)
        return false;
    if (!entry->hasSubEntries()) {
        if (informer && entry->getDataObject()) {
            int32 count = informer->countSubEntries(entry->getDataObject(), foldersOnly);
            // A count of 0 or more settles the question without filling; a negative one means that
            // the informer cannot tell.
            if (count >= 0)
                return count != 0;
        }
        if (!fillSubEntries(entry))
            return false;
    }
    return (foldersOnly ? entry->countFolders(false) : entry->countSubEntries(false)) != 0;
}

// Returns true when the folder is filled, be it with nothing, and false when it cannot be filled
// or already has sub entries. Callers that need to know whether there are any must ask
// hasSubEntries afterwards.
bool GTree::fillSubEntries(GTreeEntry* entry)
{
    if (!entry || !informer || !entry->hasFlag(GTreeEntry::kFolder) || !entry->getDataObject() ||
        entry->hasSubEntries())
        return false;
    // Filled but empty: the informer has already answered and is not asked again.
    if (entry->isFilled())
        return true;
    CmArray objects(0, 10);
    objects.setOwnership(CmContainer::kOwnsElements); // the informer hands one reference per object
    uint8 answer = 0;
    // The informer may answer for the entry itself; only if it declines is it asked for the data
    // object.
    if (!informer->fillEntrySubEntries(entry, objects, &answer) &&
        !informer->fillSubEntries(entry->getDataObject(), objects, &answer))
        return false;
    entry->setFlag(GTreeEntry::kFilled, true);
    bool sorted = (flags & kSortEntries) != 0;
    // Turns the tree's setting round for this one folder: in a sorting tree it stays unsorted, in
    // an unsorted one it is sorted.
    if (answer & GTreeInformer::kInvertSort)
        sorted = !sorted;
    if (objects.getCount() == 0) {
        entry->setSorted(sorted);
        return true;
    }
    const bool keepOrder = (answer & GTreeInformer::kKeepOrder) != 0;
    // A sorted folder takes the objects in the informer's order and is sorted once, as a whole: the
    // order that placing each one in sort order would give.
    const bool sortAfter = sorted && !keepOrder;
    // While the folder counts as unsorted, each new entry goes to the end; the real setting
    // returns after the loop.
    entry->setSorted(false);
    for (int32 i = 0; i < objects.getCount(); ++i) {
        CmObject* object = objects.at(i);
        // An entry that adopts its data takes the reference the list holds.
        if (flags & kAdoptData)
            object->addRef();
        GTreeEntry* sub = entry->createSubEntry(this, nullptr, object, -1);
        if (sub && sortAfter)
            sub->setFlag(GTreeEntry::kSorted, true);
    }
    entry->setSorted(sorted);
    if (sortAfter)
        entry->sortSubEntries();
    return true;
}

// Expanding fills the folder first and fails if it stays empty. Collapsing works for any entry.
bool GTree::setExpanded(GTreeEntry* entry, bool expand)
{
    if (!entry)
        return false;
    if (expand && !entry->hasSubEntries()) {
        fillSubEntries(entry);
        if (!entry->hasSubEntries())
            return false;
    }
    // The number of visible rows changes only when the state does, so the cached count is
    // otherwise kept.
    if (entry->isExpanded() != expand)
        entry->invalidateRowCount();
    entry->setFlag(GTreeEntry::kExpanded, expand);
    return true;
}

void GTree::expandAll(bool expand)
{
    if (expand) {
        // Entries filled on the way are walked too.
        GTreeIterator it(this, GTreeIterator::kAll);
        // The current entry is expanded before next() moves on; the other way round the walk would
        // step past the children just made.
        while (GTreeEntry* entry = it.getCurrent()) {
            setExpanded(entry, true);
            it.next();
        }
        return;
    }
    for (auto& entry : allEntries(this))
        if (entry != root)
            setExpanded(entry, false);
    if (root)
        setExpanded(root, true);
}

// Open is a flag apart from expanded, and unlike expanding it succeeds for an empty folder too.
bool GTree::setOpen(GTreeEntry* entry, bool open)
{
    if (!entry)
        return false;
    if (open)
        fillSubEntries(entry);
    entry->setFlag(GTreeEntry::kOpen, open);
    return true;
}

bool GTree::refreshEntry(GTreeEntry* entry)
{
    if (!entry)
        return false;
    // An entry that is no folder has nothing to refresh, which counts as success.
    if (!entry->isFolder())
        return true;
    entry->invalidateRowCount();
    entry->clearSubEntries();
    if (entry->isExpanded()) {
        // Collapsed first, so that expanding again is a change and resets the row count. A folder
        // that comes back empty stays collapsed.
        setExpanded(entry, false);
        fillSubEntries(entry);
        if (entry->hasSubEntries()) {
            setExpanded(entry, true);
            entry->sortSubEntries();
        }
    } else {
        fillSubEntries(entry);
    }
    return true;
}

void GTree::fillAll()
{
    // As in expandAll, an entry is filled before the step, so the walk reaches the new children as
    // well.
    GTreeIterator it(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = it.getCurrent()) {
        fillSubEntries(entry);
        it.next();
    }
}

void GTree::sortAll()
{
    if (!root)
        return;
    const int16 key = root->getSortKey();
    // Sorting reorders the very lists an iterator would follow, so the entries are gathered first.
    for (auto& entry : allEntries(this)) {
        // The root's sort key is imposed on the whole tree; keys set on single folders are lost.
        if (entry != root)
            entry->setSortKey(key);
        entry->sortSubEntries();
    }
}

namespace {

void forgetFilled(GTreeEntry* entry)
{
    // A filled folder loses its contents as a whole, so there is no need to look below it.
    if (entry->isFilled()) {
        entry->invalidateRowCount();
        entry->clearSubEntries();
        entry->setFlag(GTreeEntry::kExpanded, false);
        return;
    }
    // Entries put in by hand stay, but filled folders may lie among them.
    for (GTreeEntry* e = entry->getFirstSubEntry(); e; e = e->nextSibling())
        forgetFilled(e);
}

} // namespace

void GTree::forgetFilledEntries()
{
    if (root)
        forgetFilled(root);
}

void GTree::invalidateRowCounts()
{
    for (auto& entry : allEntries(this))
        if (entry->getDataObject())
            entry->invalidateRowCount();
}

bool GTree::canDropOn(GTreeEntry* target, CmObject* object)
{
    if (!target || !target->hasFlag(GTreeEntry::kDropTarget))
        return false;
    // Without an informer the target's flag alone decides.
    if (!informer)
        return true;
    // An entry without data stands for itself, so the informer always has an object to judge.
    CmObject* where = target->getDataObject() ? target->getDataObject() : target;
    return informer->canInsert(object, where);
}

bool GTree::canMove(GTreeEntry* entry, GTreeEntry* target)
{
    // The root has no parent entry and cannot move; a move to the present parent would change
    // nothing.
    if (!entry || !entry->getParentEntry() || !target || target == entry || target == entry->getParentEntry())
        return false;
    if (!entry->hasFlag(GTreeEntry::kMovable) || !target->hasFlag(GTreeEntry::kDropTarget))
        return false;
    if (informer) {
        if (informer->hasOption(GTreeInformer::kNoDrag))
            return false;
        CmObject* what = entry->getDataObject() ? entry->getDataObject() : entry;
        CmObject* where = target->getDataObject() ? target->getDataObject() : target;
        if (!informer->canInsert(what, where))
            return false;
    }
    // Dropping an entry on something below itself would cut the branch off from the root and close
    // it into a ring.
    return !isAtOrBelow(target, entry);
}

bool GTree::canRemove(GTreeEntry* entry, bool isSubEntry)
{
    if (!entry || entry == root || !entry->hasFlag(GTreeEntry::kMovable))
        return false;
    if (!informer)
        return true;
    if (!informer->canRemove(entry->getDataObject(), isSubEntry))
        return false;
    // Everything below must be removable as well, since it goes along; isSubEntry tells the
    // informer about these. One refusal at any depth refuses the whole.
    for (GTreeEntry* e = entry->getFirstSubEntry(); e; e = e->nextSibling())
        if (!canRemove(e, true))
            return false;
    return true;
}

bool GTree::removeEntry(GTreeEntry* entry)
{
    if (!entry || entry == root)
        return false;
    // The informer's work on the data or the removal itself could drop the last reference, and
    // both entries are still used below.
    CmRef<GTreeEntry> hold(entry);
    CmRef<GTreeEntry> parent(entry->getParentEntry());
    if (!parent)
        return false;
    // With data on both sides the informer takes the object out of the data first; if it refuses,
    // the entry stays.
    if (informer && parent->getDataObject() && entry->getDataObject()) {
        CmArray data(0, 1);
        data.add(entry->getDataObject());
        if (!informer->removeObjects(data, parent->getDataObject()))
            return false;
    } else {
        setModified(true);
    }
    return parent->removeSubEntry(entry);
}

// Checks the whole list before anything changes: all must be entries, none the root, and all under
// the same parent. One misfit, or an empty list, fails with the tree untouched.
bool GTree::removeEntries(CmContainer& entries)
{
    std::vector<CmRef<GTreeEntry>> held;
    GTreeEntry* parent = nullptr;
    CmArray data(0, 10);
    std::unique_ptr<CmIterator> it(entries.newIterator());
    while (it && !it->done()) {
        CmObject* object = it->next();
        if (!object || !object->isTypeOf("GTreeEntry"))
            return false;
        auto entry = static_cast<GTreeEntry*>(object);
        if (entry == root || !entry->getParentEntry() || (parent && entry->getParentEntry() != parent))
            return false;
        parent = entry->getParentEntry();
        held.emplace_back(entry);
        if (entry->getDataObject())
            data.add(entry->getDataObject());
    }
    if (!parent)
        return false;
    CmRef<GTreeEntry> parentHold(parent);
    if (informer && parent->getDataObject()) {
        if (!informer->removeObjects(data, parent->getDataObject()))
            return false;
    } else {
        setModified(true);
    }
    // Works on the held copies, since the caller's container may change while entries go.
    for (auto& entry : held)
        parent->removeSubEntry(entry);
    return true;
}

// The caller makes sure that there is an informer.
bool GTree::informerAllowsMove(GTreeEntry* oldParent, GTreeEntry* newParent, CmContainer& data)
{
    // Filled before entries arrive: fillSubEntries refuses a folder that already has sub entries,
    // so after the move the folder's other objects would never appear.
    if (newParent->hasFlag(GTreeEntry::kFolder) && !newParent->isFilled() && !newParent->hasSubEntries())
        fillSubEntries(newParent);
    return informer->moveObjects(data, oldParent->getDataObject(), newParent->getDataObject());
}

bool GTree::moveOne(GTreeEntry* entry, GTreeEntry* oldParent, GTreeEntry* newParent)
{
    // Leaving the old list drops that list's reference, which may be the last.
    CmRef<GTreeEntry> hold(entry);
    if (!oldParent->removeSubEntry(entry))
        return false;
    entry->addRef(); // the new list's reference
    if (!newParent->addSubEntry(this, entry, -1)) {
        // If the new parent refuses, the entry goes back to the old one, though its former
        // position is not kept. If that fails too, the reference added above has no list to own it
        // and is released.
        if (!oldParent->addSubEntry(this, entry, -1))
            entry->release();
        return false;
    }
    // An emptied folder is no longer shown as open.
    if (!oldParent->hasSubEntries())
        oldParent->setFlag(GTreeEntry::kOpen, false);
    return true;
}

bool GTree::moveEntry(GTreeEntry* entry, GTreeEntry* newParent)
{
    if (!entry || !newParent)
        return false;
    GTreeEntry* oldParent = entry->getParentEntry();
    // Into itself or its own subtree would make a cycle.
    if (!oldParent || isAtOrBelow(newParent, entry))
        return false;
    // The informer is asked only when the entry and both parents have data; a move that involves a
    // plain named entry concerns the tree alone.
    if (informer && entry->getDataObject() && oldParent->getDataObject() && newParent->getDataObject()) {
        CmArray data(0, 1);
        data.add(entry->getDataObject());
        if (!informerAllowsMove(oldParent, newParent, data))
            return false;
    }
    if (!moveOne(entry, oldParent, newParent))
        return false;
    setModified(true);
    return true;
}

// Like removeEntries, checks everything before the first change and demands one common parent. In
// addition no entry may contain the target.
bool GTree::moveEntries(CmContainer& entries, GTreeEntry* newParent)
{
    if (!newParent)
        return false;
    std::vector<CmRef<GTreeEntry>> held;
    GTreeEntry* oldParent = nullptr;
    CmArray data(0, 10);
    bool allHaveData = true;
    std::unique_ptr<CmIterator> it(entries.newIterator());
    while (it && !it->done()) {
        CmObject* object = it->next();
        if (!object || !object->isTypeOf("GTreeEntry"))
            return false;
        auto entry = static_cast<GTreeEntry*>(object);
        if (!entry->getParentEntry() || (oldParent && entry->getParentEntry() != oldParent))
            return false;
        if (isAtOrBelow(newParent, entry))
            return false;
        oldParent = entry->getParentEntry();
        held.emplace_back(entry);
        if (entry->getDataObject())
            data.add(entry->getDataObject());
        else
            allHaveData = false;
    }
    if (!oldParent)
        return false;
    CmRef<GTreeEntry> oldHold(oldParent);
    CmRef<GTreeEntry> newHold(newParent);
    if (informer && allHaveData && oldParent->getDataObject() && newParent->getDataObject()) {
        if (!informerAllowsMove(oldParent, newParent, data))
            return false;
        // In a tree that observes its data the entries are not moved here; only the data has been.
        if (flags & kObserveData) {
            setModified(true);
            return true;
        }
        // Both folders come from the informer, so it is told to bring them up to date instead of
        // moving entries by hand. If one parent lies below the other, reporting the upper one is
        // enough: with the target inside the old parent, only the old parent is reported.
        if (oldParent->isFilled() && newParent->isFilled()) {
            if (!isAtOrBelow(newParent, oldParent))
                informer->entryChanged(newParent, false, true);
            if (!isAtOrBelow(oldParent, newParent))
                informer->entryChanged(oldParent, false, true);
            return true;
        }
    }
    for (auto& entry : held)
        moveOne(entry, oldParent, newParent);
    setModified(true);
    return true;
}

// Compares by identity and returns the first match in walk order; findEqual asks the objects
// through isEqual instead.
GTreeEntry* GTree::findObject(const CmObject* object)
{
    if (!object)
        return nullptr;
    GTreeIterator it(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = it.next())
        if (entry->getDataObject() == object)
            return entry;
    return nullptr;
}

GTreeEntry* GTree::findEqual(const CmObject* object)
{
    if (!object)
        return nullptr;
    GTreeIterator it(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = it.next())
        if (entry->getDataObject() && entry->getDataObject()->isEqual(object))
            return entry;
    return nullptr;
}

GTreeEntry* GTree::findParentOfEqual(const CmObject* object)
{
    GTreeEntry* entry = findEqual(object);
    return entry && entry != root ? entry->getParentEntry() : nullptr;
}

// An object that is not found gives a null entry, which removeEntry answers with false.
bool GTree::removeObject(const CmObject* object) { return removeEntry(findObject(object)); }

bool GTree::removeEqual(const CmObject* object) { return removeEntry(findEqual(object)); }

bool GTree::containsObject(const CmObject* object)
{
    if (!object)
        return false;
    // The walk is limited to entries with data, which is why the loop uses the data object without
    // a test.
    GTreeIterator it(this, GTreeIterator::kDataOnly | GTreeIterator::kDescend);
    while (GTreeEntry* entry = it.next())
        if (entry->getDataObject()->isEqual(object))
            return true;
    return false;
}

bool GTree::collect(GTreeEntryFilter& filter, CmContainer& out)
{
    bool added = false;
    GTreeIterator it(this, GTreeIterator::kAll);
    while (GTreeEntry* entry = it.next())
        if (filter.accepts(entry) && out.add(entry))
            added = true;
    return added;
}

int32 GTree::countEntries(uint32 walkFlags)
{
    int32 count = 0;
    GTreeIterator it(this, walkFlags);
    while (it.next())
        ++count;
    return count;
}

GTreeEntry* GTree::getEntryAt(int32 index, uint32 walkFlags)
{
    if (index < 0)
        return nullptr;
    GTreeIterator it(this, walkFlags);
    // Counts down along the walk: index 2 passes two entries and returns the third. An index
    // belongs to its walk flags and means another entry under different ones.
    while (GTreeEntry* entry = it.next())
        if (index-- == 0)
            return entry;
    return nullptr;
}

CmObject* GTree::getObjectAt(int32 index, uint32 walkFlags)
{
    GTreeEntry* entry = getEntryAt(index, walkFlags);
    return entry ? entry->getDataObject() : nullptr;
}

// The reverse of getEntryAt, given the same flags; -1 if the walk does not meet the entry.
int32 GTree::indexOf(const GTreeEntry* entry, uint32 walkFlags)
{
    if (!entry)
        return -1;
    int32 index = 0;
    GTreeIterator it(this, walkFlags);
    while (GTreeEntry* e = it.next()) {
        if (e == entry)
            return index;
        ++index;
    }
    return -1;
}

const char* GTree::getDisplayName(GTreeEntry* entry)
{
    if (!entry)
        return nullptr;
    // For an entry with data the informer's name counts and the entry's own is ignored; without an
    // informer there is then no name.
    if (CmObject* data = entry->getDataObject())
        return informer ? informer->getEntryName(data) : nullptr;
    return entry->getName();
}

// Collects names upwards and joins them downwards, leaving out the stop entry. For c below b below
// a, with '/', it gives "a/b/c", or "b/c" when a is the stop. One entry without a name fails the
// whole, with the result left empty.
bool GTree::getPath(GTreeEntry* entry, CmCString& out, char separator, GTreeEntry* stop)
{
    out = "";
    std::vector<const char*> names;
    for (GTreeEntry* e = entry; e && e != stop; e = e->getParentEntry()) {
        const char* name = getDisplayName(e);
        if (!name)
            return false;
        names.push_back(name);
    }
    CmTextBuilder path;
    // Tests before it decrements, so the unsigned index does not run below zero.
    for (size_t i = names.size(); i-- > 0;) {
        path.add(names[i]);
        if (i > 0)
            path.add(separator);
    }
    return path.moveTo(out);
}

// Takes one component per call and passes on the rest. "a/b" without a start must find the root
// named "a", then looks for "b" among its children. With noFill only entries already present are
// searched.
GTreeEntry* GTree::findByPath(const char* path, char separator, GTreeEntry* start, bool noFill)
{
    if (!path || !*path)
        return nullptr;
    const char* cut = std::strchr(path, separator);
    CmCString component;
    // -1 takes the text up to its end, when no separator is left.
    component.assign(path, cut ? int32(cut - path) : -1);
    const char* rest = cut ? cut + 1 : nullptr;
    if (!start) {
        if (!root || !sameText(getDisplayName(root), component.text()))
            return nullptr;
        // An empty rest counts as the end, so "a/" finds the same entry as "a".
        return rest && *rest ? findByPath(rest, separator, root, noFill) : root;
    }
    if (!noFill)
        fillSubEntries(start);
    for (GTreeEntry* e = start->getFirstSubEntry(); e; e = e->nextSibling()) {
        if (!sameText(getDisplayName(e), component.text()))
            continue;
        // The first entry with the name decides; if the rest is not found below it, later entries
        // of the same name are not tried.
        return rest && *rest ? findByPath(rest, separator, e, noFill) : e;
    }
    return nullptr;
}

bool GTree::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // A filled root is written as null, because its contents come from the informer; load then
    // makes an empty root.
    archive.writeObject(root && !root->isFilled() ? root : nullptr);
    // The modified mark describes the running tree and is kept out of the stored flags, here as in
    // load and the attribute methods.
    stream->writeUInt32(flags & ~uint32(kModified));
    setModified(false);
    return archive.getStatus() == kArchiveOk;
}

bool GTree::load(FArchive& archive)
{
    const int32 version = archive.getTag();
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    auto read = CmRef<CmObject>::adopt(archive.readObject("GTreeEntry"));
    if (read && static_cast<GTreeEntry*>(read.get())->getParent())
        read = nullptr; // a reference back to an entry that stands elsewhere
    uint32 storedFlags = flags;
    // Data with a version of 0 or below holds no flags, so the present ones stay.
    const bool flagsRead = version <= 0 || stream->readUInt32(&storedFlags);
    // A stored tree that does not read whole changes nothing of this one.
    if (!flagsRead || archive.getStatus() != kArchiveOk)
        return false;
    // A tree keeps a root: a stored null (a filled root) gives an empty one.
    replaceRoot(read ? static_cast<GTreeEntry*>(read.detach()) : new GTreeEntry(this, nullptr, nullptr, nullptr));
    flags = storedFlags & ~uint32(kModified);
    // Only the entries bring their IDs with them, so the highest is worked out anew.
    recomputeLastId();
    return true;
}

bool GTree::storeAttributes(FAttributes& attributes)
{
    // kStoreFilled has a filled root stored all the same; without it no "Root" is written, and
    // restoreAttributes then answers false.
    if (root && (!root->isFilled() || (flags & kStoreFilled)))
        attributes.setObject("Root", root, false);
    attributes.setInt("Flags", flags & ~uint32(kModified));
    setModified(false);
    return true;
}

bool GTree::restoreAttributes(FAttributes& attributes)
{
    CmObject* read = attributes.getObject("Root", "GTreeEntry");
    if (!read)
        return false;
    // An entry that already has a parent stands in another place and cannot become this tree's
    // root. The reference received is given back.
    if (static_cast<GTreeEntry*>(read)->getParent()) {
        read->release();
        return false;
    }
    // Hands the reference on to the tree, so it is not released here.
    replaceRoot(static_cast<GTreeEntry*>(read));
    uint32 storedFlags = flags;
    attributes.getUInt32("Flags", storedFlags);
    flags = storedFlags & ~uint32(kModified);
    recomputeLastId();
    return true;
}
