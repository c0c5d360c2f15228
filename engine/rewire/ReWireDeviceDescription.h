// The ReWire device description ("rwdef"): which device DLL belongs to the program, the IPC name and
// signature the device side expects, and what the device offers.
#pragma once

#include "core/CmTypes.h"

#pragma pack(push, 1)
struct ReWireChannelInfo
{
    char name[256];
    uint8 stereo;
};
#pragma pack(pop)
static_assert(sizeof(ReWireChannelInfo) == 257, "channel entries lie 257 bytes apart");

struct ReWireDeviceDescription
{
    enum { kTextSize = 256, kMaxChannels = 256 };

    char deviceName[kTextSize];
    char deviceDLLName[kTextSize];
    char deviceIPCName[kTextSize];
    char deviceSignature[kTextSize];
    int32 numMidiChannels;
    char midiChannelPrefix[kTextSize];
    int32 numStereoOutputs;
    int32 numMonoOutputs;
    int32 num51Outputs;
    int32 channelCount;
    ReWireChannelInfo* channels;
    bool valid;

    ReWireDeviceDescription();
    ~ReWireDeviceDescription();
    ReWireDeviceDescription(const ReWireDeviceDescription&) = delete;
    ReWireDeviceDescription& operator=(const ReWireDeviceDescription&) = delete;

    // The one process-wide description of this program.
    static ReWireDeviceDescription& getInstance();

    // Back to the state at start: texts empty, numbers 0, no channel table, not valid.
    void reset();
    // Sets the field an "info" element names; other names are ignored.
    void setField(const char* name, const char* value);
    // A new zero-filled table of n entries (at most kMaxChannels; 0 frees it).
    void setChannelCount(int32 n);
    bool setChannel(int32 index, const char* name, bool stereo);
};

// Reads a description file whole and parses it into the record. False when the file cannot be
// opened, is empty, cannot be read, holds more than the data-file bound or does not parse.
[[nodiscard]] bool readDescriptionFile(ReWireDeviceDescription& record, const char* pathText);
// Parses `length` bytes of description text (no terminating NUL needed).
bool parseDescription(ReWireDeviceDescription& record, const char* text, int32 length);

// "%d" of a field text: optional white space and sign, then decimal digits; 0 without a number.
// Values past the 32-bit range saturate.
int32 parseReWireInteger(const char* text);
