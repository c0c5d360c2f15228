// The process-wide dispatcher of named messages. Any thread may post a message to a receiver; the UI
// controller's loop runs the delivery passes on the main thread, which hand each message to its receiver
// in posting order. Receivers are COM-style interface pointers: a component that implements
// `FMessageHandlerInterface` gets the message's interface part, a framework object its `handleMessage`.
// The messenger also keeps receivers under names and in numbered groups.
//
// Locks: `postLock` guards the queues and their index; it is never held while a handler runs nor while
// anything is released, so an ending object may take it from its destructor. `deliveryLock` makes
// delivery passes one at a time (a nested loop's pass on the delivering thread goes in) and is taken by a
// send to a named receiver; `receiverLock` guards names and groups. They are always taken in that order:
// delivery, receiver, post. Posting, cancelling and `hasPosted` take only `postLock`, so they never wait
// for a running delivery, however long it takes (a modal loop inside a handler).
// Handlers run under the crash guard: a fault is reported and leaves no lock held and no entry behind. A
// send to a group walks a held copy of its members, without locks. The messenger holds no reference on
// waiting receivers: a component that may have messages waiting cancels them before it goes; when a
// framework object ends, the process-wide messenger drops its messages itself (as a cancel from its
// destructor would). Beside the queues an index under `postLock` finds a receiver's (or an object's)
// entries, so posting, cancelling and asking cost what they find, not the length of the queues. While a
// framework object's message is being delivered the pass holds a reference on it, so that a cancel from
// another thread that returns at once cannot free it under its running handler; an object already on
// its way out gets nothing more. A cancel that comes between the pass taking an entry and beginning its
// delivery recalls it and gives the pass's hold back itself, so that a receiver deleted right after its
// cancel (even with a plain delete, which no count stops) is never touched by the pass again.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/threads/FLock.h"

#include <vector>

class CmBTreeDictionary;
class CmLinkedList;
class FMessage;
class FMessageInterface;

// A component's receiver of posted messages.
class FMessageHandlerInterface : public FInterface
{
public:
    virtual int32 CM_COMCALL handleMessage(FMessageInterface* message) = 0;
    static const FUID iid;

protected:
    ~FMessageHandlerInterface() {}
};

// The messenger's face to components.
class FMessengerInterface : public FInterface
{
public:
    // Posts the message behind the interface (not unique), taking over the caller's reference; nothing
    // happens when the interface is not a message.
    virtual tresult CM_COMCALL post(FInterface* receiver, FInterface* message) = 0;
    // Cancels the receiver's waiting messages of the message's name, or all of them for null.
    virtual tresult CM_COMCALL cancelPosted(FInterface* receiver, FInterface* message) = 0;
    virtual bool CM_COMCALL hasPosted(FInterface* receiver) = 0;
    static const FUID iid;

protected:
    ~FMessengerInterface() {}
};

// A queue entry: the posted message (whose reference it holds) and its receiver (not counted).
class FPostedMessage : public CmObject
{
    CM_CLASS_UNREGISTERED(FPostedMessage, CmObject)
public:
    // Takes over the caller's reference on the message. The object is the framework object behind the
    // receiver (not counted), null for a component.
    FPostedMessage(FMessage* message, FInterface* receiver, CmObject* object = nullptr)
    : message(message), receiver(receiver), object(object)
    {
    }
    // Holds a reference of its own on the same message.
    FPostedMessage(const FPostedMessage& other);
    ~FPostedMessage();

    FMessage* getMessage() const { return message; }
    FInterface* getReceiver() const { return receiver; }
    CmObject* getObject() const { return object; }

private:
    friend class FMessenger;

    FMessage* message;
    FInterface* receiver;
    CmObject* object;
    // The messenger's bookkeeping, under its post lock: neighbours in the queue, among the receiver's
    // entries of that name and among the object's entries; the group of that name; the posting number.
    FPostedMessage* queueLinks[2] = {nullptr, nullptr};
    FPostedMessage* sameLinks[2] = {nullptr, nullptr};
    FPostedMessage* objectLinks[2] = {nullptr, nullptr};
    void* sameGroup = nullptr;
    uint64 serial = 0;
    bool taken = false;
};

class FMessenger : public CmObject
{
    CM_CLASS(FMessenger, CmObject)
public:
    FMessenger();
    // A new empty messenger: locks, queues and receivers are never shared.
    FMessenger(const FMessenger&);
    ~FMessenger();

    static CmObject* create() { return new FMessenger(); }

    // The process-wide messenger, made on first use; null once the application's shut-down cleared it.
    static FMessenger* instance();
    // Clears the process-wide pointer without destroying the messenger.
    static void clearInstance();

    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    // Not counted: the messenger lives as long as the process.
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
    FMessengerInterface* getInterface() { return &part; }

    // Takes over the caller's reference on the message. unique: when a message of the same name waits
    // for the receiver in the posted queue, the new one is released instead.
    void post(FInterface* receiver, FMessage* message, bool unique = false);
    void postMessage(FInterface* receiver, FMessage* message, bool unique = false) { post(receiver, message, unique); }
    // Removes the receiver's waiting messages of the message's name, or all of them for null. Never
    // waits for a delivery that is running; a message already being delivered is not recalled.
    void cancelPosted(FInterface* receiver, FMessage* message = nullptr);
    // With a receiver: a message for it waits in either queue; without: the posted queue is not empty.
    bool hasPosted(FInterface* receiver = nullptr);
    // One delivery pass: every message posted before it, in posting order. Messages posted during the
    // pass wait for the next one.
    void dispatchPosted();
    // The next pass only clears the flag.
    void skipNextDispatch();
    // While set, passes deliver nothing; answers the previous state.
    bool suspendDelivery(bool state);
    bool isDeliverySuspended() const { return suspended; }

    // False when the name is taken (the first receiver stays).
    bool registerReceiver(const char* name, CmObject* receiver);
    // Removes the name and cancels every waiting message of its receiver; false when absent.
    bool unregisterReceiver(const char* name);
    CmObject* findReceiver(const char* name);
    // The receiver's answer, 0 when no receiver has the name. The caller keeps its message. forward:
    // the network forwarder gets the name and the message first.
    int32 sendToReceiver(const char* name, FMessage* message, bool forward = false);
    // Posts the message to the named receiver (not unique), or releases it when there is none.
    void postToReceiver(const char* name, FMessage* message, bool forward = false);

    // Groups are numbered from 1 by position; removing one moves the later ones down.
    int32 createGroup();
    bool removeGroup(int32 id);
    bool addToGroup(int32 id, CmObject* receiver);
    bool removeFromGroup(int32 id, CmObject* receiver);
    int32 countGroups();
    // Sends to every member of the group as it was when the send began, in order, even when handlers
    // change the group; false when there is no such group. The caller keeps its message.
    bool sendToGroup(int32 id, FMessage* message);
    // Posts a clone to every member, then releases the message.
    void postToGroup(int32 id, FMessage* message);

    // The network messenger's entry for forwarded named messages (receiver name, message); the message
    // stays the caller's.
    typedef void (*NetworkForwarder)(const char* receiverName, FMessage* message);
    static void setNetworkForwarder(NetworkForwarder forwarder);

    // Connects the thread notifier: "threadEntry" is sent at once on the new thread, "threadFinished" is
    // posted through the process-wide messenger. Done before the program's entry runs.
    static void installThreadHooks();

    // Called as any framework object ends: the process-wide messenger, when it stands and has messages
    // for framework objects waiting, drops those for this one.
    static void objectGone(CmObject* object);

private:
    class InterfacePart : public FMessengerInterface
    {
    public:
        explicit InterfacePart(FMessenger* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        tresult CM_COMCALL post(FInterface* receiver, FInterface* message) override;
        tresult CM_COMCALL cancelPosted(FInterface* receiver, FInterface* message) override;
        bool CM_COMCALL hasPosted(FInterface* receiver) override;

    private:
        FMessenger* owner;
    };

    static void deliver(FPostedMessage* entry);
    // The front entry of the running pass, its framework object held for the delivery; null when the
    // pass has nothing left. Entries whose object is on its way out are dropped.
    FPostedMessage* takeNextDelivery(CmObject*& held);
    // False when a cancel recalled the taken entry (and gave its hold back) before its delivery began.
    bool beginDelivery(FPostedMessage* entry);
    // The group at position id - 1, or null; receiverLock held.
    CmLinkedList* groupAt(int32 id) const;
    void forward(const char* name, FMessage* message);
    // The one road of both sends: each handler in turn, under the crash guard, with no messenger lock
    // held; the last answer.
    static int32 sendToHeld(const std::vector<CmRef<CmObject>>& receivers, FMessage* message);

    struct Waiting;
    // Removes the receiver's (or, with byObject, the object's) entries, of the message's name only when
    // given: waiting ones into `removed`, those a pass took into `recalled`. postLock held.
    void collect(void* key, bool byObject, const FMessage* message, std::vector<FPostedMessage*>& removed,
                 std::vector<FPostedMessage*>& recalled);
    static void giveBack(std::vector<FPostedMessage*>& removed, std::vector<FPostedMessage*>& recalled);

    CmBTreeDictionary* receivers;
    FLock postLock;
    FLock deliveryLock;
    FLock receiverLock;
    // The posted, delivery and taken queues (a pass's entries it has not yet begun to deliver, not
    // counted) and their index; postLock.
    Waiting* waiting;
    volatile bool skipNext;
    volatile bool suspended;
    CmLinkedList* groups;
    InterfacePart part;
};
