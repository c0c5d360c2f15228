// Support for the tests of the Drex driver host: the stand-in driver's hooks, a private registry that
// replaces HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT for this process, and a recording driver client.
#pragma once

#include "engine/drex/DrexClient.h"
#include "standins/audiodriver/DrexStandinHooks.h"

#include <string>
#include <vector>

namespace drex_test {

extern const char* const kMainDriver;    // "Drex Multimedia Driver"
extern const char* const kSecondDriver;  // "Drex Standin Second Driver"
extern const char* const kLongDriver;    // the 40-character description

// The stand-in's hooks, loaded once.
DrexStandinHooks& standin();
// Hands settings to the stand-in (always with output=none so that tests play nothing); false when refused.
bool configure(const std::string& settings);
DrexStandinState standinState();
std::vector<uint8_t> captured(int32_t channel);

// While it lives, this process sees HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT in a private key of its own
// (empty at first), so that tests can list drivers of their own making.
class PrivateRegistry
{
public:
    PrivateRegistry();
    ~PrivateRegistry();
    bool ok() const { return machine && classes; }

    // A driver entry under "software\\drex"; empty texts leave the value out. serverPath empty: the class
    // gets no InprocServer32 key; "-" writes no class at all.
    void addDriver(const char* keyName, const char* classText, const char* description, const char* serverPath);
    // A text value under a driver's key (the stand-in reads its settings there).
    void setDriverValue(const char* keyName, const char* valueName, const char* text);
    // Only the key "software\\drex", with no drivers.
    void addEmptyDriverKey();

private:
    std::string root;
    HKEY machine = nullptr;
    HKEY classes = nullptr;
};

// Full path of a file beside the test program.
std::string besideProgram(const char* fileName);

// A client that records what the driver object tells it and writes a pattern into the output channels.
class RecordingClient : public DrexClient
{
public:
    void bufferFormatChanged(int32 frames, double rate) override;
    void driverReopened(bool failed) override;
    void processingStarted() override;
    void processingStopped() override;
    bool processBlock() override;

    // Per block: output channel c, frame f gets value(block, c, f).
    static float value(int32 block, int32 channel, int32 frame);

    std::vector<std::string> calls;
    std::vector<int32> formatFrames;
    std::vector<double> formatRates;
    volatile long blocks = 0;
    int32 channelsToFill = 2;
    // When set, processBlock signals `entered` and waits for `release` before it writes.
    HANDLE entered = nullptr;
    HANDLE release = nullptr;
    volatile long blockReturned = 0;
    volatile long stoppedAfterReturn = -1;  // processingStopped: 1 when the blocked block had returned
    volatile uint32 floatMode = 0;          // the SSE control register during the last block
};

} // namespace drex_test
