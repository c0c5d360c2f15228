// Port descriptors and alias ports: the descriptor's stored form and matching rules, resolution of a port
// ID through mappings, descriptors and aliases, and an alias's life from creation to its removal.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"
#include "studio/devices/PDevice.h"
#include "studio/ports/PAliasPort.h"
#include "studio/ports/PPortDescriptor.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/tests/support/ScopedSettingsFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A multi port of a device, with type and role of the test's choice; it may offer the audio port
// interface with a channel role.
class AliasTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (AliasTestPort, PMultiOutput)
public:
    // type and role are kept as bare pointers, so the strings passed must outlive the port; the
    // tests pass literals. audio receives this before the constructor has finished, which works
    // because Audio only stores the pointer.
    AliasTestPort(CmObject* owner, const char* name, const char* t, const char* r, bool input)
        : PMultiOutput(owner, name), type(t), role(r), audio(this)
    {
        // The base class is an output, but this flag alone turns the direction, so one class
        // serves for both sides: an input port matches IDs that start with O, a source those that
        // start with I.
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return type; }
    const char* getRole() const override { return role; }
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (channelRole)
            CM_QUERY_INTERFACE(iid, obj, PAudioPortInterface, &audio)
        return PMultiOutput::queryInterface(iid, obj);
    }

    // The interface object is a part of the port and has no count of its own. A reference taken
    // through it counts on the port, which lets MatchingRules find an unreleased interface by
    // reading the port's count.
    class Audio : public PAudioPortInterface
    {
    public:
        explicit Audio(AliasTestPort* p) : port(p) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
        {
            return port->queryInterface(iid, obj);
        }
        uint32 CM_COMCALL addRef() override { return port->addRef(); }
        uint32 CM_COMCALL release() override { return port->release(); }
        void CM_COMCALL reserved4() override {}
        void CM_COMCALL reserved5() override {}
        void CM_COMCALL reserved6() override {}
        void CM_COMCALL reserved7() override {}
        const char* CM_COMCALL getChannelRole() override { return port->channelRole; }
        AliasTestPort* port;
    };

    const char* type;
    const char* role;
    const char* channelRole = nullptr;
    Audio audio;
};

// Nothing is checked here, so rows can build descriptors with malformed IDs. The optional fields
// default to empty, which means not given: they are left out when stored and passed over in
// matching.
CmRef<PPortDescriptor> makeDescriptor(const char* id, const char* type, const char* subtype = "",
                                      const char* systemName = "", const char* userName = "",
                                      const char* channelRole = "")
{
    auto d = cmNew<PPortDescriptor>();
    d->id = id;
    d->type = type;
    d->subtype = subtype;
    d->systemName = systemName;
    d->userName = userName;
    d->channelRole = channelRole;
    return d;
}

// A device name no other test uses, so that ports of earlier tests never match.
std::string uniqueDevice(const char* base)
{
    static int counter = 0;
    return std::string(base) + std::to_string(++counter);
}

// Delivers the messages posted so far (the registry's alias checks among them).
void deliverPosted() { FMessenger::instance()->dispatchPosted(); }

TEST(PPortDescriptor, StoredFormAndRestore)
{
    struct Row {
        const char* what;
        const char* id;
        const char* systemName;
        bool stored;
        std::vector<std::string> members;
    };
    const std::vector<Row> rows = {
        {"valid ID with a system name", "I|Dev|Port", "Sys", true, {"ID", "Type", "SysName"}},
        {"valid ID, empty fields left out", "O|Dev|Port", "", true, {"ID", "Type"}},
        {"no ID", "", "Sys", false, {}},
        {"ID without direction", "X|Dev|Port", "Sys", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto d = makeDescriptor(row.id, "midi", "", row.systemName);
        auto attributes = cmNew<FAttributes>();
        EXPECT_EQ(row.stored, d->storeAttributes(*attributes));
        for (const char* key : {"ID", "Type", "Subtype", "SysName", "UserName", "Role"}) {
            const bool expected = std::find(row.members.begin(), row.members.end(), key) != row.members.end();
            EXPECT_EQ(expected, attributes->hasMember(key)) << key;
        }
    }

    auto full = makeDescriptor("I|Dev|Port", "audio", "system", "Sys", "User", "Left");
    auto attributes = cmNew<FAttributes>();
    ASSERT_TRUE(full->storeAttributes(*attributes));
    auto back = cmNew<PPortDescriptor>();
    // This text must be gone after the restore, since full has a subtype of its own: the loop
    // below expects system.
    back->subtype = "kept when absent";
    ASSERT_TRUE(back->restoreAttributes(*attributes));
    for (const CmCString PPortDescriptor::*field :
         {&PPortDescriptor::id, &PPortDescriptor::type, &PPortDescriptor::subtype, &PPortDescriptor::systemName,
          &PPortDescriptor::userName, &PPortDescriptor::channelRole})
        EXPECT_STREQ((full.get()->*field).text(), (back.get()->*field).text());

    auto copy = CmRef<PPortDescriptor>::adopt(static_cast<PPortDescriptor*>(full->clone()));
    EXPECT_STREQ("Left", copy->channelRole.text());
    EXPECT_STREQ("User", copy->userName.text());

    auto noID = cmNew<FAttributes>();
    noID->setCString("Type", "midi", true);
    EXPECT_FALSE(back->restoreAttributes(*noID));
    // The type is still audio from the earlier restore and not midi: a missing ID ends the restore
    // before the type is taken over.
    EXPECT_STREQ("audio", back->type.text());
}

// Direction, type and subtype must agree before names count. After that the port name part of the
// ID, the user name, the system name or the audio channel role can make the match, and a user name
// in the descriptor that differs from the port's outweighs an equal system name.
TEST(PPortDescriptor, MatchingRules)
{
    // The device is called Other while the IDs name Dev, so a match here shows that the device
    // part of the ID plays no role.
    auto device = CmRef<PDevice>::adopt(new PDevice("Other", nullptr));
    auto source = CmRef<AliasTestPort>::adopt(new AliasTestPort(device, "Port", "midi", "system", false));
    auto input = CmRef<AliasTestPort>::adopt(new AliasTestPort(device, "Port", "midi", "system", true));
    auto renamed = CmRef<AliasTestPort>::adopt(new AliasTestPort(device, "Renamed", "midi", "system", false));
    renamed->setUserName("Keys");
    auto untyped = CmRef<AliasTestPort>::adopt(new AliasTestPort(device, "Port", "", nullptr, false));
    auto left = CmRef<AliasTestPort>::adopt(new AliasTestPort(device, "Ch1", "audio", "system", false));
    left->channelRole = "Left";

    struct Row {
        const char* what;
        // The row holds a counted reference to its descriptor but a bare pointer to the port, so
        // the table adds nothing to the count read at the end of the test.
        CmRef<PPortDescriptor> descriptor;
        PPort* port;
        bool matches;
    };
    const std::vector<Row> rows = {
        {"name part on any device", makeDescriptor("I|Dev|Port", "midi"), source, true},
        {"other direction", makeDescriptor("I|Dev|Port", "midi"), input, false},
        {"input ID, input port", makeDescriptor("O|Dev|Port", "midi"), input, true},
        {"other type", makeDescriptor("I|Dev|Port", "audio"), source, false},
        {"empty type matches only the empty type", makeDescriptor("I|Dev|Port", ""), source, false},
        {"empty type, port of empty type", makeDescriptor("I|Dev|Port", ""), untyped, true},
        {"subtype is a role the port has", makeDescriptor("I|Dev|Port", "midi", "system"), source, true},
        {"subtype the port lacks", makeDescriptor("I|Dev|Port", "midi", "merged"), source, false},
        {"invalid ID", makeDescriptor("Dev|Port", "midi"), source, false},
        {"user name decides", makeDescriptor("I|Dev|Gone", "midi", "", "", "Keys"), renamed, true},
        {"differing user name decides although the system names agree",
         makeDescriptor("I|Dev|Gone", "midi", "", "Renamed", "Piano"), renamed, false},
        {"system name", makeDescriptor("I|Dev|Gone", "midi", "", "Renamed"), renamed, true},
        {"nothing else to compare", makeDescriptor("I|Dev|Gone", "midi"), renamed, false},
        {"audio channel role", makeDescriptor("I|Dev|Gone", "audio", "", "", "", "Left"), left, true},
        {"other audio channel role", makeDescriptor("I|Dev|Gone", "audio", "", "", "", "Right"), left, false},
        {"channel role of a port without the interface", makeDescriptor("I|Dev|Gone", "midi", "", "", "", "Left"),
         source, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.matches, row.descriptor->matches(row.port));
    }
    EXPECT_FALSE(makeDescriptor("I|Dev|Port", "midi")->matches(nullptr));
    // The interface was given back after the comparison.
    EXPECT_EQ(1u, left->addRef() - 1);
    // Takes back the reference that was added to read the count: adopt left it at 1, addRef
    // returned 2, and 2 - 1 is the 1 expected. An interface kept by matches would have made it 2.
    left->release();
}

// An alias stands in for an absent port, so what it reports comes from the descriptor: device,
// name and direction from the ID, type and user name from their fields, and the shown name from
// the first of user name, system name and port name that is not empty.
TEST(PAliasPort, TakesItsIdentityFromTheDescriptor)
{
    struct Row {
        const char* what;
        const char* systemName;
        const char* userName;
        const char* display;
    };
    const std::vector<Row> rows = {
        {"user name", "Sys", "User", "Missing: User"},
        {"system name", "Sys", "", "Missing: Sys"},
        {"port name part", "", "", "Missing: Out"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto d = makeDescriptor("O|Dev|Out", "midi", "", row.systemName, row.userName);
        auto alias = CmRef<PAliasPort>::adopt(new PAliasPort(d));
        CmCString text;
        alias->getDisplayName(text);
        EXPECT_STREQ(row.display, text.text());
        EXPECT_FALSE(alias->isSource());
        // As a multi port the alias can hold several connections at once, which the later test
        // with two partners relies on.
        EXPECT_TRUE(alias->getFlags() & PPort::kPortIsMulti);
        EXPECT_TRUE(alias->hasRole("alias"));
        EXPECT_TRUE(alias->isType("midi"));
        EXPECT_TRUE(alias->getDeviceName(text));
        EXPECT_STREQ("Dev", text.text());
        EXPECT_TRUE(alias->getPortID(text));
        EXPECT_STREQ("O|Dev|Out", text.text());
        EXPECT_STREQ("Out", alias->getName().text());
        EXPECT_STREQ(row.userName, alias->getUserName().text());
    }

    auto sourceAlias = CmRef<PAliasPort>::adopt(new PAliasPort(makeDescriptor("I|Dev|In", "")));
    EXPECT_TRUE(sourceAlias->isSource());
    EXPECT_TRUE(sourceAlias->isType(""));
    EXPECT_EQ(std::string("PAliasPort"), sourceAlias->getClassName());
    EXPECT_TRUE(sourceAlias->isTypeOf("PPort"));
    EXPECT_EQ(PPort::staticRecord(), sourceAlias->getClassRecord());

    // An invalid ID: the port ID is formed from its parts the way every port forms it.
    auto odd = CmRef<PAliasPort>::adopt(new PAliasPort(makeDescriptor("X|Dev|Name", "midi")));
    // X names no direction, so the alias is not a source and the rebuilt ID starts with O.
    CmCString id;
    EXPECT_TRUE(odd->getPortID(id));
    EXPECT_STREQ("O|Dev|Name", id.text());

    // A copy shares the descriptor and holds it as well.
    PPortDescriptor* shared = sourceAlias->getDescriptor();
    auto copy = CmRef<PAliasPort>::adopt(static_cast<PAliasPort*>(sourceAlias->clone()));
    EXPECT_EQ(shared, copy->getDescriptor());
    // Drops the first alias. Had the copy only borrowed the descriptor, the next line would read
    // freed memory.
    sourceAlias = nullptr;
    EXPECT_STREQ("I|Dev|In", copy->getDescriptor()->id.text());
}

class PortResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registry = PPortRegistry::instance();
        list = cmNew<PPortDescriptorList>();
        // The registry and the fixture share one list, so descriptors that a test adds later are
        // seen without another call to setDescriptors.
        registry->setDescriptors(list);
        deviceName = uniqueDevice("Resolve");
        device = CmRef<PDevice>::adopt(new PDevice(deviceName.c_str(), nullptr));
    }
    void TearDown() override
    {
        // Checks still posted are handled while this test's descriptors are in place, so none of
        // them is left over for the next test.
        deliverPosted();
        registry->setDescriptors(nullptr);
    }
    // The device takes the port over, so the pointer returned is only borrowed. Adding the port
    // also makes it known to the registry, as the lookups in the tests show.
    AliasTestPort* addSource(const char* name)
    {
        AliasTestPort* port = new AliasTestPort(device, name, "midi", "system", false);
        device->addOutput(port, true);
        return port;
    }
    std::string id(const char* direction, const char* port) const
    {
        return std::string(direction) + "|" + deviceName + "|" + port;
    }

    PPortRegistry* registry = nullptr;
    CmRef<PPortDescriptorList> list;
    std::string deviceName;
    CmRef<PDevice> device;
};

TEST_F(PortResolutionTest, DescriptorsChooseTheLeastConnectedMatchAndMakeAliasesOnlyWhenAsked)
{
    AliasTestPort* busy = addSource("Busy");
    AliasTestPort* idle = addSource("Idle");
    AliasTestPort* idleToo = addSource("IdleToo");
    auto partner1 = CmRef<PMultiInput>::adopt(new PMultiInput(nullptr, "p1"));
    auto partner2 = CmRef<PMultiInput>::adopt(new PMultiInput(nullptr, "p2"));
    busy->connect(partner1);
    busy->connect(partner2);
    busy->setUserName("Keys");
    idle->setUserName("Keys");
    idleToo->setUserName("Keys");

    const CmCString missing("I|Gone|Keyboard");
    list->add(makeDescriptor("I|Gone|Keyboard", "midi", "", "", "Keys").detach());
    list->add(makeDescriptor("I|Gone|Keyboard", "midi", "", "", "Other").detach());  // never reached

    // With false, findPortByID keeps to ports that carry the ID itself and does not consult the
    // descriptors. In resolvePortID below, false still consults them and only rules out making an
    // alias.
    EXPECT_EQ(nullptr, registry->findPortByID(missing, false));
    EXPECT_EQ(idle, registry->findPortByID(missing, true));  // 0 connections, the first of the two
    // The counts are now busy 2, idle 1 and idleToo 0, so the choice moves on to idleToo.
    idle->connect(partner1);
    EXPECT_EQ(idleToo, registry->resolvePortID(missing, false));

    // Without a descriptor for the ID nothing is made.
    const int32 before = registry->getPortCount();
    EXPECT_EQ(nullptr, registry->findPortByID(CmCString(id("I", "Nothing").c_str()), true));
    EXPECT_EQ(before, registry->getPortCount());

    // A described port that is absent: only a resolution that asks for it makes an alias, once.
    list->add(makeDescriptor(id("I", "Absent").c_str(), "midi", "system").detach());
    // No port is called Absent, and the descriptor gives no user name, system name or channel role
    // to compare, so no existing source can take its place.
    const CmCString absent(id("I", "Absent").c_str());
    EXPECT_EQ(nullptr, registry->resolvePortID(absent, false));
    PPort* alias = registry->findPortByID(absent, true);
    ASSERT_NE(nullptr, alias);
    EXPECT_TRUE(alias->hasRole("alias"));
    EXPECT_TRUE(alias->getFlags() & PPort::kPortIsRegistered);
    EXPECT_NE(0u, alias->getSerial());
    EXPECT_EQ(alias, registry->findPortBySerial(alias->getSerial()));
    EXPECT_EQ(alias, registry->findAliasByID(absent));
    EXPECT_EQ(alias, registry->findPortByID(absent, true));
    EXPECT_EQ(before + 1, registry->getPortCount());

    // Unused and unconnected: the check removes it.
    EXPECT_TRUE(registry->removeAliasIfUnused(alias));
    // The test holds no reference of its own, so from here on alias must not be followed; the
    // checks go by ID and count.
    EXPECT_EQ(nullptr, registry->findAliasByID(absent));
    EXPECT_EQ(before, registry->getPortCount());
    EXPECT_FALSE(registry->removeAliasIfUnused(busy));  // not an alias

    // The partners are locals and end before the fixture's device does, so the connections are
    // undone while both ends still exist.
    busy->disconnectAll();
    idle->disconnectAll();
}

TEST_F(PortResolutionTest, MappingsAreFollowedOnceAndNotChained)
{
    ScopedSettingsFolder folder("alias-test");
    ASSERT_FALSE(folder.path().empty());
    AliasTestPort* target = addSource("Target");
    const std::string targetID = id("I", "Target");
    auto root = cmNew<FAttributes>();
    const std::vector<std::pair<std::string, std::string>> mappings = {
        {"I|Old|Direct", targetID},
        {"I|Old|Chained", "I|Old|Direct"},
        {"I|Old|Direct", "I|Old|Never"},  // only the first mapping of an ID counts
    };
    for (const auto& m : mappings) {
        FAttributes* item = new FAttributes();
        item->setCString("SourceID", m.first.c_str(), true);
        item->setCString("DestID", m.second.c_str(), true);
        root->addSubAttributes("Mappings", item);
    }
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", root, false));
    registry->loadSetup();

    // The first mapping gives the target's ID. Had the later one for the same source replaced it,
    // the search would end at I|Old|Never and find nothing.
    EXPECT_EQ(target, registry->findPortByID(CmCString("I|Old|Direct"), true));
    // The mapping leads to I|Old|Direct, which is itself only a mapped ID that no port carries,
    // and it is not mapped a second time. With no descriptor for the ID either, the result is null
    // and no alias is made.
    EXPECT_EQ(nullptr, registry->findPortByID(CmCString("I|Old|Chained"), true));
    // A chained mapping gives nothing, and resolution goes on with the descriptors.
    list->add(makeDescriptor("I|Old|Chained", "midi", "system", "Target").detach());
    EXPECT_EQ(target, registry->findPortByID(CmCString("I|Old|Chained"), true));

    registry->removePort(target);
    device->removeOutput(target);
    // Leaves no stored mappings to later tests.
    auto empty = cmNew<FAttributes>();
    empty->setCString("Nothing", "", true);
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", empty, false));
    registry->loadSetup();
    // Zero shows that loading replaces the mappings held in memory and does not add to them.
    EXPECT_EQ(0, registry->getMappingCount());
}

TEST_F(PortResolutionTest, AnAliasKeepsConnectionsUntilTheRealPortTakesThemAndGoesWhenUnused)
{
    const CmCString missing(id("O", "Synth").c_str());
    list->add(makeDescriptor(missing.text(), "midi", "", "Synth Out").detach());
    // The cast relies on no existing port matching the descriptor, since only then is the result
    // an alias.
    PAliasPort* alias = static_cast<PAliasPort*>(registry->findPortByID(missing, true));
    ASSERT_NE(nullptr, alias);
    CmRef<PPort> watch(alias);  // the test's own reference, to look at the alias after it went

    auto a = CmRef<PMultiOutput>::adopt(new PMultiOutput(nullptr, "a"));
    auto b = CmRef<PMultiOutput>::adopt(new PMultiOutput(nullptr, "b"));
    ASSERT_TRUE(alias->connect(a));
    ASSERT_TRUE(alias->connect(b));

    // Losing the last partner posts one check; a connection made before it is handled keeps the alias.
    a->disconnect(alias);
    EXPECT_FALSE(FMessenger::instance()->hasPosted(registry));
    b->disconnect(alias);
    EXPECT_TRUE(FMessenger::instance()->hasPosted(registry));
    alias->connect(a);
    // The check looks at the connections when it is handled, not when it was posted, so the new
    // connection to a keeps the alias.
    deliverPosted();
    EXPECT_EQ(alias, registry->findAliasByID(missing));

    alias->connect(b);
    // The real port appears: it takes every connection, and the alias goes through its check.
    AliasTestPort* real = new AliasTestPort(device, "Synth", "midi", "system", true);
    // The new port's own ID is the one the alias stands for. The connections to a and b move over
    // within this call, before a message is delivered.
    device->addInput(real, true);
    EXPECT_EQ(2, real->getConnectionCount());
    EXPECT_TRUE(real->isConnectedTo(a));
    EXPECT_TRUE(real->isConnectedTo(b));
    EXPECT_TRUE(a->isConnectedTo(real));
    // A connection is known at both ends, so the partner has to forget the alias as well as learn
    // of the real port.
    EXPECT_FALSE(a->isConnectedTo(alias));
    EXPECT_EQ(0, alias->getConnectionCount());
    EXPECT_EQ(alias, registry->findAliasByID(missing));  // until the check is handled
    deliverPosted();
    EXPECT_EQ(nullptr, registry->findAliasByID(missing));
    EXPECT_FALSE(watch->getFlags() & PPort::kPortIsRegistered);
    EXPECT_EQ(real, registry->findPortByID(missing, true));

    real->disconnectAll();
}

// The answer 1 means that the message was handled, 0 that the registry does not know it.
// CheckAliasPort counts as handled even when it carries no object or one that is no alias, and
// then the port count stays as it was.
TEST(PPortRegistry, CheckAliasPortIsHandledWithOrWithoutAPort)
{
    PPortRegistry* registry = PPortRegistry::instance();
    auto plain = CmRef<PMultiOutput>::adopt(new PMultiOutput(nullptr, "plain"));
    auto notAPort = cmNew<FAttributes>();
    struct Row {
        const char* what;
        CmObject* object;
    };
    for (const Row& row : {Row{"no port", nullptr}, Row{"not a port", notAPort.get()},
                           Row{"a port that is no alias", plain.get()}}) {
        SCOPED_TRACE(row.what);
        FMessage message("CheckAliasPort");
        if (row.object)
            message.setObject("Port", row.object, false);
        const int32 ports = registry->getPortCount();
        EXPECT_EQ(1, registry->handleMessage(message));
        EXPECT_EQ(ports, registry->getPortCount());
    }
    FMessage other("SomethingElse");
    EXPECT_EQ(0, registry->handleMessage(other));
    EXPECT_FALSE(registry->postAliasCheck(nullptr));
}

} // namespace
