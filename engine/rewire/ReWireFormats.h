// Shared formats of the ReWire slave protocol: control block, event records and "RMsg" messages.
#pragma once

#include "core/CmTypes.h"

// Control block at the start of the mapping named by the IPC name (128 bytes, little-endian words).
struct ReWireControlBlock
{
    uint8 reserved0[12];
    int32 channelCount;       // K: channels in the audio buffer
    int32 framesPerChannel;   // F: one channel's run in the audio buffer
    uint8 reserved1[4];
    uint32 requested[8];      // 256-bit set: channels wanted in this block
    uint32 served[8];         // 256-bit set: channels the program rendered
    int32 eventCount;
    int32 songPosition;       // in 1/15360 of a quarter note
    int32 framesToRender;
    int32 transportRunning;
    uint32 tempo;             // beats per minute x 1000
    int32 sigNumerator;
    int32 sigDenominator;
    uint8 reserved2[12];
};
static_assert(sizeof(ReWireControlBlock) == 128, "control block layout");
static_assert(__builtin_offsetof(ReWireControlBlock, requested) == 24, "control block layout");
static_assert(__builtin_offsetof(ReWireControlBlock, served) == 56, "control block layout");
static_assert(__builtin_offsetof(ReWireControlBlock, eventCount) == 88, "control block layout");
static_assert(__builtin_offsetof(ReWireControlBlock, sigDenominator) == 112, "control block layout");

// One MIDI event of the current block (16 bytes).
struct ReWireEventRecord
{
    int32 frameOffset;
    uint8 reserved0[2];
    uint8 channel;    // low 4 bits used
    uint8 reserved1;
    uint8 status;     // without channel
    uint8 reserved2;
    uint8 data1;
    uint8 reserved3;
    uint8 data2;
    uint8 reserved4[3];
};
static_assert(sizeof(ReWireEventRecord) == 16, "event record layout");

struct ReWireMessageHeader
{
    uint32 signature;
    uint32 id;
    uint32 size;   // whole message, header included
};
static_assert(sizeof(ReWireMessageHeader) == 12, "message header layout");

// Four characters packed with the first in the most significant byte.
constexpr uint32 rwFourCC(char a, char b, char c, char d)
{
    return ((uint32)(uint8)a << 24) | ((uint32)(uint8)b << 16) | ((uint32)(uint8)c << 8) | (uint32)(uint8)d;
}

enum : uint32 {
    kReWireMessageSignature = rwFourCC('R', 'M', 's', 'g'),
    kReWireMsgAudioInfo = rwFourCC('A', 'I', 'n', 'f'),
    kReWireMsgPanelReady = rwFourCC('p', 'R', 'd', 'y'),
    kReWireMsgRenderInfo = rwFourCC('r', 'I', 'n', 'f'),
    kReWireMsgQuit = rwFourCC('q', 'u', 'i', 't'),
    kReWireMsgPanelKill = rwFourCC('p', 'K', 'i', 'l')
};
static_assert(kReWireMessageSignature == 0x524D7367, "signature word");

enum {
    kReWireMaxChannels = 256,
    kReWireMaxEvents = 1024,
    kReWireReceiveBufferSize = 8192,
    kReWireAudioInfoSize = 20,
    kReWireMaxIPCNameLength = 188   // the name with its longest suffix stays within 199 characters
};

inline bool rwTestBit(const uint32* set, int32 i) { return (set[i / 32] >> (i % 32)) & 1u; }
inline void rwSetBit(volatile uint32* set, int32 i) { set[i / 32] |= 1u << (i % 32); }
