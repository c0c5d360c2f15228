#include "core/FMessenger.h"

#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmBTreeDictionary.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmQueue.h"
#include "core/threads/CmGuard.h"
#include "core/threads/FNotifiyInThread.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/crashlog/FCrashLog.h"

#include <vector>

CM_REGISTER_CLASS(FMessenger, 0);

const FUID FMessengerInterface::iid(0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D);
const FUID FMessageHandlerInterface::iid(0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03);

namespace {

FMessenger* gProcessMessenger = nullptr;
FMessenger::NetworkForwarder gNetworkForwarder = nullptr;

// A posted message's name: a message without one counts as the empty name.
bool fmessengerSameName(const FMessage* a, const FMessage* b) { return a->isNamed(b->getName()); }

void fmessengerRelease(std::vector<FPostedMessage*>& entries)
{
    for (FPostedMessage* e : entries)
        e->decRef();
    entries.clear();
}

// Gives back a count taken with tryIncRef. The object's own count, not its COM release: singletons that
// count nothing through COM are still freed by their owners through decRef.
class FObjectCountHold
{
public:
    explicit FObjectCountHold(CmObject* object) : object(object) {}
    FObjectCountHold(const FObjectCountHold&) = delete;
    FObjectCountHold& operator=(const FObjectCountHold&) = delete;
    ~FObjectCountHold()
    {
        if (object)
            object->decRef();
    }

private:
    CmObject* object;
};

// Runs a receiver's handler under the crash guard: a fault inside it is reported and the messenger's
// locks, queues and entries are left as they were. C++ exceptions pass through.
template <class F> void fmessengerGuarded(F&& handler) { cmGuarded(handler, &showCrashMessage); }

// Removes from the queue every entry for the receiver (of the message's name only, when given).
void fmessengerCollect(CmQueue* queue, FInterface* receiver, const FMessage* message,
                       std::vector<FPostedMessage*>& out)
{
    CmLinkedListIterator it(queue);
    std::vector<FPostedMessage*> matching;
    while (!it.done()) {
        FPostedMessage* e = static_cast<FPostedMessage*>(it.next());
        if (e->getReceiver() == receiver && (!message || fmessengerSameName(e->getMessage(), message)))
            matching.push_back(e);
    }
    for (FPostedMessage* e : matching) {
        queue->removeObject(e); // mode 0: unlinks only
        out.push_back(e);
    }
}

// The thread notifier's messages: "threadEntry" at once on the thread, "threadFinished" posted.
void fmessengerThreadEntry(CmObject* target, int32 id)
{
    if (!FMessenger::instance())
        return;
    CmRef<FMessage> message = CmRef<FMessage>::adopt(new FMessage("threadEntry"));
    message->setInt("id", id);
    target->handleMessage(*message);
}

void fmessengerThreadFinished(CmObject* target, int32 id)
{
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return;
    FMessage* message = new FMessage("threadFinished");
    message->setInt("id", id);
    messenger->post(target, message, false);
}

// Installed before the program's entry runs, wherever the messenger is part of the program.
const bool kThreadHooksInstalled = [] {
    FMessenger::installThreadHooks();
    return true;
}();

// Components reach the messenger through the host; null once the pointer was cleared at shut-down.
FInterface* fmessengerHostGetter()
{
    FMessenger* messenger = FMessenger::instance();
    return messenger ? messenger->getInterface() : nullptr;
}

void fmessengerRegisterHostClass() { registerHostClass(FMessengerInterface::iid.bytes(), &fmessengerHostGetter); }

const FHostClassRegistrar fmessengerRegistrar(&fmessengerRegisterHostClass);

} // namespace

// ---- entries

FPostedMessage::FPostedMessage(const FPostedMessage& other)
: CmObject(other), message(other.message), receiver(other.receiver), object(other.object)
{
    if (message)
        message->incRef();
}

FPostedMessage::~FPostedMessage()
{
    if (message)
        message->decRef();
}

// ---- the messenger

FMessenger* FMessenger::instance()
{
    static FMessenger* const made = [] {
        static FMessenger messenger;
        gProcessMessenger = &messenger;
        return &messenger;
    }();
    (void)made;
    return __atomic_load_n(&gProcessMessenger, __ATOMIC_ACQUIRE);
}

void FMessenger::clearInstance()
{
    instance();
    __atomic_store_n(&gProcessMessenger, nullptr, __ATOMIC_RELEASE);
}

void FMessenger::setNetworkForwarder(NetworkForwarder forwarder) { gNetworkForwarder = forwarder; }

void FMessenger::installThreadHooks()
{
    FNotifiyInThread::setMessengerHooks(&fmessengerThreadEntry, &fmessengerThreadFinished);
}

FMessenger::FMessenger()
: receivers(new CmBTreeDictionary(3)), postLock("FLock"), deliveryLock("FLock"), receiverLock("FLock"),
  postedQueue(new CmQueue()), deliveryQueue(new CmQueue()), takenQueue(new CmQueue()), skipNext(false),
  suspended(false), groups(nullptr), part(this)
{
}

FMessenger::FMessenger(const FMessenger& other) : FMessenger() { (void)other; }

FMessenger::~FMessenger()
{
    if (gProcessMessenger == this)
        gProcessMessenger = nullptr;
    if (groups)
        groups->decRef();
    // The stored names go with the table; receivers are not counted.
    std::vector<CmObject*> names;
    CmBTreeIterator it(receivers);
    while (!it.done())
        names.push_back(static_cast<CmAssociation*>(it.next())->getKey());
    receivers->decRef();
    for (CmObject* n : names)
        n->decRef();
    // Entries still waiting are released with their queues.
    postedQueue->setOwnership(CmContainer::kOwnsElements);
    deliveryQueue->setOwnership(CmContainer::kOwnsElements);
    postedQueue->decRef();
    deliveryQueue->decRef();
    takenQueue->decRef();
}

tresult CM_COMCALL FMessenger::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (FUID::equal(iidBytes, FMessengerInterface::iid.bytes())) {
        addRef();
        *obj = &part;
        return kResultOk;
    }
    return CmObject::queryInterface(iidBytes, obj);
}

// ---- posting and delivery

void FMessenger::post(FInterface* receiver, FMessage* message, bool unique)
{
    if (!message)
        return;
    if (!receiver) {
        message->decRef();
        return;
    }
    // Asked here, on the posting thread that knows the receiver alive, never while a pass holds it.
    CmObject* object = castInterface(receiver, "CmObject");
    bool duplicate = false;
    postLock.lock();
    if (unique) {
        CmLinkedListIterator it(postedQueue);
        while (!duplicate && !it.done()) {
            FPostedMessage* e = static_cast<FPostedMessage*>(it.next());
            duplicate = e->getReceiver() == receiver && fmessengerSameName(e->getMessage(), message);
        }
    }
    if (!duplicate)
        postedQueue->enqueue(new FPostedMessage(message, receiver, object));
    postLock.unlock();
    // Released outside the lock: a message's values may run any destructor.
    if (duplicate)
        message->decRef();
}

void FMessenger::cancelPosted(FInterface* receiver, FMessage* message)
{
    std::vector<FPostedMessage*> removed;
    std::vector<FPostedMessage*> recalled; // still the pass's entries; only their holds are given back here
    postLock.lock();
    if (!postedQueue->isEmpty() || !deliveryQueue->isEmpty() || !takenQueue->isEmpty()) {
        fmessengerCollect(postedQueue, receiver, message, removed);
        fmessengerCollect(deliveryQueue, receiver, message, removed);
        fmessengerCollect(takenQueue, receiver, message, recalled);
    }
    postLock.unlock();
    for (FPostedMessage* e : recalled)
        if (CmObject* object = e->getObject())
            object->decRef();
    fmessengerRelease(removed);
}

bool FMessenger::hasPosted(FInterface* receiver)
{
    if (!receiver) {
        FScopedLock held(postLock);
        return !postedQueue->isEmpty();
    }
    FScopedLock posting(postLock);
    for (CmQueue* queue : {postedQueue, deliveryQueue}) {
        CmLinkedListIterator it(queue);
        while (!it.done())
            if (static_cast<FPostedMessage*>(it.next())->getReceiver() == receiver)
                return true;
    }
    return false;
}

void FMessenger::deliver(FPostedMessage* entry)
{
    FInterface* receiver = entry->getReceiver();
    FMessage* message = entry->getMessage();
    void* handler = nullptr;
    if (receiver->queryInterface(FMessageHandlerInterface::iid.bytes(), &handler) == kResultOk && handler) {
        FMessageHandlerInterface* h = static_cast<FMessageHandlerInterface*>(handler);
        h->handleMessage(message->getInterface());
        h->release();
        return;
    }
    if (CmObject* object = castInterface(receiver, "CmObject"))
        object->handleMessage(*message);
}

void FMessenger::dispatchPosted()
{
    if (suspended)
        return;
    if (skipNext) {
        skipNext = false;
        return;
    }
    {
        // Entries left in the delivery queue by a handler that threw go out with the next delivery.
        FScopedLock held(postLock);
        if (postedQueue->isEmpty() && deliveryQueue->isEmpty())
            return;
    }
    FScopedLock delivery(deliveryLock);
    postLock.lock();
    while (CmObject* e = postedQueue->dequeue())
        deliveryQueue->enqueue(e);
    postLock.unlock();
    CmObject* object = nullptr;
    while (FPostedMessage* entry = takeNextDelivery(object)) {
        // Both released when a handler throws, too.
        CmRef<FPostedMessage> held = CmRef<FPostedMessage>::adopt(entry);
        if (!beginDelivery(entry))
            continue; // recalled: the cancel gave the hold back, and the receiver may be gone
        FObjectCountHold receiver(object);
        fmessengerGuarded([entry] { deliver(entry); });
    }
}

FPostedMessage* FMessenger::takeNextDelivery(CmObject*& held)
{
    std::vector<FPostedMessage*> going;
    FPostedMessage* entry = nullptr;
    held = nullptr;
    postLock.lock();
    while (!entry && (entry = static_cast<FPostedMessage*>(deliveryQueue->dequeue()))) {
        CmObject* object = entry->getObject();
        if (object && !object->tryIncRef()) {
            going.push_back(entry); // its destructor is waiting to cancel it
            entry = nullptr;
        } else {
            held = object;
            takenQueue->enqueue(entry);
        }
    }
    postLock.unlock();
    fmessengerRelease(going);
    return entry;
}

bool FMessenger::beginDelivery(FPostedMessage* entry)
{
    FScopedLock held(postLock);
    return takenQueue->removeObject(entry); // mode 0: unlinks only
}

void FMessenger::skipNextDispatch() { skipNext = true; }

bool FMessenger::suspendDelivery(bool state)
{
    bool previous = suspended;
    suspended = state;
    return previous;
}

// ---- named receivers

bool FMessenger::registerReceiver(const char* name, CmObject* receiver)
{
    if (!name || !receiver)
        return false;
    FScopedLock held(receiverLock);
    CmString* key = new CmString(name);
    if (receivers->insert(key, receiver))
        return true;
    key->decRef();
    return false;
}

bool FMessenger::unregisterReceiver(const char* name)
{
    if (!name)
        return false;
    CmObject* receiver = nullptr;
    {
        FScopedLock held(receiverLock);
        CmString probe(name);
        CmAssociation* entry = receivers->findAssociation(&probe);
        if (!entry)
            return false;
        receiver = entry->getValue();
        CmObject* key = entry->getKey();
        receivers->remove(&probe);
        key->decRef();
    }
    // Cancelled once the receiver table is free again: the delivery lock is never taken under it.
    cancelPosted(receiver, nullptr);
    return true;
}

CmObject* FMessenger::findReceiver(const char* name)
{
    if (!name)
        return nullptr;
    FScopedLock held(receiverLock);
    CmString probe(name);
    return receivers->lookup(&probe);
}

void FMessenger::forward(const char* name, FMessage* message)
{
    if (NetworkForwarder forwarder = gNetworkForwarder)
        forwarder(name, message);
}

int32 FMessenger::sendToReceiver(const char* name, FMessage* message, bool forwardIt)
{
    if (!name || !message)
        return 0;
    std::vector<CmRef<CmObject>> receiver;
    {
        FScopedLock held(receiverLock);
        CmString probe(name);
        // One on its way out (its destructor waits to unregister it) gets nothing and is not counted again.
        CmRef<CmObject> found = CmRef<CmObject>::ifStanding(receivers->lookup(&probe));
        if (!found)
            return 0;
        receiver.push_back(std::move(found));
        if (forwardIt)
            forward(name, message);
    }
    return sendToHeld(receiver, message);
}

int32 FMessenger::sendToHeld(const std::vector<CmRef<CmObject>>& receivers, FMessage* message)
{
    // Each receiver is held while its handler runs, and no lock of the messenger is: a handler that runs a
    // modal loop or waits for another thread holds up no other send or delivery.
    int32 answer = 0;
    for (const CmRef<CmObject>& receiver : receivers) {
        CmObject* target = receiver.get();
        fmessengerGuarded([&answer, target, message] { answer = target->handleMessage(*message); });
    }
    return answer;
}

void FMessenger::postToReceiver(const char* name, FMessage* message, bool forwardIt)
{
    if (!message)
        return;
    CmObject* receiver = nullptr;
    {
        FScopedLock held(receiverLock);
        if (name) {
            CmString probe(name);
            receiver = receivers->lookup(&probe);
        }
        if (receiver) {
            if (forwardIt)
                forward(name, message);
            post(receiver, message, false);
            return;
        }
    }
    message->decRef();
}

// ---- groups

CmLinkedList* FMessenger::groupAt(int32 id) const
{
    if (!groups || id < 1 || id > groups->getCount())
        return nullptr;
    return static_cast<CmLinkedList*>(groups->at(id - 1));
}

int32 FMessenger::createGroup()
{
    FScopedLock held(receiverLock);
    if (!groups) {
        groups = new CmLinkedList();
        groups->setOwnership(CmContainer::kOwnsElements);
    }
    groups->append(new CmLinkedList());
    return groups->getCount();
}

int32 FMessenger::countGroups()
{
    FScopedLock held(receiverLock);
    return groups ? groups->getCount() : 0;
}

bool FMessenger::removeGroup(int32 id)
{
    CmLinkedList* group = nullptr;
    {
        FScopedLock held(receiverLock);
        group = groupAt(id);
        if (!group)
            return false;
        groups->setOwnership(CmContainer::kReferOnly);
        groups->removeObject(group);
        groups->setOwnership(CmContainer::kOwnsElements);
    }
    group->decRef();
    return true;
}

bool FMessenger::addToGroup(int32 id, CmObject* receiver)
{
    FScopedLock held(receiverLock);
    CmLinkedList* group = groupAt(id);
    return group && group->append(receiver);
}

bool FMessenger::removeFromGroup(int32 id, CmObject* receiver)
{
    FScopedLock held(receiverLock);
    CmLinkedList* group = groupAt(id);
    return group && group->removeObject(receiver);
}

bool FMessenger::sendToGroup(int32 id, FMessage* message)
{
    // The members as they are now, those still standing held: handlers may change or remove the group,
    // and a member whose last reference is gone gets nothing.
    std::vector<CmRef<CmObject>> members;
    {
        FScopedLock held(receiverLock);
        CmLinkedList* group = groupAt(id);
        if (!group)
            return false;
        if (!message)
            return true;
        members = cmHeldCopy<CmObject>(*group);
    }
    sendToHeld(members, message);
    return true;
}

void FMessenger::postToGroup(int32 id, FMessage* message)
{
    if (!message)
        return;
    {
        FScopedLock held(receiverLock);
        if (CmLinkedList* group = groupAt(id)) {
            CmLinkedListIterator it(group);
            while (!it.done())
                post(it.next(), static_cast<FMessage*>(message->clone()), false);
        }
    }
    message->decRef();
}

// ---- the component view

tresult CM_COMCALL FMessenger::InterfacePart::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    return owner->queryInterface(iidBytes, obj);
}

tresult CM_COMCALL FMessenger::InterfacePart::post(FInterface* receiver, FInterface* message)
{
    FMessage* m = FMessage::fromInterface(message);
    if (!m)
        return kResultFalse;
    owner->post(receiver, m, false);
    return kResultOk;
}

tresult CM_COMCALL FMessenger::InterfacePart::cancelPosted(FInterface* receiver, FInterface* message)
{
    owner->cancelPosted(receiver, FMessage::fromInterface(message));
    return kResultOk;
}

bool CM_COMCALL FMessenger::InterfacePart::hasPosted(FInterface* receiver) { return owner->hasPosted(receiver); }
