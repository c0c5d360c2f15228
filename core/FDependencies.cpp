#include "core/FDependencies.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FPlugDependencies.h"
#include "core/containers/CmGrowth.h"
#include "core/containers/CmNodeSteps.h"
#include "core/threads/CmGuard.h"
#include "platform/crashlog/FCrashLog.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

CM_REGISTER_CLASS(FDependencies, 0);

namespace {

// The process-wide manager; cleared by its destructor.
FDependencies* gProcessDependencies = nullptr;

uintptr_t fdepAddress(const CmObject* object) { return reinterpret_cast<uintptr_t>(object); }

CmObject* fdepLoad(CmObject* const* slot) { return __atomic_load_n(slot, __ATOMIC_ACQUIRE); }
void fdepStore(CmObject** slot, CmObject* value) { __atomic_store_n(slot, value, __ATOMIC_RELEASE); }

} // namespace

FDependencies* FDependencies::instance()
{
    static FDependencies* const made = [] {
        static FDependencies manager;
        gProcessDependencies = &manager;
        return &manager;
    }();
    (void)made;
    return gProcessDependencies;
}

FDependencies::FDependencies()
    : lock("FLock"), queueHead(nullptr), queueTail(nullptr), running(nullptr), deliveryCalls(0), registeredCount(0)
{
}

FDependencies::FDependencies(const FDependencies& other)
: CmObject(other), lock("FLock"), queueHead(nullptr), queueTail(nullptr), running(nullptr), deliveryCalls(0),
  registeredCount(0)
{
    FDependencies& source = const_cast<FDependencies&>(other);
    FScopedLock held(source.lock);
    for (int32 b = 0; b < kBucketCount; ++b) {
        const Bucket& from = other.buckets[b];
        if (!from.count)
            continue;
        Bucket& to = buckets[b];
        to.pairs = new Pair[from.capacity];
        to.capacity = from.capacity;
        to.count = from.count;
        std::memcpy(to.pairs, from.pairs, sizeof(Pair) * size_t(from.count));
        for (int32 i = 0; i < to.count; ++i)
            pairAdded(to.pairs[i].subject, to.pairs[i].dependant);
    }
    for (Deferred* d = other.queueHead; d; d = d->next)
        appendDeferred(d->subject, d->code);
}

FDependencies::~FDependencies()
{
    // From here on objects that go no longer reach this manager.
    FDependencies* self = this;
    __atomic_compare_exchange_n(&gProcessDependencies, &self, nullptr, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    lock.lock();
    while (queueHead) {
        Deferred* d = queueHead;
        queueHead = d->next;
        delete d;
    }
    queueTail = nullptr;
    running = nullptr;
    for (Bucket& b : buckets) {
        delete[] b.pairs;
        b.pairs = nullptr;
        b.count = b.capacity = 0;
    }
    registry.clear();
    __atomic_store_n(&registeredCount, 0, __ATOMIC_RELEASE);
    lock.unlock();
}

// ---- pairs

FDependencies::Bucket& FDependencies::bucketOf(Bucket* table, const CmObject* subject)
{
    return table[(fdepAddress(subject) >> 12) & (kBucketCount - 1)];
}

int32 FDependencies::firstPairOf(const Bucket& bucket, const CmObject* subject)
{
    int32 low = 0, high = bucket.count - 1;
    uintptr_t key = fdepAddress(subject);
    int32 found = -1;
    while (low <= high) {
        int32 mid = (low + high) / 2;
        uintptr_t at = fdepAddress(bucket.pairs[mid].subject);
        if (at == key) {
            found = mid;
            break;
        }
        if (at < key)
            low = mid + 1;
        else
            high = mid - 1;
    }
    while (found > 0 && bucket.pairs[found - 1].subject == subject)
        --found;
    return found;
}

void FDependencies::insertPair(CmObject* subject, CmObject* dependant)
{
    Bucket& bucket = bucketOf(buckets, subject);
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
    // After the last pair whose subject is not above the new one.
    uintptr_t key = fdepAddress(subject);
    int32 at = bucket.count;
    while (at > 0 && fdepAddress(bucket.pairs[at - 1].subject) > key)
        --at;
    std::memmove(bucket.pairs + at + 1, bucket.pairs + at, sizeof(Pair) * size_t(bucket.count - at));
    bucket.pairs[at] = Pair{subject, dependant};
    ++bucket.count;
    pairAdded(subject, dependant);
}

// ---- the registry of addresses

void FDependencies::pairAdded(CmObject* subject, CmObject* dependant)
{
    ++registry[subject].asSubject;
    registry[dependant].subjects.push_back(subject);
    __atomic_store_n(&registeredCount, int32(registry.size()), __ATOMIC_RELEASE);
}

void FDependencies::pruneRegistration(Registry::iterator at)
{
    const Registration& r = at->second;
    if (r.asSubject || r.queued || !r.subjects.empty())
        return;
    registry.erase(at);
    __atomic_store_n(&registeredCount, int32(registry.size()), __ATOMIC_RELEASE);
}

void FDependencies::pairRemoved(const CmObject* subject, const CmObject* dependant)
{
    auto s = registry.find(subject);
    if (s != registry.end()) {
        --s->second.asSubject;
        pruneRegistration(s);
    }
    auto d = registry.find(dependant);
    if (d != registry.end()) {
        std::vector<CmObject*>& subjects = d->second.subjects;
        auto at = std::find(subjects.begin(), subjects.end(), subject);
        if (at != subjects.end()) {
            *at = subjects.back();
            subjects.pop_back();
        }
        pruneRegistration(d);
    }
}

void FDependencies::queuedChanged(const CmObject* subject, int32 delta)
{
    if (delta > 0) {
        registry[subject].queued += delta;
        __atomic_store_n(&registeredCount, int32(registry.size()), __ATOMIC_RELEASE);
        return;
    }
    auto at = registry.find(subject);
    if (at != registry.end()) {
        at->second.queued += delta;
        pruneRegistration(at);
    }
}

void FDependencies::objectGone(CmObject* object)
{
    FDependencies* manager = __atomic_load_n(&gProcessDependencies, __ATOMIC_ACQUIRE);
    if (!manager || __atomic_load_n(&manager->registeredCount, __ATOMIC_ACQUIRE) == 0)
        return;
    FScopedLock held(manager->lock);
    manager->dropObject(object);
}

void FDependencies::dropObject(CmObject* object)
{
    auto at = registry.find(object);
    if (at == registry.end())
        return;
    const bool asDependant = !at->second.subjects.empty();
    const bool asSubject = at->second.asSubject > 0;
    const bool queued = at->second.queued > 0;
    if (asDependant) {
        for (Running* r = running; r; r = r->next)
            if (r->dependants)
                skipInRunning(*r, object);
        std::vector<CmObject*> subjects = at->second.subjects;
        std::sort(subjects.begin(), subjects.end());
        subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());
        for (CmObject* subject : subjects)
            removePairsWhere(bucketOf(buckets, subject), subject, object);
    }
    if (asSubject)
        removePairsWhere(bucketOf(buckets, object), object, nullptr);
    if (queued)
        cancelDeferredLocked(object);
    if (asDependant)
        waitForOtherThreads([object](const Running& r) { return r.dependants && fdepLoad(&r.calling) == object; });
    if (asSubject || queued)
        waitForOtherThreads([object](const Running& r) { return !r.dependants && r.subject == object; });
}

// Removes the pairs matching the subject (any when null) and the dependant (any when null). With a subject
// only its own run of pairs is looked at.
void FDependencies::removePairsWhere(Bucket& bucket, const CmObject* subject, const CmObject* dependant)
{
    int32 begin = 0, end = bucket.count;
    if (subject) {
        begin = firstPairOf(bucket, subject);
        if (begin < 0)
            return;
        end = begin;
        while (end < bucket.count && bucket.pairs[end].subject == subject)
            ++end;
    }
    int32 kept = begin;
    for (int32 i = begin; i < end; ++i) {
        const Pair p = bucket.pairs[i];
        bool match = (!subject || p.subject == subject) && (!dependant || p.dependant == dependant);
        if (!match)
            bucket.pairs[kept++] = p;
        else
            pairRemoved(p.subject, p.dependant);
    }
    if (kept == end)
        return;
    std::memmove(bucket.pairs + kept, bucket.pairs + end, sizeof(Pair) * size_t(bucket.count - end));
    bucket.count -= end - kept;
}

void FDependencies::skipInRunning(Running& r, const CmObject* dependant)
{
    if (!r.positions) {
        r.positions = new std::vector<std::pair<CmObject*, int32>>();
        r.positions->reserve(size_t(r.count));
        for (int32 i = 0; i < r.count; ++i)
            r.positions->emplace_back(fdepLoad(&r.dependants[i]), i);
        std::sort(r.positions->begin(), r.positions->end());
        cmCountElementVisits(r.count);
    }
    auto at = std::lower_bound(r.positions->begin(), r.positions->end(),
                               std::pair<CmObject*, int32>(const_cast<CmObject*>(dependant), INT32_MIN));
    int32 visited = 1;
    for (; at != r.positions->end() && at->first == dependant; ++at, ++visited)
        fdepStore(&r.dependants[at->second], nullptr);
    cmCountElementVisits(visited);
}

bool FDependencies::addDependent(CmObject* subject, CmObject* dependant)
{
    if (!subject || !dependant)
        return false;
    FScopedLock held(lock);
    insertPair(subject, dependant);
    return true;
}

bool FDependencies::hasDependents(const CmObject* subject)
{
    if (!subject)
        return false;
    FScopedLock held(lock);
    return firstPairOf(bucketOf(buckets, subject), subject) >= 0;
}

int32 FDependencies::countDependents(const CmObject* subject)
{
    if (!subject)
        return 0;
    FScopedLock held(lock);
    const Bucket& bucket = bucketOf(buckets, subject);
    int32 n = 0;
    for (int32 i = firstPairOf(bucket, subject); i >= 0 && i < bucket.count && bucket.pairs[i].subject == subject; ++i)
        ++n;
    return n;
}

// ---- running calls

void FDependencies::pushRunning(Running& record)
{
    record.threadId = GetCurrentThreadId();
    record.next = running;
    running = &record;
}

void FDependencies::popRunning(Running& record)
{
    // Other threads may have pushed after this record: unlink it wherever it is.
    for (Running** link = &running; *link; link = &(*link)->next)
        if (*link == &record) {
            *link = record.next;
            return;
        }
}

bool FDependencies::isNotifying(const CmObject* subject) const
{
    for (const Running* r = running; r; r = r->next)
        if (r->dependants && r->subject == subject)
            return true;
    return false;
}

template <class Test> void FDependencies::waitForOtherThreads(Test busy)
{
    const uint32 self = GetCurrentThreadId();
    for (;;) {
        bool waiting = false;
        for (const Running* r = running; r && !waiting; r = r->next)
            waiting = r->threadId != self && busy(*r);
        if (!waiting)
            return;
        lock.unlock();
        Sleep(0);
        lock.lock();
    }
}

// ---- removal

bool FDependencies::removeDependent(CmObject* subject, CmObject* dependant)
{
    if (!subject && !dependant)
        return false;
    FScopedLock held(lock);
    if (dependant) {
        // Running notifications skip the dependant from now on.
        for (Running* r = running; r; r = r->next)
            if (r->dependants && (!subject || r->subject == subject))
                skipInRunning(*r, dependant);
    }
    if (!subject) {
        // Only the subjects it is registered with.
        auto at = registry.find(dependant);
        if (at != registry.end() && !at->second.subjects.empty()) {
            std::vector<CmObject*> subjects = at->second.subjects;
            std::sort(subjects.begin(), subjects.end());
            subjects.erase(std::unique(subjects.begin(), subjects.end()), subjects.end());
            for (CmObject* s : subjects)
                removePairsWhere(bucketOf(buckets, s), s, dependant);
        }
    } else {
        Bucket& bucket = bucketOf(buckets, subject);
        removePairsWhere(bucket, subject, dependant);
        if (!dependant || firstPairOf(bucket, subject) < 0)
            cancelDeferredLocked(subject);
    }
    if (dependant)
        waitForOtherThreads([subject, dependant](const Running& r) {
            return r.dependants && fdepLoad(&r.calling) == dependant && (!subject || r.subject == subject);
        });
    if (subject && !dependant)
        waitForOtherThreads([subject](const Running& r) { return !r.dependants && r.subject == subject; });
    return true;
}

// ---- signals

bool FDependencies::signal(CmObject* subject, int32 changeCode)
{
    if (!subject)
        return false;
    // Held through the walk: a dependant may release it, and the others are told of it afterwards. Not a
    // subject that tells of its own end (code 2): its destructor runs, whatever its count says.
    const CmRef<CmObject> subjectHold = changeCode == 2 ? nullptr : CmRef<CmObject>::ifStanding(subject);
    std::vector<CmObject*> collected;
    Running record{nullptr, subject, nullptr, 0, nullptr, 0, nullptr};
    lock.lock();
    const Bucket& bucket = bucketOf(buckets, subject);
    for (int32 i = firstPairOf(bucket, subject);
         i >= 0 && i < bucket.count && bucket.pairs[i].subject == subject && int32(collected.size()) < kMaxNotified; ++i)
        collected.push_back(bucket.pairs[i].dependant);
    const bool told = !collected.empty();
    if (told) {
        record.dependants = collected.data();
        record.count = int32(collected.size());
        pushRunning(record);
    }
    lock.unlock();

    for (int32 i = 0; i < record.count; ++i) {
        lock.lock();
        // Held while it is told (its update may release it); one on its way out is not told.
        CmRef<CmObject> dependant = CmRef<CmObject>::ifStanding(fdepLoad(&record.dependants[i]));
        fdepStore(&record.calling, dependant.get());
        lock.unlock();
        // A fault in the dependant is reported; the running record is still taken down below.
        if (CmObject* listener = dependant.get())
            cmGuarded([listener, subject, changeCode] { listener->update(subject, changeCode); }, &showCrashMessage);
        lock.lock();
        fdepStore(&record.calling, nullptr); // the hold goes after this: its end may remove the dependant
        lock.unlock();
    }
    if (told) {
        lock.lock();
        popRunning(record);
        lock.unlock();
        delete record.positions;
    }

    bool toldComponents = false;
    if (FPlugDependencies* plug = FPlugDependencies::current())
        toldComponents = plug->notify(subject, changeCode);
    return told || toldComponents;
}

// ---- deferred signals

void FDependencies::appendDeferred(CmObject* subject, int32 code)
{
    Deferred* d = new Deferred{nullptr, subject, code, 0};
    queuedChanged(subject, 1);
    if (queueTail)
        queueTail->next = d;
    else
        queueHead = d;
    queueTail = d;
}

bool FDependencies::findDeferred(const CmObject* subject, int32 code) const
{
    for (Deferred* d = queueHead; d; d = d->next)
        if (d->subject == subject && d->code == code)
            return true;
    return false;
}

bool FDependencies::isQueued(const CmObject* subject, int32 changeCode)
{
    FScopedLock held(lock);
    return findDeferred(subject, changeCode);
}

int32 FDependencies::queuedCount()
{
    FScopedLock held(lock);
    int32 n = 0;
    for (Deferred* d = queueHead; d; d = d->next)
        ++n;
    return n;
}

void FDependencies::deferSignal(CmObject* subject, int32 changeCode)
{
    if (!subject)
        return;
    lock.lock();
    if (firstPairOf(bucketOf(buckets, subject), subject) < 0) {
        FPlugDependencies* plug = FPlugDependencies::current();
        if (!plug || !plug->hasDependents(subject)) {
            lock.unlock();
            subject->changed();
            return;
        }
    }
    if (!findDeferred(subject, changeCode))
        appendDeferred(subject, changeCode);
    lock.unlock();
}

void FDependencies::cancelDeferredLocked(const CmObject* subject)
{
    Deferred** link = &queueHead;
    queueTail = nullptr;
    while (*link) {
        Deferred* d = *link;
        if (d->subject == subject) {
            *link = d->next;
            queuedChanged(subject, -1);
            delete d;
        } else {
            queueTail = d;
            link = &d->next;
        }
    }
}

void FDependencies::cancelDeferred(CmObject* subject)
{
    if (!subject)
        return;
    FScopedLock held(lock);
    cancelDeferredLocked(subject);
    // A delivery of the subject that runs on another thread ends before the subject may go.
    waitForOtherThreads([subject](const Running& r) { return !r.dependants && r.subject == subject; });
}

void FDependencies::removeFromQueue(Deferred* entry)
{
    Deferred** link = &queueHead;
    Deferred* before = nullptr;
    while (*link && *link != entry) {
        before = *link;
        link = &(*link)->next;
    }
    if (!*link)
        return;
    *link = entry->next;
    if (queueTail == entry)
        queueTail = before;
    queuedChanged(entry->subject, -1);
}

FDependencies::Deferred* FDependencies::takeDeliverable(CmObject* subject, uint32 call, Running& delivery)
{
    for (Deferred* d = queueHead; d; d = d->next) {
        if ((subject && d->subject != subject) || d->asideBy == call)
            continue;
        if (isNotifying(d->subject)) {
            d->asideBy = call;
            continue;
        }
        // Taken and entered as running at once: a cancel from another thread either removes it first or
        // waits for its delivery to end.
        removeFromQueue(d);
        delivery.subject = d->subject;
        pushRunning(delivery);
        return d;
    }
    return nullptr;
}

void FDependencies::deliverDeferred(CmObject* subject)
{
    lock.lock();
    uint32 call = ++deliveryCalls;
    if (call == 0)
        call = ++deliveryCalls;
    lock.unlock();
    for (;;) {
        Running delivery{nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr};
        lock.lock();
        Deferred* entry = takeDeliverable(subject, call, delivery);
        lock.unlock();
        if (!entry)
            break;
        // Held through its signal and its `changed`; one on its way out (its destructor waits to cancel
        // it) is passed over.
        const CmRef<CmObject> taken = CmRef<CmObject>::ifStanding(entry->subject);
        int32 code = entry->code;
        delete entry;
        if (taken && signal(taken, code)) {
            CmObject* subjectTold = taken.get();
            cmGuarded([subjectTold] { subjectTold->changed(); }, &showCrashMessage);
        }
        lock.lock();
        popRunning(delivery);
        lock.unlock();
    }
    if (!subject)
        if (FPlugDependencies* plug = FPlugDependencies::current())
            plug->deliverDeferred();
    // What this call passed over waits for the next one.
    FScopedLock held(lock);
    for (Deferred* d = queueHead; d; d = d->next)
        if (d->asideBy == call)
            d->asideBy = 0;
}
