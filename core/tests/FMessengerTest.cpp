// The messenger: posting and delivery passes, unique posting, skipping and suspending passes,
// cancelling, component receivers, named receivers and groups, the component interface, receiver ids,
// the thread notifier's messages, threads that post, cancel and signal while the main thread runs the UI
// loop's delivery calls, framework receivers that end without cancelling, and work that grows with the
// waiting messages.
#include "core/CmClassRecord.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmTestWaitUntil.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/FPlugDependencies.h"
#include "core/FReceiver.h"
#include "core/tests/CmTripwireTestSupport.h"
#include "core/threads/FNotifiyInThread.h"
#include "core/threads/FThread.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/crashlog/FCrashLog.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace {

// Records "receiver:message" for each message it handles; a hook may act from inside the handler.
class MsgReceiver : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgReceiver, CmObject)
public:
    explicit MsgReceiver(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
    int32 handleMessage(FMessage& message) override
    {
        log->push_back(name + ":" + message.getName() + (message.hasAttribute("n") ? std::to_string(message.getInt("n")) : ""));
        threadId = GetCurrentThreadId();
        if (onMessage)
            onMessage(message);
        return answer;
    }
    std::string name;
    std::vector<std::string>* log;
    std::function<void(FMessage&)> onMessage;
    int32 answer = 1;
    uint32 threadId = 0;
};

// A component receiver: only COM entries and the handler interface.
class MsgComponentHandler : public FMessageHandlerInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, FMessageHandlerInterface::iid.bytes()) || FUID::equal(iid, FInterface::iid.bytes())) {
            addRef();
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return uint32(++count); }
    uint32 CM_COMCALL release() override { return uint32(--count); }
    int32 CM_COMCALL handleMessage(FMessageInterface* message) override
    {
        received = message;
        names.push_back(message->getName());
        return 1;
    }
    int32 count = 1;
    FMessageInterface* received = nullptr;
    std::vector<std::string> names;
};

// Answers no interface at all.
class MsgDeaf : public FInterface
{
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
};

FMessage* msgMake(const char* name, int32 n = -1)
{
    FMessage* m = new FMessage(name);
    if (n >= 0)
        m->setInt("n", n);
    return m;
}

typedef std::vector<std::string> MsgLog;

struct MessengerTest : ::testing::Test
{
    CmRef<FMessenger> messenger = CmRef<FMessenger>::adopt(new FMessenger());
    MsgLog log;
    MsgReceiver a{"A", &log}, b{"B", &log};
};

} // namespace

TEST_F(MessengerTest, PassesDeliverInPostingOrder)
{
    messenger->post(&a, msgMake("First"));
    messenger->post(&b, msgMake("Other"));
    messenger->post(&a, msgMake("Second"));
    EXPECT_TRUE(log.empty()) << "posting never delivers";
    EXPECT_TRUE(messenger->hasPosted());
    EXPECT_TRUE(messenger->hasPosted(&a));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:First", "B:Other", "A:Second"}));
    EXPECT_FALSE(messenger->hasPosted());
    EXPECT_FALSE(messenger->hasPosted(&a));
    messenger->dispatchPosted();
    EXPECT_EQ(log.size(), 3u);

    // A message posted by a handler waits for the next pass.
    log.clear();
    a.onMessage = [&](FMessage& m) {
        if (m.isNamed("Ping"))
            messenger->post(&b, msgMake("Pong"));
    };
    messenger->post(&a, msgMake("Ping"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Ping"}));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Ping", "B:Pong"}));

    // Null receivers and messages are refused without leaks.
    messenger->post(nullptr, msgMake("Lost"));
    messenger->post(&a, nullptr);
    EXPECT_FALSE(messenger->hasPosted());
}

TEST_F(MessengerTest, MessagesBehindAThrowingHandlerGoOutWithTheNextPass)
{
    a.onMessage = [&](FMessage& m) {
        if (m.isNamed("Throw"))
            throw 7;
    };
    messenger->post(&a, msgMake("Throw"));
    messenger->post(&b, msgMake("Behind"));
    EXPECT_THROW(messenger->dispatchPosted(), int);
    EXPECT_EQ(log, (MsgLog{"A:Throw"}));
    // Nothing new was posted: the waiting entry alone makes the next pass deliver.
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Throw", "B:Behind"}));
}

TEST_F(MessengerTest, UniquePostingKeepsTheFirstWaitingMessage)
{
    FMessage* first = msgMake("Refresh", 1);
    FMessage* second = msgMake("Refresh", 2);
    first->incRef();
    second->incRef();
    messenger->post(&a, first, true);
    messenger->post(&a, second, true);
    EXPECT_EQ(second->getRefCount(), 1) << "the duplicate was released";
    messenger->post(&b, msgMake("Refresh", 3), true);
    messenger->post(&a, msgMake("Other", 4), true);
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Refresh1", "B:Refresh3", "A:Other4"}));
    EXPECT_EQ(first->getRefCount(), 1) << "the delivered entry gave its reference back";
    first->decRef();
    second->decRef();

    log.clear();
    messenger->post(&a, msgMake("Refresh", 5), false);
    messenger->post(&a, msgMake("Refresh", 6), false);
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Refresh5", "A:Refresh6"}));

    // Messages without name count as the empty name.
    log.clear();
    messenger->post(&a, new FMessage(), true);
    messenger->post(&a, new FMessage(""), true);
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:"}));
}

TEST_F(MessengerTest, SkippedAndSuspendedPasses)
{
    messenger->post(&a, msgMake("M"));
    messenger->skipNextDispatch();
    messenger->dispatchPosted();
    EXPECT_TRUE(log.empty());
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:M"}));

    log.clear();
    EXPECT_FALSE(messenger->suspendDelivery(true));
    EXPECT_TRUE(messenger->isDeliverySuspended());
    messenger->post(&a, msgMake("Waits"));
    messenger->dispatchPosted();
    messenger->dispatchPosted();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(messenger->hasPosted(&a));
    EXPECT_TRUE(messenger->suspendDelivery(false));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Waits"}));
}

TEST_F(MessengerTest, CancelByNameOrAll)
{
    messenger->post(&a, msgMake("Keep", 1));
    messenger->post(&a, msgMake("Drop", 2));
    messenger->post(&b, msgMake("Drop", 3));
    messenger->post(&a, msgMake("Drop", 4));
    CmRef<FMessage> probe = cmNew<FMessage>("Drop");
    messenger->cancelPosted(&a, probe);
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Keep1", "B:Drop3"}));

    log.clear();
    messenger->post(&a, msgMake("X"));
    messenger->post(&b, msgMake("Y"));
    messenger->post(&a, msgMake("Z"));
    messenger->cancelPosted(&a);
    EXPECT_FALSE(messenger->hasPosted(&a));
    EXPECT_TRUE(messenger->hasPosted(&b));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"B:Y"}));

    // A handler cancelling a receiver's messages also removes those still waiting in the running pass.
    log.clear();
    a.onMessage = [&](FMessage& m) {
        if (m.isNamed("Close"))
            messenger->cancelPosted(&b);
    };
    messenger->post(&a, msgMake("Close"));
    messenger->post(&b, msgMake("Never"));
    messenger->post(&a, msgMake("After"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Close", "A:After"}));
    messenger->cancelPosted(&a);
}

TEST_F(MessengerTest, ComponentReceiversAndTheComponentInterface)
{
    MsgComponentHandler component;
    MsgDeaf deaf;
    messenger->post(&component, msgMake("ForComponent"));
    messenger->post(&deaf, msgMake("Dropped"));
    messenger->post(&a, msgMake("ForObject"));
    messenger->dispatchPosted();
    EXPECT_EQ(component.names, (std::vector<std::string>{"ForComponent"}));
    EXPECT_EQ(component.count, 1) << "the handler interface was released";
    EXPECT_EQ(log, (MsgLog{"A:ForObject"}));

    void* obj = nullptr;
    ASSERT_EQ(messenger->queryInterface(FMessengerInterface::iid.bytes(), &obj), kResultOk);
    FMessengerInterface* face = static_cast<FMessengerInterface*>(obj);
    EXPECT_EQ(face, messenger->getInterface());
    EXPECT_EQ(messenger->addRef(), 1u);
    EXPECT_EQ(messenger->release(), 1u);

    // post through the interface takes over the reference on the message behind the interface.
    FMessage* m = msgMake("ViaInterface");
    EXPECT_EQ(face->post(&a, m->getInterface()), kResultOk);
    EXPECT_TRUE(face->hasPosted(&a));
    CmRef<FMessage> probe = cmNew<FMessage>("ViaInterface");
    EXPECT_EQ(face->cancelPosted(&a, probe->getInterface()), kResultOk);
    EXPECT_FALSE(face->hasPosted(&a));
    EXPECT_EQ(face->post(&a, &deaf), kResultFalse) << "not a message";
    face->post(&a, msgMake("Again")->getInterface());
    face->cancelPosted(&a, nullptr);
    EXPECT_FALSE(messenger->hasPosted());
}

TEST_F(MessengerTest, NamedReceivers)
{
    std::vector<std::pair<std::string, std::string>> forwarded;
    static std::vector<std::pair<std::string, std::string>>* sink;
    sink = &forwarded;
    FMessenger::setNetworkForwarder([](const char* name, FMessage* m) { sink->push_back({name, m->getName()}); });

    EXPECT_TRUE(messenger->registerReceiver("Mixer", &a));
    EXPECT_FALSE(messenger->registerReceiver("Mixer", &b)) << "the first receiver stays";
    EXPECT_TRUE(messenger->registerReceiver("Panel", &b));
    EXPECT_EQ(messenger->findReceiver("Mixer"), &a);

    a.answer = 17;
    CmRef<FMessage> m = cmNew<FMessage>("Volume");
    EXPECT_EQ(messenger->sendToReceiver("Mixer", m, false), 17);
    EXPECT_EQ(messenger->sendToReceiver("Nobody", m, true), 0);
    EXPECT_EQ(messenger->sendToReceiver("Mixer", m, true), 17);
    EXPECT_EQ(m->getRefCount(), 1) << "the caller keeps its message";
    EXPECT_EQ(forwarded, (std::vector<std::pair<std::string, std::string>>{{"Mixer", "Volume"}}));

    log.clear();
    messenger->postToReceiver("Panel", msgMake("Redraw"), true);
    messenger->postToReceiver("Nobody", msgMake("Lost"), true);
    EXPECT_EQ(forwarded.size(), 2u);
    messenger->postToReceiver("Mixer", msgMake("Queued"));
    EXPECT_TRUE(messenger->hasPosted(&a));
    // Unregistering cancels what waits for the receiver.
    EXPECT_TRUE(messenger->unregisterReceiver("Mixer"));
    EXPECT_FALSE(messenger->unregisterReceiver("Mixer"));
    EXPECT_EQ(messenger->findReceiver("Mixer"), nullptr);
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"B:Redraw"}));
    EXPECT_TRUE(messenger->registerReceiver("Mixer", &b)) << "the name is free again";
    FMessenger::setNetworkForwarder(nullptr);
}

TEST_F(MessengerTest, Groups)
{
    MsgReceiver c("C", &log);
    CmRef<FMessage> m = cmNew<FMessage>("Hello");
    EXPECT_FALSE(messenger->sendToGroup(1, m)) << "no group yet";
    EXPECT_EQ(messenger->createGroup(), 1);
    EXPECT_EQ(messenger->createGroup(), 2);
    EXPECT_EQ(messenger->createGroup(), 3);
    EXPECT_TRUE(messenger->addToGroup(1, &a));
    EXPECT_TRUE(messenger->addToGroup(2, &b));
    EXPECT_TRUE(messenger->addToGroup(2, &c));
    EXPECT_FALSE(messenger->addToGroup(4, &a));
    EXPECT_FALSE(messenger->addToGroup(0, &a));

    EXPECT_TRUE(messenger->sendToGroup(2, m));
    EXPECT_EQ(log, (MsgLog{"B:Hello", "C:Hello"}));
    EXPECT_FALSE(messenger->sendToGroup(7, m)) << "an id that names no group";
    EXPECT_TRUE(messenger->sendToGroup(3, m)) << "an empty group";
    EXPECT_EQ(m->getRefCount(), 1);

    // Removing group 1 moves the others down.
    EXPECT_TRUE(messenger->removeGroup(1));
    EXPECT_FALSE(messenger->removeGroup(3));
    EXPECT_EQ(messenger->countGroups(), 2);
    log.clear();
    messenger->sendToGroup(1, m);
    EXPECT_EQ(log, (MsgLog{"B:Hello", "C:Hello"}));

    // Posting to a group posts a copy to each member and releases the original.
    log.clear();
    FMessage* posted = msgMake("Copy", 9);
    posted->incRef();
    messenger->postToGroup(1, posted);
    EXPECT_EQ(posted->getRefCount(), 1);
    messenger->postToGroup(5, msgMake("Nowhere"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"B:Copy9", "C:Copy9"}));
    posted->decRef();

    EXPECT_TRUE(messenger->removeFromGroup(1, &b));
    EXPECT_FALSE(messenger->removeFromGroup(1, &b));
    EXPECT_FALSE(messenger->removeFromGroup(9, &c));
    log.clear();
    messenger->sendToGroup(1, m);
    EXPECT_EQ(log, (MsgLog{"C:Hello"}));
}

TEST(FReceiver, IdsAreUniqueAndReused)
{
    CmRef<FReceiver> first = cmNew<FReceiver>();
    CmRef<FReceiver> second = cmNew<FReceiver>();
    EXPECT_GE(first->getId(), 1000);
    EXPECT_NE(first->getId(), second->getId());
    EXPECT_EQ(first->compare(second), first->getId() > second->getId() ? 1 : -1);
    EXPECT_EQ(first->compare(first), 0);
    int32 freed = first->getId();
    first = nullptr;
    CmRef<FReceiver> third = cmNew<FReceiver>();
    EXPECT_EQ(third->getId(), freed) << "the lowest free id";
    CmRef<FReceiver> copy = CmRef<FReceiver>::adopt(static_cast<FReceiver*>(third->clone()));
    EXPECT_NE(copy->getId(), third->getId());
    int target = 0;
    third->setTarget(&target);
    EXPECT_EQ(third->getTarget(), &target);
    CmRef<CmObject> made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("FReceiver"));
    ASSERT_TRUE(made);
    EXPECT_GE(static_cast<FReceiver*>(made.get())->getId(), 1000);
}

TEST(FMessengerProcessWide, OneMessengerAndTheThreadNotifier)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    EXPECT_EQ(FMessenger::instance(), messenger);
    FMessenger::installThreadHooks(); // other tests may have replaced them

    MsgLog log;
    MsgReceiver target("T", &log);
    uint32 entryThread = 0;
    target.onMessage = [&](FMessage& m) {
        if (m.isNamed("threadEntry"))
            entryThread = GetCurrentThreadId();
    };
    new FNotifiyInThread(&target, "Notifier", 7, false);
    EXPECT_TRUE(testwait::until("the thread's entry and its finish", [&] { return log.size() >= 2; }, [&] {
        if (!log.empty())
            messenger->dispatchPosted();
        Sleep(1);
    }));
    EXPECT_EQ(log, (MsgLog{"T:threadEntry", "T:threadFinished"}));
    EXPECT_NE(entryThread, 0u);
    EXPECT_NE(entryThread, GetCurrentThreadId()) << "threadEntry runs on the new thread";
    EXPECT_EQ(target.threadId, GetCurrentThreadId()) << "threadFinished arrives on the delivering thread";
    EXPECT_EQ(target.getRefCount(), 1);
    messenger->cancelPosted(&target);
}

// ---- threads

namespace {

// Counts each (thread, sequence) it receives; checks per-thread order and the delivering thread.
class MsgCounting : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgCounting, CmObject)
public:
    explicit MsgCounting(int32 threads, int32 perThread) : seen(size_t(threads * perThread), 0), last(size_t(threads), -1), perThread(perThread) {}
    int32 handleMessage(FMessage& m) override
    {
        if (GetCurrentThreadId() != mainThread)
            ++wrongThread;
        if (m.isNamed("Cancelled")) {
            return 1;
        }
        int32 t = int32(m.getInt("t")), n = int32(m.getInt("n"));
        ++seen[size_t(t * perThread + n)];
        if (n <= last[size_t(t)])
            ++outOfOrder;
        last[size_t(t)] = n;
        return 1;
    }
    std::vector<int32> seen, last;
    int32 perThread;
    int32 wrongThread = 0, outOfOrder = 0;
    uint32 mainThread = GetCurrentThreadId();
};

class MsgSubject : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgSubject, CmObject)
public:
    void changed() override { changes.fetch_add(1); }
    std::atomic<int32> changes{0};
};

// A worker thread's own receiver, counted: a delivery already running when the thread cancels holds it
// until the handler returns. Counts the calls that began after the thread retired it.
class MsgRetiring : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgRetiring, CmObject)
public:
    int32 handleMessage(FMessage&) override
    {
        if (retired.load())
            late.fetch_add(1);
        return 1;
    }
    std::atomic<bool> retired{false};
    std::atomic<int32> late{0};
};

class MsgWorker : public FThread
{
public:
    MsgWorker(FMessenger* messenger, MsgCounting* receiver, MsgSubject* subject, int32 index, int32 count)
    : messenger(messenger), receiver(receiver), subject(subject), index(index), count(count)
    {
    }
    int32 run() override
    {
        // Messages for a receiver of this thread, cancelled again: after the last cancel at most the
        // one delivery already running may reach it, and it goes when the thread and that delivery end.
        auto own = cmNew<MsgRetiring>();
        for (int32 n = 0; n < count; ++n) {
            FMessage* m = new FMessage("Work");
            m->setInt("t", index);
            m->setInt("n", n);
            messenger->post(receiver, m);
            if (n % 7 == 0) {
                messenger->post(own, new FMessage("Cancelled"));
                messenger->cancelPosted(own);
            }
            if (n % 5 == 0)
                subject->deferSignal(1);
            if (n % 11 == 0)
                messenger->hasPosted(receiver);
        }
        messenger->post(own, new FMessage("Cancelled"));
        messenger->cancelPosted(own);
        own->retired.store(true);
        bool waiting = messenger->hasPosted(own);
        Sleep(20);
        return waiting || own->late.load() > 1 ? 1 : 0;
    }
    FMessenger* messenger;
    MsgCounting* receiver;
    MsgSubject* subject;
    int32 index, count;
};

// Named receivers from a worker thread: a temporary receiver registered, posted to and unregistered
// again (which cancels), and posts to a named receiver of the main thread whose
// handler sends on to another named receiver (the delivery lock, then the receiver lock).
class MsgNamedWorker : public FThread
{
public:
    MsgNamedWorker(FMessenger* messenger, int32 count) : messenger(messenger), count(count) {}
    int32 run() override
    {
        auto temp = cmNew<MsgRetiring>();
        for (int32 n = 0; n < count; ++n) {
            messenger->registerReceiver("Temp", temp);
            messenger->postToReceiver("Temp", new FMessage("Short"));
            messenger->postToReceiver("Echo", new FMessage("Echo"));
            if (n % 3 == 0)
                Sleep(0);
            messenger->unregisterReceiver("Temp");
        }
        temp->retired.store(true);
        bool waiting = messenger->hasPosted(temp);
        Sleep(20);
        return waiting || temp->late.load() > 1 ? 1 : 0;
    }
    FMessenger* messenger;
    int32 count;
};

class MsgWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgWatcher, CmObject)
public:
    void update(CmObject*, int32) override { updates.fetch_add(1); }
    std::atomic<int32> updates{0};
};

} // namespace

TEST(FMessengerThreads, PostCancelAndSignalWhileTheMainThreadDelivers)
{
    const int32 threads = 4, perThread = 1500;
    FMessenger* messenger = FMessenger::instance();
    FDependencies* deps = FDependencies::instance();
    ASSERT_TRUE(messenger && deps);
    MsgCounting receiver(threads, perThread);
    MsgSubject subject;
    MsgWatcher watcher;
    subject.addDependent(&watcher);

    // Named receivers of the main thread: "Echo" sends each message on to "Sink".
    MsgLog echoLog, sinkLog;
    MsgReceiver echo("Echo", &echoLog), sink("Sink", &sinkLog);
    echo.onMessage = [&](FMessage& m) { messenger->sendToReceiver("Sink", &m); };
    ASSERT_TRUE(messenger->registerReceiver("Echo", &echo));
    ASSERT_TRUE(messenger->registerReceiver("Sink", &sink));
    const int32 namedRounds = 300;
    MsgNamedWorker named(messenger, namedRounds);
    ASSERT_TRUE(named.start(0, "Named"));

    std::vector<MsgWorker*> workers;
    for (int32 i = 0; i < threads; ++i) {
        workers.push_back(new MsgWorker(messenger, &receiver, &subject, i, perThread));
        ASSERT_TRUE(workers.back()->start(0, "Poster"));
    }
    // The UI loop's order of delivery calls.
    auto loopStep = [&] {
        deps->deliverDeferred();
        messenger->dispatchPosted();
        deps->deliverDeferred();
    };
    DWORD started = GetTickCount();
    bool running = true;
    int32 busyPasses = 0;
    while (running) {
        if (messenger->hasPosted())
            ++busyPasses;
        loopStep();
        running = !named.waitForEnd(0);
        for (MsgWorker* w : workers)
            running = running || !w->waitForEnd(0);
        ASSERT_LT(GetTickCount() - started, testwait::kHangGuardMs) << "deadlock";
    }
    loopStep();
    for (MsgWorker* w : workers) {
        DWORD code = 0;
        GetExitCodeThread(w->getHandle(), &code);
        EXPECT_EQ(code, 0u) << "a receiver kept messages, or got more than the running one, after its cancel";
        delete w;
    }
    DWORD namedCode = 0;
    GetExitCodeThread(named.getHandle(), &namedCode);
    EXPECT_EQ(namedCode, 0u) << "a temporary receiver got more than the running message after it was unregistered";
    EXPECT_EQ(echoLog.size(), size_t(namedRounds)) << "each echo delivered once";
    EXPECT_EQ(sinkLog.size(), size_t(namedRounds));
    messenger->unregisterReceiver("Echo");
    messenger->unregisterReceiver("Sink");
    EXPECT_FALSE(messenger->hasPosted(&receiver));
    EXPECT_GT(busyPasses, 1) << "posting and delivery overlapped";
    int32 missing = 0, twice = 0;
    for (int32 s : receiver.seen) {
        missing += s == 0;
        twice += s > 1;
    }
    EXPECT_EQ(missing, 0) << "nothing lost";
    EXPECT_EQ(twice, 0) << "nothing delivered twice";
    EXPECT_EQ(receiver.outOfOrder, 0) << "posting order kept";
    EXPECT_EQ(receiver.wrongThread, 0) << "handlers run on the delivering thread";
    EXPECT_GT(watcher.updates.load(), 0);
    EXPECT_EQ(deps->isQueued(&subject, 1), false);
    subject.removeDependent(&watcher);
}

TEST(FMessengerProcessWide, ComponentsFindMessagesTheMessengerAndTheDependencyRegistry)
{
    runHostClassRegistrations();
    FInterface* made = getHostClassInstance(FMessageInterface::iid.bytes());
    ASSERT_NE(made, nullptr);
    FMessage* message = FMessage::fromInterface(made);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(made, message->getInterface());
    EXPECT_EQ(message->getRefCount(), 1) << "the caller's reference";
    FInterface* other = getHostClassInstance(FMessageInterface::iid.bytes());
    EXPECT_NE(other, made) << "a new message each time";
    made->release();
    other->release();

    EXPECT_EQ(getHostClassInstance(FMessengerInterface::iid.bytes()), FMessenger::instance()->getInterface());
    FPlugDependencies* registry = FPlugDependencies::current();
    FInterface* plug = getHostClassInstance(FPlugDependenciesInterface::iid.bytes());
    EXPECT_EQ(plug, static_cast<FInterface*>(FPlugDependencies::current()));
    if (!registry)
        FPlugDependencies::terminate();
}

namespace {

// Faults in these tests are reported without the box; the previous choice comes back afterwards.
struct QuietCrashes
{
    bool previous = FCrashLogDetail::isSilenced();
    QuietCrashes() { FCrashLogDetail::setSilenced(true); }
    ~QuietCrashes() { FCrashLogDetail::setSilenced(previous); }
};

void msgFault()
{
    volatile uintptr_t nowhere = 8;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

DWORD WINAPI msgRunWork(LPVOID p)
{
    (*static_cast<std::function<void()>*>(p))();
    return 0;
}

// A call that must not wait for a held handler ends while the handler is held, however slowly the
// machine runs; one that waits for it waits for the handler's release, which comes only after twice the
// hang guard, so the check's hang guard runs out first.
const DWORD kEndsAtOnceMs = testwait::kHangGuardMs;
const DWORD kHandlerHoldMs = 2 * testwait::kHangGuardMs;

// Runs the work on a thread of its own; true when it ended within the time.
bool msgEndsWithin(std::function<void()> work, DWORD milliseconds)
{
    auto* box = new std::function<void()>(std::move(work));
    HANDLE thread = CreateThread(nullptr, 0, &msgRunWork, box, 0, nullptr);
    bool ended = WaitForSingleObject(thread, milliseconds) == WAIT_OBJECT_0;
    CloseHandle(thread);
    if (ended)
        delete box;
    return ended;
}

} // namespace

TEST_F(MessengerTest, GroupSendsReachTheGroupAsItWasWhenHandlersChangeIt)
{
    MsgReceiver c("C", &log), d("D", &log);
    int32 group = messenger->createGroup();
    for (MsgReceiver* r : {&a, &b, &c, &d})
        messenger->addToGroup(group, r);
    // A removes a later member, then B removes the whole group.
    a.onMessage = [&](FMessage&) { messenger->removeFromGroup(group, &c); };
    b.onMessage = [&](FMessage&) { messenger->removeGroup(group); };
    CmRef<FMessage> m = cmNew<FMessage>("Hello");
    EXPECT_TRUE(messenger->sendToGroup(group, m));
    EXPECT_EQ(log, (MsgLog{"A:Hello", "B:Hello", "C:Hello", "D:Hello"}));
    EXPECT_EQ(m->getRefCount(), 1);
    EXPECT_EQ(messenger->countGroups(), 0);
    EXPECT_EQ(a.getRefCount(), 1) << "the send's hold on each member is given back";
    EXPECT_EQ(d.getRefCount(), 1);

    // Posted copies are delivered whatever the handlers do to the group.
    log.clear();
    group = messenger->createGroup();
    for (MsgReceiver* r : {&a, &b, &c})
        messenger->addToGroup(group, r);
    messenger->postToGroup(group, msgMake("Copy"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Copy", "B:Copy", "C:Copy"}));
}

TEST_F(MessengerTest, ThrowingHandlerLeavesNoEntryBehind)
{
    a.onMessage = [&](FMessage&) { throw 7; };
    FMessage* posted = msgMake("Throw");
    posted->incRef();
    messenger->post(&a, posted);
    EXPECT_THROW(messenger->dispatchPosted(), int);
    EXPECT_EQ(posted->getRefCount(), 1) << "the delivered entry and its hold on the message are gone";
    EXPECT_FALSE(messenger->hasPosted(&a));
    posted->decRef();
}

TEST_F(MessengerTest, FaultInAHandlerLeavesNoLockHeldAndNoEntryBehind)
{
    QuietCrashes quiet;
    a.onMessage = [&](FMessage& m) {
        if (m.isNamed("Fault"))
            msgFault();
    };
    FMessage* posted = msgMake("Fault");
    posted->incRef();
    messenger->post(&a, posted);
    messenger->post(&b, msgMake("Behind"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Fault", "B:Behind"})) << "the pass goes on behind the fault";
    EXPECT_EQ(posted->getRefCount(), 1);
    posted->decRef();
    // Another thread takes the delivery and receiver locks at once.
    FMessenger* shared = messenger.get();
    EXPECT_TRUE(msgEndsWithin([shared] { shared->cancelPosted(nullptr); }, kEndsAtOnceMs));

    // Sends by name and to groups.
    log.clear();
    ASSERT_TRUE(messenger->registerReceiver("Faulty", &a));
    CmRef<FMessage> fault = cmNew<FMessage>("Fault");
    EXPECT_EQ(messenger->sendToReceiver("Faulty", fault), 0);
    int32 group = messenger->createGroup();
    messenger->addToGroup(group, &a);
    messenger->addToGroup(group, &b);
    EXPECT_TRUE(messenger->sendToGroup(group, fault));
    EXPECT_EQ(log, (MsgLog{"A:Fault", "A:Fault", "B:Fault"}));
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_TRUE(msgEndsWithin([shared] { shared->findReceiver("Faulty"); shared->cancelPosted(nullptr); },
                              kEndsAtOnceMs));
}

TEST_F(MessengerTest, SendsByNameAndDeliveryPassesOnTwoThreadsTakeTheLocksInOneOrder)
{
    // Thread 1 sends by name; its handler cancels posted messages. Thread 2 runs a delivery pass whose handler sends by name (the receiver lock). Each waits a moment for the other
    // to be inside its handler.
    HANDLE inSend = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE inPass = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    FMessenger* shared = new FMessenger(); // left alone if the threads never end
    MsgReceiver* named = new MsgReceiver("N", new MsgLog());
    MsgReceiver* posted = new MsgReceiver("P", new MsgLog());
    named->onMessage = [=](FMessage& m) {
        if (!m.isNamed("FromThread"))
            return;
        SetEvent(inSend);
        WaitForSingleObject(inPass, 300);
        shared->cancelPosted(posted);
    };
    posted->onMessage = [=](FMessage&) {
        SetEvent(inPass);
        WaitForSingleObject(inSend, 300);
        CmRef<FMessage> inner = cmNew<FMessage>("FromPass");
        shared->sendToReceiver("Named", inner);
    };
    ASSERT_TRUE(shared->registerReceiver("Named", named));
    shared->post(posted, msgMake("Run"));
    bool sent = false, passed = false;
    HANDLE threads[2];
    std::function<void()> sendWork = [&] {
        CmRef<FMessage> m = cmNew<FMessage>("FromThread");
        shared->sendToReceiver("Named", m);
        sent = true;
    };
    std::function<void()> passWork = [&] {
        shared->dispatchPosted();
        passed = true;
    };
    threads[0] = CreateThread(nullptr, 0, &msgRunWork, &passWork, 0, nullptr);
    EXPECT_TRUE(testwait::signalled(inPass, "the delivery pass to be inside its handler"));
    threads[1] = CreateThread(nullptr, 0, &msgRunWork, &sendWork, 0, nullptr);
    bool ended = WaitForMultipleObjects(2, threads, TRUE, testwait::kHangGuardMs) == WAIT_OBJECT_0;
    EXPECT_TRUE(ended) << "the two threads deadlocked";
    EXPECT_TRUE(sent && passed);
    if (!ended)
        return; // the threads still use what the test made
    CloseHandle(threads[0]);
    CloseHandle(threads[1]);
    CloseHandle(inSend);
    CloseHandle(inPass);
    delete named->log;
    delete posted->log;
    shared->unregisterReceiver("Named");
    named->decRef();
    posted->decRef();
    delete shared;
}

namespace {

// A counted receiver whose handler waits until the test lets it go; it notes its own end.
class MsgBlocking : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgBlocking, CmObject)
public:
    explicit MsgBlocking(bool* gone) : gone(gone), inside(CreateEventA(nullptr, TRUE, FALSE, nullptr)), release(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~MsgBlocking()
    {
        *gone = true;
        CloseHandle(inside);
        CloseHandle(release);
    }
    int32 handleMessage(FMessage& message) override
    {
        SetEvent(inside);
        WaitForSingleObject(release, kHandlerHoldMs);
        handled.push_back(message.getName()); // still alive here
        return 1;
    }
    bool* gone;
    HANDLE inside, release;
    std::vector<std::string> handled;
};

} // namespace

TEST_F(MessengerTest, PostingCancellingAndAskingNeverWaitForARunningDelivery)
{
    bool gone = false;
    MsgBlocking* blocking = new MsgBlocking(&gone);
    FMessenger* shared = messenger.get();
    shared->post(blocking, msgMake("Long"));
    shared->post(&a, msgMake("Behind"));
    std::function<void()> pass = [shared] { shared->dispatchPosted(); };
    HANDLE passThread = CreateThread(nullptr, 0, &msgRunWork, &pass, 0, nullptr);
    ASSERT_TRUE(testwait::signalled(blocking->inside, "the long delivery to be inside its handler"));

    // The handler is running (as a modal loop would): other threads go on at once.
    MsgReceiver* bp = &b;
    EXPECT_TRUE(msgEndsWithin([shared, bp] { shared->post(bp, msgMake("Later")); }, kEndsAtOnceMs));
    bool waitsForB = false, waitsForA = true, waitsAtAll = false;
    EXPECT_TRUE(msgEndsWithin([&] { waitsForB = shared->hasPosted(bp); }, kEndsAtOnceMs)) << "hasPosted waited";
    EXPECT_TRUE(waitsForB);
    MsgReceiver* ap = &a;
    EXPECT_TRUE(msgEndsWithin([shared, ap] { shared->cancelPosted(ap); }, kEndsAtOnceMs)) << "cancelPosted waited";
    EXPECT_TRUE(msgEndsWithin([&] { waitsForA = shared->hasPosted(ap); }, kEndsAtOnceMs));
    EXPECT_FALSE(waitsForA) << "the running pass's waiting entry was cancelled";
    // A send by name from another thread runs its handler at once, beside the running pass.
    MsgLog directLog;
    MsgReceiver direct("D", &directLog);
    ASSERT_TRUE(shared->registerReceiver("Direct", &direct));
    int32 answer = 0;
    EXPECT_TRUE(msgEndsWithin([&] {
        CmRef<FMessage> m = cmNew<FMessage>("Now");
        answer = shared->sendToReceiver("Direct", m);
    }, kEndsAtOnceMs)) << "sendToReceiver waited for the running pass";
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(directLog, (MsgLog{"D:Now"}));
    shared->unregisterReceiver("Direct");
    // The last reference goes while its message is being delivered: the pass holds it.
    EXPECT_TRUE(msgEndsWithin([shared, blocking] { shared->cancelPosted(blocking); blocking->decRef(); },
                              kEndsAtOnceMs));
    EXPECT_FALSE(gone);

    SetEvent(blocking->release);
    ASSERT_TRUE(testwait::signalled(passThread, "the delivery pass to end"));
    CloseHandle(passThread);
    EXPECT_TRUE(gone) << "released by the pass once its handler returned";
    EXPECT_TRUE(log.empty()) << "the cancelled message was not delivered";
    EXPECT_TRUE(msgEndsWithin([&] { waitsAtAll = shared->hasPosted(); }, kEndsAtOnceMs));
    EXPECT_TRUE(waitsAtAll) << "posted during the pass: waits for the next one";
    shared->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"B:Later"}));
}

namespace {

// A process-wide object whose COM count counts nothing; its owner frees it through decRef.
class MsgUncounted : public MsgReceiver
{
public:
    using MsgReceiver::MsgReceiver;
    uint32 CM_COMCALL addRef() override { return 1; }
    uint32 CM_COMCALL release() override { return 1; }
};

} // namespace

TEST_F(MessengerTest, TheDeliverysHoldOnItsReceiverIsGivenBack)
{
    MsgUncounted uncounted("U", &log);
    int32 during = 0;
    uncounted.onMessage = [&](FMessage&) { during = uncounted.getRefCount(); };
    messenger->post(&uncounted, msgMake("Held"));
    messenger->post(&a, msgMake("Held"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"U:Held", "A:Held"}));
    EXPECT_EQ(during, 2) << "held while its handler runs";
    EXPECT_EQ(uncounted.getRefCount(), 1) << "a count that its COM release would not give back";
    EXPECT_EQ(a.getRefCount(), 1);
}

namespace {

// A receiver whose last reference has gone and whose destructor is on its way: it notes the call of
// destroy instead of running one, so a pass drops its messages.
class MsgLeaving : public MsgReceiver
{
public:
    using MsgReceiver::MsgReceiver;
    CmObject* destroy(uint32) override
    {
        ++destroys;
        return this;
    }
    int32 destroys = 0;
};

// Held only by a message: its end (when the pass drops the message) says so and waits for the test.
class MsgPause : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgPause, CmObject)
public:
    MsgPause(HANDLE reached, HANDLE go) : reached(reached), go(go) {}
    ~MsgPause()
    {
        SetEvent(reached);
        WaitForSingleObject(go, testwait::kHangGuardMs);
    }
    HANDLE reached, go;
};

// A receiver that cancels its messages when it goes, as receivers do.
class MsgCancelling : public MsgReceiver
{
public:
    MsgCancelling(FMessenger* messenger, const char* name, MsgLog* log) : MsgReceiver(name, log), messenger(messenger) {}
    ~MsgCancelling() { messenger->cancelPosted(this); }
    FMessenger* messenger;
};

// Stands for the memory of a deleted receiver that the heap gave to a new object: it notes every call
// that reaches it.
class MsgReused : public CmObject
{
    CM_CLASS_UNREGISTERED(MsgReused, CmObject)
public:
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        touches.fetch_add(1);
        *obj = nullptr;
        return kNoInterface;
    }
    int32 incRef() override { return touches.fetch_add(1), 1; }
    int32 decRef() override { return touches.fetch_add(1), 1; }
    int32 handleMessage(FMessage&) override { return touches.fetch_add(1), 1; }
    std::atomic<int32> touches{0};
};

} // namespace

TEST_F(MessengerTest, AReceiverDeletedOnAnotherThreadAfterThePassTookItsMessageIsNeverTouched)
{
    HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // The pass drops the leaving receiver's message right after it took the next entry, the one for R:
    // the pause in that message stops the pass there.
    MsgLeaving leaving("L", &log);
    leaving.decRef();
    ASSERT_EQ(leaving.destroys, 1);
    FMessage* dropped = msgMake("Dropped");
    dropped->setObject("Pause", new MsgPause(reached, go), true);
    messenger->post(&leaving, dropped);
    // R lives in storage of the test's own, so that its memory can be handed to another object.
    alignas(MsgCancelling) unsigned char storage[sizeof(MsgCancelling) > sizeof(MsgReused) ? sizeof(MsgCancelling)
                                                                                           : sizeof(MsgReused)];
    MsgCancelling* r = new (storage) MsgCancelling(messenger.get(), "R", &log);
    messenger->post(r, msgMake("Taken"));

    FMessenger* shared = messenger.get();
    std::function<void()> pass = [shared] { shared->dispatchPosted(); };
    HANDLE passThread = CreateThread(nullptr, 0, &msgRunWork, &pass, 0, nullptr);
    ASSERT_TRUE(testwait::signalled(reached, "the delivery pass to reach the pause"));

    // The pass has taken R's message and holds R: R is deleted here all the same, and its memory reused.
    r->~MsgCancelling();
    MsgReused* reused = new (storage) MsgReused();
    SetEvent(go);
    ASSERT_TRUE(testwait::signalled(passThread, "the delivery pass to end"));
    CloseHandle(passThread);

    EXPECT_EQ(reused->touches.load(), 0) << "the pass touched the deleted receiver";
    EXPECT_TRUE(log.empty()) << "the cancelled message was not delivered";
    EXPECT_FALSE(messenger->hasPosted());
    reused->~MsgReused();
    EXPECT_EQ(leaving.destroys, 1);
    CloseHandle(reached);
    CloseHandle(go);
}

// Both sends go one road: a receiver whose last reference has gone (its destructor has yet to unregister
// it) gets nothing and is not destroyed a second time; a receiver whose COM counting counts nothing is
// held and let go in balance; one that a handler releases during the send is not touched afterwards.
TEST_F(MessengerTest, AReceiverOnItsWayOutGetsNoSendByNameAndIsNotDestroyedAgain)
{
    struct Case
    {
        const char* name;
        bool inGroup; // sent to a group, else by name
    };
    const Case cases[] = {{"by name", false}, {"to a group", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        MsgLeaving leaving("L", &log);
        MsgUncounted single("U", &log);
        auto send = [&](const char* name, CmObject* receiver, FMessage* m) {
            if (!c.inGroup) {
                EXPECT_TRUE(messenger->registerReceiver(name, receiver));
                messenger->sendToReceiver(name, m);
                messenger->unregisterReceiver(name);
                return;
            }
            const int32 group = messenger->createGroup();
            messenger->addToGroup(group, receiver);
            EXPECT_TRUE(messenger->sendToGroup(group, m));
            messenger->removeGroup(group);
        };
        CmRef<FMessage> m = cmNew<FMessage>("Late");
        leaving.decRef(); // the last reference went
        send("Leaving", &leaving, m);
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(leaving.destroys, 1) << "destroyed once";
        EXPECT_EQ(leaving.getRefCount(), 0);

        send("Single", &single, m);
        EXPECT_EQ(log, (MsgLog{"U:Late"}));
        EXPECT_EQ(single.getRefCount(), 1) << "held and let go in balance";
        EXPECT_EQ(m->getRefCount(), 1) << "the caller keeps its message";
    }
}

TEST_F(MessengerTest, AReceiverReleasedByItsOwnHandlerIsNotTouchedAfterTheSend)
{
    struct Case
    {
        const char* name;
        bool inGroup;
        bool releasesItself; // else the first receiver releases the second one
    };
    const Case cases[] = {{"by name, itself", false, true},
                          {"in a group, itself", true, true},
                          {"in a group, the next member", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        CmTripwireSet tripwires;
        auto first = new Tripwired<MsgReceiver>("F", &log);
        auto second = new Tripwired<MsgReceiver>("S", &log);
        MsgReceiver* victim = c.releasesItself ? static_cast<MsgReceiver*>(first) : second;
        first->onMessage = [&](FMessage&) {
            // The owner lets go of it; the messenger holds on until the handler has returned.
            victim->decRef();
            victim = nullptr;
        };
        CmRef<FMessage> m = cmNew<FMessage>("Go");
        if (c.inGroup) {
            const int32 group = messenger->createGroup();
            messenger->addToGroup(group, first);
            messenger->addToGroup(group, second);
            EXPECT_TRUE(messenger->sendToGroup(group, m));
            messenger->removeGroup(group);
        } else {
            ASSERT_TRUE(messenger->registerReceiver("First", first));
            messenger->sendToReceiver("First", m);
            messenger->unregisterReceiver("First");
        }
        EXPECT_EQ(victim, nullptr) << "the release came";
        EXPECT_EQ(tripwires.ended(), 1) << "the released receiver is gone once the send is over";
        EXPECT_EQ(tripwires.touches(), 0) << "nothing touched it after it was gone";
        EXPECT_EQ(log.size(), c.inGroup ? 2u : 1u) << "a member released by another still gets the send it was in";
        (c.releasesItself ? second : first)->decRef();
    }
}

TEST_F(MessengerTest, ANestedLoopsPassDeliversInPostingOrder)
{
    MsgReceiver c("C", &log);
    a.onMessage = [&](FMessage& m) {
        if (!m.isNamed("Modal"))
            return;
        messenger->post(&c, msgMake("Inside"));
        messenger->dispatchPosted(); // the dialog's own loop
        log.push_back("closed");
    };
    messenger->post(&a, msgMake("Modal"));
    messenger->post(&b, msgMake("Queued"));
    messenger->dispatchPosted();
    EXPECT_EQ(log, (MsgLog{"A:Modal", "B:Queued", "C:Inside", "closed"}));
    EXPECT_FALSE(messenger->hasPosted());
}

// ---- framework receivers that end without cancelling

namespace {

// Storage the test owns, so that a new receiver can be made where one ended.
struct MsgSlot
{
    alignas(MsgReceiver) unsigned char bytes[sizeof(MsgReceiver)];
    MsgReceiver* make(const char* name, MsgLog* log) { return new (bytes) MsgReceiver(name, log); }
};

} // namespace

// A framework receiver ends with a message waiting and no cancel: the process-wide messenger drops the
// message, so the next object at that address gets nothing of it, a unique post to that one is not taken
// for a duplicate, and a pass that had taken the message gives its hold back to the ended one.
TEST(FMessengerProcessWide, AReceiverThatEndsWithoutCancellingLeavesNothingAtItsAddress)
{
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    messenger->dispatchPosted(); // whatever earlier tests left
    struct Road
    {
        const char* name;
        bool unique;
        bool taken; // a pass took the message before the receiver ended
    };
    const Road roads[] = {{"a posted message", false, false},
                          {"a unique message", true, false},
                          {"a message a running pass took", false, true}};
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        MsgLog log;
        MsgSlot slot;
        MsgReceiver* gone = slot.make("G", &log);
        MsgReceiver* next = nullptr;
        if (!road.taken) {
            messenger->post(gone, msgMake("Refresh"), road.unique);
            gone->destroy(0);
            next = slot.make("N", &log);
            EXPECT_FALSE(messenger->hasPosted(next));
            messenger->post(next, msgMake("Refresh", 1), road.unique);
            messenger->dispatchPosted();
            EXPECT_EQ(log, (MsgLog{"N:Refresh1"}));
        } else {
            // The pass drops a leaving receiver's message right after it took the next one, G's: the pause
            // in that message stops the pass there.
            HANDLE reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            MsgLeaving leaving("L", &log);
            leaving.decRef();
            FMessage* dropped = msgMake("Dropped");
            dropped->setObject("Pause", new MsgPause(reached, go), true);
            messenger->post(&leaving, dropped);
            messenger->post(gone, msgMake("Taken"));
            std::function<void()> pass = [messenger] { messenger->dispatchPosted(); };
            HANDLE passThread = CreateThread(nullptr, 0, &msgRunWork, &pass, 0, nullptr);
            ASSERT_TRUE(testwait::signalled(reached, "the delivery pass to reach the pause"));
            gone->destroy(0); // held by the pass, and ended all the same
            next = slot.make("N", &log);
            SetEvent(go);
            ASSERT_TRUE(testwait::signalled(passThread, "the delivery pass to end"));
            CloseHandle(passThread);
            CloseHandle(reached);
            CloseHandle(go);
            EXPECT_TRUE(log.empty());
        }
        EXPECT_EQ(next->getRefCount(), 1) << "no hold taken or given back on the new object";
        EXPECT_FALSE(messenger->hasPosted(next));
        next->destroy(0);
    }
}

// ---- work that grows with the waiting messages

namespace {

// List work as cmListWorkOf counts it, plus the elements walks visited.
template <class Run> int64_t msgWorkOf(Run&& run, int32 n)
{
    const int64 visits = cmElementVisits();
    const int64 listWork = cmListWorkOf(run, n);
    return listWork + cmElementVisits() - visits;
}

} // namespace

// n receivers with messages waiting: unique posts, cancels and receivers that end without cancelling each
// cost what they find, not a walk of the queues; what stays is delivered in posting order.
TEST(FMessengerProcessWide, PostingCancellingAndEndingCostNoWalkOfTheWaitingMessages)
{
    enum Road { kUniquePosts, kCancels, kEndings };
    struct Case
    {
        const char* name;
        Road road;
    };
    const Case cases[] = {{"each receiver posted to uniquely twice", kUniquePosts},
                          {"every other receiver cancels, last first", kCancels},
                          {"every other receiver ends without cancelling, last first", kEndings}};
    FMessenger* messenger = FMessenger::instance();
    ASSERT_NE(messenger, nullptr);
    messenger->dispatchPosted(); // whatever earlier tests left
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto work = [&](int32 n) -> int64_t {
            MsgLog log, expected;
            MsgReceiver keeper("K", &log);
            std::vector<MsgReceiver*> receivers;
            for (int32 i = 0; i < n; ++i)
                receivers.push_back(new MsgReceiver(("R" + std::to_string(i)).c_str(), &log));
            const int64_t counted = msgWorkOf([&](int32) {
                for (int32 i = 0; i < n; ++i) {
                    messenger->post(receivers[size_t(i)], msgMake("Refresh", i), c.road == kUniquePosts);
                    messenger->post(&keeper, msgMake("Keep", i));
                }
                for (int32 i = n - 1; i >= 0; --i) {
                    MsgReceiver*& r = receivers[size_t(i)];
                    if (c.road == kUniquePosts)
                        messenger->post(r, msgMake("Refresh", n + i), true);
                    else if (i % 2 == 1 && c.road == kCancels)
                        messenger->cancelPosted(r);
                    else if (i % 2 == 1) {
                        r->decRef();
                        r = nullptr;
                    }
                }
                messenger->dispatchPosted();
            }, n);
            for (int32 i = 0; i < n; ++i) {
                if (c.road == kUniquePosts || i % 2 == 0)
                    expected.push_back("R" + std::to_string(i) + ":Refresh" + std::to_string(i));
                expected.push_back("K:Keep" + std::to_string(i));
            }
            EXPECT_EQ(log, expected) << "n = " << n;
            EXPECT_FALSE(messenger->hasPosted());
            for (MsgReceiver* r : receivers)
                if (r)
                    r->decRef();
            return counted;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
    }
}
