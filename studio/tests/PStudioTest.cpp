// The studio: devices in order of addition, unique titles, opening and closing as a group, protected
// devices.
#include "studio/devices/PDevice.h"
#include "studio/devices/PStudio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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
    void onOpened() override { studioTestLog.push_back(std::string("opened ") + getName().text()); }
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
    EXPECT_TRUE(studio->addDevice(c, 0x82));
    EXPECT_FALSE(studio->addDevice(a, 0));
    EXPECT_FALSE(studio->addDevice(sameName, 0));
    EXPECT_FALSE(studio->addDevice(nullptr, 0));
    sameName->release();

    EXPECT_STREQ("Synth", a->getTitle().text());
    EXPECT_STREQ("Synth 2", b->getTitle().text());
    EXPECT_STREQ("Synth 3", c->getTitle().text());
    EXPECT_EQ(0x82u, c->getNodeFlags() & 0x82u);
    ASSERT_EQ(3, studio->countDevices());
    EXPECT_EQ(b, studio->getDevice(1));
    EXPECT_EQ(b, PStudio::findDevice("B"));
    EXPECT_EQ(c, studio->findDeviceByTitle("Synth 3"));
    EXPECT_EQ(nullptr, PStudio::findDevice("D"));

    // Protected (0x80) is refused; the others go.
    EXPECT_FALSE(studio->removeDevice(c));
    EXPECT_TRUE(studio->removeDevice(b));
    EXPECT_EQ(2, studio->countDevices());
    studio->release();
    EXPECT_EQ(nullptr, PStudio::getCurrent());
}

TEST(PStudio, OpensInOrderClosesInReverseAndSkipsFailedDevices)
{
    studioTestLog.clear();
    PStudio* studio = new PStudio();
    studio->addDevice(new StudioTestDevice("A", nullptr), 0);
    studio->addDevice(new StudioTestDevice("B", nullptr, true), 0);
    studio->addDevice(new StudioTestDevice("C", nullptr), 0);
    EXPECT_TRUE(studio->open());
    EXPECT_TRUE(studio->isOpen());
    EXPECT_TRUE(studio->open());  // already open: nothing happens
    // Added to an open studio: opened at once.
    studio->addDevice(new StudioTestDevice("D", nullptr), 0);
    EXPECT_TRUE(studio->close());
    EXPECT_TRUE(studio->close());
    EXPECT_FALSE(studio->isOpen());
    const std::vector<std::string> expected{"open A", "open B", "open C", "opened A", "opened B", "opened C",
                                            "open D", "opened D", "close D", "close C", "close A"};
    EXPECT_EQ(expected, studioTestLog);
    EXPECT_TRUE(studio->getDevice(1)->getNodeFlags() & PDeviceNode::kOpenFailed);
    studio->release();
}

} // namespace
