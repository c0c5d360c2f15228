// The test side of the stand-in DirectMusic: a table of __stdcall operations that the tests reach through
// the stand-in's export "StandinDirectMusicGetControl". It sets the port list the DirectMusic object
// enumerates, the master clock, failures to give, feeds scripted input to input ports (delivered by each
// input port's own feeder thread) and answers what the program played, connected and left alive.
#pragma once

#include <cstdint>

struct StandinMusicPortInfo {
    uint32_t portClass;        // 0 input, 1 output
    uint32_t type;             // 2 kernel mode; any other value: emulated
    uint32_t flags;            // capability flags
    uint32_t maxAudioChannels;
    uint8_t guid[16];
    char name[128];
};

// One event the program packed into a buffer that a port played.
struct StandinMusicEvent {
    int64_t time;  // reference time (100 ns)
    uint32_t channelGroup;
    uint32_t structured;  // 1 for a packed short message
    uint32_t length;
    uint8_t bytes[256];   // the first 256 bytes
};

// One call of the thru interface.
struct StandinThruRecord {
    uint8_t sourcePort[16];
    uint32_t sourceGroup;
    uint32_t sourceChannel;
    uint32_t destinationGroup;
    uint32_t destinationChannel;
    uint8_t destinationPort[16];  // all zero: no target (the thru is removed)
};

class StandinDirectMusicControl
{
public:
    enum Failure : uint32_t {
        kNoInterface = 0x1,     // the class answers E_NOINTERFACE for the DirectMusic interface
        kActivate = 0x2,        // activating DirectMusic fails
        kCreatePort = 0x4,
        kActivatePort = 0x8,
        kCreateBuffer = 0x10,
        kPack = 0x20,           // packing into a buffer fails
    };

    // No ports, no failures, a master clock at 0, nothing recorded.
    virtual void __stdcall reset() = 0;
    virtual void __stdcall addPort(const StandinMusicPortInfo* info) = 0;
    virtual void __stdcall setClock(bool present, int64_t time) = 0;
    virtual void __stdcall setFailures(uint32_t failures) = 0;
    // Queued for the port's feeder thread, which hands it to the port and signals its notification; false
    // for a port that is not open and active.
    virtual bool __stdcall feedInput(const uint8_t* guid, int64_t time, const uint8_t* bytes, uint32_t length) = 0;
    virtual int32_t __stdcall countPlayed(const uint8_t* guid) = 0;
    virtual bool __stdcall getPlayed(const uint8_t* guid, int32_t index, StandinMusicEvent* out) = 0;
    virtual int32_t __stdcall countThru() = 0;
    virtual bool __stdcall getThru(int32_t index, StandinThruRecord* out) = 0;
    // Ports created and not yet released, buffers likewise, DirectMusic objects alive.
    virtual int32_t __stdcall countLivePorts() = 0;
    virtual int32_t __stdcall countLiveBuffers() = 0;
    virtual int32_t __stdcall countLiveObjects() = 0;
    // The priority of the input port's feeder thread; -100 when the port has none running.
    virtual int32_t __stdcall getFeederPriority(const uint8_t* guid) = 0;
    // Whether the last DirectMusic object was activated, and the window it was given.
    virtual bool __stdcall isActivated() = 0;

protected:
    ~StandinDirectMusicControl() {}
};

typedef StandinDirectMusicControl*(__stdcall* StandinDirectMusicGetControlFunction)();
