/*
 * Gives the audio tests their settings store, the bytes they expect and capture, and an engine
 * shut down after each test. SetUp puts the fixture's own store behind OrbeluneSettings; TearDown
 * stops the engine first and only then takes the store and the MIDI instance away, so a running
 * engine does not lose them. constantBytes and capturedBlock take the block size from the same
 * sample format, so a test can compare their results directly.
 */
#include "engine/tests/audio/OrbeluneAudioTestSupport.h"

#include "engine/audio/OrbeluneAudio.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"

namespace audio_test {

void MemorySettings::clear()
{
    auto none = cmNew<FAttributes>();
    restoreAttributes(*none);
}

bool MemorySettings::has(const char* group, const char* key)
{
    FDefaults* defaults = getDefaults(group, 0, false);
    return defaults && defaults->getValues().find(key);
}

std::string MemorySettings::textOf(const char* group, const char* key)
{
    const char* text = getString(group, key);
    return text ? text : "";
}

int32 MemorySettings::intOf(const char* group, const char* key)
{
    int32 value = -1;
    return getInt(group, key, &value) ? value : -1;
}

std::vector<uint8_t> constantBytes(int32 type, float value, int32 frames)
{
    DrexChannel format = {};
    DrexHost::setupSampleType(format, type);
    std::vector<float> work((size_t)frames, value);
    std::vector<uint8_t> bytes((size_t)(frames * drexSampleBytes(format)));
    drexConvertSamples(format, work.data(), bytes.data(), frames);
    return bytes;
}

std::vector<uint8_t> capturedBlock(int32 channel, int32 type, int32 block, int32 frames)
{
    DrexChannel format = {};
    DrexHost::setupSampleType(format, type);
    const size_t size = (size_t)(frames * drexSampleBytes(format));
    const std::vector<uint8_t> all = drex_test::captured(channel);
    // Only a whole block counts: with 64 frames of 2 bytes, block 3 needs 512 captured bytes.
    // Anything shorter gives an empty vector, which fails the comparison instead of reading past
    // the end.
    if (all.size() < (block + 1) * size)
        return {};
    return std::vector<uint8_t>(all.begin() + block * size, all.begin() + (block + 1) * size);
}

void AudioFixture::SetUp()
{
    ZolPlugFixture::SetUp();
    OrbeluneSettings::setStore(&settings);
}

void AudioFixture::TearDown()
{
    stopEngine();
    OrbeluneSettings::setStore(nullptr);
    OrbeluneMidi::setInstance(nullptr);
    if (midi)
        midi->release();
    midi = nullptr;
    ZolPlugFixture::TearDown();
}

ZolPlug* AudioFixture::loadInstrument(const char* config)
{
    std::string text = std::string("marker=1;") + (config ? config : "");
    return load(text.c_str());
}

OrbeluneAudio* AudioFixture::engine() const { return OrbeluneAudio::getInstance(); }

// May run twice, from a test and again from TearDown, so both instances are looked up afresh and
// may be null.
void AudioFixture::stopEngine()
{
    DrexHost* host = DrexHost::getInstance();
    if (host)
        host->stop();
    if (OrbeluneAudio* e = OrbeluneAudio::getInstance())
        e->release();
    delete host;
}

} // namespace audio_test
