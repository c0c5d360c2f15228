// Port identifiers, the ports' stored settings and binary form, ordering keys, the registry's stored port
// setup in "Port Setup", and connections changed while another thread delivers.
#include "core/CmRef.h"
#include "core/CmTextComparisons.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmTestWaitUntil.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FSettingsFile.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StoredFileMutations.h"
#include "platform/UAlert.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "studio/devices/PDevice.h"
#include "studio/events/PMidiEvent.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortOrder.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/tests/support/ScopedSettingsFolder.h"
#include "core/tests/CmTestFiles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A multi port of a device with a role of the test's choice.
class SetupTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (SetupTestPort, PMultiOutput)
public:
    // Passing input sets kPortIsInput, which decides the direction letter of the port's ID: a
    // flagged port gets "O", an unflagged one "I". A port built here without the last argument is
    // therefore a source.
    SetupTestPort(CmObject* owner, const char* name, const char* r, bool input = false)
        : PMultiOutput(owner, name), role(r)
    {
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return "midi"; }
    const char* getRole() const override { return role; }
    // Counts the event and reports it as taken; it neither keeps nor releases it, so the event
    // stays with whoever delivers. In the delivery test one thread does the counting and the main
    // thread reads the result only after waiting for that thread's end.
    bool receive(PEvent*) override
    {
        ++received;
        return true;
    }
    // The pointer is kept as passed and the text is not copied, so it must outlive the port. The
    // tests pass string literals.
    const char* role;
    volatile long received = 0;
};

TEST(PPortID, MadeFromDirectionDeviceAndPortAndTakenApart)
{
    CmCString id;
    EXPECT_TRUE(makePortID(id, "A", "B", true));
    EXPECT_STREQ("I|A|B", id.text());
    EXPECT_TRUE(makePortID(id, "A", "B", false));
    EXPECT_STREQ("O|A|B", id.text());
    // A failed call also empties the target: id still held "O|A|B" from the call before and must
    // read "" now, so a caller that ignores the result cannot go on with an old ID.
    EXPECT_FALSE(makePortID(id, "", "B", true));
    EXPECT_STREQ("", id.text());
    EXPECT_FALSE(makePortID(id, "A", nullptr, true));

    struct Row {
        const char* id;
        bool valid, source;
        const char* device;  // null: none
        const char* name;
    };
    // The device ends at the last bar, so "I|A|B|C" gives device "A|B" and name "C", and a device
    // name may hold bars itself. Validity rests on the direction letter alone: "I|AB" is valid
    // though it has neither part, while "X|A|B" is invalid and its parts can still be read. An
    // empty name, as in "I|A|", counts as no name.
    const Row rows[] = {
        {"I|A|B|C", true, true, "A|B", "C"},
        {"O|Dev|Port", true, false, "Dev", "Port"},
        {"I|AB", true, true, nullptr, nullptr},
        {"X|A|B", false, false, "A", "B"},
        {"I|A|", true, true, "A", nullptr},
        {"", false, false, nullptr, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const CmCString text(row.id);
        EXPECT_EQ(row.valid, isValidPortID(text));
        EXPECT_EQ(row.source, isSourcePortID(text));
        CmCString part;
        // The return value says whether the part exists, so the text is compared only in rows that
        // expect one.
        EXPECT_EQ(row.device != nullptr, getPortIDDevice(text, part));
        if (row.device) {
            EXPECT_STREQ(row.device, part.text());
        }
        EXPECT_EQ(row.name != nullptr, getPortIDName(text, part));
        if (row.name) {
            EXPECT_STREQ(row.name, part.text());
        }
    }

    PDevice* device = new PDevice("Dev", nullptr);
    // The direction comes from the port's flag and the device part from the owner's name. Since
    // this port is built as an input, its ID starts with "O". Without a name or without an owner
    // there is no ID, and the text is emptied as in makePortID.
    SetupTestPort* port = new SetupTestPort(device, "Port", "system", true);
    EXPECT_TRUE(port->getPortID(id));
    EXPECT_STREQ("O|Dev|Port", id.text());
    SetupTestPort* unnamed = new SetupTestPort(device, "", "system");
    EXPECT_FALSE(unnamed->getPortID(id));
    EXPECT_STREQ("", id.text());
    SetupTestPort* loose = new SetupTestPort(nullptr, "Port", "system");
    EXPECT_FALSE(loose->getPortID(id));
    // These ports were only given an owner and never added with addOutput, so the test still holds
    // their references and gives them up itself, before the device.
    port->release();
    unnamed->release();
    loose->release();
    device->release();
}

TEST(PPort, StoredSettingsAndBinaryForm)
{
    SetupTestPort* port = new SetupTestPort(nullptr, "Keys", "system");
    FAttributes stored;
    port->setUserName("Keys");
    EXPECT_TRUE(port->storeSettings(stored));
    EXPECT_EQ(0, stored.countMembers());  // a user name equal to the name is not stored

    // "Hidden" is 0 or 1; anything else is refused and leaves the port as it was.
    struct Row {
        int64 hidden;
        bool taken;
        bool visible;
    };
    // All rows run on the same port, so their order matters. -1 is refused while the port is still
    // visible, 0 keeps it visible and 1 hides it. 2 is then refused and must leave it hidden,
    // which a reset to the default would not do, and the last 0 shows it again.
    const Row rows[] = {{-1, false, true}, {0, true, true}, {1, true, false}, {2, false, false}, {0, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.hidden);
        FAttributes settings;
        settings.setInt("Hidden", row.hidden);
        EXPECT_EQ(row.taken, port->restoreSettings(settings));
        EXPECT_EQ(row.visible, port->isVisible());
        // None of the rows carries a user name, and it must read as empty from the first row on,
        // although "Keys" was set above: a user name equal to the port's name does not count as
        // one.
        EXPECT_STREQ("", port->getUserName().text());
    }
    FAttributes named;
    named.setCString("UserName", "Piano", true);
    port->restoreSettings(named);
    EXPECT_STREQ("Piano", port->getUserName().text());
    EXPECT_TRUE(port->isVisible());
    // The flag is set directly instead of through restoreSettings, so the "Hidden" value of 1
    // below is shown to come from the port's present state and not from the attributes it last
    // read.
    port->setFlags(port->getFlags() | PPort::kPortIsHidden);
    FAttributes back;
    port->storeSettings(back);
    EXPECT_STREQ("Piano", back.getCString("UserName"));
    EXPECT_EQ(1, back.getInt64Value("Hidden"));

    // Binary form: the name and the number of connections, which are not restored.
    SetupTestPort* partner = new SetupTestPort(nullptr, "partner", "system", true);
    // One connection makes the saved count differ from zero. Otherwise the check that the loaded
    // port has none would hold even if loading took the count over.
    port->connect(partner);
    FMemoryStream* stream = new FMemoryStream();
    {
        FBinaryArchive archive(stream, true);
        EXPECT_TRUE(port->save(archive));
    }
    // The writing archive has ended with its block, and the reader must start at the first byte.
    // The port loaded into is built with an empty name, so "Keys" can only come from the stream.
    stream->rewind();
    SetupTestPort* loaded = new SetupTestPort(nullptr, "", "system");
    {
        FBinaryArchive archive(stream, false);
        EXPECT_TRUE(loaded->load(archive));
    }
    EXPECT_STREQ("Keys", loaded->getName().text());
    EXPECT_EQ(0, loaded->getConnectionCount());
    stream->release();
    // The connection is undone before either end is released, so that no port is left in its
    // partner's list after it has gone.
    port->disconnectAll();
    for (PPort* p : std::vector<PPort*>{port, partner, loaded})
        p->release();
}

TEST(PPortRegistry, PortsAndRecordsAreFoundWithoutAWalkOverTheOthers)
{
    // n system ports registered, stored as they go and registered again (each finds its record), then
    // each found by its serial number: the texts compared and the elements visited grow as n log n.
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(
        [](int32 n) {
            PPortRegistry registry;
            PDevice* device = new PDevice("Dev", nullptr);
            std::vector<SetupTestPort*> ports;
            for (int32 i = 0; i < n; ++i) {
                ports.push_back(new SetupTestPort(device, ("P" + std::to_string(i)).c_str(), "system"));
                ports.back()->setUserName(("Named " + std::to_string(i)).c_str());
            }
            // Both counters only run upwards, so the work is the difference between two readings.
            // The first is taken after the ports are built and named, which keeps that preparation
            // out of the measure.
            const int64_t comparisons = cmTextComparisons();
            const int64_t visits = cmElementVisits();
            for (SetupTestPort* port : ports)
                registry.addPort(port);
            for (SetupTestPort* port : ports)
                registry.removePort(port);
            for (SetupTestPort* port : ports) {
                // The user name is cleared before the port comes back, so the "Named" text checked
                // below can only have come from the record stored at removal.
                port->setUserName(nullptr);
                registry.addPort(port);
            }
            for (SetupTestPort* port : ports)
                EXPECT_EQ(port, registry.findPortBySerial(port->getSerial()));
            const int64_t work = cmTextComparisons() - comparisons + cmElementVisits() - visits;
            // Each port was registered twice, yet there must be n records and not 2n: the second
            // registration has to find the record by its ID instead of adding another.
            EXPECT_EQ(n, registry.getSettingsCount());
            EXPECT_STREQ(("Named " + std::to_string(n - 1)).c_str(), ports.back()->getUserName().text());
            // The ports leave the registry before they are released, so it holds no pointer to a
            // port that has gone when it is destroyed itself at the end of this run.
            for (SetupTestPort* port : ports) {
                registry.removePort(port);
                port->release();
            }
            device->release();
            return work;
        },
        100, 10, shown))
        << shown;
}

TEST(PPortRegistry, TheFirstPortOfASerialNumberIsFoundUntilItGoes)
{
    PPortRegistry registry;
    SetupTestPort* ports[] = {new SetupTestPort(nullptr, "A", "test"), new SetupTestPort(nullptr, "B", "test"),
                              new SetupTestPort(nullptr, "C", "test")};
    // Two ports are given the same serial number on purpose, while the third keeps its own. The
    // lookup must answer with the one registered first, and the second must not be lost behind it.
    ports[0]->setSerial(7001);
    ports[1]->setSerial(7001);
    for (SetupTestPort* port : ports)
        registry.addPort(port);
    EXPECT_EQ(ports[0], registry.findPortBySerial(7001));
    EXPECT_EQ(ports[2], registry.findPortBySerial(ports[2]->getSerial()));
    EXPECT_EQ(nullptr, registry.findPortBySerial(0));
    // The number passes to the next port that carries it: 7001 found ports[0] before and finds
    // ports[1] now. Only when both are gone does the lookup return null, and ports[0] is found
    // again once it is back.
    registry.removePort(ports[0]);
    EXPECT_EQ(ports[1], registry.findPortBySerial(7001));
    registry.removePort(ports[1]);
    EXPECT_EQ(nullptr, registry.findPortBySerial(7001));
    registry.addPort(ports[0]);
    EXPECT_EQ(ports[0], registry.findPortBySerial(7001));
    // ports[1] was already taken out above and is removed here a second time, so this loop relies
    // on removePort accepting a port that is not registered.
    for (SetupTestPort* port : ports) {
        registry.removePort(port);
        port->release();
    }
}

TEST(PPort, TakingOverConnectionsAndEnabling)
{
    SetupTestPort* alias = new SetupTestPort(nullptr, "alias", "alias");
    SetupTestPort* real = new SetupTestPort(nullptr, "real", "system");
    SetupTestPort* a = new SetupTestPort(nullptr, "a", "system", true);
    SetupTestPort* b = new SetupTestPort(nullptr, "b", "system", true);
    alias->connect(a);
    alias->connect(b);
    // Both ends of a connection have to change: the two connections move from alias to real, and
    // the partner a must now name real and no longer alias. The checks below look at it from
    // either side.
    real->takeOverConnections(alias);
    EXPECT_EQ(0, alias->getConnectionCount());
    EXPECT_EQ(2, real->getConnectionCount());
    EXPECT_TRUE(a->isConnectedTo(real));
    EXPECT_FALSE(a->isConnectedTo(alias));
    EXPECT_EQ(nullptr, real->getFirstRegisteredConnection());
    // No registry takes part here, so the flag is set by hand. b was connected after a, yet it is
    // the one returned, because a does not carry the flag and is passed over. The flag is cleared
    // again before the ports are released.
    b->setFlags(b->getFlags() | PPort::kPortIsRegistered);
    EXPECT_EQ(b, real->getFirstRegisteredConnection());
    b->setFlags(b->getFlags() & ~PPort::kPortIsRegistered);
    real->setEnabled(false);
    EXPECT_TRUE(real->getFlags() & PPort::kPortIsDisabled);
    real->setEnabled(true);
    EXPECT_FALSE(real->getFlags() & PPort::kPortIsDisabled);
    real->disconnectAll();
    for (PPort* p : std::vector<PPort*>{alias, real, a, b})
        p->release();
}

TEST(PPortOrder, KeysByDirectionTypeRoleDeviceAndIndex)
{
    PDevice* root = new PDevice("root", nullptr);
    PDevice* first = new PDevice("first", nullptr);
    PDevice* second = new PDevice("second", nullptr);
    // The order in which the devices are added to the root is what comparePortDeviceOrder goes by:
    // a port of first sorts before a port of second.
    root->addChild(first);
    root->addChild(second);
    SetupTestPort* merged = new SetupTestPort(second, "m", "merged");
    SetupTestPort* system1 = new SetupTestPort(first, "s1", "system");
    SetupTestPort* system2 = new SetupTestPort(first, "s2", "system");
    SetupTestPort* other = new SetupTestPort(second, "o", "system");
    SetupTestPort* input = new SetupTestPort(first, "in", "system", true);
    SetupTestPort* odd = new SetupTestPort(nullptr, "odd", "zzz");
    // The position among a device's outputs is the index that comparePortIndex reads. s1 is at 0
    // and s2 at 1 in the first device, while o is at 0 in the second. Thus s1 against s2 gives -1
    // and s1 against o gives 0, because the index alone says nothing about the device.
    first->addOutput(system1, false);
    first->addOutput(system2, false);
    second->addOutput(other, false);

    EXPECT_EQ(-1, comparePortDirection(system1, input));
    EXPECT_EQ(1, comparePortDirection(input, system1));
    EXPECT_EQ(-1, comparePortRole(merged, system1));
    EXPECT_EQ(1, comparePortRole(system1, merged));
    EXPECT_EQ(0, comparePortRole(system1, other));
    EXPECT_EQ(1, comparePortRole(odd, system1));  // "zzz" after "system" as bytes
    EXPECT_EQ(-1, comparePortIndex(system1, system2));
    EXPECT_EQ(0, comparePortIndex(system1, other));
    EXPECT_EQ(-1, comparePortDeviceOrder(system1, other));
    EXPECT_EQ(0, comparePortDeviceOrder(system1, system2));
    EXPECT_EQ(-1, comparePortDeviceName(system1, other));
    // A group is made of direction and role but not of the device: s1 and o belong together across
    // two devices, while another role or the other direction separates ports of the same type.
    EXPECT_TRUE(isSamePortGroup(system1, other));
    EXPECT_FALSE(isSamePortGroup(system1, merged));
    EXPECT_FALSE(isSamePortGroup(system1, input));

    root->removeChild(first);
    root->removeChild(second);
    // Only the ports that were never added to a device are released here. s1, s2 and o were handed
    // over with addOutput and go with their devices.
    for (PPort* p : std::vector<PPort*>{merged, input, odd})
        p->release();
    first->release();
    second->release();
    root->release();
}

// The user's settings folder of these tests is a folder of its own, removed afterwards.
class PortSetupFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder.reset(new ScopedSettingsFolder("port-setup-test"));
        userFolder = folder->path();
        ASSERT_FALSE(userFolder.empty());
        // The registry is one instance shared by the tests of this fixture, and its records
        // outlive each of them. The settings folder is therefore put in place first, and each test
        // gets a device name of its own.
        registry = PPortRegistry::instance();
        device = new PDevice(deviceName(), nullptr);
        messages().clear();
        // The hook is a plain function pointer, so the lambda can capture nothing and writes to a
        // static list, which is emptied above for each test. A null text becomes "", since a
        // std::string cannot be built from null.
        previousHook = UAlert::setShowHook([](const char* text) { messages().push_back(text ? text : ""); });
    }
    void TearDown() override
    {
        // The hook goes back first, so a message raised during the rest of the teardown does not
        // land in this test's list.
        UAlert::setShowHook(previousHook);
        device->release();
        folder.reset();
    }
    // What the person was told.
    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> shown;
        return shown;
    }
    // A device name no other test uses, so that the registry's records of earlier tests do not match.
    const char* deviceName()
    {
        static int counter = 0;
        // The text is kept in a member because the caller receives a pointer into it; it stays
        // valid until the next call changes the name.
        name = "SetupDevice" + std::to_string(++counter);
        return name.c_str();
    }
    std::string file() const { return userFolder + "\\Port Setup.xml"; }
    // True for a folder of that name as well, because only the existence of attributes is asked
    // for and not their kind.
    bool fileExists() const { return GetFileAttributesA(file().c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::unique_ptr<ScopedSettingsFolder> folder;
    std::string userFolder;
    std::string name;
    PPortRegistry* registry = nullptr;
    PDevice* device = nullptr;
    UAlert::ShowHook previousHook = nullptr;
};

TEST_F(PortSetupFileTest, SystemPortsTakeTheirStoredSettingsAndStoreThemWhenTheyGo)
{
    SetupTestPort* keys = new SetupTestPort(device, "Keys", "system");
    // The ID is built from the owner's and the port's names, so it is known before the port is
    // added. The file can thus be written for a port the registry has not yet seen.
    CmCString id;
    ASSERT_TRUE(keys->getPortID(id));

    // A file as the user left it: a name and a hidden flag for this port, and a mapping.
    auto root = cmNew<FAttributes>();
    FAttributes* record = new FAttributes();
    record->setCString("ID", id.text(), true);
    record->setCString("UserName", "Piano", true);
    record->setInt("Hidden", 1);
    root->addSubAttributes("Settings", record);
    FAttributes* mapping = new FAttributes();
    mapping->setCString("SourceID", "I|Old|Keys", true);
    mapping->setCString("DestID", id.text(), true);
    root->addSubAttributes("Mappings", mapping);
    // This mapping has a source but no destination, which makes it unusable. The one above is
    // complete and leads from an ID that no port here has to the ID of keys.
    FAttributes* broken = new FAttributes();
    broken->setCString("SourceID", "I|Old|Pads", true);
    root->addSubAttributes("Mappings", broken);
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", root, false));
    std::string written;
    // The bytes are taken before loading, so the copy kept aside can be compared with exactly what
    // stood in the file.
    ASSERT_TRUE(storedfiles::readBytes(file(), written));
    registry->loadSetup();
    EXPECT_EQ(1, registry->getMappingCount());
    // The broken mapping is left out: the file that held it is kept aside, so that no save drops it unseen.
    ASSERT_EQ(1u, messages().size());
    EXPECT_NE(std::string::npos, messages()[0].find("a port mapping")) << messages()[0];
    std::string keptAside;
    EXPECT_TRUE(storedfiles::readBytes(userFolder + "\\Port Setup_unreadable.xml", keptAside));
    EXPECT_EQ(written, keptAside);

    // With true the port also enters the registry, which is the moment its stored name and hidden
    // flag are applied. Loading the setup therefore has to come before this line.
    device->addOutput(keys, true);
    EXPECT_STREQ("Piano", keys->getUserName().text());
    EXPECT_FALSE(keys->isVisible());
    EXPECT_EQ(keys, registry->findPortByID(id, false));
    // The second argument decides whether mappings are followed. No port carries "I|Old|Keys", so
    // it is found only through the mapping to the ID of keys, and not at all when the argument is
    // false.
    EXPECT_EQ(keys, registry->findPortByID(CmCString("I|Old|Keys"), true));
    EXPECT_EQ(nullptr, registry->findPortByID(CmCString("I|Old|Keys"), false));

    // A port that is not a system port gets no stored settings.
    SetupTestPort* other = new SetupTestPort(device, "Keys2", "virtual");
    device->addOutput(other, true);
    EXPECT_STREQ("", other->getUserName().text());

    keys->setUserName("Grand");
    keys->setVisible(true);
    // Taking the output away writes its present state back into the record. Being visible is
    // stored as the absence of "Hidden", so the 1 that was loaded must vanish and not turn into 0.
    device->removeOutput(keys);
    FAttributes* kept = registry->findSettings(id);
    ASSERT_NE(nullptr, kept);
    EXPECT_STREQ("Grand", kept->getCString("UserName"));
    EXPECT_FALSE(kept->hasMember("Hidden"));

    // The port comes back in the next run: the file holds what it had.
    ASSERT_EQ(FSettingsResult::kDone, registry->saveSetup());
    EXPECT_TRUE(fileExists());
    auto reread = cmNew<FAttributes>();
    ASSERT_TRUE(loadAttributesFromFile("Port Setup", "PortSetup", reread));
    EXPECT_EQ(1, reread->getListCount("Mappings"));
    bool found = false;
    for (int32 i = reread->getListCount("Settings"); i > 0; --i) {
        // Each call hands out the next entry of the list together with a reference, which is
        // released at the end of the pass. The count taken at the start bounds the loop.
        FAttributes* item = reread->getNextSubAttributes("Settings");
        ASSERT_NE(nullptr, item);
        if (CmCString(item->getCString("ID")) == id) {
            found = true;
            EXPECT_STREQ("Grand", item->getCString("UserName"));
        }
        item->release();
    }
    EXPECT_TRUE(found);

    SetupTestPort* again = new SetupTestPort(device, "Keys", "system");
    // Loading again replaces the records in memory by those of the file, so the new port, which
    // has the same ID as the first, takes its settings from what was really written.
    registry->loadSetup();
    device->addOutput(again, true);
    EXPECT_STREQ("Grand", again->getUserName().text());
    EXPECT_TRUE(again->isVisible());
}

TEST_F(PortSetupFileTest, ARecordWhosePortIsAbsentIsWrittenAgainAndNothingToWriteDeletesTheFile)
{
    SetupTestPort* pads = new SetupTestPort(device, "Pads", "system");
    device->addOutput(pads, true);
    pads->setUserName("Drums");
    CmCString id;
    pads->getPortID(id);
    device->removeOutput(pads);  // stored; the port is gone now
    ASSERT_EQ(FSettingsResult::kDone, registry->saveSetup());
    registry->loadSetup();
    ASSERT_NE(nullptr, registry->findSettings(id));
    EXPECT_STREQ("Drums", registry->findSettings(id)->getCString("UserName"));

    // An unreadable file changes nothing; it is kept aside and the person is told.
    HANDLE h = CreateFileA(file().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    WriteFile(h, "<PortSetup", 10, &done, nullptr);
    CloseHandle(h);
    static int told = 0;
    // The counter is static because the hook cannot capture, and a static is initialised only
    // once. It is therefore set to zero separately, in case the test runs again in the same
    // process.
    told = 0;
    UAlert::ShowHook previous = UAlert::setShowHook([](const char*) { ++told; });
    registry->loadSetup();
    UAlert::setShowHook(previous);
    EXPECT_EQ(told, 1);
    // The record loaded earlier is still in memory: a failed load must not clear the registry
    // first, or the next save would lose the user's names.
    EXPECT_NE(nullptr, registry->findSettings(id));

    // With no record that has members and no mapping, saving deletes the file.
    auto empty = cmNew<FAttributes>();
    // An empty but readable file is the way to clear the shared registry: unlike the unreadable
    // one above, it replaces the records and mappings, and both counts drop to zero.
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", empty, false));
    registry->loadSetup();
    EXPECT_EQ(0, registry->getSettingsCount());
    EXPECT_EQ(0, registry->getMappingCount());
    // Deleting the file counts as work done, so the first save answers kDone. The second finds
    // neither content nor a file and answers kNothingToDo.
    ASSERT_EQ(FSettingsResult::kDone, registry->saveSetup());
    EXPECT_FALSE(fileExists());
    EXPECT_EQ(FSettingsResult::kNothingToDo, registry->saveSetup()) << "no file and nothing to write";
}

TEST_F(PortSetupFileTest, ASetupThatCannotBeWrittenOrDeletedFails)
{
    // Something to write, but another program holds the previous file open: it cannot be replaced.
    SetupTestPort* pads = new SetupTestPort(device, "Pads", "system");
    device->addOutput(pads, true);
    pads->setUserName("Drums");
    device->removeOutput(pads);
    ASSERT_EQ(FSettingsResult::kDone, registry->saveSetup());
    std::string written;
    ASSERT_TRUE(storedfiles::readBytes(file(), written));
    {
        // The file is held open only within this block. The check that it is really held comes
        // first, since the save would otherwise succeed and the failure expected below would prove
        // nothing.
        testfiles::HeldOpen held(file());
        ASSERT_TRUE(held.held());
        EXPECT_EQ(FSettingsResult::kFailed, registry->saveSetup());
    }
    std::string kept;
    ASSERT_TRUE(storedfiles::readBytes(file(), kept));
    EXPECT_EQ(written, kept) << "the previous file stays";

    // Nothing to write, but what stands at the file's place is a folder that cannot be deleted as a file.
    auto empty = cmNew<FAttributes>();
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", empty, false));
    registry->loadSetup();
    ASSERT_EQ(0, registry->getSettingsCount());
    // The registry is empty now, so saving would delete the file. A directory of the same name
    // takes its place, and since that cannot be deleted as a file, the save must answer kFailed
    // and not kNothingToDo.
    ASSERT_TRUE(DeleteFileA(file().c_str()));
    ASSERT_TRUE(CreateDirectoryA(file().c_str(), nullptr));
    EXPECT_EQ(FSettingsResult::kFailed, registry->saveSetup());
    // Takes the directory away again before the teardown removes the settings folder.
    RemoveDirectoryA(file().c_str());
}

// Lives on the main thread's stack, so the test has to wait for the delivering thread before it
// returns. stop is set by the main thread and deliveries by the other one.
struct DeliveryShared {
    SetupTestPort* source;
    volatile LONG stop;
    volatile LONG deliveries;
};

DWORD WINAPI deliverUntilStopped(LPVOID p)
{
    DeliveryShared* s = static_cast<DeliveryShared*>(p);
    // One event serves for all deliveries and is released after the loop, so deliver does not take
    // over the reference.
    PMidiEvent* event = new PMidiEvent(0x90, 60, 1);
    while (!s->stop) {
        s->source->deliver(event);
        // Counted only after deliver has returned, so a count of 50 stands for 50 finished passes
        // over the source's connections.
        InterlockedIncrement(&s->deliveries);
    }
    event->release();
    return 0;
}

// The driver's thread delivers while the main thread connects and disconnects: every delivery walks a
// whole list, and a port that is released after its disconnection is never reached.
TEST(PPort, DeliveryOnAnotherThreadWhileConnectionsChange)
{
    SetupTestPort* source = new SetupTestPort(nullptr, "source", "system");
    SetupTestPort* steady = new SetupTestPort(nullptr, "steady", "system", true);
    // Connected before the thread starts and left so until it has ended, steady must be reached by
    // every delivery, whatever happens to the connections beside it.
    source->connect(steady);
    DeliveryShared shared{source, 0, 0};
    HANDLE thread = CreateThread(nullptr, 0, &deliverUntilStopped, &shared, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    for (int32 i = 0; i < 300; ++i) {
        SetupTestPort* passing = new SetupTestPort(nullptr, "passing", "system", true);
        source->connect(passing);
        source->disconnect(passing);
        // The release follows the disconnection at once. disconnect must therefore not return
        // while a delivery can still reach the port, or the other thread would call into a port
        // that has gone.
        passing->release();
    }
    // The 300 rounds may be over before the other thread has done much, so the test waits for a
    // minimum of deliveries before it asks for the stop.
    EXPECT_TRUE(testwait::until("50 deliveries through the source", [&] { return shared.deliveries >= 50; },
                                [] { Sleep(1); }));
    InterlockedExchange(&shared.stop, 1);
    // The thread must have ended before received is read and the source is released, because it
    // uses both until its last pass.
    EXPECT_TRUE(testwait::signalled(thread, "the delivering thread to stop"));
    CloseHandle(thread);
    EXPECT_GE(steady->received, 50);
    source->disconnectAll();
    source->release();
    steady->release();
}

} // namespace

// A "Port Setup" file whose settings list holds an entry of another kind between its records: the records
// around it are read, the file stays where it is and nobody is told of a fault.
TEST_F(PortSetupFileTest, AnEntryOfAnotherKindBetweenRecordsIsPassedOver)
{
    const char* const odd[] = {"<string name=\"x\" value=\"y\"/>", "<int name=\"x\" value=\"1\"/>",
                               "<list name=\"z\" type=\"list\"></list>"};
    for (const char* entry : odd) {
        SCOPED_TRACE(entry);
        // The odd entry stands between two records, so finding the second one shows that reading
        // went on after it and did not stop there.
        const std::string doc = std::string("<PortSetup>\n   <list name=\"Settings\" type=\"list\">\n") +
                                "      <item><string name=\"ID\" value=\"O|Odd|First\"/></item>\n      " + entry +
                                "\n      <item><string name=\"ID\" value=\"O|Odd|Second\"/></item>\n" +
                                "   </list>\n</PortSetup>\n";
        ASSERT_TRUE(storedfiles::writeBytes(file(), doc));
        static int told = 0;
        told = 0;
        UAlert::ShowHook previous = UAlert::setShowHook([](const char*) { ++told; });
        registry->loadSetup();
        UAlert::setShowHook(previous);
        // This check also supports the two lookups below: from the second pass on, the same
        // records are already in memory, and a load that failed with a message would leave them
        // there to be found.
        EXPECT_EQ(told, 0);
        EXPECT_TRUE(fileExists());
        EXPECT_NE(nullptr, registry->findSettings(CmCString("O|Odd|First")));
        EXPECT_NE(nullptr, registry->findSettings(CmCString("O|Odd|Second")));
    }
}

// The registry's reader at start and writer at exit of "Port Setup" over deterministic mutations of a good
// file: each returns, reads what it can, tells of a file that does not read and never writes over it.
TEST_F(PortSetupFileTest, MutatedFilesAreReadAsFarAsTheyGoAndNeverWrittenOver)
{
    auto root = cmNew<FAttributes>();
    for (const char* id : {"O|Mutated|Keys", "I|Mutated|Pads"}) {
        FAttributes* record = new FAttributes();
        record->setCString("ID", id, true);
        record->setCString("UserName", "Named", true);
        record->setInt("Hidden", 1);
        root->addSubAttributes("Settings", record);
    }
    FAttributes* mapping = new FAttributes();
    mapping->setCString("SourceID", "I|Old|Keys", true);
    mapping->setCString("DestID", "I|Mutated|Pads", true);
    root->addSubAttributes("Mappings", mapping);
    ASSERT_TRUE(saveAttributesToFile("Port Setup", "PortSetup", root, false));
    std::string good;
    // The starting bytes come from a file that the program's own writer has just made, so the
    // mutations begin with a form that reads, holding two records and a mapping.
    ASSERT_TRUE(storedfiles::readBytes(file(), good));

    storedfiles::StoredFile stored;
    stored.name = "Port Setup";
    stored.folder = userFolder;
    stored.file = "Port Setup.xml";
    // Whether a changed file still reads is judged from the file itself and not from the registry,
    // so the run has its own answer to hold against what the registry does.
    stored.readable = [](const std::string& path) { return storedfiles::readsAsSettings(path, "PortSetup"); };
    stored.read = [this] { registry->loadSetup(); };
    // The run judges the file on disk, not the answer.
    stored.write = [this] { (void)registry->saveSetup(); };
    stored.tellsUnreadable = true;
    storedfiles::runMutations(stored, good, 7103u, 80, {"PPortIDMapping", "PDevice", "CmString", "FAttributes"});
}
