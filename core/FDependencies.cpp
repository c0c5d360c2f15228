/*
 * Links subjects to the dependants that want to hear of their changes, and tells them at once
 * through `signal` or later through `deferSignal` and `deliverDeferred`. The registry, the pair
 * index, the deferred queue and the list of running calls share one lock, which `signal` and
 * `deliverDeferred` let go before they call `update` or `changed`, so those may add, remove or
 * signal again. Removing a dependant strikes it from running notifications, unlinks its pairs and
 * then waits until other threads have left its `update`.
 */
#include "core/FDependencies.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FPlugDependencies.h"
#include "core/containers/CmNodeSteps.h"
#include "core/threads/CmGuard.h"
#include "platform/crashlog/FCrashLog.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <vector>

CM_REGISTER_CLASS(FDependencies, 0);

namespace {

// The process-wide manager; cleared by its destructor.
FDependencies* gProcessDependencies = nullptr;

uintptr_t fdepAddress(const CmObject* object) { return reinterpret_cast<uintptr_t>(object); }

CmObject* fdepLoad(CmObject* const* slot) { return __atomic_load_n(slot, __ATOMIC_ACQUIRE); }
void fdepStore(CmObject** slot, CmObject* value) { __atomic_store_n(slot, value, __ATOMIC_RELEASE); }

} // namespace

// Gives null once the manager's destructor has cleared the pointer, so callers that run at program
// end must allow for it.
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
    : lock("FLock"), queueHead(nullptr), queueTail(nullptr), queueLength(0), running(nullptr), deliveryCalls(0),
      registeredCount(0)
{
}

// Each subject's dependants and the queue keep their order. Running calls are not copied, since
// their records belong to calls made on the other manager.
FDependencies::FDependencies(const FDependencies& other)
: CmObject(other), lock("FLock"), queueHead(nullptr), queueTail(nullptr), queueLength(0), running(nullptr),
  deliveryCalls(0), registeredCount(0)
{
    FDependencies& source = const_cast<FDependencies&>(other);
    FScopedLock held(source.lock);
    for (const auto& entry : other.registry)
        for (Node* n = entry.second.firstAsSubject; n; n = n->next)
            insertPair(n->subject, n->dependant);
    for (Deferred* d = other.queueHead; d; d = d->next)
        appendDeferred(d->subject, d->code);
}

FDependencies::~FDependencies()
{
    // From here on objects that go no longer reach this manager.
    FDependencies* self = this;
    // The exchange clears the pointer only if it names this manager, so the end of a copy leaves
    // the process-wide one in place.
    __atomic_compare_exchange_n(&gProcessDependencies, &self, nullptr, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    lock.lock();
    while (queueHead) {
        Deferred* d = queueHead;
        queueHead = d->next;
        delete d;
    }
    queueTail = nullptr;
    queueLength = 0;
    running = nullptr;
    // Each node lies in exactly one subject list, so this walk frees it once; the dependant lists
    // and the pair index point at the same nodes.
    for (auto& entry : registry)
        for (Node* n = entry.second.firstAsSubject; n;) {
            Node* next = n->next;
            delete n;
            n = next;
        }
    registry.clear();
    pairIndex.clear();
    __atomic_store_n(&registeredCount, 0, __ATOMIC_RELEASE);
    lock.unlock();
}

// ---- the registry of addresses

size_t FDependencies::PairHash::operator()(const PairKey& key) const
{
    const uintptr_t s = fdepAddress(key.subject), d = fdepAddress(key.dependant);
    // A plain xor would give swapped pairs the same hash, and 0 to an object paired with itself,
    // so the dependant's address is shifted and multiplied first.
    return size_t(s ^ (d >> 3) * 0x9E3779B1u);
}

FDependencies::Registration* FDependencies::registrationOf(const CmObject* object)
{
    auto at = registry.find(object);
    return at == registry.end() ? nullptr : &at->second;
}

FDependencies::Registration& FDependencies::registerAt(const CmObject* object)
{
    Registration& r = registry[object];
    // The size is also kept in an atomic so that `objectGone` can read it without the lock.
    __atomic_store_n(&registeredCount, int32(registry.size()), __ATOMIC_RELEASE);
    return r;
}

void FDependencies::prune(const CmObject* object)
{
    auto at = registry.find(object);
    if (at == registry.end())
        return;
    const Registration& r = at->second;
    // An entry stays while the object has a pair in either role or a queued signal. Dropping idle
    // entries lets the count return to 0 and leaves nothing behind for a new object at the same
    // address.
    if (r.firstAsSubject || r.firstAsDependant || r.firstQueued)
        return;
    registry.erase(at);
    __atomic_store_n(&registeredCount, int32(registry.size()), __ATOMIC_RELEASE);
}

// ---- pairs

namespace {

template <class Registration, class Node> void fdepUnlinkFromSubject(Registration& r, Node* n)
{
    (n->prev ? n->prev->next : r.firstAsSubject) = n->next;
    (n->next ? n->next->prev : r.lastAsSubject) = n->prev;
    --r.asSubject;
}

// There is no tail to mend here, because `insertPair` puts new nodes at the head of a dependant's
// list.
template <class Registration, class Node> void fdepUnlinkFromDependant(Registration& r, Node* n)
{
    (n->prevOfDependant ? n->prevOfDependant->nextOfDependant : r.firstAsDependant) = n->nextOfDependant;
    if (n->nextOfDependant)
        n->nextOfDependant->prevOfDependant = n->prevOfDependant;
}

} // namespace

// Puts one node into three lists: at the end of the subject's, so that dependants are told in the
// order they were added, and at the head of the dependant's and of the pair's. A pair added twice
// makes two nodes and is told twice. The subject's links are finished before the dependant is
// registered, so no reference is used across an insertion into the registry.
void FDependencies::insertPair(CmObject* subject, CmObject* dependant)
{
    Node* node = new Node{subject, dependant, nullptr, nullptr, nullptr, nullptr, nullptr};
    Registration& s = registerAt(subject);
    node->prev = s.lastAsSubject;
    (s.lastAsSubject ? s.lastAsSubject->next : s.firstAsSubject) = node;
    s.lastAsSubject = node;
    ++s.asSubject;
    Registration& d = registerAt(dependant);
    node->nextOfDependant = d.firstAsDependant;
    if (d.firstAsDependant)
        d.firstAsDependant->prevOfDependant = node;
    d.firstAsDependant = node;
    Node*& first = pairIndex[PairKey{subject, dependant}];
    node->nextOfPair = first;
    first = node;
}

void FDependencies::removePair(const CmObject* subject, const CmObject* dependant)
{
    auto at = pairIndex.find(PairKey{subject, dependant});
    if (at == pairIndex.end())
        return;
    Registration& s = *registrationOf(subject);
    Registration& d = *registrationOf(dependant);
    int32 visited = 0;
    for (Node* n = at->second; n; ++visited) {
        Node* next = n->nextOfPair;
        fdepUnlinkFromSubject(s, n);
        fdepUnlinkFromDependant(d, n);
        delete n;
        n = next;
    }
    cmCountElementVisits(visited);
    pairIndex.erase(at);
    if (dependant != subject)
        prune(dependant);
    prune(subject);
}

void FDependencies::removeSubjectPairs(const CmObject* subject)
{
    Registration* s = registrationOf(subject);
    if (!s || !s->firstAsSubject)
        return;
    int32 visited = 0;
    for (Node* n = s->firstAsSubject; n; ++visited) {
        Node* next = n->next;
        fdepUnlinkFromDependant(*registrationOf(n->dependant), n);
        // All copies of a pair lie in this list, so the index entry can go with the first one;
        // erasing it again for a second copy does nothing.
        pairIndex.erase(PairKey{subject, n->dependant});
        // `s` stays in use while other registrations are erased, so the registry must keep the
        // address of an entry when another one goes.
        if (n->dependant != subject)
            prune(n->dependant);
        delete n;
        n = next;
    }
    cmCountElementVisits(visited);
    // `prune` keeps an entry whose list heads are set, so they are reset before it is called.
    s->firstAsSubject = s->lastAsSubject = nullptr;
    s->asSubject = 0;
    prune(subject);
}

void FDependencies::removeDependantPairs(const CmObject* dependant)
{
    Registration* d = registrationOf(dependant);
    if (!d || !d->firstAsDependant)
        return;
    int32 visited = 0;
    for (Node* n = d->firstAsDependant; n; ++visited) {
        Node* next = n->nextOfDependant;
        fdepUnlinkFromSubject(*registrationOf(n->subject), n);
        pairIndex.erase(PairKey{n->subject, dependant});
        if (n->subject != dependant)
            prune(n->subject);
        delete n;
        n = next;
    }
    cmCountElementVisits(visited);
    d->firstAsDependant = nullptr;
    prune(dependant);
}

void FDependencies::objectGone(CmObject* object)
{
    FDependencies* manager = __atomic_load_n(&gProcessDependencies, __ATOMIC_ACQUIRE);
    // With nothing registered, the end of an object costs two atomic reads and no lock.
    if (!manager || __atomic_load_n(&manager->registeredCount, __ATOMIC_ACQUIRE) == 0)
        return;
    FScopedLock held(manager->lock);
    manager->dropObject(object);
}

void FDependencies::dropObject(CmObject* object)
{
    const Registration* r = registrationOf(object);
    if (!r)
        return;
    // The roles are noted first because removing pairs may erase the registration that `r` points
    // at.
    const bool asDependant = r->firstAsDependant != nullptr;
    const bool asSubject = r->firstAsSubject != nullptr;
    const bool queued = r->firstQueued != nullptr;
    if (asDependant) {
        for (Running* run = running; run; run = run->next)
            if (run->dependants)
                skipInRunning(*run, object);
        removeDependantPairs(object);
    }
    if (asSubject)
        removeSubjectPairs(object);
    if (queued)
        cancelDeferredLocked(object);
    // By now no running walk can reach the object anew; what may remain is an `update` that
    // another thread had already entered. Waiting lets go of the lock, so it comes after all the
    // removals.
    if (asDependant)
        waitForOtherThreads([object](const Running& run) { return run.dependants && fdepLoad(&run.calling) == object; });
    if (asSubject || queued)
        waitForOtherThreads([object](const Running& run) { return !run.dependants && run.subject == object; });
}

void FDependencies::skipInRunning(Running& r, const CmObject* dependant)
{
    // The first removal sorts the snapshot by address, so later ones need a binary search instead
    // of a pass over all slots.
    if (!r.positions) {
        r.positions = new std::vector<std::pair<CmObject*, int32>>();
        r.positions->reserve(size_t(r.count));
        for (int32 i = 0; i < r.count; ++i)
            r.positions->emplace_back(fdepLoad(&r.dependants[i]), i);
        std::sort(r.positions->begin(), r.positions->end());
        cmCountElementVisits(r.count);
    }
    // INT32_MIN sorts before every index, so the search lands on the dependant's first place. For
    // the slots A, B, A, with A at the lower address, the sorted pairs are (A, 0), (A, 2), (B, 1),
    // and removing A empties slots 0 and 2.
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
    const Registration* r = registrationOf(subject);
    return r && r->firstAsSubject;
}

int32 FDependencies::countDependents(const CmObject* subject)
{
    if (!subject)
        return 0;
    FScopedLock held(lock);
    const Registration* r = registrationOf(subject);
    return r ? r->asSubject : 0;
}

// ---- running calls

void FDependencies::pushRunning(Running& record)
{
    // The record lives on the caller's stack and must be popped before that call returns. One with
    // `dependants` set is a notification; one with null there is the delivery of a deferred
    // signal.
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
    // Calls on this thread are left out: a dependant may be removed from inside its own `update`,
    // and waiting for that would never end.
    const uint32 self = GetCurrentThreadId();
    for (;;) {
        bool waiting = false;
        for (const Running* r = running; r && !waiting; r = r->next)
            waiting = r->threadId != self && busy(*r);
        if (!waiting)
            return;
        // The other call needs the lock to take down its record. The list can change meanwhile, so
        // the search starts again from `running`, and callers must not use registration pointers
        // from before the wait.
        lock.unlock();
        Sleep(0);
        lock.lock();
    }
}

// ---- removal

bool FDependencies::removeDependent(CmObject* subject, CmObject* dependant)
{
    // One null stands for all: a null subject removes the dependant everywhere, a null dependant
    // removes all pairs of the subject. True does not mean that a pair existed.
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
        removeDependantPairs(dependant);
    } else if (!dependant) {
        removeSubjectPairs(subject);
        cancelDeferredLocked(subject);
    } else {
        removePair(subject, dependant);
        // Looked up again because `removePair` may have erased the registration.
        const Registration* r = registrationOf(subject);
        if (!r || !r->firstAsSubject)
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
    // The dependants are copied under the lock, at most `kMaxNotified` of them; one added during
    // the walk is not told of this change.
    lock.lock();
    if (const Registration* r = registrationOf(subject))
        for (Node* n = r->firstAsSubject; n && int32(collected.size()) < kMaxNotified; n = n->next)
            collected.push_back(n->dependant);
    const bool told = !collected.empty();
    if (told) {
        // The record points into `collected`, so the vector must not grow from here on.
        record.dependants = collected.data();
        record.count = int32(collected.size());
        pushRunning(record);
    }
    lock.unlock();

    for (int32 i = 0; i < record.count; ++i) {
        // The slot is read and the dependant entered in `calling` under one hold of the lock. A
        // removal on another thread therefore either empties the slot first, and the dependant is
        // skipped, or finds it in `calling` and waits.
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
        // Freed only once the record is off the list, since until then a removal on another thread
        // may still build or read it.
        delete record.positions;
    }

    bool toldComponents = false;
    if (FPlugDependencies* plug = FPlugDependencies::current())
        toldComponents = plug->notify(subject, changeCode);
    // `told` means that dependants were collected, even if all of them were struck out before
    // their turn.
    return told || toldComponents;
}

// ---- deferred signals

void FDependencies::appendDeferred(CmObject* subject, int32 code)
{
    // Each entry lies in two lists: the whole queue in order of arrival, and its subject's own, so
    // finding a code or cancelling a subject does not walk the whole queue.
    Deferred* d = new Deferred{queueTail, nullptr, nullptr, subject, code, 0};
    (queueTail ? queueTail->next : queueHead) = d;
    queueTail = d;
    ++queueLength;
    Registration& r = registerAt(subject);
    (r.lastQueued ? r.lastQueued->nextOfSubject : r.firstQueued) = d;
    r.lastQueued = d;
}

bool FDependencies::findDeferred(const CmObject* subject, int32 code)
{
    if (const Registration* r = registrationOf(subject))
        for (const Deferred* d = r->firstQueued; d; d = d->nextOfSubject)
            if (d->code == code)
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
    return queueLength;
}

void FDependencies::deferSignal(CmObject* subject, int32 changeCode)
{
    if (!subject)
        return;
    lock.lock();
    const Registration* r = registrationOf(subject);
    // With nobody to tell, nothing is queued: `changed` runs at once, after the lock is let go,
    // instead of following the delivery.
    if (!r || !r->firstAsSubject) {
        FPlugDependencies* plug = FPlugDependencies::current();
        if (!plug || !plug->hasDependents(subject)) {
            lock.unlock();
            subject->changed();
            return;
        }
    }
    // The same code asked for again before delivery keeps its first place and is told once: 3, 4,
    // 3 leaves 3 and 4.
    if (!findDeferred(subject, changeCode))
        appendDeferred(subject, changeCode);
    lock.unlock();
}

void FDependencies::cancelDeferredLocked(const CmObject* subject)
{
    // Takes entries off the queue but does not wait for a delivery already under way; the callers
    // do that afterwards, when the lock may be let go.
    Registration* r = registrationOf(subject);
    if (!r || !r->firstQueued)
        return;
    for (Deferred* d = r->firstQueued; d;) {
        Deferred* next = d->nextOfSubject;
        (d->prev ? d->prev->next : queueHead) = d->next;
        (d->next ? d->next->prev : queueTail) = d->prev;
        --queueLength;
        delete d;
        d = next;
    }
    r->firstQueued = r->lastQueued = nullptr;
    prune(subject);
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
    (entry->prev ? entry->prev->next : queueHead) = entry->next;
    (entry->next ? entry->next->prev : queueTail) = entry->prev;
    --queueLength;
    // Among its subject's entries, which are one per code.
    Registration& r = *registrationOf(entry->subject);
    Deferred* before = nullptr;
    for (Deferred* d = r.firstQueued; d != entry; d = d->nextOfSubject)
        before = d;
    (before ? before->nextOfSubject : r.firstQueued) = entry->nextOfSubject;
    if (r.lastQueued == entry)
        r.lastQueued = before;
    prune(entry->subject);
}

FDependencies::Deferred* FDependencies::takeDeliverable(CmObject* subject, uint32 call, Running& delivery,
                                                        bool& passedOver)
{
    const Registration* r = subject ? registrationOf(subject) : nullptr;
    if (subject && !r)
        return nullptr;
    for (Deferred* d = subject ? r->firstQueued : queueHead; d; d = subject ? d->nextOfSubject : d->next) {
        if (d->asideBy == call)
            continue;
        if (isNotifying(d->subject)) {
            // The subject's dependants are being told right now, so the entry stays queued, marked
            // so that this call does not come back to it. With A being notified and B behind it,
            // call 7 marks A and takes B, and its next search finds nothing.
            d->asideBy = call;
            passedOver = true;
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
    // 0 in `asideBy` means not passed over, so that number is skipped when the counter wraps.
    if (call == 0)
        call = ++deliveryCalls;
    lock.unlock();
    bool passedOver = false;
    // One entry a round, with the lock free during its signal, so a signal that a dependant queues
    // meanwhile can still be delivered by this call.
    for (;;) {
        Running delivery{nullptr, nullptr, nullptr, 0, nullptr, 0, nullptr};
        lock.lock();
        Deferred* entry = takeDeliverable(subject, call, delivery, passedOver);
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
        // Popped only after `changed`, so a cancel on another thread waits for both calls to the
        // subject.
        popRunning(delivery);
        lock.unlock();
    }
    if (!subject)
        if (FPlugDependencies* plug = FPlugDependencies::current())
            plug->deliverDeferred();
    // What this call passed over waits for the next one.
    if (!passedOver)
        return;
    FScopedLock held(lock);
    // A mark left behind would hide the entry from a later call that got the same number after a
    // wrap.
    for (Deferred* d = queueHead; d; d = d->next)
        if (d->asideBy == call)
            d->asideBy = 0;
}
