// The dependency manager: keeps the pairs (subject, dependant), calls the dependants' `update` when a
// subject signals, queues deferred signals and delivers them later in bulk. `CmObject`'s slots 14 to 17
// hand their work to the process-wide manager.
//
// Change codes: 1 the subject changed, 2 the subject is being destroyed; other codes belong to the
// classes that send them.
//
// Locking: one recursive lock, held only while the tables, the queue and the notification records are
// read or changed; `update` and `changed` always run without it, so callbacks may re-enter the manager.
// A dependant removed while a notification runs is not called by it afterwards; when the notification
// runs on another thread and is calling that very dependant, the removal waits until the call returns,
// so that a dependant may unregister in its destructor and be freed. Likewise `cancelDeferred` waits for
// a deferred delivery of the subject running on another thread.
//
// Every object's end (`CmObject::~CmObject`) drops what the process-wide manager still keeps at its
// address: its pairs as subject and as dependant and its deferred signals, without telling anyone. An
// address never registered costs one atomic read, or one hash look-up while anything is registered.
#pragma once

#include "core/CmObject.h"
#include "core/threads/FLock.h"

#include <unordered_map>
#include <utility>
#include <vector>

class FDependencies : public CmObject
{
    CM_CLASS(FDependencies, CmObject)
public:
    FDependencies();
    // Copies the pairs and the queue; running notifications stay with the original.
    FDependencies(const FDependencies& other);
    ~FDependencies();

    static CmObject* create() { return new FDependencies(); }

    // The process-wide manager, made on first use; null once it has been destroyed at exit.
    static FDependencies* instance();

    // The manager as an object keeps the slots of CmObject; its own deferSignal slot does nothing.
    using CmObject::addDependent;
    using CmObject::removeDependent;
    using CmObject::signal;
    void deferSignal(int32) override {}

    // The same pair may be registered twice and is then told twice; false when either is null.
    bool addDependent(CmObject* subject, CmObject* dependant);
    // Subject null: the dependant leaves every subject. Dependant null: the subject loses all its
    // dependants and its deferred signals. Both: every such pair goes; the subject's deferred signals go
    // with its last dependant. False when both are null.
    bool removeDependent(CmObject* subject, CmObject* dependant);
    // Tells the subject's dependants now, in registration order (at most 5000 per notification), then
    // the component dependants; true when any was told.
    bool signal(CmObject* subject, int32 changeCode);
    // Queues (subject, code) once; a subject without dependants gets its `changed` at once instead.
    void deferSignal(CmObject* subject, int32 changeCode);
    // Delivers the queued signals of the subject, or of all subjects for null: `signal`, then the
    // subject's `changed` when a dependant was told. A subject whose own notification is running is set
    // aside: its signal stays in the queue, passed over by this call, for a later one.
    void deliverDeferred(CmObject* subject = nullptr);
    // Drops every queued signal of the subject, set aside or not; once it returns no deferred signal of
    // the subject is delivered from any thread.
    void cancelDeferred(CmObject* subject);

    bool hasDependents(const CmObject* subject);
    int32 countDependents(const CmObject* subject);
    bool isQueued(const CmObject* subject, int32 changeCode);
    int32 queuedCount();

    // Called by every object's end: the process-wide manager, if it still stands, drops the object's
    // pairs and deferred signals silently, waiting like a removal for calls of it on other threads.
    static void objectGone(CmObject* object);

    enum { kBucketCount = 256, kMaxNotified = 5000 };

private:
    struct Pair
    {
        CmObject* subject;
        CmObject* dependant;
    };
    struct Bucket
    {
        Pair* pairs = nullptr;
        int32 count = 0;
        int32 capacity = 0;
    };
    struct Deferred
    {
        Deferred* next;
        CmObject* subject;
        int32 code;
        uint32 asideBy; // the delivery call that passed over it, 0 for none
    };
    // A notification or a deferred delivery that is running now. Lives on the stack of the running call.
    struct Running
    {
        Running* next;
        CmObject* subject;
        CmObject** dependants; // null for a deferred delivery
        int32 count;
        CmObject* calling; // the dependant whose update runs now
        uint32 threadId;
        // The positions of each dependant in `dependants`, ordered by dependant; made by the first removal
        // that reaches the notification, so that each removal finds its entries without a walk.
        std::vector<std::pair<CmObject*, int32>>* positions;
    };

    // What the manager keeps at one address: pairs as subject, deferred signals, and for each pair in
    // which it is the dependant the pair's subject.
    struct Registration
    {
        int32 asSubject = 0;
        int32 queued = 0;
        std::vector<CmObject*> subjects;
    };
    typedef std::unordered_map<const CmObject*, Registration> Registry;

    void pairAdded(CmObject* subject, CmObject* dependant);
    void pairRemoved(const CmObject* subject, const CmObject* dependant);
    void queuedChanged(const CmObject* subject, int32 delta);
    // Erases the entry when nothing is left at its address.
    void pruneRegistration(Registry::iterator at);
    // Lock held.
    void dropObject(CmObject* object);

    static Bucket& bucketOf(Bucket* buckets, const CmObject* subject);
    static int32 firstPairOf(const Bucket& bucket, const CmObject* subject);
    void insertPair(CmObject* subject, CmObject* dependant);
    void removePairsWhere(Bucket& bucket, const CmObject* subject, const CmObject* dependant);
    // Stops the running notification from calling the dependant (every entry of it).
    static void skipInRunning(Running& record, const CmObject* dependant);
    void appendDeferred(CmObject* subject, int32 code);
    bool findDeferred(const CmObject* subject, int32 code) const;
    void cancelDeferredLocked(const CmObject* subject);
    bool isNotifying(const CmObject* subject) const;
    void pushRunning(Running& record);
    void popRunning(Running& record);
    // Waits, with the lock held on entry and on return, until no other thread runs a call that the test
    // accepts.
    template <class Test> void waitForOtherThreads(Test busy);
    // Unlinks the first entry a delivery call may run (of the subject, when given) and enters it as a
    // running delivery; entries of subjects whose notification runs are marked as passed over by the
    // call instead. Lock held. Null when none is left.
    Deferred* takeDeliverable(CmObject* subject, uint32 call, Running& delivery);
    void removeFromQueue(Deferred* entry);

    FLock lock;
    Bucket buckets[kBucketCount];
    Deferred* queueHead;
    Deferred* queueTail;
    Running* running;
    uint32 deliveryCalls;
    Registry registry;
    int32 registeredCount; // registry's size, read without the lock by `objectGone`
};
