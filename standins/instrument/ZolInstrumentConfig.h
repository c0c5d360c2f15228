// Switches of the test instrument (see ZolInstrumentHook.h for the configuration text).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zolinst {

enum FaultKind : int32_t
{
    kFaultNone = 0,
    kFaultAccessViolation = 1,
    kFaultRaise = 2
};

// When the instrument calls a host opcode of its own accord.
enum MomentKind : int32_t
{
    kMomentNever = -3,
    kMomentProcess = -2,
    kMomentEntry = -1
    // 0 and above: before answering that dispatcher opcode
};

enum ChunkMode : int32_t
{
    kChunkNormal = 0,
    kChunkNegative = 1,
    kChunkZero = 2,
    kChunkNullData = 3,
    // Claims 4096 bytes at the last 16 of a readable page followed by an unreadable one.
    kChunkOverlong = 4
};

struct OutputSwitch
{
    int32_t answer = 1;
    bool hasFlags = false;
    int32_t flags = 0;
    bool hasArrangement = false;
    int32_t arrangement = 0;
    bool hasLabel = false;
    std::string label;
};

struct FaultSwitch
{
    int32_t kind = kFaultNone;
    int32_t skip = 0;
    int32_t seen = 0;  // calls of the point since the switch was set
};

struct Config
{
    int32_t programs = 8;
    int32_t parameters = 5;
    int32_t inputs = 0;
    int32_t outputs = 4;
    int32_t flags = 48;
    int32_t pluginId = 0x5A6F496E;
    int32_t version = 1;
    bool nullEffect = false;
    bool marker = false;
    std::map<int32_t, OutputSwitch> outputSwitches;
    int32_t answer75 = 0;
    int32_t answer76 = 0;
    int32_t chunkMode = kChunkNormal;
    int32_t programNameAnswer = 1;
    int32_t refusedProgram = -1;
    std::string effectName = "Zol Test Synth";
    int32_t effectNameAnswer = 1;
    std::map<std::string, int32_t> canDo;
    std::map<int32_t, int32_t> vendor;
    int32_t vendorDefault = 1;
    int32_t keyAnswer = 0;
    bool editor = true;
    int32_t editorWidth = 320;
    int32_t editorHeight = 0;
    std::map<std::string, FaultSwitch> faults;
    int32_t host14At = 14;
    int32_t host6At = 0;
    int32_t host6Value = 1;
    bool hostCallsThread = false;
    std::vector<std::string> hostCanDo;

    Config();
};

// Applies configuration text to cfg; answers the items taken or -1 - (position of the first bad item).
int32_t applyConfigText(Config& cfg, const char* text);

// What opcode 34 answers for an output: the switch if set, else the default pair layout.
void describeOutput(const Config& cfg, int32_t outputCount, int32_t index, int32_t& answer, int32_t& flags,
                    int32_t& arrangement, std::string& label);

} // namespace zolinst
