// Support for the tests of the test instrument: the module loaded through the real DLL boundary, a test
// host callback that answers like the program's host, a structured-exception guard and log helpers.
#pragma once

#include "standins/instrument/ZolInstrumentHook.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace instrument_test {

// A loaded instrument module and its test hook.
struct LoadedModule
{
    HMODULE handle = nullptr;
    const ZolInstrumentHook* hook = nullptr;

    ZolMainEntry entry(const char* name) const;
    // The first of "ZOLPluginMain", "MAIN", "main" that the module exports, as the host looks them up.
    ZolMainEntry hostEntry(std::string* nameOut = nullptr) const;
};

// The main instrument module, loaded once by name from beside the test program.
const LoadedModule& instrument();
LoadedModule loadModule(const char* fileName);

// One call of the test host callback.
struct HostCall
{
    ZolEffect* effect;
    int32_t opcode;
    int32_t index;
    int32_t value;
    void* ptr;
    float opt;
    DWORD thread;
    int32_t answer;
};

// Host callback with the program's answers; records every call.
class TestHost
{
public:
    static int32_t ZOL_CALL callback(ZolEffect* effect, int32_t opcode, int32_t index, int32_t value, void* ptr,
                                     float opt);
    static void reset();
    static std::vector<HostCall> calls(int32_t opcode = -1);

    static ZolTimeInfo timeInfo;
    static std::string chunkFile;     // answered to host opcode 48 when not empty
    static bool timeInfoAvailable;    // false: opcode 7 answers 0
};

// Runs fn under a structured-exception guard; answers the exception code, or 0 when none was raised.
DWORD runGuarded(void (*fn)(void*), void* context);

template <class F>
DWORD guarded(F&& f)
{
    return runGuarded([](void* c) { (*static_cast<F*>(c))(); }, &f);
}

std::vector<ZolInstrumentLogEntry> readLog(const ZolInstrumentHook* hook);
std::vector<ZolInstrumentEventCopy> readEvents(const ZolInstrumentHook* hook);
std::vector<ZolInstrumentLogEntry> entriesOf(const std::vector<ZolInstrumentLogEntry>& log, int32_t kind,
                                             int32_t opcode = -1);

// Fixture: the main module, reset switches and test host; effects made here are closed afterwards.
class InstrumentFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    const ZolInstrumentHook* hook() const { return instrument().hook; }
    void configure(const char* text);
    ZolEffect* create(const char* config = nullptr);
    int32_t dispatch(ZolEffect* e, int32_t opcode, int32_t index = 0, int32_t value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
    ZolInstrumentState state(ZolEffect* e);
    std::vector<ZolInstrumentLogEntry> log() { return readLog(hook()); }

    std::vector<ZolEffect*> made;
};

// A MIDI event block the tests fill.
class EventBlock
{
public:
    EventBlock();
    void add(int32_t frameOffset, uint8_t status, uint8_t data1, uint8_t data2);
    void clear() { block.count = 0; }
    ZolEventBlock* get() { return block.block(); }
    ZolMidiEvent& event(int32_t i) { return events[i]; }

private:
    ZolEventBlockOf<64> block;
    ZolMidiEvent events[64];
};

} // namespace instrument_test
