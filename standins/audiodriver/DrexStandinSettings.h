// Settings of the stand-in driver: defaults, registry values and the text form of the overrides.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

struct DrexStandinSettings {
    enum Failure : uint32_t {
        kFailInitialize = 1u << 0,
        kFailQueryChannelCounts = 1u << 1,
        kFailQueryBufferSizes = 1u << 2,
        kFailQuerySampleRate = 1u << 3,
        kFailChangeSampleRate = 1u << 4,
        kFailQuerySamplePosition = 1u << 5,
        kFailQueryChannelInfo = 1u << 6,
        kFailCreateChannelBuffers = 1u << 7,
        kFailStartStreaming = 1u << 8,
        kFailSignalOutputReady = 1u << 9,
        kFailOpenControlPanel = 1u << 10
    };
    enum Output { kOutputNone, kOutputWave, kOutputWavFile };

    int32_t inputs = 2;
    int32_t outputs = 2;
    int32_t bufferFrames = 256;
    double sampleRate = 44100.0;
    double rateAfterChange = -1.0;
    std::vector<int32_t> sampleTypes = {18};
    bool manualClock = false;
    bool timeInfo = false;
    int32_t processNow = 1;
    uint32_t failures = 0;
    std::string initError = "Drex standin: initialisation refused";
    Output output = kOutputNone;
    std::string wavPath = "%TEMP%\\DrexStandin.wav";
    int32_t monitor = 2;
    int32_t captureBlocks = 0;
    bool panel = true;

    bool fails(uint32_t failure) const { return (failures & failure) != 0; }
    int32_t sampleTypeOf(int32_t channel) const;

    // Sets one key; false for an unknown key or a value out of range (the setting is left unchanged).
    bool set(const std::string& key, const std::string& value);
    // Applies every "key=value" item of the text; false at the first bad item (items before it stay applied).
    bool apply(const char* text);
    // Applies the text and DWORD values of an open registry key; unknown names are skipped.
    void applyRegistry(HKEY key);
};
