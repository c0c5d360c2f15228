// The engine's one open Drex driver: chooses and opens a driver from the driver list, initialises it,
// creates the channel buffers with the host callbacks, starts and stops streaming, and on every buffer
// switch processes a block on the driver's thread or wakes its own processing thread. Processing a block:
// the client fills the float work buffers, they are converted into the driver's sample formats, and the
// driver is told that the output is ready.
#pragma once

#include "engine/drex/DrexChannel.h"
#include "engine/drex/EventThread.h"

class DrexClient;
struct DrexHostCallbacks;
struct DrexTimeRecord;

class DrexHost : public EventThread
{
public:
    static constexpr int32 kMaxChannels = 128;     // channels of each table
    static constexpr int32 kMaxListedDrivers = 64; // names the driver choice can show

    // openDefault: open "Drex Multimedia Driver" (or the first driver) at once.
    DrexHost(DrexClient* client, bool openDefault);
    ~DrexHost() override;

    // The one driver object, null when none exists.
    static DrexHost* getInstance();

    // Driver choice.
    int32 getDriverCount() const;
    int32 getOpenDriverIndex() const;            // -1 when none
    bool getDriverName(char* out, int32 index);  // 32 bytes; index -1: the open driver
    int32 findDriver(const char* name);          // -1 when none has that name
    bool openDriver(int32 index);
    bool openFirstAvailable();
    bool initDriver();
    void closeDriver();

    // Streaming.
    bool start();
    void stop();
    bool startThread() override { return start(); }
    void stopThread() override { stop(); }

    // Output channels.
    bool setOutputActive(int32 channel, bool active);  // acts on the pair (2k, 2k+1) of the channel
    bool isOutputActive(int32 channel) const;
    float* getOutputBuffer(int32 channel) const;       // work buffer of the current half, or null
    bool getOutputChannelName(char* out, int32 channel);
    bool showControlPanel();

    // Main thread, from the engine's idle handling: reopens the driver after its reset request.
    void idle();

    // Sample formats.
    static bool setupSampleType(DrexChannel& channel, int32 type);
    void convertOutputs();

    // The block the driver hands over (driver's thread).
    void dispatchBlock(int32 half, bool processNow);

    // The callbacks handed to the driver; each reaches the one driver object.
    static void __attribute__((cdecl)) bufferReady(int32 half, int32 processNow);
    static void __attribute__((cdecl)) sampleRateChanged(double rate);
    static int32 __attribute__((cdecl)) message(int32 selector, int32 value, void* message, double* opt);
    static DrexTimeRecord* __attribute__((cdecl)) bufferReadyWithTime(DrexTimeRecord* record, int32 half,
                                                                     int32 processNow);

    // State. The sample rate is one atomic value: the driver reports it on its own thread.
    double getSampleRate() const;
    int32 getBlockFrames() const { return blockFrames; }
    int32 getCurrentHalf() const { return currentHalf; }
    int32 getInputCount() const { return inputCount; }
    int32 getOutputCount() const { return outputCount; }
    bool isInitialised() const { return initialised != 0; }
    bool isStarted() const { return started != 0; }
    bool hasBuffers() const { return buffersCreated != 0; }
    bool isOutputReadySupported() const { return outputReadySupported != 0; }
    bool isResetRequested() const { return resetRequested != 0; }
    DrexClient* getClient() const { return client; }
    void setClient(DrexClient* c) { client = c; }
    // The driver's text after a failed initialisation (empty when none failed).
    const char* getLastDriverError() const { return lastError; }

    // Blocks skipped because the process step was already running on another thread.
    int32 getSkippedBlocks() const { return skippedBlocks; }

    // The driver's last sample position and system time stamp, as of the last buffer switch.
    static double getLastSamplePosition();
    static double getLastSystemTime();
    static const DrexChannel& getOutputChannel(int32 channel);  // channel 0 .. 127

protected:
    void run() override;

private:
    bool prepareBuffers();
    void freeBuffers();
    bool processStep(int32 half);
    void silenceHalf(int32 half);
    void setSampleRate(double rate);
    int32 outputLimit() const;
    int32 inputLimit() const;

    alignas(8) double sampleRate;
    DrexClient* client;
    int32 blockFrames;
    volatile int32 currentHalf;
    int32 inputCount;
    int32 outputCount;
    uint8 initialised;
    uint8 started;
    uint8 buffersCreated;
    uint8 outputReadySupported;
    volatile uint8 resetRequested;
    volatile long busy;           // the processing thread works on a block or was woken for one
    volatile int32 pendingHalf;   // the half handed to the processing thread with its wake-up
    volatile long stepOwner;      // while a thread runs the process step: the half it writes + 1; else 0
    volatile long skippedBlocks;
    volatile int32 dispatchingHalf; // the half of the dispatch that holds the re-entry count; -1 when none
    char lastError[124];
};
