// Binary interface between the host and a Zol instrument plug-in module (32-bit x86, little-endian).
// Shared by both sides of the module boundary: plain C++ and the standard library only. Every function
// pointer in either direction is cdecl: arguments pushed right to left and removed by the caller.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#if defined(_WIN32) && !defined(_WIN64)
#define ZOL_CALL __attribute__((cdecl))
#else
#define ZOL_CALL
#endif

struct ZolEffect;

// Host callback: (effect, opcode, index, value, ptr, opt) -> int32.
typedef int32_t(ZOL_CALL* ZolHostCallback)(ZolEffect* effect, int32_t opcode, int32_t index, int32_t value,
                                           void* ptr, float opt);
// Main entry of the module: takes the host callback, answers the plug-in's effect record or null.
typedef ZolEffect*(ZOL_CALL* ZolMainEntry)(ZolHostCallback host);

typedef int32_t(ZOL_CALL* ZolDispatcherProc)(ZolEffect* effect, int32_t opcode, int32_t index, int32_t value,
                                             void* ptr, float opt);
typedef void(ZOL_CALL* ZolProcessProc)(ZolEffect* effect, float** inputs, float** outputs, int32_t frames);
typedef void(ZOL_CALL* ZolSetParameterProc)(ZolEffect* effect, int32_t index, float value);
typedef float(ZOL_CALL* ZolGetParameterProc)(ZolEffect* effect, int32_t index);

// Names under which a module exports its main entry, in the order the host looks them up.
inline constexpr const char* kZolEntryNames[3] = {"ZOLPluginMain", "MAIN", "main"};

// The plug-in's effect record. Owned by the plug-in, valid until the close request (kZolOpClose).
struct ZolEffect
{
    int32_t reserved0;                     // not read by the host
    ZolDispatcherProc dispatcher;          // every request of ZolOpcode goes through it
    ZolProcessProc processAccumulating;    // adds the plug-in's output to the output buffers
    ZolSetParameterProc setParameter;      // used when a parameter program is read
    ZolGetParameterProc getParameter;      // used when a parameter program is written
    int32_t programCount;
    int32_t parameterCount;
    int32_t inputCount;
    int32_t outputCount;
    int32_t flags;                         // ZolEffectFlags
    uint8_t reserved40[32];                // not read by the host
    int32_t pluginId;                      // written into program and bank files, compared when read
    int32_t version;                       // written into program and bank files
    ZolProcessProc processOverwriting;     // overwrites the output buffers; valid with kZolFlagCanOverwrite
};

enum ZolEffectFlags : int32_t
{
    kZolFlagCanOverwrite = 16,   // the plug-in offers processOverwriting
    kZolFlagProgramChunks = 32   // programs and banks are saved as opaque chunks
};

// Dispatcher requests the host sends (index, value, ptr, opt as noted).
enum ZolOpcode : int32_t
{
    kZolOpOpen = 0,
    kZolOpClose = 1,
    kZolOpSetProgram = 2,          // value: program number
    kZolOpGetProgram = 3,          // answer: current program number
    kZolOpSetProgramName = 4,      // index: program number; ptr: name, at most 28 bytes with terminator
    kZolOpGetProgramName = 5,      // ptr: 128-byte zeroed buffer; negative answer: no name
    kZolOpSetSampleRate = 10,      // opt: sample rate
    kZolOpSetBlockSize = 11,       // value: frames per block
    kZolOpSuspendResume = 12,      // value: 1 resume, 0 suspend
    kZolOpEditorGetRect = 13,      // ptr: address of a ZolRect pointer that the plug-in sets
    kZolOpEditorOpen = 14,         // ptr: native parent window
    kZolOpEditorClose = 15,
    kZolOpEditorIdle = 19,
    kZolOpGetChunk = 23,           // index/value: 0 bank, 1 program; ptr: address of a data pointer; answer: size
    kZolOpSetChunk = 24,           // index: 0 bank, 1 program; value: size; ptr: data
    kZolOpProcessEvents = 25,      // ptr: ZolEventBlock
    kZolOpGetOutputProperties = 34, // index: output; ptr: zeroed ZolOutputProperties; answer non-zero: filled
    kZolOpGetEffectName = 48,      // ptr: text buffer; answer 1: the name was written
    kZolOpVendorSpecific = 50,     // index: kZolVendorIndex; value: ZolVendorRequest; opt: argument
    kZolOpCanDo = 51,              // ptr: capability text; answer 1 means yes
    kZolOpIdle = 53,
    kZolOpEditorKeyDown = 59,      // index: character; value: virtual key; opt: modifiers; answer > 0: taken
    kZolOpBeginSetProgram = 67,
    kZolOpEndSetProgram = 68,
    kZolOpBeginLoadBank = 75,      // ptr: ZolChunkInfo; negative refuse, 0 host checks, positive accept
    kZolOpBeginLoadProgram = 76    // as kZolOpBeginLoadBank
};

// Chunk selector of kZolOpGetChunk and kZolOpSetChunk.
enum ZolChunkKind : int32_t
{
    kZolChunkBank = 0,
    kZolChunkProgram = 1
};

// Vendor-specific requests (kZolOpVendorSpecific): four characters, the first in the most significant byte.
inline constexpr int32_t kZolVendorIndex = 0x72764341; // "rvCA"
enum ZolVendorRequest : int32_t
{
    kZolVendorHasDefaultBank = 0x3F414442,  // "?ADB"
    kZolVendorHasHelp = 0x3F48656C,         // "?Hel"
    kZolVendorHasAbout = 0x3F41626F,        // "?Abo"
    kZolVendorShowHelp = 0x5348656C,        // "SHel"
    kZolVendorShowAbout = 0x5341626F,       // "SAbo"
    kZolVendorSaveDefaultBank = 0x53414442, // "SADB"
    kZolVendorWheel = 0x57686565            // "Whee", opt: wheel distance
};

// Opcodes of the host callback that a plug-in may send.
enum ZolHostOpcode : int32_t
{
    kZolHostVersion = 1,          // answer 2400
    kZolHostWantsMidi = 6,        // value != 0: the plug-in wants MIDI events
    kZolHostGetTimeInfo = 7,      // answer: address of the ZolTimeInfo record
    kZolHostNeedsIdle = 14,       // the plug-in asks for idle calls (kZolOpIdle)
    kZolHostReserved24 = 24,      // answer 1
    kZolHostVendorName = 32,      // ptr: buffer for the vendor name
    kZolHostProductName = 33,     // ptr: buffer for the product name
    kZolHostVendorVersion = 34,   // answer 1000
    kZolHostCanDo = 37,           // ptr: capability text; answer 1 means yes
    kZolHostReserved38 = 38,      // answer 1
    kZolHostChunkFilePath = 48    // ptr: 2048-byte buffer for the path of the file being read or written
};

inline constexpr int32_t kZolHostVersionAnswer = 2400;
inline constexpr int32_t kZolHostVendorVersionAnswer = 1000;
inline constexpr int32_t kZolChunkFilePathSize = 2048;

// Capability texts.
inline constexpr const char* kZolCanSendEvents = "sendZolEvents";
inline constexpr const char* kZolCanSendMidiEvent = "sendZolMidiEvent";
inline constexpr const char* kZolCanReceiveEvents = "receiveZolEvents";
inline constexpr const char* kZolCanReceiveMidiEvent = "receiveZolMidiEvent";
inline constexpr const char* kZolCanRewireSlaveMode = "RavelmontRewireSlaveMode";

// One MIDI event of an event block (32 bytes).
struct ZolMidiEvent
{
    int32_t type;          // kZolEventTypeMidi
    int32_t recordSize;    // kZolMidiEventRecordSize: bytes after these two words
    int32_t frameOffset;   // sample position within the block, 0 .. frames-1
    uint8_t zero12[12];    // always zero
    uint8_t status;        // message type and channel
    uint8_t data1;
    uint8_t data2;         // as received, also for one-byte messages
    uint8_t zero27[5];     // always zero
};

inline constexpr int32_t kZolEventTypeMidi = 1;
inline constexpr int32_t kZolMidiEventRecordSize = 24;

// Event block handed over with kZolOpProcessEvents; valid only during that call. The host allocates the
// pointer array for its maximum number of events (ZolEventBlockOf gives a block of fixed capacity).
struct ZolEventBlock
{
    int32_t count;           // number of valid events
    int32_t reserved;        // 0
    ZolMidiEvent* events[];  // count pointers
};

template <int32_t Capacity>
struct ZolEventBlockOf
{
    int32_t count;
    int32_t reserved;
    ZolMidiEvent* events[Capacity];

    ZolEventBlock* block() { return reinterpret_cast<ZolEventBlock*>(this); }
};

inline constexpr size_t zolEventBlockSize(int32_t capacity) { return 8 + 4 * static_cast<size_t>(capacity); }

inline constexpr int32_t kZolEngineMaxEvents = 4096;  // audio engine
inline constexpr int32_t kZolRewireMaxEvents = 1024;  // ReWire slave mode

enum ZolTimeFlags : int32_t
{
    kZolTimeTransportRunning = 0x0002,
    kZolTimeSystemTimeValid = 0x0100,
    kZolTimeQuarterValid = 0x0200,
    kZolTimeTempoValid = 0x0400,
    kZolTimeBarStartValid = 0x0800,
    kZolTimeSignatureValid = 0x2000
};

// The process-wide time information (88 bytes), read by the plug-in through kZolHostGetTimeInfo.
struct ZolTimeInfo
{
    double samplePosition;    // 0
    double sampleRate;        // 8
    double systemTime;        // 16
    double quarterPosition;   // 24: musical position in quarter notes
    double tempo;             // 32: beats per minute
    double barStartPosition;  // 40: quarter position of the current bar's start
    double reserved48[2];     // 48: not written
    int32_t sigNumerator;     // 64
    int32_t sigDenominator;   // 68
    int32_t reserved72[3];    // 72: not written (0, 30, 0)
    int32_t flags;            // 84: ZolTimeFlags

    // The values the process-wide record starts with.
    static ZolTimeInfo initial()
    {
        ZolTimeInfo t = {};
        t.sampleRate = 48000.0;
        t.tempo = 120.0;
        t.sigNumerator = 4;
        t.sigDenominator = 4;
        t.reserved72[1] = 30;
        return t;
    }

    // Takes a sample rate of at least 16000 and a tempo of at least 10; the signature always.
    void setTempo(double rate, double newTempo, int32_t numerator, int32_t denominator)
    {
        if (rate >= 16000.0)
            sampleRate = rate;
        if (newTempo >= 10.0)
            tempo = newTempo;
        sigNumerator = numerator;
        sigDenominator = denominator;
    }

    // Once per block before the plug-in runs. systemTimeNow -1.0: no time stamp; quarter -1.0: derived
    // from the sample position, rate and tempo.
    void update(double position, double systemTimeNow, double quarter, bool running)
    {
        samplePosition = position;
        int32_t f = kZolTimeTempoValid | kZolTimeSignatureValid;
        if (systemTimeNow != -1.0)
        {
            systemTime = systemTimeNow;
            f |= kZolTimeSystemTimeValid;
        }
        f |= kZolTimeQuarterValid;
        quarterPosition = quarter == -1.0 ? samplePosition / sampleRate * tempo / 60.0 : quarter;
        double barLength = static_cast<double>(sigNumerator) / static_cast<double>(sigDenominator) * 4.0;
        double intoBar = std::fmod(quarterPosition, barLength);
        // A bar of no length (numerator 0) or no number gives no remainder: the bar starts at 0 then, as for
        // an endless bar (denominator 0).
        barStartPosition = std::isnan(intoBar) ? 0.0 : quarterPosition - intoBar;
        f |= kZolTimeBarStartValid;
        if (running)
            f |= kZolTimeTransportRunning;
        flags = f;
    }
};

// Properties of one output (128 bytes), filled by the plug-in for kZolOpGetOutputProperties.
struct ZolOutputProperties
{
    char label[64];              // zero-terminated
    int32_t flags;               // ZolOutputFlags
    int32_t speakerArrangement;  // ZolSpeakerArrangement, valid with kZolOutputArrangementValid
    uint8_t reserved72[56];      // not read by the host
};

enum ZolOutputFlags : int32_t
{
    kZolOutputStereo = 2,           // the output is the first of a stereo pair
    kZolOutputArrangementValid = 4  // speakerArrangement is valid
};

// Speaker arrangements of an output group, named by their channels in order.
enum ZolSpeakerArrangement : int32_t
{
    kZolSpeakersMono = 0,          // M
    kZolSpeakersLR = 1,            // L R
    kZolSpeakersLsRs = 2,          // Ls Rs
    kZolSpeakersLcRc = 3,          // Lc Rc
    kZolSpeakersSlSr = 4,          // Sl Sr
    kZolSpeakersCLfe = 5,          // C Lfe
    kZolSpeakersLRC = 6,           // L R C
    kZolSpeakersLRS = 7,           // L R S
    kZolSpeakersLRCLfe = 8,        // L R C Lfe
    kZolSpeakersLRLfeS = 9,        // L R Lfe S
    kZolSpeakersLRCS = 10,         // L R C S
    kZolSpeakersLRLsRs = 11,       // L R Ls Rs
    kZolSpeakersLRCLfeS = 12,      // L R C Lfe S
    kZolSpeakersLRLfeLsRs = 13,    // L R Lfe Ls Rs
    kZolSpeakersLRCLsRs = 14,      // L R C Ls Rs
    kZolSpeakersLRCLfeLsRs = 15    // L R C Lfe Ls Rs
};

// Handed to kZolOpBeginLoadBank and kZolOpBeginLoadProgram (64 bytes): the header words of the file.
struct ZolChunkInfo
{
    int32_t formatVersion;
    int32_t pluginId;
    int32_t pluginVersion;
    int32_t count;          // programs of a bank or parameters of a program
    uint8_t zero16[48];
};

// Editor rectangle that kZolOpEditorGetRect points to: four signed 16-bit values.
struct ZolRect
{
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

// Program names handed with kZolOpSetProgramName hold at most this many bytes with the terminator.
inline constexpr int32_t kZolProgramNameSize = 28;
// Buffer size of kZolOpGetProgramName.
inline constexpr int32_t kZolProgramNameBufferSize = 128;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4, "the Zol interface is 32-bit");

static_assert(offsetof(ZolEffect, dispatcher) == 4, "ZolEffect layout");
static_assert(offsetof(ZolEffect, processAccumulating) == 8, "ZolEffect layout");
static_assert(offsetof(ZolEffect, setParameter) == 12, "ZolEffect layout");
static_assert(offsetof(ZolEffect, getParameter) == 16, "ZolEffect layout");
static_assert(offsetof(ZolEffect, programCount) == 20, "ZolEffect layout");
static_assert(offsetof(ZolEffect, parameterCount) == 24, "ZolEffect layout");
static_assert(offsetof(ZolEffect, inputCount) == 28, "ZolEffect layout");
static_assert(offsetof(ZolEffect, outputCount) == 32, "ZolEffect layout");
static_assert(offsetof(ZolEffect, flags) == 36, "ZolEffect layout");
static_assert(offsetof(ZolEffect, reserved40) == 40, "ZolEffect layout");
static_assert(offsetof(ZolEffect, pluginId) == 72, "ZolEffect layout");
static_assert(offsetof(ZolEffect, version) == 76, "ZolEffect layout");
static_assert(offsetof(ZolEffect, processOverwriting) == 80, "ZolEffect layout");
static_assert(sizeof(ZolEffect) == 84, "ZolEffect layout");

static_assert(offsetof(ZolEventBlock, count) == 0, "ZolEventBlock layout");
static_assert(offsetof(ZolEventBlock, reserved) == 4, "ZolEventBlock layout");
static_assert(offsetof(ZolEventBlock, events) == 8, "ZolEventBlock layout");
static_assert(sizeof(ZolEventBlock) == 8, "ZolEventBlock layout");
static_assert(sizeof(ZolEventBlockOf<kZolEngineMaxEvents>) == zolEventBlockSize(kZolEngineMaxEvents),
              "ZolEventBlock layout");
static_assert(offsetof(ZolEventBlockOf<4>, events) == 8, "ZolEventBlock layout");

static_assert(offsetof(ZolMidiEvent, type) == 0, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, recordSize) == 4, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, frameOffset) == 8, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, zero12) == 12, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, status) == 24, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, data1) == 25, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, data2) == 26, "ZolMidiEvent layout");
static_assert(offsetof(ZolMidiEvent, zero27) == 27, "ZolMidiEvent layout");
static_assert(sizeof(ZolMidiEvent) == 32, "ZolMidiEvent layout");
static_assert(sizeof(ZolMidiEvent) - 8 == kZolMidiEventRecordSize, "ZolMidiEvent layout");

static_assert(offsetof(ZolTimeInfo, samplePosition) == 0, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, sampleRate) == 8, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, systemTime) == 16, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, quarterPosition) == 24, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, tempo) == 32, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, barStartPosition) == 40, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, reserved48) == 48, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, sigNumerator) == 64, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, sigDenominator) == 68, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, reserved72) == 72, "ZolTimeInfo layout");
static_assert(offsetof(ZolTimeInfo, flags) == 84, "ZolTimeInfo layout");
static_assert(sizeof(ZolTimeInfo) == 88, "ZolTimeInfo layout");

static_assert(offsetof(ZolOutputProperties, label) == 0, "ZolOutputProperties layout");
static_assert(offsetof(ZolOutputProperties, flags) == 64, "ZolOutputProperties layout");
static_assert(offsetof(ZolOutputProperties, speakerArrangement) == 68, "ZolOutputProperties layout");
static_assert(offsetof(ZolOutputProperties, reserved72) == 72, "ZolOutputProperties layout");
static_assert(sizeof(ZolOutputProperties) == 128, "ZolOutputProperties layout");

static_assert(offsetof(ZolChunkInfo, formatVersion) == 0, "ZolChunkInfo layout");
static_assert(offsetof(ZolChunkInfo, pluginId) == 4, "ZolChunkInfo layout");
static_assert(offsetof(ZolChunkInfo, pluginVersion) == 8, "ZolChunkInfo layout");
static_assert(offsetof(ZolChunkInfo, count) == 12, "ZolChunkInfo layout");
static_assert(offsetof(ZolChunkInfo, zero16) == 16, "ZolChunkInfo layout");
static_assert(sizeof(ZolChunkInfo) == 64, "ZolChunkInfo layout");

static_assert(offsetof(ZolRect, top) == 0, "ZolRect layout");
static_assert(offsetof(ZolRect, left) == 2, "ZolRect layout");
static_assert(offsetof(ZolRect, bottom) == 4, "ZolRect layout");
static_assert(offsetof(ZolRect, right) == 6, "ZolRect layout");
static_assert(sizeof(ZolRect) == 8, "ZolRect layout");
#endif
