// The solo manager: saved and restored mutes, exclusive solo, signal paths and groups, muting under a solo,
// the two indicators and their commands, solo-safe participants, re-entrant requests and the host interface.
#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/preferences/GPrefBoolValue.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "studio/solo/PSoloManager.h"
#include "ui/controls/values/UValue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

class Channel : public PSoloParticipant
{
public:
    explicit Channel(const char* n) : name(n) {}
    bool setMuted(bool muted) override
    {
        calls.push_back(std::string(muted ? "mute " : "unmute ") + name);
        return muted;
    }
    bool setSoloed(bool soloed) override
    {
        calls.push_back(std::string(soloed ? "solo " : "unsolo ") + name);
        if (onSolo)
            onSolo(soloed);
        return soloed;
    }
    std::string name;
    std::vector<std::string> calls;
    std::function<void(bool)> onSolo;
};

class SoloManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = PSoloManager::instance();
        for (Channel* c : all())
            manager->addParticipant(c);
    }
    void TearDown() override
    {
        manager->deactivateAllSolo();
        for (Channel* c : all())
            manager->removeParticipant(c);
        manager->removeMuteParticipant(&m);
        manager->setSoloMode(PSoloManager::kSoloPlain);
        PSoloManager::setMuteGroupSources(false);
        EXPECT_EQ(0, manager->getSoloCount());
    }
    std::vector<Channel*> all() { return {&a, &b, &c, &d, &e}; }
    // "S" soloed, "M" muted, "-" neither, one letter per channel a..e.
    std::string states()
    {
        std::string out;
        for (Channel* ch : all())
            out += ch->isSoloed() ? (ch->isMuted() ? '!' : 'S') : (ch->isMuted() ? 'M' : '-');
        return out;
    }
    void muteBefore(Channel& ch) { ch.soloFlags |= PSoloParticipant::kMuted; }

    PSoloManager* manager = nullptr;
    Channel a{"a"}, b{"b"}, c{"c"}, d{"d"}, e{"e"}, m{"m"};
};

TEST_F(SoloManagerTest, SoloMutesTheOthersAndUnsoloRestoresTheSavedMutes)
{
    muteBefore(b);
    e.soloFlags |= PSoloParticipant::kSoloSafe;
    EXPECT_TRUE(manager->setSolo(&a, true, 0));
    EXPECT_EQ("SMMM-", states());
    EXPECT_EQ(1, manager->getSoloCount());
    EXPECT_EQ(1, manager->getSoloIndicator()->getValue());
    EXPECT_EQ(1, manager->getMuteIndicator()->getValue());
    EXPECT_TRUE(manager->setSolo(&a, true, 0));  // already soloed: nothing
    EXPECT_TRUE(manager->setSolo(&a, false, 0));
    EXPECT_EQ("-M---", states());
    EXPECT_EQ(0, manager->getSoloIndicator()->getValue());
    Channel stranger("x");
    EXPECT_FALSE(manager->setSolo(&stranger, true, 0));
    EXPECT_TRUE(stranger.calls.empty());
}

TEST_F(SoloManagerTest, ExclusiveSoloEndsTheOthers)
{
    manager->setSolo(&a, true, PSoloManager::kSoloPlain);
    manager->setSolo(&b, true, PSoloManager::kSoloPlain);
    EXPECT_EQ("SSMMM", states());
    EXPECT_EQ(2, manager->getSoloCount());
    manager->getInterface()->setSoloMode(PSoloManager::kSoloExclusive);
    manager->setSolo(&c, true, 0);
    EXPECT_EQ("MMSMM", states());
    EXPECT_EQ(1, manager->getSoloCount());
}

TEST_F(SoloManagerTest, SoloFollowsSignalPathsAndGroups)
{
    // a feeds b, b feeds c; d feeds c as well; e is grouped with a.
    PSoloList aDown, bUp, bDown, cUp, dDown, group;
    aDown.add(&b);
    bUp.add(&a);
    bDown.add(&c);
    cUp.add(&b);
    cUp.add(&d);
    dDown.add(&c);
    group.add(&a);
    group.add(&e);
    a.soloDownstream = &aDown;
    b.soloUpstream = &bUp;
    b.soloDownstream = &bDown;
    c.soloUpstream = &cUp;
    d.soloDownstream = &dDown;
    a.group = &group;
    e.group = &group;

    manager->setSolo(&b, true, 0);
    EXPECT_EQ("SSSMS", states());  // upstream a, its group member e, downstream c
    manager->setSolo(&d, true, 0);
    EXPECT_EQ("SSSSS", states());
    // Un-soloing b (not the last solo's starter): c stays soloed, it is still fed by d.
    manager->setSolo(&b, false, 0);
    EXPECT_EQ("MMSSM", states());
    // The last solo's starter ends it for everything soloed with it.
    manager->setSolo(&d, false, 0);
    EXPECT_EQ("-----", states());

    // Muting a grouped participant mutes its group; its mute sources only with "Mute Group Sources".
    PSoloList sources;
    sources.add(&d);
    a.muteSources = &sources;
    manager->setMute(&a, true);
    EXPECT_EQ("M---M", states());
    manager->setMute(&a, false);
    PSoloManager::setMuteGroupSources(true);
    manager->setMute(&a, true);
    EXPECT_EQ("M--MM", states());
    manager->unmuteAll();
    for (Channel* ch : all()) {
        ch->soloUpstream = ch->soloDownstream = ch->group = ch->muteSources = nullptr;
    }
}

TEST_F(SoloManagerTest, MutingUnderASoloUnsolosAndUnmuteAllWaitsForTheSoloToEnd)
{
    manager->addMuteParticipant(&m);
    manager->setMute(&m, true);
    manager->setSolo(&a, true, 0);
    manager->setSolo(&b, true, 0);
    EXPECT_EQ("SSMMM", states());
    manager->setMute(&b, true);  // un-solos b instead
    EXPECT_EQ("SMMMM", states());
    manager->setMute(&c, false);  // solos c
    EXPECT_EQ("SMSMM", states());

    // The indicators' commands: "Unmute All" does nothing while a solo is active.
    manager->update(manager->getMuteIndicator(), 1);
    EXPECT_EQ("SMSMM", states());
    EXPECT_TRUE(m.isMuted());
    manager->update(manager->getSoloIndicator(), 1);  // "Deactivate All Solo"
    EXPECT_EQ("-----", states());
    EXPECT_EQ(0, manager->getSoloIndicator()->getValue());
    EXPECT_EQ(1, manager->getMuteIndicator()->getValue());  // m is still muted
    manager->update(manager->getMuteIndicator(), 1);
    EXPECT_FALSE(m.isMuted());
    EXPECT_EQ(0, manager->getMuteIndicator()->getValue());
}

TEST_F(SoloManagerTest, SoloSafeParticipantsAreLeftOutOfMutes)
{
    manager->setSolo(&a, true, 0);
    manager->setSolo(&b, true, 0);
    // Switching b solo-safe un-solos it and leaves it unmuted.
    EXPECT_TRUE(manager->setSolo(&b, true, PSoloManager::kSoloSafeSwitch));
    EXPECT_TRUE(b.isSoloSafe());
    EXPECT_EQ("S-MMM", states());
    EXPECT_EQ(1, manager->getSoloCount());
    // Switched off under the solo, it is muted like the others; the count stays the number soloed.
    manager->setSolo(&b, false, PSoloManager::kSoloSafeSwitch);
    EXPECT_FALSE(b.isSoloSafe());
    EXPECT_EQ("SMMMM", states());
    EXPECT_EQ(1, manager->getSoloCount());
}

TEST_F(SoloManagerTest, ARequestFromACallbackRunsWithTheRunningRequest)
{
    // a's callback asks for c: c is soloed and un-soloed together with a.
    a.onSolo = [&](bool soloed) { manager->setSolo(&c, soloed, 0); };
    manager->setSolo(&a, true, 0);
    EXPECT_EQ("SMSMM", states());
    a.onSolo = nullptr;
    manager->deactivateAllSolo();
    EXPECT_EQ("-----", states());
}

TEST_F(SoloManagerTest, ComponentsReachTheManagerThroughItsHostInterface)
{
    void* found = nullptr;
    ASSERT_EQ(kResultOk, manager->queryInterface(PSoloManagerInterface::iid.bytes(), &found));
    PSoloManagerInterface* face = static_cast<PSoloManagerInterface*>(found);
    EXPECT_EQ(1u, face->addRef());
    EXPECT_EQ(1u, face->release());
    std::vector<std::string> names;
    for (const PSoloListNode* n = face->getFirstParticipantNode(); n; n = n->next)
        names.push_back(static_cast<Channel*>(n->value)->name);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e"}), names);
    face->setSoloMode(PSoloManager::kSoloExclusive);
    EXPECT_EQ(PSoloManager::kSoloExclusive, manager->getSoloMode());
}

TEST_F(SoloManagerTest, TheSoloCommandsAreAlwaysAvailableAndCarriedOutWhenInterpreted)
{
    manager->setSolo(&a, true, 0);
    struct Case
    {
        const char* message;
        const char* category; // null: no action
        const char* name;
        int32 answer;
        const char* statesAfter;
    };
    const Case cases[] = {
        {"CanInterpret", "Edit", "Deactivate All Solo", 1, "SMMMM"},
        {"CanInterpret", "Edit", "Unmute All", 1, "SMMMM"},
        {"Interpret", "Edit", "Unmute All", 1, "SMMMM"}, // nothing while a solo is active
        {"Interpret", "Edit", "Copy", 0, "SMMMM"},
        {"Interpret", "Mixer", "Deactivate All Solo", 0, "SMMMM"},
        {"Interpret", nullptr, nullptr, -1, "SMMMM"},
        {"CanInterpret", nullptr, nullptr, -1, "SMMMM"},
        {"MenuSelect", "Edit", "Unmute All", 0, "SMMMM"},
        {"Interpret", "Edit", "Deactivate All Solo", 1, "-----"},
        {"CanInterpret", "Edit", "Deactivate All Solo", 1, "-----"}, // even with nothing soloed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.message) + " " + (c.name ? c.name : "-"));
        GAction action(c.category ? c.category : "", c.name ? c.name : "");
        FMessage message(c.message);
        if (c.category)
            message.setObject("Action", &action, false);
        EXPECT_EQ(c.answer, manager->handleMessage(message));
        EXPECT_EQ(c.statesAfter, states());
    }
}

TEST_F(SoloManagerTest, ItsStartUpHookRegistersTheCommandsAndTheHandler)
{
    GCommandManager* commands = GCommandManager::getInstance();
    EXPECT_TRUE(PSoloManager::joinShell());
    EXPECT_NE(nullptr, commands->findCommand("Edit", "Deactivate All Solo"));
    EXPECT_NE(nullptr, commands->findCommand("Edit", "Unmute All"));
    EXPECT_TRUE(commands->hasHandler(manager));
    manager->setSolo(&b, true, 0);
    EXPECT_EQ(1, commands->findCommand("Edit", "Deactivate All Solo")->execute(0));
    EXPECT_EQ("-----", states());
    EXPECT_TRUE(PSoloManager::leaveShell());
    EXPECT_FALSE(commands->hasHandler(manager));
    GAction action("Edit", "Unmute All");
    EXPECT_FALSE(action.canInterpret());
    commands->removeCommand("Edit", "Deactivate All Solo");
    commands->removeCommand("Edit", "Unmute All");
}

TEST_F(SoloManagerTest, ItsStartUpHookRegistersTheMuteGroupSourcesPreference)
{
    auto preferences = CmRef<GPreferenceManager>::adopt(new GPreferenceManager());
    GPreferenceManager* previous = GPreferenceManager::getInstance();
    GPreferenceManager::setInstance(preferences.get());
    EXPECT_TRUE(PSoloManager::joinShell());
    PSoloManager::leaveShell();

    // On the page "ZOL", kept under "ZOL" / "Mute Group Sources"; it switches the muting of a participant's
    // sources.
    const char* path[] = {"ZOL", "Group Channels: Mute Sources as well", nullptr};
    auto* item = cmCast<GPrefBoolValue>(preferences->findPreference(path));
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ("ZOL", item->getGroup().text());
    EXPECT_STREQ("Mute Group Sources", item->getEntry().text());
    PSoloList sources;
    sources.add(&e);
    a.muteSources = &sources;
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        // As the preference editor changes it: the row's value, then Apply.
        item->prepareEditValue()->setIntValue(on ? 1 : 0);
        item->applyValues();
        EXPECT_EQ(on, PSoloManager::getMuteGroupSources());
        manager->setMute(&a, true);
        EXPECT_EQ(on ? "M---M" : "M----", states());
        manager->unmuteAll();
    }
    a.muteSources = nullptr;
    GPreferenceManager::setInstance(previous);
    GCommandManager* commands = GCommandManager::getInstance();
    commands->removeCommand("Edit", "Deactivate All Solo");
    commands->removeCommand("Edit", "Unmute All");
}

} // namespace
