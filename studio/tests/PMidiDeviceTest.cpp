// The MIDI device with one input and one output connection chosen in its setup view: the choice stored
// under the device's name and connected when the device opens, the menus that change only the preview
// ports until "Apply", and "Not Connected" stored for no choice.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMidiDevice.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortValue.h"
#include "ui/controls/menus/UOptionMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Hears the view's change signals.
class ChangeWatcher : public CmObject
{
    CM_CLASS_UNREGISTERED (ChangeWatcher, CmObject)
public:
    // Only code 1 is counted. Other notifications that reach the watcher leave the number alone,
    // so a test can read it as change signals.
    void update(CmObject*, int32 code) override { changes += code == 1 ? 1 : 0; }
    int32 changes = 0;
};

class PMidiDeviceTest : public ::testing::Test
{
protected:
    // The hardware's two outputs are the possible partners of the device's input, and its one
    // input is the possible partner of the device's output. Each test starts with the two sides
    // unconnected.
    void SetUp() override
    {
        hardware = new PDevice("MidiDeviceTest Hardware", nullptr);
        keys = new PMidiOutput(hardware, "Keys", "system");
        pads = new PMidiOutput(hardware, "Pads", "system");
        synth = new PMidiInput(hardware, "Synth", "system", nullptr, 0);
        hardware->addOutput(keys, true);
        hardware->addOutput(pads, true);
        hardware->addInput(synth, true);
        device = new PMidiDevice("MidiDeviceTest Device", "MIDI Device");
        device->addInput(new PMidiInput(device, "In", nullptr, nullptr, 0), false);
        device->addOutput(new PMidiOutput(device, "Out", nullptr), false);
        // Settings are kept under the device's name, not in the device object, so an earlier run
        // or test could have left some behind. Without this the first test could not expect an
        // open that connects nothing.
        FDefaultPool::instance()->removeDefaults(device->getName().text(), 0);
    }
    void TearDown() override
    {
        // The device is closed while the hardware ports still exist, because closing disconnects
        // its own ports from them.
        device->close();
        // The group name is read from the device, so the settings have to go before the device is
        // released.
        FDefaultPool::instance()->removeDefaults(device->getName().text(), 0);
        device->release();
        for (PPort* port : {(PPort*)keys, (PPort*)pads, (PPort*)synth})
            port->disconnectAll();
        hardware->release();
        // Change signals are delivered later than they are raised. Flushing them here keeps a
        // pending one from reaching into the next test.
        FDependencies::instance()->deliverDeferred();
    }
    // A missing entry, or one that is not a string, gives "(none)". That keeps an absent setting
    // apart from the stored text "Not Connected", which the last test depends on.
    static std::string stored(const char* group, const char* key)
    {
        CmObject* object = PStudio::getDeviceSetting(group, key, "CmString");
        return object && object->isTypeOf("CmString") ? static_cast<CmString*>(object)->text() : "(none)";
    }
    PPort* deviceInput() const { return device->getInput(0); }
    PPort* deviceOutput() const { return device->getOutput(0); }

    PDevice* hardware = nullptr;
    PMidiOutput* keys = nullptr;
    PMidiOutput* pads = nullptr;
    PMidiInput* synth = nullptr;
    PMidiDevice* device = nullptr;
};

TEST_F(PMidiDeviceTest, ConnectionsReplaceTheFirstPortsPartnersAndGoWhenTheDeviceCloses)
{
    device->setInputConnection(keys);
    // The second call has to drop keys by itself: the count stays at 1 and the partner is now
    // pads.
    device->setInputConnection(pads);
    EXPECT_EQ(1, deviceInput()->getConnectionCount());
    EXPECT_TRUE(deviceInput()->isConnectedTo(pads));
    device->setOutputConnection(synth);
    EXPECT_TRUE(deviceOutput()->isConnectedTo(synth));
    // Nothing stored: opening connects nothing, closing disconnects everything.
    device->close();
    EXPECT_EQ(0, deviceInput()->getConnectionCount());
    EXPECT_EQ(0, deviceOutput()->getConnectionCount());
    device->open();
    EXPECT_EQ(0, deviceInput()->getConnectionCount());
    EXPECT_EQ(nullptr, device->findStoredPort(true));
}

TEST_F(PMidiDeviceTest, TheMenusChangeThePreviewAndApplyStoresAndConnects)
{
    device->open();
    // Only the input is connected beforehand, so the preview is checked once with a port to show
    // and once with none.
    device->setInputConnection(keys);
    // Command 100 returns the new view as an integer, which is cast back to a pointer. The
    // reference is adopted, so the CmRef releases the view and the test must not. An unknown
    // command such as 99 returns 0.
    CmRef<PMidiSetupView> view =
        CmRef<PMidiSetupView>::adopt(reinterpret_cast<PMidiSetupView*>(intptr_t(device->executeCommand(100))));
    ASSERT_NE(nullptr, view.get());
    EXPECT_EQ(0, device->executeCommand(99));
    ASSERT_NE(nullptr, view->getInputValue());
    ASSERT_NE(nullptr, view->getOutputValue());
    // The preview shows the device's connection; two menus, titled.
    EXPECT_EQ(keys, view->getInputValue()->getCurrentPort());
    EXPECT_EQ(nullptr, view->getOutputValue()->getCurrentPort());
    ASSERT_EQ(2, view->countChildren());
    EXPECT_STREQ("MIDI Input", view->getChild(0)->getTitle().text());
    EXPECT_STREQ("MIDI Output", view->getChild(1)->getTitle().text());

    // The watcher is declared after the view and is therefore destroyed first. It has to be
    // removed from the view's dependents before the test ends.
    ChangeWatcher watcher;
    view->addDependent(&watcher);
    // A menu value names its port by the port's serial number. The test then calls update()
    // itself, with the value as sender and code 1, instead of waiting for the value's own signal.
    view->getInputValue()->setValue(int32(pads->getSerial()));
    view->update(view->getInputValue(), 1);
    view->getOutputValue()->setValue(int32(synth->getSerial()));
    view->update(view->getOutputValue(), 1);
    // The count can be read only after the deferred signals are out. At least two are expected,
    // one for each menu, and more do no harm.
    FDependencies::instance()->deliverDeferred();
    EXPECT_GE(watcher.changes, 2);
    view->removeDependent(&watcher);
    // Only the preview ports follow the menus.
    EXPECT_TRUE(view->getPreviewInput()->isConnectedTo(pads));
    EXPECT_TRUE(deviceInput()->isConnectedTo(keys));
    EXPECT_EQ(0, deviceOutput()->getConnectionCount());

    FMessage apply("Apply");
    EXPECT_EQ(1, view->handleMessage(apply));
    // This pointer refers to the text in the device's name, so it is good only while the device
    // lives and keeps that name.
    const char* group = device->getName().text();
    EXPECT_EQ("MidiDeviceTest Hardware", stored(group, "InputDevice"));
    EXPECT_EQ("Pads", stored(group, "InputPort"));
    EXPECT_EQ("MidiDeviceTest Hardware", stored(group, "OutputDevice"));
    EXPECT_EQ("Synth", stored(group, "OutputPort"));
    EXPECT_TRUE(deviceInput()->isConnectedTo(pads));
    EXPECT_FALSE(deviceInput()->isConnectedTo(keys));
    EXPECT_TRUE(deviceOutput()->isConnectedTo(synth));
    // The next open finds the stored ports again.
    device->close();
    // Closing has broken both connections, so the ones found after this open can only come from
    // the four stored names.
    device->open();
    EXPECT_TRUE(deviceInput()->isConnectedTo(pads));
    EXPECT_TRUE(deviceOutput()->isConnectedTo(synth));
    FMessage other("Other");
    // The return value tells whether the view took the message: 1 for "Apply", 0 for a message it
    // does not know.
    EXPECT_EQ(0, view->handleMessage(other));
}

TEST_F(PMidiDeviceTest, ApplyWithNothingChosenStoresNotConnectedAndTheNextOpenConnectsNothing)
{
    device->open();
    // The view is built directly here, without command 100. Nothing is connected, so both previews
    // start empty.
    CmRef<PMidiSetupView> view = CmRef<PMidiSetupView>::adopt(new PMidiSetupView(device));
    FMessage apply("Apply");
    EXPECT_EQ(1, view->handleMessage(apply));
    const char* group = device->getName().text();
    // All four keys must be written. A key that was skipped would read "(none)" and fail, although
    // the next open would connect nothing in that case too.
    for (const char* key : {"InputDevice", "InputPort", "OutputDevice", "OutputPort"})
        EXPECT_EQ("Not Connected", stored(group, key)) << key;
    device->close();
    device->open();
    EXPECT_EQ(0, deviceInput()->getConnectionCount());
    EXPECT_EQ(0, deviceOutput()->getConnectionCount());
    // A view without device applies nothing.
    CmRef<PMidiSetupView> bare = CmRef<PMidiSetupView>::adopt(new PMidiSetupView(nullptr));
    // Without a device there is no name to store under, so even "Apply" is answered with 0, and
    // the view has no menu values.
    EXPECT_EQ(0, bare->handleMessage(apply));
    EXPECT_EQ(nullptr, bare->getInputValue());
}

} // namespace
