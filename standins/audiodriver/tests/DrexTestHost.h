// A minimal host for the stand-in driver's tests: finds a driver in the registry as a host does, creates it
// through COM, answers its callbacks and writes recognisable bytes into its output buffers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

#include "engine/drex/DrexInterface.h"
#include "standins/audiodriver/DrexStandinHooks.h"

namespace drextest {

extern const char* const kMainDriver;    // "Drex Multimedia Driver"
extern const char* const kSecondDriver;  // "Drex Standin Second Driver"

// The stand-in's hooks (loaded once).
DrexStandinHooks& hooks();

// Registry: the class identifier text of the entry with this description under HKLM "software\drex".
bool driverClassText(const char* description, std::string& classText);
// Creates a driver of that entry as a host does (in-process server, class id as interface id).
HRESULT createDriver(const char* description, IDrexDriver** driver);

// Bytes per sample of a driver sample type, as a host sizes buffers (16/24/32-bit containers).
int32_t sampleBytes(int32_t type);

class TestHost {
public:
    TestHost();
    ~TestHost();

    // Configures the stand-in, creates and initialises the driver; false when a step fails.
    bool open(const char* settings, const char* description = kMainDriver);
    // One slot per output channel 0 .. outputs-1 (and inputs when asked); the answer of createChannelBuffers.
    int32_t createBuffers(int32_t outputs, int32_t inputs = 0);
    void close();

    // Writes the next block pattern into every output slot's half and remembers the bytes.
    void fill(int32_t half);
    // Bytes written so far to output channel `channel` (all fills in order), limited to the first `blocks`.
    std::vector<uint8_t> written(int32_t channel, int32_t blocks) const;
    std::vector<uint8_t> captured(int32_t channel) const;

    IDrexDriver* driver = nullptr;
    std::vector<DrexBufferSlot> slots;
    std::vector<int32_t> slotTypes;
    int32_t frames = 0;
    bool respondInCallback = true;  // with process-now 1: fill and signal output-ready inside the callback

    // Records of the callbacks (guarded by `lock`).
    CRITICAL_SECTION lock;
    std::vector<int32_t> halves;
    std::vector<int32_t> processNowFlags;
    std::vector<uint64_t> positions;
    std::vector<uint64_t> stamps;
    std::vector<int32_t> withTime;
    std::vector<int32_t> readyAnswers;
    std::vector<double> rateChanges;
    std::vector<int32_t> messageSelectors;
    std::vector<int32_t> messageValues;
    DrexTimeRecord timeCopy = {};

    static TestHost* current;
    static DrexHostCallbacks callbacks;

private:
    void recordSwitch(int32_t half, int32_t processNow, uint64_t position, uint64_t stamp, bool timed);
    std::vector<std::vector<uint8_t>> m_written;  // per slot
    int32_t m_blocks = 0;
};

} // namespace drextest
