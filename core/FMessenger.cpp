#include "core/FMessenger.h"

#include "core/CmClassRecord.h"
#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "core/containers/CmBTreeDictionary.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNameIndex.h"
#include "core/containers/CmNodeSteps.h"
#include "core/threads/CmGuard.h"
#include "core/threads/FNotifiyInThread.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/crashlog/FCrashLog.h"

#include <string>
#include <unordered_map>
#include <vector>

CM_REGISTER_CLASS(FMessenger, 0);

const FUID FMessengerInterface::iid(0xC3BB1A7E, 0x4A0042AB, 0x95143F8E, 0x6042499D);
const FUID FMessageHandlerInterface::iid(0x47082185, 0x6D5D4217, 0x928DE11D, 0xB0418A03);

namespace {

FMessenger* gProcessMessenger = nullptr;
// The process-wide messenger from its making to its end, also once the shut-down cleared the pointer.
FMessenger* gStandingMessenger = nullptr;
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

// ---- the queues and their index

// The three queues in posting order, and beside them each receiver's entries by name (ASCII case folded,
// so that one key serves both case modes; a walk compares in the current mode) and each framework
// object's entries. Every entry in a queue is in the index and no other. The posted queue holds the
// entries numbered after the fence: a pass moves it whole behind the delivery queue and raises the fence.
struct FMessenger::Waiting
{
    typedef FPostedMessage* Links[2];
    typedef Links FPostedMessage::*Road;

    struct Chain
    {
        FPostedMessage* first = nullptr;
        FPostedMessage* last = nullptr;
    };
    struct Receiver;
    struct Same
    {
        Chain chain;
        Receiver* owner = nullptr;
        const std::string* key = nullptr;
    };
    struct Receiver
    {
        FInterface* key = nullptr;
        int32 waiting = 0; // in the posted or delivery queue
        std::unordered_map<std::string, Same> names;
    };

    Chain posted, delivery, taken;
    std::unordered_map<FInterface*, Receiver> receivers;
    std::unordered_map<CmObject*, Chain> objects;
    uint64 lastSerial = 0;
    uint64 fence = 0;
    int32 objectEntries = 0; // entries with a framework object; read without the lock by `objectGone`

    static void link(Chain& chain, FPostedMessage* e, Road road)
    {
        Links& l = e->*road;
        l[0] = chain.last;
        l[1] = nullptr;
        if (chain.last)
            (chain.last->*road)[1] = e;
        else
            chain.first = e;
        chain.last = e;
    }

    static void unlink(Chain& chain, FPostedMessage* e, Road road)
    {
        Links& l = e->*road;
        if (l[0])
            (l[0]->*road)[1] = l[1];
        else
            chain.first = l[1];
        if (l[1])
            (l[1]->*road)[0] = l[0];
        else
            chain.last = l[0];
        l[0] = l[1] = nullptr;
    }

    static Same* sameOf(const FPostedMessage* e) { return static_cast<Same*>(e->sameGroup); }

    Chain& queueOf(const FPostedMessage* e) { return e->taken ? taken : e->serial > fence ? posted : delivery; }

    void add(FPostedMessage* e)
    {
        e->serial = ++lastSerial;
        link(posted, e, &FPostedMessage::queueLinks);
        Receiver& r = receivers[e->receiver];
        r.key = e->receiver;
        ++r.waiting;
        auto named = r.names.emplace(CmNameIndex::keyOf(e->message->getName()), Same()).first;
        Same& same = named->second;
        same.owner = &r;
        same.key = &named->first;
        link(same.chain, e, &FPostedMessage::sameLinks);
        e->sameGroup = &same;
        if (e->object) {
            link(objects[e->object], e, &FPostedMessage::objectLinks);
            __atomic_add_fetch(&objectEntries, 1, __ATOMIC_RELEASE);
        }
    }

    // Unlinks the entry from its queue and the index.
    void forget(FPostedMessage* e)
    {
        Same* same = sameOf(e);
        Receiver* r = same->owner;
        if (!e->taken)
            --r->waiting;
        unlink(queueOf(e), e, &FPostedMessage::queueLinks);
        e->taken = false;
        e->sameGroup = nullptr;
        unlink(same->chain, e, &FPostedMessage::sameLinks);
        if (!same->chain.first) {
            r->names.erase(r->names.find(*same->key));
            if (r->names.empty())
                receivers.erase(receivers.find(r->key));
        }
        if (e->object) {
            auto found = objects.find(e->object);
            unlink(found->second, e, &FPostedMessage::objectLinks);
            if (!found->second.first)
                objects.erase(found);
            __atomic_sub_fetch(&objectEntries, 1, __ATOMIC_RELEASE);
        }
    }

    // From the front of the delivery queue to the taken ones.
    void take(FPostedMessage* e)
    {
        unlink(delivery, e, &FPostedMessage::queueLinks);
        link(taken, e, &FPostedMessage::queueLinks);
        e->taken = true;
        --sameOf(e)->owner->waiting;
    }

    // The posted queue goes whole behind the delivery queue.
    void startPass()
    {
        if (posted.first) {
            if (delivery.last) {
                delivery.last->queueLinks[1] = posted.first;
                posted.first->queueLinks[0] = delivery.last;
            } else {
                delivery.first = posted.first;
            }
            delivery.last = posted.last;
            posted = Chain();
        }
        fence = lastSerial;
    }

    // A message of that name waits for the receiver in the posted queue: the receiver's latest entries of
    // the folded name, back to the first that left the posted queue.
    bool postedNamed(FInterface* receiver, const FMessage* message) const
    {
        auto r = receivers.find(receiver);
        if (r == receivers.end())
            return false;
        auto same = r->second.names.find(CmNameIndex::keyOf(message->getName()));
        if (same == r->second.names.end())
            return false;
        int32 visited = 0;
        bool found = false;
        for (FPostedMessage* e = same->second.chain.last; !found && e && e->serial > fence; e = e->sameLinks[0]) {
            ++visited;
            found = fmessengerSameName(e->message, message);
        }
        cmCountElementVisits(visited);
        return found;
    }

    // The receiver's (or the object's) entries, of the message's name only when given.
    void find(void* key, bool byObject, const FMessage* message, std::vector<FPostedMessage*>& found) const
    {
        int32 visited = 0;
        auto gather = [&](FPostedMessage* e, Road road) {
            for (; e; e = (e->*road)[1]) {
                ++visited;
                if (!message || fmessengerSameName(e->message, message))
                    found.push_back(e);
            }
        };
        if (byObject) {
            auto chain = objects.find(static_cast<CmObject*>(key));
            if (chain != objects.end())
                gather(chain->second.first, &FPostedMessage::objectLinks);
        } else {
            auto r = receivers.find(static_cast<FInterface*>(key));
            if (r != receivers.end()) {
                if (message) {
                    auto same = r->second.names.find(CmNameIndex::keyOf(message->getName()));
                    if (same != r->second.names.end())
                        gather(same->second.chain.first, &FPostedMessage::sameLinks);
                } else {
                    for (const auto& same : r->second.names)
                        gather(same.second.chain.first, &FPostedMessage::sameLinks);
                }
            }
        }
        cmCountElementVisits(visited);
    }
};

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
        __atomic_store_n(&gStandingMessenger, &messenger, __ATOMIC_RELEASE);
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
  waiting(new Waiting()), skipNext(false),
  suspended(false), groups(nullptr), part(this)
{
}

FMessenger::FMessenger(const FMessenger& other) : FMessenger() { (void)other; }

FMessenger::~FMessenger()
{
    if (gProcessMessenger == this)
        gProcessMessenger = nullptr;
    if (__atomic_load_n(&gStandingMessenger, __ATOMIC_ACQUIRE) == this)
        __atomic_store_n(&gStandingMessenger, nullptr, __ATOMIC_RELEASE);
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
    // Entries still waiting are released; taken ones are their pass's.
    std::vector<FPostedMessage*> left;
    for (const Waiting::Chain* queue : {&waiting->posted, &waiting->delivery})
        for (FPostedMessage* e = queue->first; e; e = e->queueLinks[1])
            left.push_back(e);
    while (FPostedMessage* e = waiting->taken.first)
        waiting->forget(e);
    for (FPostedMessage* e : left)
        waiting->forget(e);
    fmessengerRelease(left);
    delete waiting;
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
    FPostedMessage* entry = new FPostedMessage(message, receiver, object);
    postLock.lock();
    const bool duplicate = unique && waiting->postedNamed(receiver, message);
    if (!duplicate)
        waiting->add(entry);
    postLock.unlock();
    // Released outside the lock: a message's values may run any destructor.
    if (duplicate)
        entry->decRef();
}

void FMessenger::collect(void* key, bool byObject, const FMessage* message, std::vector<FPostedMessage*>& removed,
                         std::vector<FPostedMessage*>& recalled)
{
    std::vector<FPostedMessage*> found;
    waiting->find(key, byObject, message, found);
    for (FPostedMessage* e : found) {
        (e->taken ? recalled : removed).push_back(e);
        waiting->forget(e);
    }
}

void FMessenger::giveBack(std::vector<FPostedMessage*>& removed, std::vector<FPostedMessage*>& recalled)
{
    // Recalled entries are still the pass's: only their holds are given back here.
    for (FPostedMessage* e : recalled)
        if (CmObject* object = e->getObject())
            object->decRef();
    recalled.clear();
    fmessengerRelease(removed);
}

void FMessenger::objectGone(CmObject* object)
{
    FMessenger* messenger = __atomic_load_n(&gStandingMessenger, __ATOMIC_ACQUIRE);
    if (!messenger || __atomic_load_n(&messenger->waiting->objectEntries, __ATOMIC_ACQUIRE) == 0)
        return;
    std::vector<FPostedMessage*> removed, recalled;
    messenger->postLock.lock();
    messenger->collect(object, true, nullptr, removed, recalled);
    messenger->postLock.unlock();
    giveBack(removed, recalled);
}

void FMessenger::cancelPosted(FInterface* receiver, FMessage* message)
{
    std::vector<FPostedMessage*> removed, recalled;
    postLock.lock();
    collect(receiver, false, message, removed, recalled);
    postLock.unlock();
    giveBack(removed, recalled);
}

bool FMessenger::hasPosted(FInterface* receiver)
{
    FScopedLock held(postLock);
    if (!receiver)
        return waiting->posted.first != nullptr;
    auto r = waiting->receivers.find(receiver);
    return r != waiting->receivers.end() && r->second.waiting > 0;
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
        if (!waiting->posted.first && !waiting->delivery.first)
            return;
    }
    FScopedLock delivery(deliveryLock);
    postLock.lock();
    waiting->startPass();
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
    while (!entry && (entry = waiting->delivery.first)) {
        CmObject* object = entry->getObject();
        if (object && !object->tryIncRef()) {
            waiting->forget(entry);
            going.push_back(entry); // its destructor is on its way
            entry = nullptr;
        } else {
            held = object;
            waiting->take(entry);
        }
    }
    postLock.unlock();
    fmessengerRelease(going);
    return entry;
}

bool FMessenger::beginDelivery(FPostedMessage* entry)
{
    FScopedLock held(postLock);
    if (!entry->taken)
        return false;
    waiting->forget(entry);
    return true;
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
