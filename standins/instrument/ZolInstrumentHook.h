// Test hook of the test instrument: configuration switches and the call log, reached through the one
// exported function "ZolInstrumentTestHook" of every build of the instrument module.
//
// Configuration text: "key=value" items separated by new lines or ';' ('#' starts a comment line). Before
// its first use the module applies the file named by the environment variable "ZOL_INSTRUMENT_CONFIG"
// (same text), so that a program that loads the module by itself can be configured too; the hook's
// configure applies text on top, reset goes back to the defaults (the file is not read again).
// Keys (defaults in brackets):
//   programs, parameters, inputs, outputs [8, 5, 0, 4]   counts of the effect record (taken at entry)
//   flags [48]                  effect flags (16 overwriting offered, 32 program chunks), taken at entry
//   pluginId [0x5A6F496E], version [1]                   taken at entry
//   nullEffect [0]              1: the entry answers null
//   marker [0]                  1: marker audio (see below) instead of synthesis
//   out.N.answer [1]            answer of opcode 34 for output N (0: the record is left untouched)
//   out.N.flags, out.N.arrangement, out.N.label           what opcode 34 fills in for output N
//                               [pairs: first of a pair 6 with arrangement 1; second 0; odd last: 0]
//   answer.75, answer.76 [0]    answers of the bank and program load requests
//   chunk [normal]              opcode 23: normal | negative (size -5) | zero (size 0) | null (null data) |
//                               overlong (size 4096 at 16 readable bytes)
//   programName.answer [1]      answer of opcode 5 (negative: nothing is written)
//   program.refuse [-1]         opcode 2 leaves the current program as it is for this program number
//   effectName [Zol Test Synth], effectName.answer [1]   opcode 48
//   canDo.TEXT [receiveZolMidiEvent, receiveZolEvents: 1; others 0]   answers of opcode 51
//   vendor.CODE [1]             answer of opcode 50 for the four-character request CODE (e.g. vendor.?Hel)
//   key.answer [0]              answer of opcode 59
//   editor [1], editor.width [320], editor.height [0 = by parameters]   opcode 13 (0: no rectangle)
//   fault.POINT [none]          none | av (access violation) | raise (RaiseException kZolInstrumentFaultCode)
//   fault.POINT.skip [0]        calls of POINT that pass before the fault is raised
//                               POINT: entry, setParameter, getParameter, process, paint (the editor
//                               paints), or op.N (dispatcher N)
//   host14.at, host6.at         moment of the host call 14 (needs idle) or 6 (wants MIDI):
//                               never | entry | process | N (before answering dispatcher opcode N)
//                               [host14.at=14, host6.at=0]
//   host6.value [1]             value handed with host opcode 6
//   hostCalls.thread [0]        1: the calls of host14.at / host6.at come from a separate thread
//   hostCanDo [sendZolMidiEvent|RavelmontRewireSlaveMode]  texts asked through host opcode 37 at open
//
// Marker audio: while at least one note sounds (from the frame offset of its note-on up to the frame
// offset of its note-off, exclusive), output N carries the level (N + 1) / 64; otherwise 0. Overwriting
// writes every frame, accumulating adds to what the buffer holds. Input N < outputs is added to output N.
#pragma once

#include "engine/plugin/ZolInterface.h"

#include <cstdint>
#include <string>

inline constexpr uint32_t kZolInstrumentFaultCode = 0xE0000A11u;
inline constexpr int32_t kZolInstrumentHookVersion = 1;
inline constexpr int32_t kZolInstrumentDefaultPluginId = 0x5A6F496E; // "ZoIn"

enum ZolInstrumentLogKind : int32_t
{
    kZolLogEntry = 1,       // the main entry ran; text: the export name; ptr: the effect (0 for null)
    kZolLogDispatch = 2,    // a dispatcher call; result valid when completed is 1
    kZolLogEvents = 3,      // an event block: value = count; firstEvent, storedEvents into the event log
    kZolLogProcess = 4,     // a process call: value = frames; index = 1 overwriting, 0 accumulating;
                            // result = answer of host opcode 7, time = the record it pointed to
    kZolLogHostCall = 5,    // a host callback call with its answer; text: string sent or received
    kZolLogSetParameter = 6,// index, opt = value
    kZolLogGetParameter = 7,// index, opt = the answer
    kZolLogPaint = 8,       // the editor painted; value = parameters drawn
    kZolLogFault = 9        // a fault is about to be raised; text: the point
};

struct ZolInstrumentLogEntry
{
    int32_t kind;        // ZolInstrumentLogKind
    int32_t sequence;    // position in the log since the last clear
    uint32_t threadId;
    int32_t instance;    // 1-based number of the effect the entry belongs to (0: none)
    int32_t opcode;
    int32_t index;
    int32_t value;
    uint32_t ptr;
    float opt;
    int32_t result;
    int32_t completed;   // dispatcher: the call returned
    int32_t dataSize;    // chunk data handed over or out (opcodes 23, 24), -1 when none
    uint32_t dataHash;   // FNV-1a of those bytes
    int32_t firstEvent;  // event block: index of its first event in the event log
    int32_t storedEvents;// event block: events copied into the event log
    int32_t words[4];    // opcode 75/76: the four header words of ZolChunkInfo; words[3] of 34: flags
    int32_t zeroTail;    // opcode 75/76: 1 when the 48 trailing bytes were zero
    union
    {
        char text[264];  // zero-terminated, cut to fit
        ZolTimeInfo time;
    };
};

struct ZolInstrumentEventCopy
{
    int32_t type;
    int32_t recordSize;
    int32_t frameOffset;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t reservedZero; // 1 when every byte the host never writes is zero
};

// Live state of one effect, for tests.
struct ZolInstrumentState
{
    int32_t instance;
    int32_t currentProgram;
    int32_t activeVoices;
    int32_t suspended;
    float sampleRate;
    int32_t blockSize;
    int32_t idleCalls;
    int32_t editorIdleCalls;
    uint32_t editorWindow;  // native child window of the open editor, 0 when closed
    int32_t closed;         // the close request arrived
};

struct ZolInstrumentHook
{
    int32_t version;      // kZolInstrumentHookVersion
    int32_t structSize;   // sizeof (ZolInstrumentHook)
    // Applies configuration text on top of the current switches; answers the number of items taken, or
    // -1 - (position of the first bad item) when an item was not understood (the items before it stay).
    int32_t(ZOL_CALL* configure)(const char* text);
    // Back to the default switches; clears the log.
    void(ZOL_CALL* reset)();
    void(ZOL_CALL* clearLog)();
    int32_t(ZOL_CALL* logCount)();
    // Copies up to max entries from position first; answers the number copied.
    int32_t(ZOL_CALL* readLog)(int32_t first, ZolInstrumentLogEntry* out, int32_t max);
    int32_t(ZOL_CALL* eventCount)();
    int32_t(ZOL_CALL* readEvents)(int32_t first, ZolInstrumentEventCopy* out, int32_t max);
    // Entries that did not fit into the log since the last clear.
    int32_t(ZOL_CALL* droppedEntries)();
    // State of an effect made by this module; false when it is not one of them.
    int32_t(ZOL_CALL* getState)(ZolEffect* effect, ZolInstrumentState* out);
};

typedef const ZolInstrumentHook*(ZOL_CALL* ZolInstrumentHookProc)();

// The configuration text that arms a fault point with a kind ("av", "raise"): "fault.POINT=KIND"; switches
// after a ';' in `point` ("op.2;fault.op.2.skip=1") follow as they are.
inline std::string zolInstrumentFault(const std::string& point, const char* kind)
{
    const size_t more = point.find(';');
    return "fault." + point.substr(0, more) + "=" + kind + (more == std::string::npos ? "" : point.substr(more));
}
inline constexpr const char* kZolInstrumentHookName = "ZolInstrumentTestHook";
