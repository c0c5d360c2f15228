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

    enum { kMaxNotified = 5000 };

private:
    // One registration of a pair; a pair registered twice has two. Each is linked into the subject's
    // registrations (in registration order), the dependant's and those of the same pair, so that a
    // removal reaches what it removes without a walk over the others.
    struct Node
    {
        CmObject* subject;
        CmObject* dependant;
        Node* prev;
        Node* next;
        Node* prevOfDependant;
        Node* nextOfDependant;
        Node* nextOfPair;
    };
    // A queued signal: in the queue (arrival order) and among its subject's entries (the same order).
    struct Deferred
    {
        Deferred* prev;
        Deferred* next;
        Deferred* nextOfSubject;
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

    // What the manager keeps at one address: its registrations as subject and as dependant and its
    // queued signals. Erased when nothing is left.
    struct Registration
    {
        Node* firstAsSubject = nullptr;
        Node* lastAsSubject = nullptr;
        int32 asSubject = 0;
        Node* firstAsDependant = nullptr;
        Deferred* firstQueued = nullptr;
        Deferred* lastQueued = nullptr;
    };
    typedef std::unordered_map<const CmObject*, Registration> Registry;
    struct PairKey
    {
        const CmObject* subject;
        const CmObject* dependant;
        bool operator==(const PairKey& other) const { return subject == other.subject && dependant == other.dependant; }
    };
    struct PairHash
    {
        size_t operator()(const PairKey& key) const;
    };
    // The first registration of each pair.
    typedef std::unordered_map<PairKey, Node*, PairHash> PairIndex;

    Registration* registrationOf(const CmObject* object);
    Registration& registerAt(const CmObject* object);
    // Erases the address's entry when nothing is left at it.
    void prune(const CmObject* object);
    // Lock held.
    void dropObject(CmObject* object);

    void insertPair(CmObject* subject, CmObject* dependant);
    // Every registration of the pair, of the subject, or of the dependant.
    void removePair(const CmObject* subject, const CmObject* dependant);
    void removeSubjectPairs(const CmObject* subject);
    void removeDependantPairs(const CmObject* dependant);
    // Stops the running notification from calling the dependant (every entry of it).
    static void skipInRunning(Running& record, const CmObject* dependant);
    void appendDeferred(CmObject* subject, int32 code);
    bool findDeferred(const CmObject* subject, int32 code);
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
    Deferred* takeDeliverable(CmObject* subject, uint32 call, Running& delivery, bool& passedOver);
    void removeFromQueue(Deferred* entry);

    FLock lock;
    Registry registry;
    PairIndex pairIndex;
    Deferred* queueHead;
    Deferred* queueTail;
    int32 queueLength;
    Running* running;
    uint32 deliveryCalls;
    int32 registeredCount; // registry's size, read without the lock by `objectGone`
};
