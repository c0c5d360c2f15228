// Binary interface between the host and a Drex audio driver (an in-process COM object).
//
// Plain C++: no framework types, usable by the host and by drivers alike. All records are laid out for
// 32-bit Windows (4-byte pointers); the static_asserts pin their sizes there.
//
// Calling conventions of `IDrexDriver`: slots 0-2 (COM base) are stdcall; slots 3-23 pass `this` in ECX
// and the other arguments on the stack, which the callee removes (thiscall). The host callbacks are cdecl.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_MSC_VER)
#define DREX_STDCALL __stdcall
#define DREX_THISCALL __thiscall
#define DREX_CDECL __cdecl
#elif defined(__i386__)
#define DREX_STDCALL __attribute__((stdcall))
#define DREX_THISCALL __attribute__((thiscall))
#define DREX_CDECL __attribute__((cdecl))
#else
#define DREX_STDCALL
#define DREX_THISCALL
#define DREX_CDECL
#endif

// Results of driver operations (0 = success) and of the host's call layer.
enum DrexResult : int32_t {
    kDrexOk = 0,
    kDrexNotPresent = -1000,        // no driver is open (host layer) / the driver has no such device
    kDrexInvalidParameter = -1001,  // a driver operation got an argument it cannot use
    kDrexInvalidMode = -1002,       // the operation is not possible in the driver's present state
    kDrexNoMemory = -1003,          // the driver could not allocate its buffers
    kDrexHardwareFailure = -1004,   // the device refused the operation
    kDrexNullArgument = -5001,      // host layer: a required pointer argument is null
    kDrexAlreadyCreated = -5002,    // host layer: the driver object already exists
    kDrexNoSuchDriver = -5003       // host layer: no driver has that index
};

// Sample types a driver reports per channel. BE = most significant byte first, LE = least significant
// first. `In32_N` types carry N significant bits in a 32-bit container. Every other code is unsupported.
enum DrexSampleType : int32_t {
    kDrexInt16BE = 0,
    kDrexInt24BE = 1,
    kDrexInt32BE = 2,
    kDrexFloat32BE = 3,
    kDrexIn32_16BE = 8,
    kDrexIn32_18BE = 9,
    kDrexIn32_20BE = 10,
    kDrexIn32_24BE = 11,
    kDrexInt16LE = 16,
    kDrexInt24LE = 17,
    kDrexInt32LE = 18,
    kDrexFloat32LE = 19,
    kDrexIn32_16LE = 24,
    kDrexIn32_18LE = 25,
    kDrexIn32_20LE = 26,
    kDrexIn32_24LE = 27
};

// Selectors of the host's message callback.
enum DrexMessageSelector : int32_t {
    kDrexMsgIsSupported = 1,   // value = a selector; the host answers 1 when it answers that selector
    kDrexMsgHostVersion = 2,   // the host answers 2
    kDrexMsgResetRequest = 3,  // the driver asks the host to reopen it; the host answers 1
    kDrexMsgSelector4 = 4,
    kDrexMsgSelector5 = 5,
    kDrexMsgSelector6 = 6,
    kDrexMsgSelector7 = 7      // the host answers 1
};

// A 64-bit value as two 32-bit words, most significant word first.
struct DrexWord64 {
    uint32_t high;
    uint32_t low;
};

// Identity and state of a driver as the host's call layer collects it at initialisation (zeroed first).
struct DrexDriverIdentity {
    int32_t formatVersion;  // the host leaves 0
    int32_t driverVersion;
    char name[32];
    char errorText[124];
    void* systemHandle;     // the host passes null
};

// One channel's description, asked for with channel and isInput filled in.
struct DrexChannelQuery {
    int32_t channel;
    int32_t isInput;        // 1 input, 0 output
    int32_t isActive;
    int32_t channelGroup;
    int32_t sampleType;     // DrexSampleType
    char name[32];
};

// One active channel for createChannelBuffers (inputs first); the driver fills in both halves.
struct DrexBufferSlot {
    int32_t isInput;
    int32_t channel;
    void* buffers[2];
};

// Time information a driver may hand over with a buffer switch. The host reads the system time stamp
// (nanoseconds) and the sample position; the other bytes are reserved and zero.
struct DrexTimeRecord {
    uint8_t reserved0[24];
    DrexWord64 systemTime;       // byte 24
    DrexWord64 samplePosition;   // byte 32
    uint8_t reserved1[108];
};

// Callbacks the host hands to createChannelBuffers (cdecl); valid as long as the buffers exist.
struct DrexHostCallbacks {
    // The driver switched halves: the host fills `half` now; processNow = 1 asks it to do so in this call.
    void (DREX_CDECL* bufferReady)(int32_t half, int32_t processNow);
    void (DREX_CDECL* sampleRateChanged)(double rate);
    int32_t (DREX_CDECL* message)(int32_t selector, int32_t value, void* message, double* opt);
    // As bufferReady, with a time record; answers the host's copy of the record.
    DrexTimeRecord* (DREX_CDECL* bufferReadyWithTime)(DrexTimeRecord* record, int32_t half, int32_t processNow);
};

// The driver object. Its class identifier is also the identifier the host asks QueryInterface for.
// Slots marked reserved are never called by the host; a driver fills them with anything harmless.
class IDrexDriver {
public:
    // 0-2: COM base (stdcall). The identifier is a 16-byte Windows GUID; the result a COM HRESULT.
    virtual int32_t DREX_STDCALL queryInterface(const void* iid, void** object) = 0;
    virtual uint32_t DREX_STDCALL addRef() = 0;
    virtual uint32_t DREX_STDCALL release() = 0;

    // 3-23: `this` in ECX, callee cleans the stack.
    virtual int32_t DREX_THISCALL initialize(void* systemHandle) = 0;            // 3: non-zero = ready
    virtual void DREX_THISCALL readName(char* name) = 0;                         // 4: 32 bytes
    virtual int32_t DREX_THISCALL readVersion() = 0;                             // 5
    virtual void DREX_THISCALL readErrorText(char* text) = 0;                    // 6: 124 bytes
    virtual int32_t DREX_THISCALL startStreaming() = 0;                          // 7
    virtual int32_t DREX_THISCALL stopStreaming() = 0;                           // 8
    virtual int32_t DREX_THISCALL queryChannelCounts(int32_t* inputs, int32_t* outputs) = 0;  // 9
    virtual int32_t DREX_THISCALL reserved10() = 0;                              // 10
    virtual int32_t DREX_THISCALL queryBufferSizes(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                                                   int32_t* granularity) = 0;   // 11
    virtual int32_t DREX_THISCALL reserved12() = 0;                              // 12
    virtual int32_t DREX_THISCALL querySampleRate(double* rate) = 0;             // 13
    virtual int32_t DREX_THISCALL changeSampleRate(double rate) = 0;             // 14
    virtual int32_t DREX_THISCALL reserved15() = 0;                              // 15
    virtual int32_t DREX_THISCALL reserved16() = 0;                              // 16
    virtual int32_t DREX_THISCALL querySamplePosition(DrexWord64* position, DrexWord64* stamp) = 0;  // 17
    virtual int32_t DREX_THISCALL queryChannelInfo(DrexChannelQuery* query) = 0; // 18
    virtual int32_t DREX_THISCALL createChannelBuffers(DrexBufferSlot* slots, int32_t count, int32_t framesPerHalf,
                                                       DrexHostCallbacks* callbacks) = 0;  // 19
    virtual int32_t DREX_THISCALL releaseChannelBuffers() = 0;                   // 20
    virtual int32_t DREX_THISCALL openControlPanel() = 0;                        // 21: 0 = shown
    virtual int32_t DREX_THISCALL reserved22() = 0;                              // 22
    virtual int32_t DREX_THISCALL signalOutputReady() = 0;                       // 23: 0 = taken
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DrexWord64) == 8, "DrexWord64 layout");
static_assert(sizeof(DrexDriverIdentity) == 168, "DrexDriverIdentity layout");
static_assert(offsetof(DrexDriverIdentity, name) == 8 && offsetof(DrexDriverIdentity, errorText) == 40 &&
                  offsetof(DrexDriverIdentity, systemHandle) == 164,
              "DrexDriverIdentity fields");
static_assert(sizeof(DrexChannelQuery) == 52 && offsetof(DrexChannelQuery, sampleType) == 16 &&
                  offsetof(DrexChannelQuery, name) == 20,
              "DrexChannelQuery layout");
static_assert(sizeof(DrexBufferSlot) == 16 && offsetof(DrexBufferSlot, buffers) == 8, "DrexBufferSlot layout");
static_assert(sizeof(DrexTimeRecord) == 148 && offsetof(DrexTimeRecord, systemTime) == 24 &&
                  offsetof(DrexTimeRecord, samplePosition) == 32,
              "DrexTimeRecord layout");
static_assert(sizeof(DrexHostCallbacks) == 16 && offsetof(DrexHostCallbacks, bufferReadyWithTime) == 12,
              "DrexHostCallbacks layout");
#endif
