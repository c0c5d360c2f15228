// The merged MIDI input "All MIDI Inputs": which ports it merges, how it follows the port registry, its
// stored exclusions and the events it passes on.
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmSlotArray.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "studio/devices/PDevice.h"
#include "studio/events/PMidiEvent.h"
#include "studio/midi/PMergedMidiInput.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiListener.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MergeCounter : public PMidiListener
{
public:
    void receive(uint32, PEvent* event) override { notes.push_back(static_cast<PMidiEvent*>(event)->getData1()); }
    std::vector<int> notes;
};

class MergedMidiInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FDefaultPool::instance()->removeDefaults(PMergedMidiInput::kName, 0);
        static int counter = 0;
        deviceName = "MergeSources" + std::to_string(++counter);
        sources = CmRef<PDevice>::adopt(new PDevice(deviceName.c_str(), nullptr));
    }
    void TearDown() override
    {
        if (merged)
            merged->release();
        sources = nullptr;
        FDependencies::instance()->deliverDeferred();
        FDefaultPool::instance()->removeDefaults(PMergedMidiInput::kName, 0);
    }
    PMidiOutput* addSource(const char* name, const char* role, bool hidden = false)
    {
        PMidiOutput* port = new PMidiOutput(sources, name, role);
        if (hidden)
            port->setFlags(port->getFlags() | PPort::kPortIsHidden);
        sources->addOutput(port, true);
        return port;
    }
    std::vector<std::string> merging() const
    {
        std::vector<std::string> out;
        PMidiInput* input = merged->getMergedInput();
        for (int32 i = 0; i < input->getConnectionCount(); ++i)
            out.push_back(input->getConnection(i)->getName().text());
        return out;
    }
    std::vector<std::string> storedExclusions() const
    {
        std::vector<std::string> out;
        FAttributes* stored = cmCast<FAttributes>(
            FDefaultPool::instance()->getObject(PMergedMidiInput::kName, "Excluded", "FAttributes", 0));
        if (!stored)
            return {"<none>"};
        stored->resetList("PortIDs");
        CmCString id;
        for (int32 i = stored->getListCount("PortIDs"); i > 0 && stored->getStringListItem("PortIDs", id); --i)
            out.push_back(id.text());
        return out;
    }
    std::string sourceID(const char* port) const { return "I|" + deviceName + "|" + port; }

    std::string deviceName;
    CmRef<PDevice> sources;
    PMergedMidiInput* merged = nullptr;
};

TEST_F(MergedMidiInputTest, MergesEverySystemMidiSourceHiddenOnesIncluded)
{
    addSource("Keys", "system");
    addSource("Pads", "system", true);
    addSource("Virtual", "virtual");
    PMidiInput* systemInput = new PMidiInput(sources, "Synth", "system", nullptr, 0);
    sources->addInput(systemInput, true);
    merged = static_cast<PMergedMidiInput*>(CmClassRegistry::instance()->createObject("PMergedMidiInput"));
    ASSERT_NE(nullptr, merged);
    EXPECT_STREQ("All MIDI Inputs", merged->getName().text());
    EXPECT_TRUE(merged->getMergedOutput()->hasRole("merged"));
    EXPECT_TRUE(merged->getMergedOutput()->getFlags() & PPort::kPortIsRegistered);
    EXPECT_FALSE(merged->getMergedInput()->getFlags() & PPort::kPortIsRegistered);

    ASSERT_TRUE(merged->open());
    // Its own merged port, the virtual one and input ports are never merged.
    EXPECT_EQ((std::vector<std::string>{"Keys", "Pads"}), merging());

    // Events of any merged input leave through "All MIDI Inputs" at once.
    MergeCounter counter;
    auto engine = CmRef<PMidiInput>::adopt(new PMidiInput(nullptr, "engine", "virtual", &counter, 0));
    engine->connect(merged->getMergedOutput());
    auto note = CmRef<PMidiEvent>::adopt(new PMidiEvent(0x90, 60, 100));
    sources->getOutput(0)->deliver(note);
    note->setData1(61);
    sources->getOutput(1)->deliver(note);
    note->setData1(62);
    sources->getOutput(2)->deliver(note);  // not merged
    EXPECT_EQ((std::vector<int>{60, 61}), counter.notes);
    engine->disconnectAll();

    merged->close();
    EXPECT_TRUE(merging().empty());
}

TEST_F(MergedMidiInputTest, FollowsTheRegistryAndKeepsExclusionsByPortID)
{
    PMidiOutput* keys = addSource("Keys", "system");
    // An exclusion stored for a port that is not there yet.
    {
        FAttributes* stored = new FAttributes();
        stored->addToStringList("PortIDs", sourceID("Later").c_str(), true);
        FDefaultPool::instance()->setObject(PMergedMidiInput::kName, "Excluded", stored, 0);
    }
    merged = new PMergedMidiInput();
    merged->open();
    EXPECT_EQ(1, merged->countExcluded());
    EXPECT_EQ((std::vector<std::string>{"Keys"}), merging());

    PMidiOutput* fresh = addSource("Fresh", "system");
    PMidiOutput* later = addSource("Later", "system");
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ((std::vector<std::string>{"Keys", "Fresh"}), merging());
    EXPECT_TRUE(merged->isExcluded(later));

    // Excluding and including again leaves one connection and an empty list.
    merged->setExcluded(keys, true);
    EXPECT_EQ((std::vector<std::string>{"Fresh"}), merging());
    EXPECT_EQ((std::vector<std::string>{sourceID("Later"), sourceID("Keys")}), storedExclusions());
    merged->setExcluded(keys, true);  // no change
    EXPECT_EQ(2, merged->countExcluded());
    merged->setExcluded(keys, false);
    merged->setExcluded(later, false);
    EXPECT_EQ((std::vector<std::string>{"Fresh", "Keys", "Later"}), merging());
    EXPECT_EQ(std::vector<std::string>{}, storedExclusions());

    // A port that leaves the registry is dropped when the registry's notice reaches the device.
    PPortRegistry::instance()->removePort(fresh);
    EXPECT_TRUE(merged->getMergedInput()->isConnectedTo(fresh));
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ((std::vector<std::string>{"Keys", "Later"}), merging());

    // A restart writes the exclusions and reads them back.
    merged->setExcluded(later, true);
    FDefaultPool::instance()->removeDefaults(PMergedMidiInput::kName, 0);
    merged->restart();
    EXPECT_EQ(std::vector<std::string>{sourceID("Later")}, storedExclusions());
    EXPECT_EQ((std::vector<std::string>{"Keys"}), merging());

    // Closed, it no longer follows the registry.
    merged->close();
    addSource("AfterClose", "system");
    FDependencies::instance()->deliverDeferred();
    EXPECT_TRUE(merging().empty());
}

// Opening over many sources, then following the registry after as many more came (their notices delivered
// at once), checks each source and each connection without a walk over the others: for n sources and ten
// times as many, merged in registration order.
TEST_F(MergedMidiInputTest, FollowingManySourcesDoesNotWalkThemPerSource)
{
    const auto work = [this](int32 count) {
        SetUp();
        std::vector<std::string> names;
        for (int32 i = 0; i < count; ++i) {
            names.push_back("Early" + std::to_string(i));
            addSource(names.back().c_str(), "system");
        }
        merged = new PMergedMidiInput();
        const int64 before = cmElementVisits() + cmSlotMoves();
        merged->open();
        for (int32 i = 0; i < count; ++i) {
            names.push_back("Late" + std::to_string(i));
            addSource(names.back().c_str(), "system");
        }
        FDependencies::instance()->deliverDeferred();
        const int64 done = cmElementVisits() + cmSlotMoves() - before + count;
        EXPECT_EQ(names, merging());
        merged->close();
        TearDown();
        merged = nullptr;
        return int64_t(done);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 100, 10, shown)) << shown;
}

} // namespace
