// The audio engine: joins the loaded plug-in to the Drex driver object. On every block it updates the
// plug-in's time information, hands it the MIDI events that arrived since the last block, runs its
// processing into the engine's float buffers and mixes each output into the driver channel the routing
// names, written straight in the channel's sample format; a block it cannot process plays silence. It owns the routing, stores it per plug-in and driver, stores the chosen driver's name and
// decides which driver outputs are active.
//
// The plug-in is called through its wrapper's door only (ZolPlug): a fault inside it, on any thread,
// marks it faulted there and the call answers its failure; from then on nothing calls it, the blocks play
// silence and processing start and stop and format changes go on without it. On the main thread the
// wrapper's dependants hear ZolPlug::kFaulted.
#pragma once

#include "core/CmObject.h"
#include "engine/drex/DrexClient.h"

class DrexHost;
class ZolPlug;
class ZolPlugRouting;
struct ZolEventBlock;
struct ZolMidiEvent;

class OrbeluneAudio : public CmObject, public DrexClient
{
    CM_CLASS_UNREGISTERED (OrbeluneAudio, CmObject)
public:
    static constexpr int32 kMaxEvents = 4096;  // MIDI events handed over per block
    // Inputs and outputs of a plug-in the engine plays, as many as a ReWire device carries. A plug-in
    // that reports more (or a negative count) does not start.
    static constexpr int32 kMaxPluginChannels = 256;
    // Whether a count the plug-in reports is one the engine takes.
    static bool isPlayableCount(int32 count) { return count >= 0 && count <= kMaxPluginChannels; }

    // Creates the engine and the driver object for the plug-in, opens the stored driver (else the default
    // one, else the first), applies the routing and starts streaming. False when the plug-in reports
    // more inputs or outputs than the engine takes, no driver opens or the driver does not start;
    // nothing stays alive then, and getStartError tells why.
    static bool start(ZolPlug* plugin);
    // Why the last start failed (empty after a successful one).
    static const char* getStartError();
    // The running engine, null when none.
    static OrbeluneAudio* getInstance();

    // Becomes the running engine once it is made whole.
    explicit OrbeluneAudio(ZolPlug* plugin);
    OrbeluneAudio(const OrbeluneAudio&) = delete;
    // Stores the open driver's name and the routing; frees the buffers.
    ~OrbeluneAudio();

    // Routing back to the defaults, then what is stored for the open driver, limited to its outputs;
    // then the active outputs follow.
    void applyRouting();
    void saveRouting();
    // A pair of driver channels (2k, 2k+1) is active exactly when some output is routed to either.
    void updateActiveOutputs();
    // What a change of driver ended with.
    enum DriverChange : int32 {
        kDriverOpened,   // the chosen driver is open and streams
        kOtherDriverOpen, // it did not open; the previous one (or, failing that, another) streams again
        kNoDriverOpen    // it did not open and no other could be opened (or started): nothing streams
    };
    // The user's choice of driver: streaming stops, the open driver's routing is stored, the chosen
    // driver opens; when it does not, the previous one is opened again. Then the routing of whichever
    // driver is open is read and streaming starts, never on a driver that is not open.
    DriverChange selectDriver(int32 index);

    // The plug-in faulted and is never called again.
    bool isPluginFaulted() const;

    // The idle pass: lets the driver object honour a reset request.
    void idle();
    // "Idle" (the UI controller's idle pass) calls idle and answers 1; other messages answer 0.
    int32 handleMessage(FMessage& message) override;

    // Called by the driver object.
    void bufferFormatChanged(int32 frames, double rate) override;
    void driverReopened(bool failed) override;
    void processingStarted() override;
    void processingStopped() override;
    bool processBlock() override;

    ZolPlug* getPlugin() const { return plugin; }
    ZolPlugRouting* getRouting() const { return routing; }
    int32 getBlockFrames() const { return blockFrames; }
    double getSampleRate() const { return sampleRate; }
    int32 getInputCount() const { return inputCount; }
    int32 getOutputCount() const { return outputCount; }
    float* getOutputBuffer(int32 output) const;
    ZolEventBlock* getEventBlock() const { return events; }

private:
    void freeBuffers();
    // The plug-in's calls of one block: the MIDI events, then its processing; false when a call failed.
    bool runPlugin(int32 frames);
    // The plug-in may still be called.
    bool isPluginCallable() const { return plugin && !isPluginFaulted(); }

    ZolPlug* plugin;
    ZolEventBlock* events;
    ZolMidiEvent* eventRecords;
    float** inputs;
    float** outputs;
    ZolPlugRouting* routing;
    int32 blockFrames;
    double sampleRate;
    int32 inputCount;
    int32 outputCount;
};
