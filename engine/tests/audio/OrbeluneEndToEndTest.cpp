// One note from the engine's MIDI input to the driver's output: the test instrument found beside the
// program by the plug-in list, the stand-in driver opened through the driver list, the output captured
// in the driver's sample formats.
#include "engine/audio/OrbeluneAudio.h"
#include "core/tests/CmTestWait.h"
#include "engine/drex/DrexHost.h"
#include "engine/drex/DrexInterface.h"
#include "engine/midi/OrbeluneMidi.h"
#include "studio/events/PMidiEvent.h"
#include "engine/tests/audio/OrbeluneAudioTestSupport.h"

namespace {

using namespace audio_test;
using drex_test::standin;

class OrbeluneEndToEndTest : public AudioFixture
{
protected:
    void inject(uint8 status, uint8 key, uint8 velocity)
    {
        PMidiEvent* event = new PMidiEvent(status, key, velocity);
        event->setTime((double)GetTickCount() / 1000.0);
        OrbeluneMidi::getInstance()->receiveEvent(nullptr, event);
        event->release();
    }
    // One buffer switch; with the processing thread, wait until the block reached the driver.
    void step(int32 processNow, int32 delivered)
    {
        ASSERT_EQ(1, standin().step(1));
        if (!processNow) {
            ASSERT_EQ(delivered, standin().waitDelivered(delivered, testwait::kHangGuardMs));
        }
    }
};

TEST_F(OrbeluneEndToEndTest, ANotePlaysInTheRoutedChannelsWithinOneBuffer)
{
    const int32 types[4] = {kDrexInt24LE, kDrexInt32LE, kDrexInt16LE, kDrexFloat32BE};
    const int32 frames = 64;
    for (int32 processNow = 1; processNow >= 0; --processNow) {
        SCOPED_TRACE(testing::Message() << "processNow " << processNow);
        ZolPlug* plug = loadInstrument("outputs=2");
        ASSERT_NE(nullptr, plug);
        // Output 0 on channel 0 (its default), output 1 on channel 2: channels 0 to 3 are active, and
        // channels 1 and 3 carry nothing of the plug-in.
        const std::string group = std::string("ZolPlugRouting\\") + plug->getName() + "\\Drex Multimedia Driver";
        settings.setInt(group.c_str(), "Port1", 2);
        midi = new OrbeluneMidi();
        OrbeluneMidi::setInstance(midi);
        ASSERT_TRUE(drex_test::configure("clock=manual; capture=50; bufferFrames=64; outputs=4; sampleType=17,18,16,3;"
                                         "timeInfo=1; processNow=" + std::to_string(processNow)));
        ASSERT_TRUE(OrbeluneAudio::start(plug)) << OrbeluneAudio::getStartError();
        ASSERT_EQ(4, drex_test::standinState().slotCount);

        step(processNow, 1);  // before the note
        inject(0x90, 60, 100);
        step(processNow, 2);  // the note's block
        step(processNow, 3);  // still held
        inject(0x80, 60, 0);
        step(processNow, 4);  // released

        const float levels[4] = {1.0f / 64, 0.0f, 2.0f / 64, 0.0f};
        const bool sounding[4] = {false, true, true, false};
        for (int32 c = 0; c < 4; ++c)
            for (int32 b = 0; b < 4; ++b) {
                SCOPED_TRACE(testing::Message() << "channel " << c << " block " << b);
                EXPECT_EQ(constantBytes(types[c], sounding[b] ? levels[c] : 0.0f, frames),
                          capturedBlock(c, types[c], b, frames));
            }

        // The instrument got the note-on at the start of the block after it arrived, and the note-off.
        const auto blocks = zolplug_test::entriesOf(log(), kZolLogEvents);
        ASSERT_EQ(2u, blocks.size());
        std::vector<ZolInstrumentEventCopy> events(2);
        ASSERT_EQ(2, hook()->readEvents(0, events.data(), 2));
        EXPECT_EQ(0x90, events[0].status);
        EXPECT_EQ(60, events[0].data1);
        EXPECT_EQ(0, events[0].frameOffset);
        EXPECT_EQ(0x80, events[1].status);

        stopEngine();
        OrbeluneMidi::setInstance(nullptr);
        midi->release();
        midi = nullptr;
        list->removePlugin(plug);
        hook()->reset();
    }
}

} // namespace
