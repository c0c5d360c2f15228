// The driver list from the registry (the stand-in's real entries and private ones) and the call layer.
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "engine/drex/DrexDriverCalls.h"
#include "engine/drex/DrexDriverRegistry.h"
#include "engine/drex/DrexInterface.h"
#include "engine/tests/drex/DrexTestSupport.h"

#include <gtest/gtest.h>

#include <objbase.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace drex_test;

// Reads each name through getDriverName with the given size, so names come back cut when they do
// not fit. The size must not exceed the 128 bytes of the local buffer.
std::vector<std::string> namesOf(const DrexDriverRegistry& list, int32 size)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < list.getCount(); ++i) {
        char buffer[128] = {};
        EXPECT_EQ(kDrexOk, list.getDriverName(i, buffer, size));
        names.push_back(buffer);
    }
    return names;
}

// A list that goes away with the scope, as the process-wide one.
struct ListScope {
    // Declare the scope after a PrivateRegistry in the same block: locals go in reverse order, so
    // the list is then destroyed while the private registry still stands.
    ListScope() { list = DrexDriverRegistry::getInstance(true); }
    ~ListScope() { DrexDriverRegistry::destroyInstance(); }
    DrexDriverRegistry* list;
};

TEST(DrexDriverRegistry, ListsTheRegisteredDriversAndSkipsBrokenEntries)
{
    ASSERT_TRUE(configure(""));
    ListScope scope;
    DrexDriverRegistry& list = *scope.list;
    // "A Missing DLL" and "B No Server" are registered but not listed; the next ones take their indexes.
    EXPECT_EQ((std::vector<std::string>{kMainDriver, kSecondDriver, kLongDriver}), namesOf(list, 128));
    // A record's index is its place in the list after the skipped entries, so it can be passed
    // straight to openDriver or getDriverName.
    for (int32 i = 0; i < list.getCount(); ++i)
        EXPECT_EQ(i, list.getRecord(i)->index);
    EXPECT_EQ(-1, list.getCurrentIndex());

    // A 40-character name read with 32 bytes: its first 28 characters and "...".
    char name[64];
    // The filling leaves no stray zero byte behind, so the length of 31 below shows that the call
    // wrote the terminator itself: 28 characters, three dots and the terminator make 32.
    memset(name, 'x', sizeof(name));
    ASSERT_EQ(kDrexOk, list.getDriverName(2, name, 32));
    EXPECT_EQ(std::string(kLongDriver).substr(0, 28) + "...", name);
    EXPECT_EQ(31u, strlen(name));
    // A name that fits exactly (22 characters in 23 bytes) is copied whole; one byte less cuts it.
    ASSERT_EQ(kDrexOk, list.getDriverName(0, name, 23));
    EXPECT_STREQ(kMainDriver, name);
    // 22 bytes hold 18 characters, three dots and the terminator.
    ASSERT_EQ(kDrexOk, list.getDriverName(0, name, 22));
    EXPECT_STREQ("Drex Multimedia Dr...", name);

    EXPECT_EQ(kDrexNullArgument, list.getDriverName(0, nullptr, 32));
    // Three drivers are listed, so 3 is the first index past the end.
    EXPECT_EQ(kDrexNoSuchDriver, list.getDriverName(3, name, 32));
    EXPECT_EQ(kDrexNoSuchDriver, list.getDriverName(-1, name, 32));

    char table[4][32] = {};
    char* buffers[4] = {table[0], table[1], table[2], table[3]};
    // The result is the number of names written, limited by the number of buffers: two here, with
    // the third buffer left untouched, and three below, where four buffers meet three drivers.
    EXPECT_EQ(2, list.listDriverNames(buffers, 2));
    EXPECT_STREQ(kSecondDriver, table[1]);
    EXPECT_STREQ("", table[2]);
    EXPECT_EQ(3, list.listDriverNames(buffers, 4));
    EXPECT_STREQ("Drex Standin Driver With A F...", table[2]);
}

TEST(DrexDriverRegistry, OpensReleasesAndRefusesTwice)
{
    ASSERT_TRUE(configure(""));
    ListScope scope;
    DrexDriverRegistry& list = *scope.list;
    const int32 aliveBefore = standinState().instancesAlive;

    IDrexDriver* driver = nullptr;
    EXPECT_EQ(kDrexNullArgument, list.openDriver(0, nullptr));
    EXPECT_EQ(kDrexNoSuchDriver, list.openDriver(7, &driver));
    ASSERT_EQ(kDrexOk, list.openDriver(1, &driver));
    ASSERT_NE(nullptr, driver);
    // The list keeps the pointer it hands out and gives it up through releaseDriver, so the caller
    // does not release it.
    EXPECT_EQ(driver, list.getRecord(1)->driver);
    EXPECT_EQ(aliveBefore + 1, standinState().instancesAlive);
    IDrexDriver* again = nullptr;
    // A record holds one instance at a time: a second open is refused and hands out no pointer.
    EXPECT_EQ(kDrexAlreadyCreated, list.openDriver(1, &again));
    EXPECT_EQ(nullptr, again);

    // The result is 0 whether an instance was released or none was held, so the cleared record is
    // what shows the release.
    EXPECT_EQ(0, list.releaseDriver(1));
    EXPECT_EQ(nullptr, list.getRecord(1)->driver);
    EXPECT_EQ(aliveBefore, standinState().instancesAlive);
    EXPECT_EQ(0, list.releaseDriver(1));  // nothing left to release

    // The list releases what it still holds when it goes.
    ASSERT_EQ(kDrexOk, list.openDriver(0, &driver));
    EXPECT_EQ(aliveBefore + 1, standinState().instancesAlive);
    DrexDriverRegistry::destroyInstance();
    EXPECT_EQ(aliveBefore, standinState().instancesAlive);
    // The old list is gone, so the scope gets a new one for its destructor to destroy. The
    // reference above still names the old list and must not be used from here on.
    scope.list = DrexDriverRegistry::getInstance(true);
}

TEST(DrexDriverRegistry, LoadByNameSwitchesTheCurrentDriver)
{
    ASSERT_TRUE(configure(""));
    ListScope scope;
    DrexDriverRegistry& list = *scope.list;
    const int32 aliveBefore = standinState().instancesAlive;
    char name[32];
    // With no current driver the call fails but still writes an empty name, so the buffer can be
    // read either way.
    EXPECT_FALSE(list.getLoadedDriverName(name));
    EXPECT_STREQ("", name);

    EXPECT_FALSE(list.loadByName("No Such Driver"));
    EXPECT_FALSE(list.loadByName(kLongDriver));  // the name as read with 32 bytes is the cut one
    ASSERT_TRUE(list.loadByName("Drex Standin Driver With A F..."));
    EXPECT_EQ(2, list.getCurrentIndex());

    ASSERT_TRUE(list.loadByName(kSecondDriver));
    EXPECT_EQ(1, list.getCurrentIndex());
    EXPECT_EQ(nullptr, list.getRecord(2)->driver);  // the first one was released
    // Only one instance is alive after the switch: loading a driver by name does not add to the
    // one loaded before.
    EXPECT_EQ(aliveBefore + 1, standinState().instancesAlive);
    // The call layer has no choice of its own here; it follows the driver the list made current.
    EXPECT_EQ(list.getRecord(1)->driver, DrexDriverCalls::getCurrent());
    ASSERT_TRUE(list.getLoadedDriverName(name));
    EXPECT_STREQ(kSecondDriver, name);

    // Unloading undoes all three parts of a load: the index, the call layer's pointer and the
    // instance.
    list.unloadCurrent();
    EXPECT_EQ(-1, list.getCurrentIndex());
    EXPECT_EQ(nullptr, DrexDriverCalls::getCurrent());
    EXPECT_EQ(aliveBefore, standinState().instancesAlive);
}

TEST(DrexDriverRegistry, PrivateEntriesFollowTheRegistryRules)
{
    PrivateRegistry registry;
    ASSERT_TRUE(registry.ok());
    const std::string server = besideProgram("DrexStandin.dll");
    const std::string missing = besideProgram("NoSuchDriver.dll");
    const std::string longText(200, 'L');
    registry.addDriver("A No Server", "{11111111-2222-3333-4444-555555555501}", "No Server", "");
    registry.addDriver("B Missing File", "{11111111-2222-3333-4444-555555555502}", "Missing", missing.c_str());
    registry.addDriver("C Key Name Only", "{11111111-2222-3333-4444-555555555503}", "", server.c_str());
    registry.addDriver("D Bad Identifier", "not-an-identifier", "Bad Identifier", server.c_str());
    registry.addDriver("E Long Description", "{11111111-2222-3333-4444-555555555505}", longText.c_str(),
                       server.c_str());
    registry.addDriver("F No Class Value", "", "No Class", server.c_str());
    registry.addDriver("G Unregistered Class", "{11111111-2222-3333-4444-555555555507}", "Unregistered", "-");

    ListScope scope;
    DrexDriverRegistry& list = *scope.list;
    // Of the seven entries C, D and E are listed and take the indexes 0 to 2. The others are left
    // out without stopping the read of those after them.
    ASSERT_EQ(3, list.getCount());
    EXPECT_STREQ("C Key Name Only", list.getRecord(0)->name);
    EXPECT_STREQ("Bad Identifier", list.getRecord(1)->name);
    // The 200 characters are cut to 127 with no dots added, unlike the shortening in
    // getDriverName. With the terminator that fills the 128 bytes namesOf reads into.
    EXPECT_EQ(std::string(127, 'L'), list.getRecord(2)->name);
    // An identifier that cannot be parsed does not drop the entry. Its class identifier stays all
    // zero, and the driver fails only when it is opened.
    const uint8 zero[16] = {};
    EXPECT_EQ(0, memcmp(zero, list.getRecord(1)->classId, 16));
    CLSID expected = {};
    CLSIDFromString(L"{11111111-2222-3333-4444-555555555503}", &expected);
    EXPECT_EQ(0, memcmp(&expected, list.getRecord(0)->classId, 16));
}

TEST(DrexDriverRegistry, WithoutTheDriverKeyTheListIsEmptyAndTheLayerAnswersNotPresent)
{
    PrivateRegistry registry;
    ASSERT_TRUE(registry.ok());
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // The answer is recorded rather than assumed, because the thread may or may not have COM
    // initialised already. An equal answer afterwards shows that building an empty list did not
    // change it.
    const HRESULT before = CoGetApartmentType(&type, &qualifier);
    {
        // The inner scope destroys this list before the key is added, so the next getInstance has
        // to build a new one.
        ListScope scope;
        EXPECT_EQ(0, scope.list->getCount());
        EXPECT_EQ(before, CoGetApartmentType(&type, &qualifier)) << "COM was initialised for an empty list";
        EXPECT_FALSE(scope.list->loadByName(kMainDriver));
    }
    // A driver key without entries must behave like no key at all.
    registry.addEmptyDriverKey();
    ListScope scope;
    EXPECT_EQ(0, scope.list->getCount());
    EXPECT_EQ(nullptr, DrexDriverCalls::getCurrent());

    DrexDriverIdentity identity;
    // The 0x55 filling shows what the call writes: a field that init left alone would keep it and
    // fail the checks.
    memset(&identity, 0x55, sizeof(identity));
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::init(&identity));
    EXPECT_STREQ("No Drex Driver", identity.name);
    EXPECT_EQ(0, identity.driverVersion);

    int32 a = 9, b = 9, c = 9, d = 9;
    // Each output is set to a value other than 0 beforehand, so the zeros prove that the layer
    // clears results even when no driver can answer.
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::getChannels(&a, &b));
    EXPECT_EQ(0, a);
    EXPECT_EQ(0, b);
    a = b = 9;
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::getBufferSize(&a, &b, &c, &d));
    EXPECT_EQ(0, a + b + c + d);
    double rate = 5.0;
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::getSampleRate(&rate));
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::setSampleRate(48000.0));
    DrexWord64 position, stamp;
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::getSamplePosition(&position, &stamp));
    DrexChannelQuery query;
    memset(&query, 0x55, sizeof(query));
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::getChannelInfo(&query));
    // Without a driver the query still gets a complete answer, with group -1, sample type 0 and
    // the name "None", in place of the filling.
    EXPECT_EQ(-1, query.channelGroup);
    EXPECT_EQ(0, query.sampleType);
    EXPECT_STREQ("None", query.name);
    DrexBufferSlot slots[2];
    memset(slots, 0x55, sizeof(slots));
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::createBuffers(slots, 2, 64, nullptr));
    // The second slot is the last one asked for, so its null pointers show that the clearing goes
    // beyond the first slot.
    EXPECT_EQ(nullptr, slots[1].buffers[0]);
    EXPECT_EQ(nullptr, slots[1].buffers[1]);
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::start());
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::stop());
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::disposeBuffers());
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::controlPanel());
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::outputReady());
    // Unlike the other calls, exit succeeds with no driver, so a shutdown may call it without
    // asking first.
    EXPECT_EQ(kDrexOk, DrexDriverCalls::exit());
}

TEST(DrexDriverRegistry, AFailedLoadBringsThePreviousDriverBack)
{
    PrivateRegistry registry;
    ASSERT_TRUE(registry.ok());
    // Not a COM server: the class can be listed but not created.
    const std::string notCom = besideProgram("Orbelune.dll");
    registry.addDriver("A Main", "{7272B5B7-AF2E-4BFA-95AB-0D5AA4A59A75}", "Main",
                       besideProgram("DrexStandin.dll").c_str());
    registry.addDriver("B Broken", "{11111111-2222-3333-4444-5555555555B0}", "Broken", notCom.c_str());
    ASSERT_TRUE(configure(""));
    ListScope scope;
    DrexDriverRegistry& list = *scope.list;
    ASSERT_EQ(2, list.getCount());
    ASSERT_TRUE(list.loadByName("Main"));
    const int32 createdBefore = standinState().instancesCreated;  // the hooks answer while an instance lives

    // The current driver is released before the new one is tried. When that fails the old one is
    // created anew, which is why the count rises by one, and a driver pointer taken before the
    // call is no longer valid.
    EXPECT_FALSE(list.loadByName("Broken"));
    EXPECT_EQ(0, list.getCurrentIndex());
    EXPECT_NE(nullptr, DrexDriverCalls::getCurrent());
    EXPECT_EQ(createdBefore + 1, standinState().instancesCreated);  // released, then created again
    char name[32];
    ASSERT_TRUE(list.getLoadedDriverName(name));
    EXPECT_STREQ("Main", name);
}

TEST(DrexDriverCalls, InitReadsTheIdentityAndAFailureReleasesTheDriver)
{
    ListScope scope;
    DrexDriverRegistry& list = *scope.list;
    ASSERT_TRUE(configure(""));
    ASSERT_TRUE(list.loadByName(kSecondDriver));
    DrexDriverIdentity identity;
    memset(&identity, 0, sizeof(identity));
    ASSERT_EQ(kDrexOk, DrexDriverCalls::init(&identity));
    // The error text is filled on success as well, so a caller must judge by the result and not by
    // whether there is a text.
    EXPECT_STREQ("No Drex Driver Error", identity.errorText);
    EXPECT_STRNE("No Drex Driver", identity.name);
    EXPECT_STREQ(standinState().name, identity.name);
    int32 inputs = -1, outputs = -1;
    EXPECT_EQ(kDrexOk, DrexDriverCalls::getChannels(&inputs, &outputs));
    EXPECT_EQ(4, outputs);  // the second driver's registry setting
    // exit also unloads: the index and the current driver are gone, so another init needs a
    // loadByName first.
    EXPECT_EQ(kDrexOk, DrexDriverCalls::exit());
    EXPECT_EQ(-1, list.getCurrentIndex());
    EXPECT_EQ(nullptr, DrexDriverCalls::getCurrent());

    const int32 aliveBefore = standinState().instancesAlive;
    ASSERT_TRUE(configure("fail=initialize; initError=The device is gone"));
    ASSERT_TRUE(list.loadByName(kMainDriver));
    // The configured failure does not touch the load. The instance exists and is current until
    // init asks the driver to start.
    EXPECT_EQ(aliveBefore + 1, standinState().instancesAlive);
    memset(&identity, 0, sizeof(identity));
    // The result is the same as with no driver at all. The text tells them apart: it comes from
    // the driver, while the name is the layer's own fallback.
    EXPECT_EQ(kDrexNotPresent, DrexDriverCalls::init(&identity));
    EXPECT_STREQ("The device is gone", identity.errorText);
    EXPECT_STREQ("No Drex Driver", identity.name);
    // Nothing stays created or current, so opening it again starts a fresh driver.
    EXPECT_EQ(aliveBefore, standinState().instancesAlive);
    EXPECT_EQ(-1, list.getCurrentIndex());
    EXPECT_EQ(nullptr, list.getRecord(0)->driver);
    EXPECT_EQ(nullptr, DrexDriverCalls::getCurrent());
    // The empty configuration takes the failure away, so the fresh instance can initialise.
    ASSERT_TRUE(configure(""));
    ASSERT_TRUE(list.loadByName(kMainDriver));
    EXPECT_EQ(kDrexOk, DrexDriverCalls::init(&identity));
    EXPECT_EQ(kDrexOk, DrexDriverCalls::exit());
}

// Drivers are reached by index and by name without a walk over the ones listed before them: every name
// read, all listed, and each tried by name (found, but its class cannot be created), for n drivers and ten
// times as many.
TEST(DrexDriverRegistry, EachDriverIsReachedWithoutAWalkOverTheOthers)
{
    const std::string server = besideProgram("DrexStandin.dll");
    // Builds a registry and a list of count drivers and returns the element steps spent on
    // reaching them. Both go away at the end of each run, so the next size starts anew.
    const auto work = [&server](int32 count) {
        PrivateRegistry registry;
        EXPECT_TRUE(registry.ok());
        std::vector<std::string> names;
        for (int32 i = 0; i < count; ++i) {
            char key[16];
            // Five digits keep text order equal to number order, K00002 before K00010, so the list
            // can be compared with the names in the order they were added.
            snprintf(key, sizeof key, "K%05d", i);
            names.push_back("Unopenable " + std::to_string(i));
            registry.addDriver(key, "not-an-identifier", names.back().c_str(), server.c_str());
        }
        ListScope scope;
        DrexDriverRegistry& list = *scope.list;
        EXPECT_EQ(count, list.getCount());
        // The counter is read after the list was built, so only the lookups are measured and not
        // the reading of the registry.
        const int64_t before = cmElementVisits();
        EXPECT_EQ(names, namesOf(list, 32));
        std::vector<std::vector<char>> table(size_t(count), std::vector<char>(32));
        std::vector<char*> buffers;
        for (auto& buffer : table)
            buffers.push_back(buffer.data());
        EXPECT_EQ(count, list.listDriverNames(buffers.data(), count));
        EXPECT_STREQ(names.back().c_str(), buffers.back());
        for (const std::string& name : names)
            EXPECT_FALSE(list.loadByName(name.c_str())) << name;
        EXPECT_FALSE(list.loadByName("No Such Driver"));
        EXPECT_EQ(-1, list.getCurrentIndex());
        // Adding count keeps the result above zero and proportional to the size even when the
        // lookups visit no counted element.
        return cmElementVisits() - before + count;
    };
    std::string shown;
    // The sizes are 30 and 300. A walk over the earlier drivers at each lookup would take about
    // n*n/2 steps, 450 against 45000, a hundredfold growth where direct access grows about
    // tenfold.
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 30, 10, shown)) << shown;
}

} // namespace
