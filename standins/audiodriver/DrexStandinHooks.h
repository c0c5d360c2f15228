// Test hooks of the stand-in Drex driver (DrexStandin.dll) and its settings.
//
// The stand-in is an in-process COM server. It serves three classes, each listed under HKEY_LOCAL_MACHINE
// "software\\drex\\<key>" with "clsid" and "description" (the build's registry file writes them):
//   "Drex Multimedia Driver"      the default driver
//   "Drex Standin Second Driver"  a second driver (4 outputs, 48000 Hz by default)
//   a 40-character description    (key "Drex Standin D Long Name")
// and two entries that a host must skip: one whose class has no InprocServer32 and one whose DLL is missing.
//
// Settings. At `initialize` the driver reads them in this order, later ones winning:
//   1. built-in defaults (below);
//   2. the values under its own registry key (text or DWORD values named like the keys below);
//   3. the process-wide overrides handed to `drexStandinConfigure` (process-local, for tests).
// Text form: "key=value" items separated by ';' or new lines; keys are case-insensitive; lists use ','.
//   inputs=N, outputs=N        channel counts (0 .. 4096; default 2 and 2)
//   bufferFrames=N             frames per buffer half (1 .. 65536; default 256); the only size offered
//   sampleRate=R               rate reported at start (default 44100; 0 and negative are allowed)
//   rateAfterChange=R          rate adopted when the host changes it; negative = the host's value (default -1)
//   sampleType=T[,T...]        sample type per channel, the last one repeating (default 18); any code is
//                              accepted, so unsupported types can be offered too; inputs use the same list
//   clock=realtime|manual      realtime paces switches by the sample rate (by the device while wave-out
//                              plays); manual waits for drexStandinStep
//   timeInfo=0|1               1 = switch through the callback with a time record (default 0)
//   processNow=N               the process-now flag passed with every switch (default 1)
//   fail=op[,op...]            operations that fail: initialize, queryChannelCounts, queryBufferSizes,
//                              querySampleRate, changeSampleRate, querySamplePosition, queryChannelInfo,
//                              createChannelBuffers, startStreaming, signalOutputReady (refuses the
//                              output-ready signal), openControlPanel; "none" clears the list
//   initError=text             error text after a failed initialize
//   output=none|wave|wav       where delivered halves go: nowhere, the Windows wave-out device (16-bit),
//                              or a 32-bit float WAV file (default none; the registry sets wave for the
//                              default driver)
//   wavPath=path               the WAV file (environment variables expanded; default %TEMP%\DrexStandin.wav)
//   monitor=N                  how many output channels (from channel 0) go to wave-out or the file (default 2)
//   capture=N                  keep the bytes of up to N delivered blocks for drexStandinCapture (default 0)
//   panel=0|1                  0 = openControlPanel answers 0 without showing a window (default 1)
//
// Streaming. Each buffer switch first delivers the half handed out at the previous switch when it was not
// delivered yet, then hands out the other half (the first switch after start hands out half 0) with sample
// position = switches since start * bufferFrames. `signalOutputReady` delivers the half handed out last.
// Delivering a half appends each output channel's bytes to its capture and writes the monitored channels
// to the output. Counters and captures restart when buffers are created.
//
// The hooks address the driver instance created or initialised last (cdecl exports; answer -1 when no
// instance exists).
#pragma once

#include <cstdint>
#include <windows.h>

#include "engine/drex/DrexInterface.h"

struct DrexStandinState {
    int32_t structSize;           // set by the caller to sizeof(DrexStandinState)
    int32_t instancesCreated;     // process-wide
    int32_t instancesAlive;       // process-wide
    int32_t initializeCalls;
    int32_t initialized;
    int32_t buffersCreated;
    int32_t streaming;
    int32_t outputOpen;           // wave-out or file opened for the present streaming run
    int32_t inputs;
    int32_t outputs;
    int32_t framesPerHalf;
    int32_t slotCount;            // buffer slots the host asked for
    double sampleRate;
    double lastRequestedRate;     // the rate of the last changeSampleRate
    int32_t switches;             // buffer switches since buffers were created
    int32_t delivered;            // halves delivered since buffers were created
    int32_t deliveredOnReady;     // ... of them by the output-ready signal
    int32_t outputReadyTaken;     // output-ready signals taken (while streaming or not)
    int32_t outputReadyRefused;
    int32_t lastHalf;             // half handed out last, -1 before the first switch
    int32_t timeRecordsSent;
    int32_t timeAnswerMismatches; // host answers of the time callback that were null or not a copy of the record
    int32_t hostSupports[8];      // host's answers to "is selector k supported" (k = 1 .. 7) at buffer creation
    int32_t hostVersion;          // host's answer to selector 2 at buffer creation
    int32_t startCalls;
    int32_t stopCalls;
    int32_t createBuffersCalls;
    int32_t releaseBuffersCalls;
    int32_t changeRateCalls;
    int32_t controlPanelCalls;
    char name[32];
};

extern "C" {
// Replaces the process-wide overrides (null or "" clears them); -1 for an unknown key or a bad value
// (then the previous overrides stay).
typedef int32_t (DREX_CDECL* DrexStandinConfigureFn)(const char* settings);
// Manual clock: performs `count` buffer switches on the driver's thread and returns once their callbacks
// have returned; answers the number performed (0 when not streaming with clock=manual or on the driver
// thread).
typedef int32_t (DREX_CDECL* DrexStandinStepFn)(int32_t count);
// Waits until at least `count` halves were delivered since buffers were created (timeoutMs is a safety net);
// answers the number delivered.
typedef int32_t (DREX_CDECL* DrexStandinWaitDeliveredFn)(int32_t count, int32_t timeoutMs);
typedef int32_t (DREX_CDECL* DrexStandinGetStateFn)(DrexStandinState* state);
// Copies the captured bytes of output channel `channel` (in its sample type, blocks in delivery order);
// answers the number of captured bytes (buffer may be null to ask for it), -1 for a channel without buffers.
typedef int32_t (DREX_CDECL* DrexStandinCaptureFn)(int32_t channel, void* buffer, int32_t size);
// Copies the halves of the delivered blocks (captured ones; bit 1 set when delivered by output-ready);
// answers the number of entries.
typedef int32_t (DREX_CDECL* DrexStandinDeliveryLogFn)(int32_t* entries, int32_t maximum);
// Copies the buffer slots of the last createChannelBuffers (with the buffer pointers); answers their count.
typedef int32_t (DREX_CDECL* DrexStandinSlotsFn)(DrexBufferSlot* slots, int32_t maximum);
// Calls the host's message callback on the caller's thread; 0 and the answer, -1 without callbacks.
typedef int32_t (DREX_CDECL* DrexStandinSendMessageFn)(int32_t selector, int32_t value, void* message, double* opt,
                                                      int32_t* answer);
// Changes the driver's rate and reports it through the host's sample-rate callback; -1 without callbacks.
typedef int32_t (DREX_CDECL* DrexStandinReportRateFn)(double rate);
}

// The hooks, looked up in the loaded stand-in (loaded here when it is not yet).
struct DrexStandinHooks {
    HMODULE module = nullptr;
    DrexStandinConfigureFn configure = nullptr;
    DrexStandinStepFn step = nullptr;
    DrexStandinWaitDeliveredFn waitDelivered = nullptr;
    DrexStandinGetStateFn getState = nullptr;
    DrexStandinCaptureFn capture = nullptr;
    DrexStandinDeliveryLogFn deliveryLog = nullptr;
    DrexStandinSlotsFn slots = nullptr;
    DrexStandinSendMessageFn sendMessage = nullptr;
    DrexStandinReportRateFn reportRate = nullptr;

    bool load() {
        module = GetModuleHandleA("DrexStandin.dll");
        if (!module)
            module = LoadLibraryA("DrexStandin.dll");
        if (!module)
            return false;
        configure = (DrexStandinConfigureFn)(void*)GetProcAddress(module, "drexStandinConfigure");
        step = (DrexStandinStepFn)(void*)GetProcAddress(module, "drexStandinStep");
        waitDelivered = (DrexStandinWaitDeliveredFn)(void*)GetProcAddress(module, "drexStandinWaitDelivered");
        getState = (DrexStandinGetStateFn)(void*)GetProcAddress(module, "drexStandinGetState");
        capture = (DrexStandinCaptureFn)(void*)GetProcAddress(module, "drexStandinCapture");
        deliveryLog = (DrexStandinDeliveryLogFn)(void*)GetProcAddress(module, "drexStandinDeliveryLog");
        slots = (DrexStandinSlotsFn)(void*)GetProcAddress(module, "drexStandinSlots");
        sendMessage = (DrexStandinSendMessageFn)(void*)GetProcAddress(module, "drexStandinSendMessage");
        reportRate = (DrexStandinReportRateFn)(void*)GetProcAddress(module, "drexStandinReportRate");
        return configure && step && waitDelivered && getState && capture && deliveryLog && slots && sendMessage &&
               reportRate;
    }

    DrexStandinState state() const {
        DrexStandinState s = {};
        s.structSize = sizeof(s);
        if (!getState || getState(&s) != 0)
            s.structSize = 0;
        return s;
    }
};
