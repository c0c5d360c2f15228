// Support for the audio engine's tests: an in-memory settings store, the test instrument through the real
// plug-in list, the stand-in driver, and the engine started and stopped as the application does it.
#pragma once

#include "engine/audio/OrbeluneSettings.h"
#include "persistence/settings/FDefaultPool.h"
#include "engine/tests/drex/DrexTestSupport.h"
#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include <map>
#include <string>
#include <vector>

class OrbeluneAudio;
class OrbeluneMidi;

namespace audio_test {

// A settings store of the test's own, never read from or written to a file.
class MemorySettings : public FDefaultPool
{
public:
    // Every group goes.
    void clear();
    bool has(const char* group, const char* key);
    // The stored text ("" when missing) and integer (-1 when missing).
    std::string textOf(const char* group, const char* key);
    int32 intOf(const char* group, const char* key);
};

// The bytes `frames` samples of `value` give in a driver sample type.
std::vector<uint8_t> constantBytes(int32 type, float value, int32 frames);
// Block `block` (0-based) of the captured bytes of a channel in a type.
std::vector<uint8_t> capturedBlock(int32 channel, int32 type, int32 block, int32 frames);

// The plug-in fixture with the settings store in place and the engine stopped as the application stops
// it (driver object stopped, engine released, driver object destroyed) at the end of each test.
class AudioFixture : public zolplug_test::ZolPlugFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the instrument (marker audio unless told otherwise) with the configuration.
    ZolPlug* loadInstrument(const char* config);
    void stopEngine();
    OrbeluneAudio* engine() const;

    MemorySettings settings;
    OrbeluneMidi* midi = nullptr;
};

} // namespace audio_test
