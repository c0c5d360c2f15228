// The studio: devices in order of addition, unique titles, opening and closing as a group, protected
// devices.
#include "core/CmCString.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FServiceInterface.h"
#include "platform/startup/FStartupNotice.h"
#include "platform/tests/ModuleFaultSupport.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PDeviceDetector.h"
#include "studio/devices/PStudio.h"
#include "studio/devices/PStudioStoredState.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortRegistry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Shared by all test devices and emptied by none of them: a test that compares the log clears it
// first. Entries read "what name", such as "open A", in the order of the calls.
std::vector<std::string> studioTestLog;

// A device that writes its opening and closing into the log, and can fail to open.
class StudioTestDevice : public PDevice
{
    CM_CLASS_UNREGISTERED (StudioTestDevice, PDevice)
public:
    StudioTestDevice(const char* name, const char* title, bool failOpen = false)
        : PDevice(name, title), failOpen(failOpen)
    {
    }
    // Logs before it answers, so an attempt that fails still leaves its "open" entry.
    bool open() override
    {
        studioTestLog.push_back(std::string("open ") + getName().text());
        return !failOpen;
    }
    bool close() override
    {
        studioTestLog.push_back(std::string("close ") + getName().text());
        return true;
    }
    // Also reached by a device whose open() answered false, as the expected log of the opening
    // test shows.
    void onOpened() override { studioTestLog.push_back(std::string("opened ") + getName().text()); }
    // The message's own name goes into the log, so a test sees both which message arrived and at
    // which device.
    int32 handleMessage(FMessage& message) override
    {
        studioTestLog.push_back(std::string(message.getName()) + " " + getName().text());
        return 1;
    }
    // Leaves the sender out of the log; only the change code and the device are compared.
    void update(CmObject*, int32 code) override
    {
        studioTestLog.push_back("update " + std::to_string(code) + " " + getName().text());
    }
    // Sets the inherited mark directly, so a test can make a change without touching a real
    // setting of the device.
    void markModified() { modified = true; }
    bool failOpen;
};

TEST(PStudio, RepeatedTitlesAreNumberedAndDevicesAreRefusedTwice)
{
    PStudio* studio = new PStudio();
    EXPECT_EQ(studio, PStudio::getCurrent());
    StudioTestDevice* a = new StudioTestDevice("A", "Synth");
    StudioTestDevice* b = new StudioTestDevice("B", "Synth");
    StudioTestDevice* c = new StudioTestDevice("C", "Synth");
    StudioTestDevice* sameName = new StudioTestDevice("A", "Other");
    EXPECT_TRUE(studio->addDevice(a, 0));
    EXPECT_TRUE(studio->addDevice(b, 0));
    // 0x82 is 0x80, the protected bit, together with 0x02. The protected bit is what makes the
    // removal of this device fail further down.
    EXPECT_TRUE(studio->addDevice(c, 0x82));
    // A device is told apart by its pointer and not by its name: the same object is refused, while
    // another object also named "A" is taken below.
    EXPECT_FALSE(studio->addDevice(a, 0));
    EXPECT_FALSE(studio->addDevice(nullptr, 0));
    // Another device of a name that is here is no device that is here.
    EXPECT_TRUE(studio->addDevice(sameName, 0));
    EXPECT_FALSE(studio->addDevice(sameName, 0));
    EXPECT_STREQ("Other", sameName->getTitle().text());
    // Taken out again so that the count of 3 and the indexes below concern only the three "Synth"
    // devices.
    EXPECT_TRUE(studio->removeDevice(sameName));

    EXPECT_STREQ("Synth", a->getTitle().text());
    // The first device keeps the plain title. The number starts at 2 with the second one, and the
    // device's name stays as it was.
    EXPECT_STREQ("Synth 2", b->getTitle().text());
    EXPECT_STREQ("Synth 3", c->getTitle().text());
    EXPECT_EQ(0x82u, c->getNodeFlags() & 0x82u);
    ASSERT_EQ(3, studio->countDevices());
    EXPECT_EQ(b, studio->getDevice(1));
    // Names and titles are separate keys: "B" finds the device by name, "Synth 3" finds one by its
    // numbered title.
    EXPECT_EQ(b, PStudio::findDevice("B"));
    EXPECT_EQ(c, studio->findDeviceByTitle("Synth 3"));
    EXPECT_EQ(nullptr, PStudio::findDevice("D"));

    // Protected (0x80) is refused, and the person is told; the others go.
    static std::string shown;
    // The hook is a lambda without captures, which can reach shown only because that variable is
    // static. The hook set before is kept, to be put back as soon as the refusal has been seen.
    UAlert::ShowHook previous = UAlert::setShowHook([](const char* message) { shown = message; });
    EXPECT_FALSE(studio->removeDevice(c));
    UAlert::setShowHook(previous);
    EXPECT_EQ("This device \"Synth 3\" can not be removed.", shown);
    EXPECT_TRUE(studio->removeDevice(b));
    EXPECT_EQ(2, studio->countDevices());
    studio->release();
    // The last release also clears the current studio, so no later test can find a studio that is
    // gone.
    EXPECT_EQ(nullptr, PStudio::getCurrent());
}

TEST(PStudio, OpensInOrderClosesInReverseAndSkipsFailedDevices)
{
    studioTestLog.clear();
    PStudio* studio = new PStudio();
    studio->addDevice(new StudioTestDevice("A", nullptr), 0);
    studio->addDevice(new StudioTestDevice("B", nullptr, true), 0);
    studio->addDevice(new StudioTestDevice("C", nullptr), 0);
    // One device that fails to open does not make the whole opening fail: the answer is still true
    // although B refuses.
    EXPECT_TRUE(studio->open());
    EXPECT_TRUE(studio->isOpen());
    EXPECT_TRUE(studio->open());  // already open: nothing happens
    // Added to an open studio: opened at once.
    studio->addDevice(new StudioTestDevice("D", nullptr), 0);
    EXPECT_TRUE(studio->close());
    EXPECT_TRUE(studio->close());
    EXPECT_FALSE(studio->isOpen());
    // Opening takes two passes: first open() on all three devices, then onOpened() on all three, B
    // included. D, added later, gets both calls at once. Closing runs from D back to A and leaves
    // out B, which never opened. The second open() and the second close() add no entry.
    const std::vector<std::string> expected{"open A", "open B", "open C", "opened A", "opened B", "opened C",
                                            "open D", "opened D", "close D", "close C", "close A"};
    EXPECT_EQ(expected, studioTestLog);
    // Index 1 is B. Its failure is kept as a node flag and is still there after the studio has
    // closed.
    EXPECT_TRUE(studio->getDevice(1)->getNodeFlags() & PDeviceNode::kOpenFailed);
    studio->release();
}

// A detection component: logs its calls, and adds a device through the studio's interface when asked to
// detect. What it answers is set per test.
struct DetectorScript
{
    std::vector<std::string> log;
    const char* category = "Remote Devices";
    const char* subcategory = "Plug and Play";
    tresult initializeResult = kResultOk;
    // Counts the devices added by detection and also numbers their names. It runs on until the
    // whole script is replaced by a fresh one.
    int32 added = 0;
    bool faultInDetect = false;
};
// The components are made by the registry, out of the test's reach, so the test steers them and
// reads their calls through this one object.
DetectorScript detectorScript;

class StudioTestDetector : public CmObject, public FServiceInterface, public PDeviceDetector
{
    CM_CLASS_UNREGISTERED (StudioTestDetector, CmObject)
public:
    // The two interfaces are separate bases at different addresses, so each branch casts to the
    // very base asked for before the pointer becomes a void*. The addRef() is the caller's
    // reference. All other identifiers go on to CmObject.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override
    {
        if (FUID::equal(iid, FServiceInterface::iid.bytes())) {
            addRef();
            *obj = static_cast<FServiceInterface*>(this);
            return kResultOk;
        }
        if (FUID::equal(iid, PDeviceDetector::iid.bytes())) {
            addRef();
            *obj = static_cast<PDeviceDetector*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    // Both interface bases ask for a reference count; sending them to CmObject keeps a single
    // count, whichever interface the caller holds.
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }
    tresult CM_COMCALL initialize(FInterface* context) override
    {
        // A missing context is logged under another text, so each plain "initialize" expected
        // below also proves that a context was passed.
        detectorScript.log.push_back(context ? "initialize" : "initialize without context");
        return detectorScript.initializeResult;
    }
    tresult CM_COMCALL terminate() override
    {
        detectorScript.log.push_back("terminate");
        return kResultOk;
    }
    tresult CM_COMCALL getInfo(PDeviceDetectorInfo* info) override
    {
        // The texts belong to the script, not to this object. The subcategory may be null, which
        // the cases use for a detector that names none.
        info->category = detectorScript.category;
        info->subcategory = detectorScript.subcategory;
        return kResultOk;
    }
    tresult CM_COMCALL detect() override
    {
        detectorScript.log.push_back("detect");
        // Writes through a null pointer on purpose, to raise an access violation inside the call.
        // The volatile keeps the compiler from dropping the write. It comes before the counter and
        // the addition, so a faulting run adds no device.
        if (detectorScript.faultInDetect)
            *static_cast<volatile int32*>(nullptr) = 1;
        char name[32];
        snprintf(name, sizeof(name), "Found %d", (int)++detectorScript.added);
        // The device goes to the current studio, so a studio must exist while detection runs.
        PStudio::getCurrent()->addDevice(new StudioTestDevice(name, nullptr), 0);
        return kResultOk;
    }
};

TEST(PStudio, DetectionRunsMatchingComponentsWhenOpenedAndWhenPortsChange)
{
    detectorScript = DetectorScript();
    PStudio* studio = new PStudio();
    // Without detection components nothing happens.
    studio->detectDevices("Remote Devices", "Plug and Play");
    EXPECT_TRUE(detectorScript.log.empty());
    static bool registered = false;
    // A registration outlives the test body, so the static flag keeps a repeated run in the same
    // process from registering the class twice.
    if (!registered) {
        registered = true;
        FComponentRegistry::instance()->registerClass(
            "Device Detection", "Studio Test Detector", 1,
            [](CmObject*, FComponentDescription*) -> CmObject* { return new StudioTestDetector(); }, nullptr);
    }

    struct Case
    {
        const char* what;
        const char* category;
        const char* subcategory;
        tresult initializeResult;
        const char* askedSubcategory;
        std::vector<std::string> log;
    };
    // A detector is always initialized first, since only then can it be asked for its categories.
    // Asking with a null subcategory takes any detector of the category, but a detector that names
    // no subcategory does not match a given one. terminate() follows every initialize() that
    // succeeded, even without a match, and is left out after one that failed.
    const Case cases[] = {
        {"matching", "Remote Devices", "Plug and Play", kResultOk, "Plug and Play", {"initialize", "detect", "terminate"}},
        {"any subcategory", "Remote Devices", nullptr, kResultOk, nullptr, {"initialize", "detect", "terminate"}},
        {"other subcategory", "Remote Devices", "Other", kResultOk, "Plug and Play", {"initialize", "terminate"}},
        {"no subcategory given", "Remote Devices", nullptr, kResultOk, "Plug and Play", {"initialize", "terminate"}},
        {"other category", "Local", "Plug and Play", kResultOk, "Plug and Play", {"initialize", "terminate"}},
        {"failed initialize", "Remote Devices", "Plug and Play", kResultFalse, "Plug and Play", {"initialize"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the log is cleared between the cases; the devices found so far stay in the studio
        // and the counter runs on.
        detectorScript.log.clear();
        detectorScript.category = c.category;
        detectorScript.subcategory = c.subcategory;
        detectorScript.initializeResult = c.initializeResult;
        studio->detectDevices("Remote Devices", c.askedSubcategory);
        EXPECT_EQ(c.log, detectorScript.log);
    }
    // Two of the six cases reach detect(), "matching" and "any subcategory", and each added one
    // device.
    EXPECT_EQ(2, studio->countDevices());

    // A detector that faults is told and fails alone: the studio goes on.
    {
        // Lives only for this block, so the handling of faults it sets up does not reach the
        // remaining checks.
        modulefault::Fixture fault;
        detectorScript.log.clear();
        detectorScript.category = "Remote Devices";
        detectorScript.subcategory = "Plug and Play";
        detectorScript.initializeResult = kResultOk;
        detectorScript.faultInDetect = true;
        studio->detectDevices("Remote Devices", "Plug and Play");
        detectorScript.faultInDetect = false;
        // After the fault the detector gets no further call, so there is no "terminate".
        EXPECT_EQ((std::vector<std::string>{"initialize", "detect"}), detectorScript.log);
        // The user is told exactly once about the faulting component.
        EXPECT_EQ(1, modulefault::boxes());
        EXPECT_EQ(2, studio->countDevices());
    }

    // Opening posts one detection; so does every change of the registered ports while open.
    detectorScript = DetectorScript();
    studio->open();
    // Opening only posts the detection. Nothing runs until the posted messages are dispatched, so
    // the count is checked after this call.
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(1, detectorScript.added);
    studio->update(PPortRegistry::instance(), 100);
    studio->update(PPortRegistry::instance(), 100);
    studio->update(PPortRegistry::instance(), 101);
    FMessenger::instance()->dispatchPosted();
    // Three updates came in since the last dispatch, yet the count rises only from 1 to 3, so not
    // each of them ends in a detection of its own.
    EXPECT_EQ(3, detectorScript.added);
    studio->close();
    // The same code that is sent to the open studio above posts nothing once the studio is closed:
    // the count stays at 3.
    studio->update(PPortRegistry::instance(), 100);
    FMessenger::instance()->dispatchPosted();
    EXPECT_EQ(3, detectorScript.added);
    studio->release();
}

TEST(PStudio, ComponentsCountFindAndRemoveDevicesThroughTheInterface)
{
    PStudio* studio = new PStudio();
    StudioTestDevice* a = new StudioTestDevice("A", nullptr);
    StudioTestDevice* b = new StudioTestDevice("B", nullptr);
    StudioTestDevice* guarded = new StudioTestDevice("Guarded", nullptr);
    studio->addDevice(a, 0);
    studio->addDevice(b, 0);
    studio->addDevice(guarded, PDeviceNode::kProtected);
    void* part = nullptr;
    ASSERT_EQ(kResultOk, studio->queryInterface(PStudioInterface::iid2.bytes(), &part));
    PStudioInterface* face = static_cast<PStudioInterface*>(part);
    // Asking by identifier and asking the studio directly must lead to the same interface pointer.
    EXPECT_EQ(studio->getInterface(), face);
    EXPECT_EQ(3, face->countDevices());
    EXPECT_EQ(b->getNodeInterface(), face->getDevice(1));
    // Three devices have the indexes 0 to 2; an index past the end gives null.
    EXPECT_EQ(nullptr, face->getDevice(3));
    EXPECT_EQ(1, face->countDevicesOfClass("B"));
    // The comparison of class names respects case.
    EXPECT_EQ(0, face->countDevicesOfClass("b"));
    EXPECT_EQ(b->getNodeInterface(), face->findDeviceOfClass("B", 0));
    // The second argument counts among the matching devices only: there is one "B", so 0 finds it
    // and 1 finds nothing.
    EXPECT_EQ(nullptr, face->findDeviceOfClass("B", 1));
    EXPECT_EQ(nullptr, face->createDeviceById("not an identifier", 0, true));
    EXPECT_EQ(nullptr, face->createDeviceByName("Device Detection", nullptr, 0, true));

    EXPECT_EQ(kInvalidArgument, face->removeDevice(nullptr));
    // The protected flag holds here too: a component gets an error code, and the device stays.
    EXPECT_EQ(kInvalidArgument, face->removeDevice(guarded->getNodeInterface()));
    // A bare node that is neither a device nor in the studio. The refusal must leave it alone,
    // since the test still holds and releases it itself.
    PDeviceNode* plain = new PDeviceNode("plain", nullptr, nullptr);
    EXPECT_EQ(kInvalidArgument, face->removeDevice(plain->getNodeInterface()));
    plain->release();
    EXPECT_EQ(kResultOk, face->removeDevice(a->getNodeInterface()));
    EXPECT_EQ(2, studio->countDevices());

    // A component that is no device is refused; a device component is numbered by its index.
    static bool registered = false;
    if (!registered) {
        registered = true;
        FComponentRegistry* registry = FComponentRegistry::instance();
        registry->registerClass(
            "Studio Test Devices", "Synth", 1,
            [](CmObject*, FComponentDescription*) -> CmObject* { return new StudioTestDevice("Synth", "Synth"); },
            nullptr);
        // Registered in the same category as the device but makes an FMessage, so the refusal
        // below concerns the kind of object and not a failed lookup.
        registry->registerClass(
            "Studio Test Devices", "Text", 1, [](CmObject*, FComponentDescription*) -> CmObject* { return new FMessage(); },
            nullptr);
    }
    EXPECT_EQ(nullptr, face->createDeviceByName("Studio Test Devices", "Text", 0, true));
    PDeviceNodeInterface* made = face->createDeviceByName("Studio Test Devices", "Synth", 1, false);
    ASSERT_NE(nullptr, made);
    // Index 1 becomes the number 2 in the title, even though no plain "Synth" exists yet.
    EXPECT_STREQ("Synth 2", made->getTitleText());
    PDevice* device = PStudio::findDevice("Synth 2");
    ASSERT_NE(nullptr, device);
    // Both bits of the mask 0x202 are set for this device. The one made next with index 0 and true
    // has only 0x200 of them.
    EXPECT_EQ(0x202u, device->getNodeFlags() & 0x202u);
    made = face->createDeviceByName("Studio Test Devices", "Synth", 0, true);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(0x200u, PStudio::findDevice("Synth")->getNodeFlags() & 0x202u);
    // The same component again: a device of its own under the next free title.
    made = face->createDeviceByName("Studio Test Devices", "Synth", 0, true);
    ASSERT_NE(nullptr, made);
    // "Synth" and "Synth 2" are taken by now, so index 0 no longer gives the plain title and the
    // next free number is 3.
    EXPECT_STREQ("Synth 3", made->getTitleText());
    studio->release();
}

TEST(PStudio, UniqueTitlesOfAnyLengthAreWhole)
{
    PStudio* studio = new PStudio();
    // With 600 characters the number sits at the very end of the text. A title cut anywhere before
    // it would lose the number, and all three devices would share one title.
    const std::string longTitle(600, 'T');
    StudioTestDevice* first = new StudioTestDevice("Long", longTitle.c_str());
    StudioTestDevice* second = new StudioTestDevice("Long", longTitle.c_str());
    StudioTestDevice* third = new StudioTestDevice("Long", longTitle.c_str());
    EXPECT_TRUE(studio->addDevice(first, 0));
    EXPECT_TRUE(studio->addDevice(second, 0));
    EXPECT_TRUE(studio->addDevice(third, 0));
    EXPECT_EQ(longTitle, first->getTitle().text());
    EXPECT_EQ(longTitle + " 2", second->getTitle().text());
    EXPECT_EQ(longTitle + " 3", third->getTitle().text());
    // The three titles agree in their first 600 characters, so the lookup finds the third one only
    // if it compares the whole text.
    EXPECT_EQ(third, studio->findDeviceByTitle((longTitle + " 3").c_str()));
    studio->release();
}

TEST(PStudio, QuittingAndChangesReachEveryDevice)
{
    PStudio* studio = new PStudio();
    studio->addDevice(new StudioTestDevice("A", nullptr), 0);
    studio->addDevice(new StudioTestDevice("B", nullptr), 0);
    studioTestLog.clear();
    FMessage quitting("Quitting");
    // The studio passes "Quitting" to its devices in order of addition and answers 1; any other
    // message is answered with 0 and reaches no device.
    EXPECT_EQ(1, studio->handleMessage(quitting));
    FMessage other("Other");
    EXPECT_EQ(0, studio->handleMessage(other));
    studio->update(PPortRegistry::instance(), 101); // closed: nobody hears it
    EXPECT_EQ((std::vector<std::string>{"Quitting A", "Quitting B"}), studioTestLog);

    studio->open();
    // Drops the entries from opening, so only the update is compared.
    studioTestLog.clear();
    studio->update(PPortRegistry::instance(), 101);
    EXPECT_EQ((std::vector<std::string>{"update 101 A", "update 101 B"}), studioTestLog);
    studio->close();
    studio->release();
}

TEST(PStudio, DeviceSettingsLiveInTheSettingsStore)
{
    // The process id sets this run's group apart from values that another run may have left in the
    // store.
    const std::string group = "StudioTest " + std::to_string(GetCurrentProcessId());
    int32 value = 0;
    // A missing value is reported by the return value, so the caller can tell it from a stored 0.
    EXPECT_FALSE(PStudio::getDeviceInt(group.c_str(), "Number", value));
    EXPECT_TRUE(PStudio::setDeviceInt(group.c_str(), "Number", 42));
    EXPECT_TRUE(PStudio::getDeviceInt(group.c_str(), "Number", value));
    EXPECT_EQ(42, value);
    EXPECT_EQ(nullptr, PStudio::getDeviceSetting(group.c_str(), "Object", "FMessage"));
    FMessage* object = new FMessage("stored");
    EXPECT_TRUE(PStudio::setDeviceSetting(group.c_str(), "Object", object)); // the store takes it over
    // The class name is checked on reading: the stored FMessage is not handed out to a caller who
    // expects another class.
    EXPECT_EQ(nullptr, PStudio::getDeviceSetting(group.c_str(), "Object", "CmString")) << "of another class";
    CmObject* back = PStudio::getDeviceSetting(group.c_str(), "Object", "FMessage");
    ASSERT_NE(nullptr, cmCast<FMessage>(back));
    EXPECT_TRUE(cmCast<FMessage>(back)->isNamed("stored"));
    // Comes last because the object read back is used up to the line before, and leaves no test
    // group behind in the store.
    FDefaultPool::instance()->removeDefaults(group.c_str(), 0);
}

TEST(PStudio, TitlesOfOpeningDevicesGoToTheStartupNotice)
{
    static std::vector<std::string> shown;
    shown.clear();
    // The receiver is a lambda without captures, hence the static list, which is cleared above for
    // repeated runs.
    FStartupNotice::install([](const char* text) { shown.push_back(text); });
    PStudio* studio = new PStudio();
    studio->addDevice(new StudioTestDevice("A", "First"), 0);
    studio->addDevice(new StudioTestDevice("B", "Second", true), 0);
    studio->open();
    // Taken out before the checks, so studios opened by later tests do not write into this list.
    FStartupNotice::install(nullptr);
    // The title is announced before the outcome is known: "Second" is there although its device
    // fails to open.
    EXPECT_EQ((std::vector<std::string>{"First", "Second"}), shown);
    studio->close();
    studio->release();
}

TEST(PStudio, CategoriesStartWithTheDeviceClassAndKeepNoDuplicates)
{
    PStudio* studio = new PStudio();
    studio->addCategory("Remote");
    // The studio already holds this category as its own first entry. Adding it again neither moves
    // it nor adds one, so only "Remote" is new and the count is 2.
    studio->addCategory("Device Class");
    studio->addCategory("Remote");
    ASSERT_EQ(2, studio->countCategories());
    EXPECT_STREQ("Device Class", studio->getCategory(0));
    EXPECT_STREQ("Remote", studio->getCategory(1));
    EXPECT_EQ(nullptr, studio->getCategory(2));
    studio->release();
}

TEST(PStudio, OnlyDevicesWithTheModifiedFlagsCountAndAreCleared)
{
    struct Case
    {
        const char* what;
        uint32 flags;
        bool modifiedChannel; // the change is in a channel node, not the device itself
        bool counts;
    };
    // Either the restoring or the tracking flag is enough to make a change count. The protected
    // flag alone does not, so the check looks at these particular flags and not at any flag.
    const Case cases[] = {
        {"no flag", 0, false, false},
        {"restoring flag", PDeviceNode::kRestoresState, false, true},
        {"tracking flag", PDeviceNode::kTracksModified, false, true},
        {"tracking flag, changed channel", PDeviceNode::kTracksModified, true, true},
        {"protected only", PDeviceNode::kProtected, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PStudio* studio = new PStudio();
        StudioTestDevice* quiet = new StudioTestDevice("Quiet", nullptr);
        StudioTestDevice* device = new StudioTestDevice("Changed", nullptr);
        // Carries the tracking flag but no change: the flag alone must not make the studio
        // modified.
        studio->addDevice(quiet, PDeviceNode::kTracksModified);
        studio->addDevice(device, c.flags);
        EXPECT_FALSE(studio->isModified());
        if (c.modifiedChannel) {
            StudioTestDevice* channel = new StudioTestDevice("Channel", nullptr);
            // Marks the channel and not the device, so the studio has to look below the device to
            // find the change.
            channel->markModified();
            ASSERT_TRUE(device->addChannel(channel)); // the device takes the channel over
        } else {
            device->markModified();
        }
        EXPECT_EQ(c.counts, studio->isModified());
        studio->clearModified();
        EXPECT_FALSE(studio->isModified());
        // Clearing skips the same devices that the question skips. In the case "no flag" counts is
        // false, so the device must still be modified after clearMattified.
        EXPECT_EQ(!c.counts, device->isModified()) << "a device without the flags keeps its change";
        studio->release();
    }
}

// The binary form of a device node whose title is the text.
FMemoryStream* savedNode(const char* name, const char* title)
{
    PDevice* source = new PDevice(name, title);
    FMemoryStream* stream = new FMemoryStream();
    {
        // The archive ends with this block, before its stream is handed out and while the node it
        // wrote still exists.
        FBinaryArchive archive(stream, true);
        EXPECT_TRUE(source->save(archive));
    }
    source->release();
    return stream;
}

TEST(PStudio, StoredStatesGoToTheFirstOpenedRestoringDeviceOfTheirName)
{
    struct Case
    {
        const char* what;
        bool open;
        uint32 flags;
        bool failOpen;
        const char* name;
        const char* title;  // after the addition
        int32 statesLeft;
    };
    // Only the first case meets all conditions: open studio, restoring flag, successful opening,
    // same name. Each other case breaks exactly one of them, so the title stays and both states
    // remain.
    const Case cases[] = {
        {"restoring device in an open studio", true, PDeviceNode::kRestoresState, false, "Synth", "Saved", 1},
        {"without the restoring flag", true, 0, false, "Synth", "Synth", 2},
        {"closed studio", false, PDeviceNode::kRestoresState, false, "Synth", "Synth", 2},
        {"failed to open", true, PDeviceNode::kRestoresState, true, "Synth", "Synth", 2},
        {"another name", true, PDeviceNode::kRestoresState, false, "Drums", "Drums", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PStudio* studio = new PStudio();
        // Two states of one name with different titles: the device's title then tells which of
        // them was used.
        PStudioStoredState* first = new PStudioStoredState("Synth", savedNode("Synth", "Saved"), nullptr);
        PStudioStoredState* second = new PStudioStoredState("Synth", savedNode("Synth", "Later"), nullptr);
        EXPECT_TRUE(studio->addStoredState(first));
        EXPECT_TRUE(studio->addStoredState(second));
        EXPECT_FALSE(studio->addStoredState(nullptr));
        if (c.open)
            studio->open();
        StudioTestDevice* device = new StudioTestDevice(c.name, c.name, c.failOpen);
        // The addition succeeds even in the case where the device fails to open; it merely gets no
        // state.
        ASSERT_TRUE(studio->addDevice(device, c.flags));
        EXPECT_STREQ(c.title, device->getTitle().text());
        ASSERT_EQ(c.statesLeft, studio->countStoredStates());
        // The second state is last in the list either way. With 1 left it sits at index 0, so the
        // first one was used up; with 2 left it sits at index 1, so the order is untouched.
        EXPECT_EQ(second, studio->getStoredState(c.statesLeft - 1));
        studio->close();
        studio->release();
    }
}

TEST(PStudio, AStoredStateTakesItsAttributesOverItsStreamAndLeavesTheStudiosFlags)
{
    // A state captured from a device that had failed to open carries that flag in its attributes.
    StudioTestDevice* source = new StudioTestDevice("Synth", "From Attributes");
    // Sets the failure flag by hand, together with a flag that should survive, so the restore can
    // be seen to keep them apart.
    source->setNodeFlags(PDeviceNode::kOpenFailed | PDeviceNode::kFreezeLocked);
    PStudioStoredState* captured = PStudioStoredState::capture(source, true);
    ASSERT_NE(nullptr, captured);
    ASSERT_NE(nullptr, captured->getAttributes());
    source->release(); // the state does not lean on the device's texts
    // A copy, because the captured state is released on the next line and the new state needs
    // attributes of its own.
    FAttributes* attributes = new FAttributes(*captured->getAttributes());
    captured->release();
    // Gives the state both forms with different titles, so the restored title shows which form
    // decided.
    PStudioStoredState* state = new PStudioStoredState("Synth", savedNode("Synth", "From Stream"), attributes);

    StudioTestDevice* other = new StudioTestDevice("Other", "Other");
    // The state checks the name itself: called directly with a device of another name, it refuses
    // and leaves the title as it was.
    EXPECT_FALSE(state->restoreInto(other));
    EXPECT_STREQ("Other", other->getTitle().text());
    other->release();

    PStudio* studio = new PStudio();
    studio->addStoredState(state);
    studio->open();
    StudioTestDevice* device = new StudioTestDevice("Synth", "Synth");
    ASSERT_TRUE(studio->addDevice(device, PDeviceNode::kRestoresState | PDeviceNode::kTracksModified));
    EXPECT_STREQ("From Attributes", device->getTitle().text());
    EXPECT_EQ(0, studio->countStoredStates());
    // The two flags given on addition stay, kFreezeLocked comes from the attributes, and
    // kOpenFailed is dropped. The flags are compared whole, without a mask, so any stray flag
    // would show.
    const uint32 expected = PDeviceNode::kRestoresState | PDeviceNode::kTracksModified | PDeviceNode::kFreezeLocked;
    EXPECT_EQ(expected, device->getNodeFlags());
    studioTestLog.clear();
    studio->close();
    // Closing leaves out devices marked as failed to open. Had the stored flag been taken over,
    // this open device would never be closed.
    EXPECT_EQ((std::vector<std::string>{"close Synth"}), studioTestLog) << "the device opened, so it is closed";
    studio->release();
}

TEST(PStudio, ACapturedStateRestoresTheDevicesBinaryForm)
{
    StudioTestDevice* source = new StudioTestDevice("Synth", "Captured");
    PStudioStoredState* state = PStudioStoredState::capture(source, false);
    source->release();
    ASSERT_NE(nullptr, state);
    // The second argument of capture() decides about the attributes: false leaves only the binary
    // stream.
    EXPECT_EQ(nullptr, state->getAttributes());
    EXPECT_EQ(nullptr, PStudioStoredState::capture(nullptr, false));
    PStudioStoredState* copy = static_cast<PStudioStoredState*>(state->clone());
    ASSERT_NE(nullptr, copy);
    // Released before the copy is used, so the copy must not depend on the original staying alive.
    state->release();

    StudioTestDevice* device = new StudioTestDevice("Synth", "Synth");
    EXPECT_TRUE(copy->restoreInto(device));
    EXPECT_STREQ("Captured", device->getTitle().text());
    // Changes the title in between, so the second restore has something to put right and cannot
    // pass by doing nothing.
    device->setTitle("Again");
    EXPECT_TRUE(copy->restoreInto(device)) << "the stream is read from its start each time";
    EXPECT_STREQ("Captured", device->getTitle().text());
    device->release();
    copy->release();
}

// The studio's lists reached by index reach each entry directly: for n entries and ten times as many,
// reading categories, stored states and panel names by index, looking a panel up by name and passing
// every stored state for a device of another name step through no list node.
TEST(PStudio, ListsReachedByIndexStepThroughNoListNode)
{
    struct Case
    {
        const char* walk;
        std::function<void(PStudio& studio, int32 count)> run;
    };
    const Case cases[] = {
        {"categories", [](PStudio& studio, int32 count) {
             // The index is shifted by one because entry 0 is the studio's own "Device Class".
             for (int32 i = 0; i < count; ++i)
                 EXPECT_EQ("Category " + std::to_string(i), studio.getCategory(i + 1));
         }},
        {"stored states", [](PStudio& studio, int32 count) {
             for (int32 i = 0; i < count; ++i)
                 EXPECT_NE(nullptr, studio.getStoredState(i));
         }},
        {"panel names and a name no panel has", [](PStudio& studio, int32 count) {
             CmCString name;
             for (int32 i = 0; i < count; ++i) {
                 ASSERT_TRUE(studio.getDevicePanelName(i, name));
                 EXPECT_STREQ(("Panel " + std::to_string(i)).c_str(), name.text());
             }
             // A name that no panel has cannot end the lookup early with a hit, so this is its
             // longest road.
             EXPECT_EQ(nullptr, studio.toggleDevicePanelByName("No Panel"));
         }},
        {"a restoring device passes every state of another name", [](PStudio& studio, int32 count) {
             studio.open();
             auto device = new StudioTestDevice("Synth", "Synth");
             ASSERT_TRUE(studio.addDevice(device, PDeviceNode::kRestoresState));
             // All stored states are named "Other", so the device "Synth" has to pass every one of
             // them and use none.
             EXPECT_EQ(count, studio.countStoredStates());
             studio.close();
         }},
    };
    // The panels are only listed and looked up by name here, so their factory never has to make a
    // view.
    auto noPanel = [](void*) -> UView* { return nullptr; };
    const int32 n = 200;
    for (const Case& c : cases) {
        int64 work[2] = {};
        for (int32 round = 0; round < 2; ++round) {
            // The first round has 200 entries, the second 2000.
            const int32 count = round == 0 ? n : 10 * n;
            PStudio* studio = new PStudio();
            for (int32 i = 0; i < count; ++i) {
                const std::string number = std::to_string(i);
                studio->addCategory(("Category " + number).c_str());
                studio->addStoredState(new PStudioStoredState("Other", savedNode("Other", "Saved"), nullptr));
                studio->addDevicePanel(("Panel " + number).c_str(), noPanel, nullptr);
            }
            // Read after the lists are filled, so the steps spent on adding do not count.
            const int64 before = cmNodeSteps();
            c.run(*studio, count);
            // The count is added so that a walk without any node step still gives a figure above
            // zero: 200 and 2000, plain linear growth. Walking from the head for each index would
            // take about 20,000 and 2,000,000 steps, a hundredfold growth that fails the check.
            work[round] = cmNodeSteps() - before + count;
            studio->release();
        }
        EXPECT_TRUE(cmWorkGrowsAtMostNLogN(work[0], work[1], n, 10)) << c.walk << ": " << work[0] << " -> " << work[1];
    }
}

// Lists that grow with the devices: categories added with their duplicates, and a multi port connected to
// many ports, walked and disconnected from each. For n entries and ten times as many the texts compared
// and the list nodes stepped grow at most as n log n.
TEST(PStudio, CategoriesAndConnectionsGrowAsNLogN)
{
    struct Case
    {
        const char* road;
        std::function<void(int32 count)> run;
    };
    const Case cases[] = {
        {"categories, each added twice", [](int32 count) {
             PStudio* studio = new PStudio();
             // In the second round each text is a duplicate and must be recognized as one, which
             // is the costly part when the whole list is compared each time.
             for (int32 round = 0; round < 2; ++round)
                 for (int32 i = 0; i < count; ++i)
                     studio->addCategory(("Category " + std::to_string(i)).c_str());
             EXPECT_EQ(count + 1, studio->countCategories()) << "each once, after the studio's own";
             EXPECT_STREQ(("Category " + std::to_string(count - 1)).c_str(), studio->getCategory(count));
             studio->release();
         }},
        {"a multi port's connections", [](int32 count) {
             PMultiInput* hub = new PMultiInput(nullptr, "hub");
             std::vector<POutput*> sources;
             for (int32 i = 0; i < count; ++i) {
                 sources.push_back(new POutput(nullptr, ("source " + std::to_string(i)).c_str()));
                 ASSERT_TRUE(hub->connect(sources.back()));
             }
             // Switching the port off and on again must bring back all connections in their old
             // order, which the next loop checks one by one.
             hub->setEnabled(false);
             hub->setEnabled(true);
             for (int32 i = 0; i < count; ++i)
                 ASSERT_EQ(sources[size_t(i)], hub->getConnection(i));
             // Goes from the last index down in steps of two. With 200 sources the odd indexes 199
             // to 1 are disconnected, leaving 100, and source 0 stays in first place.
             for (int32 i = count - 1; i >= 0; i -= 2)
                 ASSERT_TRUE(hub->disconnect(sources[size_t(i)]));
             EXPECT_EQ(count / 2, hub->getConnectionCount());
             EXPECT_EQ(sources[0], hub->getConnection(0)) << "the others keep their order";
             hub->disconnectAll();
             for (POutput* source : sources) {
                 // Disconnecting at the hub must also clear the other end, so each source is
                 // checked before it is released.
                 EXPECT_EQ(0, source->getConnectionCount());
                 source->release();
             }
             hub->release();
         }},
    };
    for (const Case& c : cases) {
        std::string shown;
        // Runs each case with a base count of 200 and a factor of 10. The work figures come back
        // in shown, so a failure can print them.
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 count) { return cmListWorkOf(c.run, count); }, 200, 10, shown))
            << c.road << ": " << shown;
    }
}

} // namespace
