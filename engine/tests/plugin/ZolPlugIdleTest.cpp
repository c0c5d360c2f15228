// The wrapper as an idle receiver of a real UI controller: the idle pass reaches it, it forwards the pass
// to the plug-in only while the plug-in asked for idle calls and has not faulted, and a destroyed wrapper
// gets no pass.
#include "engine/tests/EngineTestApplication.h"
#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include <memory>
#include <new>

namespace zolplug_test {
namespace {

class ZolPlugIdle : public ZolPlugFixture
{
protected:
    void SetUp() override
    {
        // The controller exists before any wrapper, as in the application.
        controller.reset(new enginetest::TestController());
        ZolPlugFixture::SetUp();
    }
    void TearDown() override
    {
        ZolPlugFixture::TearDown();
        controller.reset();
    }
    void idlePass() { (*controller)->idle(false); }

    std::unique_ptr<enginetest::TestController> controller;
};

// Counts the "Idle" messages that reach it; never registers itself anywhere.
class IdleProbe : public CmObject
{
    CM_CLASS_UNREGISTERED(IdleProbe, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("Idle"))
            ++idles;
        return 1;
    }
    int idles = 0;
};

// A wrapper that counts the "Idle" messages reaching it before handling them as every wrapper does.
class CountingPlug : public ZolPlug
{
    CM_CLASS_UNREGISTERED(CountingPlug, ZolPlug)
public:
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("Idle"))
            ++idles;
        return ZolPlug::handleMessage(message);
    }
    int idles = 0;
};

TEST_F(ZolPlugIdle, IdlePassReachesThePluginOnlyWhileItAskedForIdle)
{
    struct Row
    {
        const char* config;     // when the plug-in asks for idle calls (host opcode 14)
        int32_t afterFirstPass; // opcode 53 calls after a pass while suspended
        int32_t afterResume;    // ... after resume (opcode 12) and a second pass
    };
    const Row rows[] = {
        {"host14.at=never", 0, 0},
        {"host14.at=entry", 1, 2},
        {"host14.at=12", 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.config);
        // A fresh list: an earlier request would mark every later plug-in.
        delete list;
        list = new ZolPlugList(nullptr, true);
        hook()->reset();
        ZolPlug* plug = load(row.config);
        ASSERT_NE(plug, nullptr);
        idlePass();
        EXPECT_EQ(state(plug).idleCalls, row.afterFirstPass);
        plug->resume();
        idlePass();
        EXPECT_EQ(state(plug).idleCalls, row.afterResume);
        EXPECT_EQ(int(entriesOf(log(), kZolLogDispatch, kZolOpIdle, instance(plug)).size()), row.afterResume);
    }
}

TEST_F(ZolPlugIdle, ARemovedWrapperGetsNoIdlePass)
{
    ZolPlug* first = load("host14.at=entry");
    ZolPlug* second = load();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(first->needsIdle());
    ASSERT_TRUE(second->needsIdle());
    idlePass();
    EXPECT_EQ(state(first).idleCalls, 1);
    EXPECT_EQ(state(second).idleCalls, 1);

    // The first one goes (its plug-in closed, the wrapper destroyed); the other keeps its passes.
    ASSERT_TRUE(list->removePlugin(first));
    idlePass();
    EXPECT_EQ(state(second).idleCalls, 2);
}

// Once a guarded call into the plug-in faulted, neither the idle pass nor its removal at shut-down (the
// editor's close and the close request) calls it; its editor's window still goes.
TEST_F(ZolPlugIdle, AFaultedPluginGetsNoIdlePassAndNoCloseRequests)
{
    ZolPlug* faulted = load("host14.at=entry");
    ZolPlug* other = load("host14.at=entry");
    ASSERT_TRUE(faulted && other);
    const int32_t faultedInstance = instance(faulted);
    HWND frame = CreateWindowExA(0, "STATIC", "editor", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    faulted->dispatch(kZolOpEditorOpen, 0, 0, frame);
    faulted->setEditorHandle(frame);
    faulted->markFaulted(0xC0000005u);
    ASSERT_TRUE(faulted->isFaulted());

    hook()->clearLog();
    idlePass();
    EXPECT_EQ(dispatchedOpcodes(log(), faultedInstance), std::vector<int32_t>());
    EXPECT_EQ(dispatchedOpcodes(log(), instance(other)), std::vector<int32_t>({kZolOpIdle}));
    ASSERT_TRUE(list->removePlugin(faulted));
    list->removeAll();
    EXPECT_EQ(dispatchedOpcodes(log(), faultedInstance), std::vector<int32_t>());
    EXPECT_FALSE(IsWindow(frame));
}

TEST_F(ZolPlugIdle, APassNeverReachesTheMemoryOfADestroyedWrapper)
{
    // A wrapper built and destroyed in place, then a probe built in its memory: a registration that
    // outlived the wrapper would hand the pass to the probe.
    static_assert(sizeof(IdleProbe) <= sizeof(CountingPlug), "the probe fits where the wrapper was");
    alignas(CountingPlug) unsigned char storage[sizeof(CountingPlug)];
    CountingPlug* wrapper = new (storage) CountingPlug();
    idlePass();
    EXPECT_EQ(wrapper->idles, 1);  // registered while it lives
    wrapper->destroy(0);
    IdleProbe* probe = new (storage) IdleProbe();
    idlePass();
    EXPECT_EQ(probe->idles, 0);
    probe->destroy(0);
}

} // namespace
} // namespace zolplug_test
