#include "engine/tests/audio/OrbeluneAudioTestSupport.h"

#include "engine/audio/OrbeluneAudio.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"

namespace audio_test {

bool MemorySettings::setInt(const char* group, const char* key, int32 value)
{
    values[group][key] = std::to_string(value);
    return true;
}

bool MemorySettings::getInt(const char* group, const char* key, int32& out)
{
    if (!has(group, key))
        return false;
    out = (int32)std::stol(values[group][key]);
    return true;
}

bool MemorySettings::setString(const char* group, const char* key, const char* text)
{
    values[group][key] = text ? text : "";
    return true;
}

const char* MemorySettings::getString(const char* group, const char* key)
{
    return has(group, key) ? values[group][key].c_str() : nullptr;
}

bool MemorySettings::has(const std::string& group, const std::string& key) const
{
    auto g = values.find(group);
    return g != values.end() && g->second.count(key) != 0;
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
    if (all.size() < (block + 1) * size)
        return {};
    return std::vector<uint8_t>(all.begin() + block * size, all.begin() + (block + 1) * size);
}

void AudioFixture::SetUp()
{
    ZolPlugFixture::SetUp();
    OrbeluneSettings::setInstance(&settings);
}

void AudioFixture::TearDown()
{
    stopEngine();
    OrbeluneSettings::setInstance(nullptr);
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
