/*
 * Keeps which component dependants are registered for which subject, and the signals that wait for
 * component subjects. Each subject is first reduced to one key, under which its registrations and
 * waiting signals hang; a second map finds the registrations of one (key, dependant) pair
 * directly. Signals on framework objects are passed on to the object or its dependency manager,
 * while those on components go out through `notify`, at once or from the queue that
 * `deliverDeferred` empties. One lock guards the maps and the queue, and `notify` lets it go
 * before calling a dependant.
 */
#include "core/FPlugDependencies.h"

#include "core/CmObject.h"
#include "core/FDependencies.h"
#include "core/containers/CmNodeSteps.h"

#include <vector>

const FUID FDependentInterface::iid(0xF52B7AAE, 0xDE72416D, 0x8AF18ACE, 0x9DD7BD5E);
const FUID FPlugDependenciesInterface::iid(0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37);

namespace {

FPlugDependencies* gPlugDependencies = nullptr;

FLock& fplugCreationLock()
{
    static FLock creation("FLock");
    return creation;
}

uintptr_t fplugAddress(const void* key) { return reinterpret_cast<uintptr_t>(key); }

// The framework object behind an interface, or null.
CmObject* fplugFrameworkObject(FInterface* subject)
{
    return subject ? castInterface(subject, "CmObject") : nullptr;
}

} // namespace

FPlugDependencies* FPlugDependencies::getInstance()
{
    FScopedLock held(fplugCreationLock());
    // The plain read is enough because the pointer is only written under this lock. The release
    // store pairs with the acquire load in `current`, so a thread that skips the lock still sees a
    // finished registry.
    if (!gPlugDependencies)
        __atomic_store_n(&gPlugDependencies, new FPlugDependencies(), __ATOMIC_RELEASE);
    return gPlugDependencies;
}

FPlugDependencies* FPlugDependencies::current() { return __atomic_load_n(&gPlugDependencies, __ATOMIC_ACQUIRE); }

void FPlugDependencies::terminate()
{
    FScopedLock held(fplugCreationLock());
    FPlugDependencies* registry = gPlugDependencies;
    // Cleared before the delete: the destructor releases waiting subjects, and a framework object
    // that ends through this calls `objectGone`, which then finds no registry instead of entering
    // the one being destroyed.
    __atomic_store_n(&gPlugDependencies, nullptr, __ATOMIC_RELEASE);
    delete registry;
}

FInterface* FPlugDependencies::hostGetter() { return getInstance(); }

FPlugDependencies::FPlugDependencies()
    : lock("FLock"), queueHead(nullptr), queueTail(nullptr), queueLength(0), pairCount(0)
{
}

FPlugDependencies::~FPlugDependencies()
{
    lock.lock();
    while (queueHead) {
        Waiting* w = queueHead;
        queueHead = w->next;
        w->subject->release();
        delete w;
    }
    for (auto& entry : keys)
        for (Node* n = entry.second.first; n;) {
            Node* next = n->next;
            delete n;
            n = next;
        }
    keys.clear();
    pairs.clear();
    __atomic_store_n(&pairCount, 0, __ATOMIC_RELEASE);
    lock.unlock();
}

tresult CM_COMCALL FPlugDependencies::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (FUID::equal(iidBytes, FPlugDependenciesInterface::iid.bytes()) || FUID::equal(iidBytes, FInterface::iid.bytes())) {
        addRef();
        *obj = static_cast<FPlugDependenciesInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

void* FPlugDependencies::subjectKey(FInterface* subject)
{
    if (!subject)
        return nullptr;
    if (CmObject* object = fplugFrameworkObject(subject))
        return object;
    void* unknown = nullptr;
    // By COM identity a component answers the same IUnknown pointer from whichever interface it is
    // asked, so all its interfaces lead to one key. The reference is given back at once: the key
    // is an address and does not keep the component alive.
    if (subject->queryInterface(FInterface::iid.bytes(), &unknown) == kResultOk && unknown) {
        static_cast<FInterface*>(unknown)->release();
        return unknown;
    }
    return nullptr;
}

size_t FPlugDependencies::PairHash::operator()(const PairKey& pair) const
{
    const uintptr_t k = fplugAddress(pair.key), d = fplugAddress(pair.dependant);
    // The product is taken before the exclusive or: key 0x1000 with dependant 0x8 gives 0x1000 ^
    // 0x9E3779B1 = 0x9E3769B1. Colliding pairs only cost time, as `PairKey` compares both
    // pointers.
    return size_t(k ^ (d >> 3) * 0x9E3779B1u);
}

FPlugDependencies::Keyed* FPlugDependencies::keyedOf(const void* key)
{
    auto at = keys.find(key);
    return at == keys.end() ? nullptr : &at->second;
}

void FPlugDependencies::pruneKey(const void* key)
{
    auto at = keys.find(key);
    if (at != keys.end() && !at->second.first && !at->second.firstWaiting)
        keys.erase(at);
}

// Takes the entry out of the queue only. Its key's chain still points at it, so the caller must
// mend that chain or drop it whole, and then free the entry.
void FPlugDependencies::unlinkWaiting(Waiting* w)
{
    (w->prev ? w->prev->next : queueHead) = w->next;
    (w->next ? w->next->prev : queueTail) = w->prev;
    --queueLength;
}

void FPlugDependencies::dropKey(const void* key, std::vector<FInterface*>* references)
{
    Keyed* keyed = keyedOf(key);
    if (!keyed)
        return;
    int32 visited = 0;
    for (Node* n = keyed->first; n; ++visited) {
        Node* next = n->next;
        pairs.erase(PairKey{key, n->dependant});
        delete n;
        n = next;
    }
    // Stored between the loops because `visited` goes on to count waiting signals too. With 3
    // registrations and 2 waiting signals, 3 is taken off `pairCount` here and 5 visits are
    // reported below.
    __atomic_store_n(&pairCount, pairCount - visited, __ATOMIC_RELEASE);
    for (Waiting* w = keyed->firstWaiting; w; ++visited) {
        Waiting* next = w->nextOfKey;
        unlinkWaiting(w);
        if (references)
            references->push_back(w->subject);
        delete w;
        w = next;
    }
    cmCountElementVisits(visited);
    keys.erase(key);
}

tresult CM_COMCALL FPlugDependencies::addDependent(FInterface* subject, FDependentInterface* dependant)
{
    FScopedLock held(lock);
    void* key = subjectKey(subject);
    if (!key)
        return kResultFalse;
    Node* node = new Node{key, dependant, nullptr, nullptr, nullptr};
    Keyed& keyed = keys[key];
    node->prev = keyed.last;
    (keyed.last ? keyed.last->next : keyed.first) = node;
    keyed.last = node;
    // `emplace` leaves a standing entry alone, so a dependant registered twice gets a second node
    // at the end of the pair's chain. It is then told twice per signal and needs two removals.
    auto chain = pairs.emplace(PairKey{key, dependant}, PairChain{node, node});
    if (!chain.second) {
        chain.first->second.last->nextOfPair = node;
        chain.first->second.last = node;
    }
    __atomic_store_n(&pairCount, pairCount + 1, __ATOMIC_RELEASE);
    return kResultOk;
}

tresult CM_COMCALL FPlugDependencies::removeDependent(FInterface* subject, FDependentInterface* dependant)
{
    std::vector<FInterface*> dropped;
    {
        FScopedLock held(lock);
        void* key = subjectKey(subject);
        if (!key)
            return kResultFalse;
        // The first registration of the pair.
        auto chain = pairs.find(PairKey{key, dependant});
        if (chain != pairs.end()) {
            Node* node = chain->second.first;
            if (!(chain->second.first = node->nextOfPair))
                pairs.erase(chain);
            Keyed& keyed = *keyedOf(key);
            (node->prev ? node->prev->next : keyed.first) = node->next;
            (node->next ? node->next->prev : keyed.last) = node->prev;
            delete node;
            cmCountElementVisits(1);
            __atomic_store_n(&pairCount, pairCount - 1, __ATOMIC_RELEASE);
        }
        // With the subject's last pair its waiting signals go, each with the reference it held.
        const Keyed* keyed = keyedOf(key);
        if (keyed && !keyed->first)
            dropKey(key, &dropped);
    }
    // Given back after the lock is released, since a last release runs the component's own
    // destruction.
    for (FInterface* s : dropped)
        s->release();
    return kResultOk;
}

void FPlugDependencies::objectGone(const CmObject* object)
{
    FPlugDependencies* registry = current();
    if (!registry || __atomic_load_n(&registry->pairCount, __ATOMIC_ACQUIRE) == 0)
        return;
    FScopedLock held(registry->lock);
    // The references of its waiting signals are not given back: the object is ending.
    registry->dropKey(object, nullptr);
}

bool FPlugDependencies::isRegistered(const void* key, const FDependentInterface* dependant)
{
    FScopedLock held(lock);
    return pairs.count(PairKey{key, dependant}) != 0;
}

bool FPlugDependencies::hasDependents(const void* key)
{
    FScopedLock held(lock);
    const Keyed* keyed = keyedOf(key);
    return keyed && keyed->first;
}

int32 FPlugDependencies::queuedCount()
{
    FScopedLock held(lock);
    return queueLength;
}

// Copies the dependants under the lock, at most the first 5000 in registration order, and calls
// them without it, so an update may add or remove registrations. A dependant first added meanwhile
// is not told this time. The answer is true when anyone was collected, even if all were removed
// before their turn.
bool FPlugDependencies::notify(void* key, int32 changeCode)
{
    std::vector<FDependentInterface*> collected;
    {
        FScopedLock held(lock);
        if (const Keyed* keyed = keyedOf(key))
            for (const Node* n = keyed->first; n && int32(collected.size()) < kMaxNotified; n = n->next)
                collected.push_back(n->dependant);
    }
    // A dependant that an earlier one removed (a component removes itself before it goes) is not told.
    for (FDependentInterface* d : collected)
        if (isRegistered(key, d))
            d->update(static_cast<FInterface*>(key), changeCode);
    return !collected.empty();
}

tresult CM_COMCALL FPlugDependencies::signal(FInterface* subject, int32 changeCode)
{
    if (CmObject* object = fplugFrameworkObject(subject)) {
        object->signal(changeCode);
        return kResultOk;
    }
    void* key = subjectKey(subject);
    if (!key)
        return kResultFalse;
    notify(key, changeCode);
    return kResultOk;
}

tresult CM_COMCALL FPlugDependencies::deferSignal(FInterface* subject, int32 changeCode)
{
    if (CmObject* object = fplugFrameworkObject(subject)) {
        if (FDependencies* manager = FDependencies::instance())
            manager->deferSignal(object, changeCode);
        else
            object->changed();
        return kResultOk;
    }
    FScopedLock held(lock);
    void* key = subjectKey(subject);
    if (!key)
        return kResultFalse;
    Keyed* keyed = keyedOf(key);
    // Nothing is queued for a key without registrations, so a key with waiting signals has its
    // `Keyed` entry; `deliverDeferred` relies on that.
    if (!keyed || !keyed->first)
        return kResultOk;
    // A code waits once per key: deferring 1, 2, 1 leaves two entries, 1 and 2, in that order.
    for (const Waiting* w = keyed->firstWaiting; w; w = w->nextOfKey)
        if (w->code == changeCode)
            return kResultOk;
    FInterface* counted = static_cast<FInterface*>(key);
    counted->addRef();
    Waiting* w = new Waiting{queueTail, nullptr, nullptr, counted, changeCode};
    (queueTail ? queueTail->next : queueHead) = w;
    queueTail = w;
    ++queueLength;
    (keyed->lastWaiting ? keyed->lastWaiting->nextOfKey : keyed->firstWaiting) = w;
    keyed->lastWaiting = w;
    return kResultOk;
}

// Takes one entry at a time and signals it without the lock. What an update defers joins the tail
// and goes out in the same run; as the entry has left the queue before its signal, the same code
// can wait again.
void FPlugDependencies::deliverDeferred()
{
    for (;;) {
        Waiting* w;
        {
            FScopedLock held(lock);
            w = queueHead;
            if (!w)
                return;
            unlinkWaiting(w);
            // The oldest of its key's entries too.
            Keyed& keyed = *keyedOf(w->subject);
            keyed.firstWaiting = w->nextOfKey;
            if (!keyed.firstWaiting)
                keyed.lastWaiting = nullptr;
            pruneKey(w->subject);
        }
        FInterface* subject = w->subject;
        int32 code = w->code;
        delete w;
        signal(subject, code);
        // The entry's reference, held until now so that the subject outlives its own signal.
        subject->release();
    }
}
