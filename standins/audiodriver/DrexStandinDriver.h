// The stand-in Drex driver object: channel buffers, a driver thread that switches halves at the pace of the
// sample rate (or of a manual clock), delivery of finished halves to a capture, wave-out or a WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <windows.h>

#include "engine/drex/DrexInterface.h"
#include "standins/audiodriver/DrexStandinHooks.h"
#include "standins/audiodriver/DrexStandinSettings.h"
#include "standins/audiodriver/DrexStandinSink.h"

class DrexStandinDriver : public IDrexDriver {
public:
    explicit DrexStandinDriver(const GUID& classId);

    int32_t DREX_STDCALL queryInterface(const void* iid, void** object) override;
    uint32_t DREX_STDCALL addRef() override;
    uint32_t DREX_STDCALL release() override;

    int32_t DREX_THISCALL initialize(void* systemHandle) override;
    void DREX_THISCALL readName(char* name) override;
    int32_t DREX_THISCALL readVersion() override;
    void DREX_THISCALL readErrorText(char* text) override;
    int32_t DREX_THISCALL startStreaming() override;
    int32_t DREX_THISCALL stopStreaming() override;
    int32_t DREX_THISCALL queryChannelCounts(int32_t* inputs, int32_t* outputs) override;
    int32_t DREX_THISCALL reserved10() override;
    int32_t DREX_THISCALL queryBufferSizes(int32_t* minimum, int32_t* maximum, int32_t* preferred,
                                           int32_t* granularity) override;
    int32_t DREX_THISCALL reserved12() override;
    int32_t DREX_THISCALL querySampleRate(double* rate) override;
    int32_t DREX_THISCALL changeSampleRate(double rate) override;
    int32_t DREX_THISCALL reserved15() override;
    int32_t DREX_THISCALL reserved16() override;
    int32_t DREX_THISCALL querySamplePosition(DrexWord64* position, DrexWord64* stamp) override;
    int32_t DREX_THISCALL queryChannelInfo(DrexChannelQuery* query) override;
    int32_t DREX_THISCALL createChannelBuffers(DrexBufferSlot* slots, int32_t count, int32_t framesPerHalf,
                                               DrexHostCallbacks* callbacks) override;
    int32_t DREX_THISCALL releaseChannelBuffers() override;
    int32_t DREX_THISCALL openControlPanel() override;
    int32_t DREX_THISCALL reserved22() override;
    int32_t DREX_THISCALL signalOutputReady() override;

    // Test hooks (see DrexStandinHooks.h).
    int32_t step(int32_t count);
    int32_t waitDelivered(int32_t count, int32_t timeoutMs);
    void getState(DrexStandinState& state);
    int32_t copyCapture(int32_t channel, void* buffer, int32_t size);
    int32_t copyDeliveryLog(int32_t* entries, int32_t maximum);
    int32_t copySlots(DrexBufferSlot* slots, int32_t maximum);
    int32_t sendMessage(int32_t selector, int32_t value, void* message, double* opt, int32_t* answer);
    int32_t reportSampleRate(double rate);

    // The instance created or initialised last, with a reference the caller releases; null when none.
    static DrexStandinDriver* acquireCurrent();
    // Replaces the process-wide overrides of the settings; false (nothing changed) for a bad text.
    static bool configure(const char* settings);
    static int32_t aliveCount();

private:
    struct Channel {
        int32_t isInput;
        int32_t channel;
        int32_t sampleType;
        int32_t bytesPerSample;
        std::vector<uint8_t> half[2];
        std::vector<uint8_t> capture;
    };

    ~DrexStandinDriver();
    bool tryAddRef();
    void makeCurrent();
    void findRegistryEntry();
    double pacingRate() const;
    void freeBuffers();
    void openOutput();
    void deliver(int32_t half, bool onReady);
    void joinThread();
    static DWORD WINAPI threadEntry(void* self);
    void run();

    volatile LONG m_refs = 1;
    GUID m_classId;
    std::string m_keyName;
    std::string m_name = "Drex Standin";
    CRITICAL_SECTION m_lock;
    CONDITION_VARIABLE m_changed;

    DrexStandinSettings m_settings;
    bool m_initialized = false;
    std::string m_errorText;
    double m_rate = 44100.0;
    double m_lastRequestedRate = 0.0;

    // Buffers, in the order of the host's slots; the index of each output channel's entry (-1 = none).
    std::vector<Channel> m_channels;
    std::vector<int32_t> m_outputIndex;
    std::vector<DrexBufferSlot> m_slots;
    int32_t m_frames = 0;
    DrexHostCallbacks* m_callbacks = nullptr;
    int32_t m_hostSupports[8] = {};
    int32_t m_hostVersion = 0;

    // Streaming.
    bool m_streaming = false;
    bool m_stop = false;
    HANDLE m_thread = nullptr;
    DWORD m_threadId = 0;
    int64_t m_stepsRequested = 0;
    int64_t m_stepsDone = 0;
    int64_t m_switchesSinceStart = 0;
    int32_t m_nextHalf = 0;
    int32_t m_pendingHalf = 0;
    bool m_pendingOpen = false;
    uint64_t m_position = 0;
    uint64_t m_stamp = 0;
    DrexStandinSink m_sink;
    std::vector<int32_t> m_monitor;  // entry in m_channels per monitored output, -1 = silence
    std::vector<float> m_mix;

    // Counters (since buffers were created, unless noted).
    int32_t m_initializeCalls = 0;  // since construction, as the call counters below
    int32_t m_startCalls = 0;
    int32_t m_stopCalls = 0;
    int32_t m_createCalls = 0;
    int32_t m_releaseCalls = 0;
    int32_t m_changeRateCalls = 0;
    int32_t m_panelCalls = 0;
    int32_t m_switches = 0;
    int32_t m_delivered = 0;
    int32_t m_deliveredOnReady = 0;
    int32_t m_readyTaken = 0;
    int32_t m_readyRefused = 0;
    int32_t m_lastHalf = -1;
    int32_t m_timeRecords = 0;
    int32_t m_timeMismatches = 0;
    int32_t m_capturedBlocks = 0;
    std::vector<int32_t> m_deliveryLog;
};
