// The routing of the plug-in's outputs: defaults from the stereo pairs, reset, clamp, the routed test and
// storage per plug-in and driver.
#include "engine/audio/ZolPlugRouting.h"
#include "engine/tests/audio/OrbeluneAudioTestSupport.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"

namespace {

using namespace audio_test;

class ZolPlugRoutingTest : public AudioFixture
{
};

TEST_F(ZolPlugRoutingTest, DefaultsFollowTheStereoPairs)
{
    struct Row {
        const char* config;
        std::vector<int32> defaults;
    };
    // A pair puts its two outputs on channels 0 and 1, and an output outside a pair goes to 0. In
    // the third row output 1 has flags=2 and starts a pair, so output 2 gets channel 1 although
    // its own flags are 0.
    const Row rows[] = {
        {"outputs=4", {0, 1, 0, 1}},
        {"outputs=5", {0, 1, 0, 1, 0}},
        {"outputs=3; out.0.flags=0; out.1.flags=2; out.2.flags=0", {0, 0, 1}},
        {"outputs=3; out.0.flags=0; out.1.flags=0; out.2.flags=2", {0, 0, 0}},  // a pair with no right half
        {"outputs=2; out.0.answer=0; out.1.answer=0", {0, 0}},
        {"outputs=0", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.config);
        hook()->reset();
        ZolPlug* plug = load(row.config);
        ASSERT_NE(nullptr, plug);
        ZolPlugRouting* routing = new ZolPlugRouting(plug);
        ASSERT_EQ((int32)row.defaults.size(), routing->getCount());
        for (int32 o = 0; o < routing->getCount(); ++o) {
            EXPECT_EQ(row.defaults[o], routing->getDefault(o)) << o;
            // A new routing already stands on its defaults, with no reset or load before it.
            EXPECT_EQ(row.defaults[o], routing->getChannel(o)) << o;
        }
        EXPECT_STREQ(plug->getName(), routing->getName());
        routing->release();
        list->removePlugin(plug);
    }
}

TEST_F(ZolPlugRoutingTest, ResetClampAndRoutedChannels)
{
    ZolPlug* plug = load("outputs=4");
    ASSERT_NE(nullptr, plug);
    ZolPlugRouting* routing = new ZolPlugRouting(plug);
    // This is the routing's own array, not a copy: what is written here is what isRouted, clamp
    // and save work on.
    int32* channels = routing->getChannels();
    channels[0] = 7;
    channels[1] = 3;
    channels[2] = -1;
    channels[3] = 12;
    EXPECT_TRUE(routing->isRouted(7));
    EXPECT_TRUE(routing->isRouted(-1));
    EXPECT_FALSE(routing->isRouted(0));
    // The limit is itself a permitted channel, so 7 stays. 12 lies above it and falls back to the
    // default of output 3, which is 1, not to the limit; -1 is left alone.
    routing->clamp(7);
    EXPECT_EQ((std::vector<int32>{7, 3, -1, 1}), std::vector<int32>(channels, channels + 4));
    // Now 7 is too high as well and output 0 returns to its default 0, while 3 stays.
    routing->clamp(5);
    EXPECT_EQ((std::vector<int32>{0, 3, -1, 1}), std::vector<int32>(channels, channels + 4));
    routing->reset();
    EXPECT_EQ((std::vector<int32>{0, 1, 0, 1}), std::vector<int32>(channels, channels + 4));
    // Index 4 is one past the last output. An output can also hold -1 itself, as output 2 did
    // above, so the value alone does not prove a bad index.
    EXPECT_EQ(-1, routing->getChannel(4));
    routing->release();
}

TEST_F(ZolPlugRoutingTest, StoredPerPluginAndDriver)
{
    // With all flags 0 each default is channel 0, so a non-zero channel after a reset can only
    // have come from what was loaded.
    ZolPlug* plug = load("outputs=3; out.0.flags=0; out.1.flags=0; out.2.flags=0");
    ASSERT_NE(nullptr, plug);
    ZolPlugRouting* routing = new ZolPlugRouting(plug);
    int32* channels = routing->getChannels();
    channels[0] = 4;
    channels[1] = 5;
    channels[2] = 2;
    ASSERT_TRUE(routing->save("Some Driver"));
    const std::string group = std::string("ZolPlugRouting\\") + plug->getName() + "\\Some Driver";
    ASSERT_EQ(1, settings.getGroups().getCount());
    EXPECT_EQ(4, settings.intOf(group.c_str(), "Port0"));
    EXPECT_EQ(5, settings.intOf(group.c_str(), "Port1"));
    EXPECT_EQ(2, settings.intOf(group.c_str(), "Port2"));

    // Values missing in the store leave a channel as it is; another driver has its own group.
    settings.getDefaults(group.c_str(), 0, false)->remove("Port1");
    // The reset makes all three channels 0; the load then brings back 4 and 2, and output 1 keeps
    // its 0 because Port1 is gone.
    routing->reset();
    ASSERT_TRUE(routing->load("Some Driver"));
    EXPECT_EQ((std::vector<int32>{4, 0, 2}), std::vector<int32>(channels, channels + 3));
    routing->reset();
    // A driver with no stored group still loads with true, so the result does not tell whether
    // anything was found.
    ASSERT_TRUE(routing->load("Other Driver"));
    EXPECT_EQ((std::vector<int32>{0, 0, 0}), std::vector<int32>(channels, channels + 3));

    // The attribute form: one integer member per output.
    channels[1] = 9;
    FAttributes* attributes = new FAttributes();
    ASSERT_TRUE(routing->storeAttributes(*attributes));
    EXPECT_EQ(3, attributes->countMembers());
    int32 value = 0;
    ASSERT_TRUE(attributes->getInt32("Port1", value));
    EXPECT_EQ(9, value);
    // Without this reset the 9 would still be in the array and the restore would prove nothing.
    routing->reset();
    ASSERT_TRUE(routing->restoreAttributes(*attributes));
    EXPECT_EQ((std::vector<int32>{0, 9, 0}), std::vector<int32>(channels, channels + 3));
    attributes->release();
    FAttributes* partial = new FAttributes();
    partial->setMemberInt("Port2", 6);
    routing->reset();
    // A partial set is accepted too: outputs 0 and 1 keep their reset value and only Port2 is
    // taken over.
    ASSERT_TRUE(routing->restoreAttributes(*partial));
    EXPECT_EQ((std::vector<int32>{0, 0, 6}), std::vector<int32>(channels, channels + 3));
    partial->release();

    // Without a store of its own the routing lives in the process-wide settings store.
    OrbeluneSettings::setStore(nullptr);
    FDefaultPool* pool = FDefaultPool::instance();
    const std::string processGroup = std::string("ZolPlugRouting\\") + plug->getName() + "\\Process Driver";
    channels[0] = 3;
    channels[1] = 1;
    channels[2] = 7;
    ASSERT_TRUE(routing->save("Process Driver"));
    int32 stored = -1;
    ASSERT_TRUE(pool->getInt(processGroup.c_str(), "Port2", &stored));
    EXPECT_EQ(7, stored);
    routing->reset();
    ASSERT_TRUE(routing->load("Process Driver"));
    EXPECT_EQ((std::vector<int32>{3, 1, 7}), std::vector<int32>(channels, channels + 3));
    // The pool outlives this test, so the group must be taken out again. The load that follows
    // then finds nothing and leaves the defaults.
    pool->removeDefaults(processGroup.c_str(), 0);
    routing->reset();
    ASSERT_TRUE(routing->load("Process Driver"));
    EXPECT_EQ((std::vector<int32>{0, 0, 0}), std::vector<int32>(channels, channels + 3));
    routing->release();
}

// A store that takes no value, as a closed settings store.
class RefusingSettings : public MemorySettings
{
public:
    // Only the integer write is refused and the rest of the store works as inherited, so save has
    // to pass on the result of setInt to fail here.
    bool CM_COMCALL setInt(const char*, const char*, int32) override { return false; }
};

TEST_F(ZolPlugRoutingTest, ASaveTheStoreRefusesFails)
{
    ZolPlug* plug = load("outputs=2");
    ASSERT_NE(nullptr, plug);
    ZolPlugRouting* routing = new ZolPlugRouting(plug);
    RefusingSettings refusing;
    // The refusing store is a local, so the fixture's store must be back in place before the scope
    // ends. The check in between is an EXPECT, which lets the test go on to that line even when it
    // fails.
    OrbeluneSettings::setStore(&refusing);
    EXPECT_FALSE(routing->save("Some Driver"));
    OrbeluneSettings::setStore(&settings);
    EXPECT_TRUE(routing->save("Some Driver"));
    routing->release();
}

} // namespace
