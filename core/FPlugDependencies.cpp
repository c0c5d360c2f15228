#include "core/FPlugDependencies.h"

#include "core/CmObject.h"
#include "core/FDependencies.h"
#include "core/containers/CmGrowth.h"

#include <cstring>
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
    if (!gPlugDependencies)
        __atomic_store_n(&gPlugDependencies, new FPlugDependencies(), __ATOMIC_RELEASE);
    return gPlugDependencies;
}

FPlugDependencies* FPlugDependencies::current() { return __atomic_load_n(&gPlugDependencies, __ATOMIC_ACQUIRE); }

void FPlugDependencies::terminate()
{
    FScopedLock held(fplugCreationLock());
    FPlugDependencies* registry = gPlugDependencies;
    __atomic_store_n(&gPlugDependencies, nullptr, __ATOMIC_RELEASE);
    delete registry;
}

FInterface* FPlugDependencies::hostGetter() { return getInstance(); }

FPlugDependencies::FPlugDependencies() : lock("FLock"), queueHead(nullptr), queueTail(nullptr), pairCount(0) {}

FPlugDependencies::~FPlugDependencies()
{
    lock.lock();
    while (queueHead) {
        Waiting* w = queueHead;
        queueHead = w->next;
        w->subject->release();
        delete w;
    }
    for (Bucket& b : buckets)
        delete[] b.pairs;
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
    if (subject->queryInterface(FInterface::iid.bytes(), &unknown) == kResultOk && unknown) {
        static_cast<FInterface*>(unknown)->release();
        return unknown;
    }
    return nullptr;
}

FPlugDependencies::Bucket& FPlugDependencies::bucketOf(const void* key)
{
    return buckets[(fplugAddress(key) >> 8) & (kBucketCount - 1)];
}

int32 FPlugDependencies::firstPairOf(const Bucket& bucket, const void* key) const
{
    int32 low = 0, high = bucket.count - 1, found = -1;
    while (low <= high) {
        int32 mid = (low + high) / 2;
        uintptr_t at = fplugAddress(bucket.pairs[mid].key);
        if (at == fplugAddress(key)) {
            found = mid;
            break;
        }
        if (at < fplugAddress(key))
            low = mid + 1;
        else
            high = mid - 1;
    }
    while (found > 0 && bucket.pairs[found - 1].key == key)
        --found;
    return found;
}

tresult CM_COMCALL FPlugDependencies::addDependent(FInterface* subject, FDependentInterface* dependant)
{
    FScopedLock held(lock);
    void* key = subjectKey(subject);
    if (!key)
        return kResultFalse;
    Bucket& bucket = bucketOf(key);
    if (bucket.count == bucket.capacity) {
        const int32 capacity = cmGrownCapacity(bucket.capacity, 10);
        Pair* grown = new Pair[capacity];
        if (bucket.count) {
            cmCountBytesCopied(int64(sizeof(Pair)) * bucket.count);
            std::memcpy(grown, bucket.pairs, sizeof(Pair) * size_t(bucket.count));
        }
        delete[] bucket.pairs;
        bucket.pairs = grown;
        bucket.capacity = capacity;
    }
    int32 at = bucket.count;
    while (at > 0 && fplugAddress(bucket.pairs[at - 1].key) > fplugAddress(key))
        --at;
    std::memmove(bucket.pairs + at + 1, bucket.pairs + at, sizeof(Pair) * size_t(bucket.count - at));
    bucket.pairs[at] = Pair{key, dependant};
    ++bucket.count;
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
        Bucket& bucket = bucketOf(key);
        for (int32 i = firstPairOf(bucket, key); i >= 0 && i < bucket.count && bucket.pairs[i].key == key; ++i)
            if (bucket.pairs[i].dependant == dependant) {
                std::memmove(bucket.pairs + i, bucket.pairs + i + 1, sizeof(Pair) * size_t(bucket.count - i - 1));
                --bucket.count;
                __atomic_store_n(&pairCount, pairCount - 1, __ATOMIC_RELEASE);
                break;
            }
        if (firstPairOf(bucket, key) < 0) {
            // The subject's waiting signals go, each with the reference it held.
            Waiting** link = &queueHead;
            queueTail = nullptr;
            while (*link) {
                Waiting* w = *link;
                if (w->subject == key) {
                    *link = w->next;
                    dropped.push_back(w->subject);
                    delete w;
                } else {
                    queueTail = w;
                    link = &w->next;
                }
            }
        }
    }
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
    const void* key = object;
    Bucket& bucket = registry->bucketOf(key);
    const int32 first = registry->firstPairOf(bucket, key);
    if (first < 0)
        return;
    int32 end = first;
    while (end < bucket.count && bucket.pairs[end].key == key)
        ++end;
    std::memmove(bucket.pairs + first, bucket.pairs + end, sizeof(Pair) * size_t(bucket.count - end));
    bucket.count -= end - first;
    __atomic_store_n(&registry->pairCount, registry->pairCount - (end - first), __ATOMIC_RELEASE);
    // Signals wait only for keys with pairs. Their references are not given back: the object is ending.
    Waiting** link = &registry->queueHead;
    registry->queueTail = nullptr;
    while (*link) {
        Waiting* w = *link;
        if (static_cast<const void*>(w->subject) == key) {
            *link = w->next;
            delete w;
        } else {
            registry->queueTail = w;
            link = &w->next;
        }
    }
}

bool FPlugDependencies::isRegistered(const void* key, const FDependentInterface* dependant)
{
    FScopedLock held(lock);
    const Bucket& bucket = bucketOf(key);
    for (int32 i = firstPairOf(bucket, key); i >= 0 && i < bucket.count && bucket.pairs[i].key == key; ++i)
        if (bucket.pairs[i].dependant == dependant)
            return true;
    return false;
}

bool FPlugDependencies::hasDependents(const void* key)
{
    FScopedLock held(lock);
    return firstPairOf(bucketOf(key), key) >= 0;
}

int32 FPlugDependencies::queuedCount()
{
    FScopedLock held(lock);
    int32 n = 0;
    for (Waiting* w = queueHead; w; w = w->next)
        ++n;
    return n;
}

bool FPlugDependencies::notify(void* key, int32 changeCode)
{
    std::vector<FDependentInterface*> collected;
    {
        FScopedLock held(lock);
        const Bucket& bucket = bucketOf(key);
        for (int32 i = firstPairOf(bucket, key);
             i >= 0 && i < bucket.count && bucket.pairs[i].key == key && int32(collected.size()) < kMaxNotified; ++i)
            collected.push_back(bucket.pairs[i].dependant);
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
    if (firstPairOf(bucketOf(key), key) < 0)
        return kResultOk;
    for (Waiting* w = queueHead; w; w = w->next)
        if (w->subject == key && w->code == changeCode)
            return kResultOk;
    FInterface* counted = static_cast<FInterface*>(key);
    counted->addRef();
    Waiting* w = new Waiting{nullptr, counted, changeCode};
    if (queueTail)
        queueTail->next = w;
    else
        queueHead = w;
    queueTail = w;
    return kResultOk;
}

void FPlugDependencies::deliverDeferred()
{
    for (;;) {
        Waiting* w;
        {
            FScopedLock held(lock);
            w = queueHead;
            if (!w)
                return;
            queueHead = w->next;
            if (!queueHead)
                queueTail = nullptr;
        }
        FInterface* subject = w->subject;
        int32 code = w->code;
        delete w;
        signal(subject, code);
        subject->release();
    }
}
