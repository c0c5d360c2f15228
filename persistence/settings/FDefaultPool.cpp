/*
 * Keeps settings as named groups of values, moves them between memory and one settings file, and
 * saves and restores the state of registered objects along with them. A list owns the groups,
 * sorted unless the file's order was not; a name index beside it serves lookups and must change
 * with it. The calls follow an order: load fills the groups and sets the objects' states aside,
 * restoreAutoSavers hands these out, runs the restorer callbacks and permits saving, and save runs
 * the auto-saver callbacks before writing. After close the group lookup answers null, and the
 * accessors built on it fail.
 */
#include "persistence/settings/FDefaultPool.h"

#include "core/CmRef.h"
#include "core/CmTextComparisons.h"
#include "core/containers/CmTArray.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FSettingsFile.h"

#include <iterator>

const char* const FDefaultPool::kFileName = "Defaults";
const char* const FDefaultPool::kRootName = "Defaults";

namespace fdefaultpool_detail {

typedef CmTArray<FDefaultPool::Callback> CallbackList;

// Made by the first registration; deleted with the process-wide pool at exit.
CallbackList* gRestorers = nullptr;
CallbackList* gAutoSavers = nullptr;
// Marks the pool whose destructor also deletes the callback lists; copies and component pools
// leave them alone.
FDefaultPool* gInstance = nullptr;
// An auto-saver's own file was not written during the current save.
bool gAutoSaverFailed = false;

bool addTo(CallbackList*& list, FDefaultPool::Callback callback)
{
    // The list pointers are null before any constructor runs, so registering from a static
    // object's constructor works as well.
    if (!list)
        list = new CallbackList(0, 10);
    return list->add(callback);
}

// In registration order; a callback may register further ones, which run too.
void runAll(CallbackList* list)
{
    // The count is read anew each round and the callback is copied out before it runs, since a
    // registration may move the array. Null callbacks are skipped.
    for (int32 i = 0; list && i < list->getCount(); ++i)
        if (FDefaultPool::Callback callback = *list->at(i))
            callback();
}

const char* const kEntries = "Entries";
const char* const kAutoSavers = "AutoSavers";

} // namespace fdefaultpool_detail

namespace fdpd = fdefaultpool_detail;

FDefaultPool::FDefaultPool()
    : pendingAutoSavers(nullptr), loaded(false), closed(false), readFromFile(false), registryVersion(-1)
{
}

// Groups are cloned in list order, so the list and the index agree without filing again. States
// waiting to be handed out stay with the other pool, and readFromFile starts false, so a copy
// reports no refused values until it has loaded the file itself.
FDefaultPool::FDefaultPool(const FDefaultPool& other)
    : CmObject(other), FDefaultsInterface(), pendingAutoSavers(nullptr), loaded(other.loaded),
      closed(other.closed), readFromFile(false), registryVersion(other.registryVersion)
{
    for (CmLinkedListIterator it(&other.groups); !it.done();) {
        auto defaults = static_cast<FDefaults*>(it.next()->clone()); // the list owns the clones
        defaults->setPool(this);
        groups.append(defaults);
        groupsByName.append(defaults->getName().text(), defaults);
    }
    autoSaveObjects.addAll(other.autoSaveObjects);
}

FDefaultPool::~FDefaultPool()
{
    releasePending();
    autoSaveObjects.removeAll();
    // The index is emptied before the list, so that it never names a group the list has released.
    groupsByName.clear();
    groups.removeAll();
    if (this == fdpd::gInstance) {
        delete fdpd::gRestorers;
        delete fdpd::gAutoSavers;
        fdpd::gRestorers = fdpd::gAutoSavers = nullptr;
        fdpd::gInstance = nullptr;
    }
}

FDefaultPool* FDefaultPool::instance()
{
    static FDefaultPool pool;
    fdpd::gInstance = &pool;
    return &pool;
}

tresult CM_COMCALL FDefaultPool::queryInterface(const FUIDBytes iid, void** obj)
{
    if (FUID::equal(iid, FDefaultsInterface::iid.bytes()) || FUID::equal(iid, FDefaultsInterface::iid2.bytes())) {
        addRef();
        *obj = static_cast<FDefaultsInterface*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void FDefaultPool::releasePending()
{
    if (pendingAutoSavers)
        pendingAutoSavers->decRef();
    pendingAutoSavers = nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Groups
//------------------------------------------------------------------------------------------------------------

void FDefaultPool::indexGroup(FDefaults* defaults)
{
    // The group must already stand in the list, because the index takes its order within a key
    // from there. addSorted puts a group that equals the head in front of it, so simply appending
    // here could leave the index naming the older one first, and getDefaults takes the first
    // match.
    const char* name = defaults->getName().text();
    const CmNameIndex::Entries* same = groupsByName.find(name);
    if (!same) {
        groupsByName.append(name, defaults);
        return;
    }
    // Others of the key: they are filed again in the order the list now holds them. Names of one key
    // compare equal without regard to case, so they all stand among the group's equals.
    const CmNameIndex::Entries others(*same);
    // The loop runs over a copy because remove changes the entries it would otherwise walk.
    for (CmObject* other : others)
        groupsByName.remove(name, other);
    const std::string key = CmNameIndex::keyOf(name);
    for (FDefaults* group : groups.equalTo(defaults))
        if (CmNameIndex::keyOf(group->getName().text()) == key)
            groupsByName.append(name, group);
}

//------------------------------------------------------------------------------------------------------------
// The group list and its order
//------------------------------------------------------------------------------------------------------------

bool FDefaultPool::GroupList::Less::operator()(const FDefaults* a, const FDefaults* b) const
{
    // Strictly below, so groups that compare equal count as equivalent and may stand side by side
    // in the order. What compare looks at must stay unchanged while a group is filed, or the
    // searches go astray.
    return a->compare(b) < 0;
}

// Links the group into the list and files it at the same position in the order. `at` is the entry
// that will follow the new one; passing it on as the hint keeps equal groups in list order. A
// failed link leaves `order` and `places` as they were.
bool FDefaultPool::GroupList::place(FDefaults* group, Order::iterator at)
{
    // The new node follows the node of the entry before `at` (the head when there is none).
    Node* before = at == order.begin() ? nullptr : std::prev(at)->second;
    if (!linkAfter(before, group))
        return false;
    Node* made = before ? before->next : head;
    // The stored position lets removeGroup find the node without a walk; it stays valid while
    // other entries come and go.
    places[group] = order.emplace_hint(at, group, made);
    return true;
}

bool FDefaultPool::GroupList::append(FDefaults* group)
{
    if (!group)
        return false;
    // One group below the last breaks the sorting, for example B appended after C. The list then
    // keeps the order it is given, both look-up structures are dropped, and the other methods use
    // the plain list operations until removeAll starts afresh.
    if (inOrder && tail && group->compare(tail->object) < 0) {
        inOrder = false;
        order.clear();
        places.clear();
    }
    if (!inOrder)
        return CmLinkedList::append(group);
    return place(group, order.end());
}

bool FDefaultPool::GroupList::addSorted(FDefaults* group)
{
    if (!group)
        return false;
    if (!inOrder)
        return CmLinkedList::addSorted(group);
    // As the list's sorted insertion: after the last when not below it, else before the first when not
    // above it, else after its equals.
    if (order.empty() || group->compare(tail->object) >= 0)
        return place(group, order.end());
    // Take groups ranking 1, 2, 2, 3: another 2 goes before the 3, as upper_bound gives the first
    // entry above it; another 3 goes last; another 1 goes before the first 1, not after it.
    if (group->compare(head->object) <= 0)
        return place(group, order.begin());
    return place(group, order.upper_bound(group));
}

bool FDefaultPool::GroupList::removeGroup(FDefaults* group)
{
    if (!inOrder)
        return removeObject(group);
    auto found = places.find(group);
    if (found == places.end())
        return false;
    const Order::iterator at = found->second;
    // Unlinking needs the node before, which the order supplies directly.
    Node* before = at == order.begin() ? nullptr : std::prev(at)->second;
    Node* n = at->second;
    // Both entries go before the node is freed and the group released, so neither structure is
    // left pointing at them. `at` is a copy and outlives the entry erased here.
    places.erase(found);
    order.erase(at);
    releaseElement(unlinkAndFree(n, before));
    return true;
}

void FDefaultPool::GroupList::removeAll()
{
    order.clear();
    places.clear();
    // An empty list counts as sorted, so the faster look-ups are available again after an unsorted
    // file.
    inOrder = true;
    CmLinkedList::removeAll();
}

std::vector<FDefaults*> FDefaultPool::GroupList::equalTo(const FDefaults* group) const
{
    std::vector<FDefaults*> equal;
    // Both branches answer in list order, which indexGroup relies on when it files a key again.
    if (inOrder) {
        const auto range = order.equal_range(group);
        for (auto it = range.first; it != range.second; ++it)
            equal.push_back(static_cast<FDefaults*>(it->second->object));
        return equal;
    }
    for (CmLinkedListIterator it(this); !it.done();) {
        auto other = static_cast<FDefaults*>(it.next());
        if (other->compare(group) == 0)
            equal.push_back(other);
    }
    return equal;
}

// The groups are found through the name index: the first of the name in the list, as a walk would.
FDefaults* FDefaultPool::getDefaults(const char* group, int32 version, bool create)
{
    if (closed || isEmptyText(group))
        return nullptr;
    // The index only narrows the search to names of one key; the comparison below decides.
    if (const CmNameIndex::Entries* named = groupsByName.find(group)) {
        for (CmObject* object : *named) {
            auto defaults = static_cast<FDefaults*>(object);
            cmCountTextComparison();
            if (defaults->getName().compare(group, kCaseDefault) == 0) {
                if (defaults->getVersion() == version)
                    return defaults;
                // Another version: the stored group is discarded.
                groupsByName.remove(defaults->getName().text(), defaults);
                // The index entry went first because its name text belongs to the group, which may
                // be gone after this. All this happens before `create` is looked at, so a mere
                // lookup with another version also drops the group and its values.
                groups.removeGroup(defaults);
                // The loop must end here, as the removal has changed the entries it walks.
                break;
            }
        }
    }
    if (!create)
        return nullptr;
    FDefaults* made = new FDefaults(group, version);
    made->setPool(this);
    groups.addSorted(made);
    indexGroup(made);
    return made;
}

void FDefaultPool::removeDefaults(const char* group, int32 version)
{
    const CmNameIndex::Entries* named = isEmptyText(group) ? nullptr : groupsByName.find(group);
    if (!named)
        return;
    for (CmObject* object : *named) {
        auto defaults = static_cast<FDefaults*>(object);
        cmCountTextComparison();
        // Unlike getDefaults, a group of another version is left in place.
        if (defaults->getName().compare(group, kCaseDefault) == 0 && defaults->getVersion() == version) {
            groupsByName.remove(defaults->getName().text(), defaults);
            groups.removeGroup(defaults);
            return;
        }
    }
}

bool FDefaultPool::setObject(const char* group, const char* key, CmObject* object, int32 version)
{
    FDefaults* defaults = getDefaults(group, version, true);
    return defaults && defaults->setObject(key, object);
}

CmObject* FDefaultPool::getObject(const char* group, const char* key, const char* className, int32 version)
{
    FDefaults* defaults = getDefaults(group, version, true);
    return defaults ? defaults->getObject(key, className) : nullptr;
}

bool FDefaultPool::setInt64(const char* group, const char* key, int64 value)
{
    // Version 0 is fixed here and in the accessors below. If the group was stored with version 3,
    // this call discards it and starts an empty one of version 0. The get methods create a missing
    // group too; storeAttributes leaves empty ones out of the file.
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setInt64(key, value);
}

bool FDefaultPool::getInt64(const char* group, const char* key, int64* out)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->getInt64(key, out);
}

bool CM_COMCALL FDefaultPool::setInt(const char* group, const char* key, int32 value)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setInt(key, value);
}

bool CM_COMCALL FDefaultPool::getInt(const char* group, const char* key, int32* out)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->getInt(key, out);
}

bool CM_COMCALL FDefaultPool::setFloat(const char* group, const char* key, double value)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setFloat(key, value);
}

bool CM_COMCALL FDefaultPool::getFloat(const char* group, const char* key, double* out)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->getFloat(key, out);
}

bool CM_COMCALL FDefaultPool::setString(const char* group, const char* key, const char* text)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults && defaults->setString(key, text);
}

const char* CM_COMCALL FDefaultPool::getString(const char* group, const char* key)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    return defaults ? defaults->getString(key) : nullptr;
}

bool CM_COMCALL FDefaultPool::setObject(const char* group, const char* key, FInterface* object)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    if (!defaults)
        return false;
    CmObject* framework = nullptr;
    // One that yields a framework object is stored as the pool's own objects are; others are kept
    // as bare interface entries, which getObject below recognises by their entry type.
    if (object && object->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&framework)) == kResultOk &&
        framework && framework->isTypeOf("CmObject"))
        return defaults->setObject(key, framework);
    return defaults->getValues().setInterface(key, object, 1);
}

FInterface* CM_COMCALL FDefaultPool::getObject(const char* group, const char* key)
{
    FDefaults* defaults = getDefaults(group, 0, true);
    if (!defaults)
        return nullptr;
    // A component names no class: an archived object answers only when made before.
    if (CmObject* object = defaults->getValues().getObject(key, nullptr))
        return object;
    FStringIDAttribute* entry = defaults->getValues().find(key);
    return entry && entry->getType() == kAttrInterface ? entry->getInterface() : nullptr;
}

//------------------------------------------------------------------------------------------------------------
// The settings file
//------------------------------------------------------------------------------------------------------------

bool FDefaultPool::storeAttributes(FAttributes& attributes)
{
    CmLinkedListIterator it(&groups);
    while (!it.done()) {
        FDefaults* defaults = static_cast<FDefaults*>(it.next());
        if (!defaults->isEmpty())
            attributes.appendObject(fdpd::kEntries, defaults, false);
    }
    if (!autoSaveObjects.isEmpty()) {
        FAttributes* savers = new FAttributes();
        CmLinkedListIterator objects(&autoSaveObjects);
        while (!objects.done()) {
            CmObject* object = objects.next();
            FAttributes* state = new FAttributes();
            // States are filed under the class name, the key restoreAutoSavers looks them up by,
            // so a renamed class no longer finds its saved state. An object that stores nothing
            // leaves no entry, and its unused state is released here.
            if (object->storeAttributes(*state))
                savers->setMemberObject(object->getClassName(), state, 1);
            else
                state->decRef();
        }
        attributes.setMemberObject(fdpd::kAutoSavers, savers, 1);
    }
    return true;
}

bool FDefaultPool::restoreAttributes(FAttributes& attributes)
{
    groupsByName.clear();
    groups.removeAll();
    for (;;) {
        FDefaults* defaults = new FDefaults();
        // The group to fill must exist before the call, so the round that finds no further entry
        // releases its unused group and ends the loop.
        if (!attributes.restoreNextObject(fdpd::kEntries, defaults)) {
            defaults->decRef();
            break;
        }
        defaults->setPool(this);
        // Appending keeps the file's order even when it is not sorted, and filing in the same
        // order keeps the index in step.
        groups.append(defaults);
        groupsByName.append(defaults->getName().text(), defaults);
    }
    releasePending();
    if (FAttributes* savers = attributes.getAttributes(fdpd::kAutoSavers)) {
        // The states are kept until restoreAutoSavers, so objects can still register after
        // loading. The extra reference keeps them alive once `attributes` is gone.
        savers->incRef();
        pendingAutoSavers = savers;
    }
    return true;
}

bool FDefaultPool::load()
{
    readFromFile = loadObjectFromFile(kFileName, kRootName, this);
    return readFromFile;
}

bool FDefaultPool::readInt(const char* group, const char* key, int32 minimum, int32 maximum, int32& out,
                           FStoredValue::Range range)
{
    // Reading does not create: a missing group answers false and leaves `out` alone, so the
    // caller's value stands.
    FDefaults* defaults = getDefaults(group, 0, false);
    return defaults && defaults->readInt(key, minimum, maximum, out, range);
}

bool FDefaultPool::readFlag(const char* group, const char* key, bool& out)
{
    FDefaults* defaults = getDefaults(group, 0, false);
    return defaults && defaults->readFlag(key, out);
}

bool FDefaultPool::readFloat(const char* group, const char* key, double minimum, double maximum, double& out)
{
    FDefaults* defaults = getDefaults(group, 0, false);
    return defaults && defaults->readFloat(key, minimum, maximum, out);
}

const char* FDefaultPool::readText(const char* group, const char* key, int32 maxLength)
{
    FDefaults* defaults = getDefaults(group, 0, false);
    return defaults ? defaults->readText(key, maxLength) : nullptr;
}

void FDefaultPool::valueRefused(const char* what)
{
    // Without a successful load there is no file to name in the report.
    if (readFromFile)
        settingsFileValueRefused(kFileName, what);
}

bool FDefaultPool::restoreAutoSavers()
{
    // The registry step runs first, and only when a version is set; the states from the file are
    // applied after it. Objects without a state in the file are passed over, and the restorer
    // callbacks come last.
    if (registryVersion >= 0)
        restoreAutoSaversFromRegistry();
    if (pendingAutoSavers) {
        CmLinkedListIterator it(&autoSaveObjects);
        while (!it.done()) {
            CmObject* object = it.next();
            if (FAttributes* state = pendingAutoSavers->getAttributes(object->getClassName()))
                object->restoreAttributes(*state);
        }
        // File states are handed out once: a second call runs the callbacks again but finds none
        // waiting.
        releasePending();
    }
    fdpd::runAll(fdpd::gRestorers);
    // save refuses to write until this is set, so a pool that has not been through this step
    // cannot replace the file.
    loaded = true;
    return true;
}

bool FDefaultPool::save(bool runAutoSavers)
{
    if (!loaded)
        return false;
    fdpd::gAutoSaverFailed = false;
    // Auto-savers run before the file is written so that settings they put into the pool are
    // included. One that reports a failure turns the answer false, but the file is still written.
    if (runAutoSavers)
        fdpd::runAll(fdpd::gAutoSavers);
    const bool written = saveObjectToFile(kFileName, kRootName, this, false);
    return written && !fdpd::gAutoSaverFailed;
}

void FDefaultPool::autoSaverFailed() { fdpd::gAutoSaverFailed = true; }

bool FDefaultPool::addAutoSaveObject(CmObject* object) { return autoSaveObjects.add(object); }

void FDefaultPool::close()
{
    // The last save has to come before this, since the groups are gone from memory afterwards.
    groupsByName.clear();
    groups.removeAll();
    autoSaveObjects.removeAll();
    closed = true;
}

// Callbacks belong to no particular pool: restoreAutoSavers and save run the same two lists
// whichever pool they are called on.
bool FDefaultPool::addRestorer(Callback callback) { return fdpd::addTo(fdpd::gRestorers, callback); }

bool FDefaultPool::addAutoSaver(Callback callback) { return fdpd::addTo(fdpd::gAutoSavers, callback); }
