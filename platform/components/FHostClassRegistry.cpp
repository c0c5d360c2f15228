/*
 * Keeps three process-wide containers: a list of getters by identifier, a list of wrappers by
 * class name, and a queue of registration functions. Static registrars fill the queue, running it
 * lets those functions append to the lists, and lookups then walk a list from the front until an
 * entry matches. No lock is taken, so registration must not overlap with lookups on another
 * thread.
 */
#include "platform/components/FHostClassRegistry.h"

#include "core/CmClassRecord.h"
#include "core/containers/CmLinkedList.h"

#include <cstring>

#include <vector>

namespace fhostclassregistry_detail {

// Made on first use, so that registrars in any translation unit find them.
CmLinkedList*& hostClassList()
{
    static CmLinkedList* list = nullptr;
    return list;
}

CmLinkedList*& wrapperList()
{
    static CmLinkedList* list = nullptr;
    return list;
}

// Null means that nothing is queued, before the first registrar as well as after the run.
std::vector<FHostClassRegistration>*& registrationQueue()
{
    static std::vector<FHostClassRegistration>* queue = nullptr;
    return queue;
}

FHostClassEntry* findEntry(const void* iid16)
{
    CmLinkedList* list = hostClassList();
    if (!list || !iid16)
        return nullptr;
    // The iterator is deleted below, so the loop ends through its condition instead of returning
    // from inside.
    CmIterator* it = list->newIterator();
    FHostClassEntry* found = nullptr;
    while (!found && !it->done()) {
        auto entry = static_cast<FHostClassEntry*>(it->next());
        if (entry->matches(iid16))
            found = entry;
    }
    delete it;
    return found;
}

} // namespace fhostclassregistry_detail

namespace fhcd = fhostclassregistry_detail;

bool FHostClassEntry::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FHostClassEntry"))
        return CmObject::isEqual(other);
    return identifier == static_cast<const FHostClassEntry*>(other)->identifier;
}

bool registerHostClass(const void* iid16, FHostClassGetter getter)
{
    CmLinkedList*& list = fhcd::hostClassList();
    if (!list) {
        list = new CmLinkedList();
        list->setOwnership(1);
    }
    auto entry = new FHostClassEntry(iid16, getter);
    if (list->add(entry))
        return true;
    // The list did not take the entry, so its creation reference is dropped here.
    entry->decRef();
    return false;
}

FInterface* getHostClassInstance(const void* iid16)
{
    FHostClassEntry* entry = fhcd::findEntry(iid16);
    return entry && entry->getGetter() ? entry->getGetter()() : nullptr;
}

int32 hostCreateInstance(const void* iid16, void** obj)
{
    FInterface* instance = getHostClassInstance(iid16);
    if (obj)
        *obj = instance;
    return instance ? 0 : 1;
}

bool registerHostWrapper(const char* className, FHostWrapperFunction wrapper)
{
    CmLinkedList*& list = fhcd::wrapperList();
    if (!list) {
        list = new CmLinkedList();
        list->setOwnership(1);
    }
    auto entry = new FWrapperEntry(className, wrapper);
    if (list->add(entry))
        return true;
    entry->decRef();
    return false;
}

FInterface* createHostWrapper(CmObject* object)
{
    CmLinkedList* list = fhcd::wrapperList();
    if (!object || !list || list->isEmpty())
        return nullptr;
    // The class level is the outer loop, so the nearest class wins over registration order: with
    // wrappers registered for a base class and then for its subclass, a subclass object gets the
    // second one.
    for (const CmClassRecord* level = object->getClassRecord(); level; level = level->getParent()) {
        const char* levelName = level->getClassName();
        if (!levelName)
            continue;
        FWrapperEntry* found = nullptr;
        CmIterator* it = list->newIterator();
        while (!found && !it->done()) {
            auto entry = static_cast<FWrapperEntry*>(it->next());
            if (entry->getWrappedClassName() && std::strcmp(entry->getWrappedClassName(), levelName) == 0)
                found = entry;
        }
        delete it;
        // A match with a null wrapper function ends the search with null; parent classes are not
        // tried.
        if (found)
            return found->getWrapper() ? found->getWrapper()(object) : nullptr;
    }
    return nullptr;
}

FHostClassRegistrar::FHostClassRegistrar(FHostClassRegistration registration)
{
    auto& queue = fhcd::registrationQueue();
    if (!queue)
        queue = new std::vector<FHostClassRegistration>();
    queue->push_back(registration);
}

void runHostClassRegistrations()
{
    auto& queue = fhcd::registrationQueue();
    if (!queue)
        return;
    // The queue is detached before the calls, so a registrar made by a running function starts a
    // new queue and cannot disturb this loop.
    std::vector<FHostClassRegistration>* pending = queue;
    queue = nullptr;
    for (FHostClassRegistration registration : *pending)
        if (registration)
            registration();
    delete pending;
}

void disposeHostClassRegistrars()
{
    auto& queue = fhcd::registrationQueue();
    // Functions still queued are dropped without being called.
    delete queue;
    queue = nullptr;
}
