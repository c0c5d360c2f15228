// The program's side of ReWire slave mode: reads the program's device description, opens ReWire,
// connects to the device DLL the mixer loaded, maps the shared buffers and renders the hosted plug-in
// block by block on the ReWire thread whenever the mixer sets the start signal.
#pragma once

#include "core/CmObject.h"
#include "engine/rewire/ReWireIPCDevice.h"

#include <windows.h>

class FMessage;
class ReWireThread;
class UTimer;
class ZolPlug;
struct ZolEventBlock;
struct ZolMidiEvent;

class ReWireSlave : public CmObject, public ReWireIPCDevice
{
    CM_CLASS_UNREGISTERED(ReWireSlave, CmObject)
public:
    enum { kPumpInterval = 20, kCloseDelay = 1000 };

    // The one instance, made on first use (null when memory runs out).
    static ReWireSlave* getInstance();
    static void destroyInstance();

    bool open() override;
    void close() override;
    void registerDevice() override;
    void quit() override;
    void reportError(const char* text) override;
    void destroy() override;

    // Attaches the plug-in to render (null detaches it); sends "rInf" and starts the thread. The wrapper
    // stays the plug-in list's; it must outlive its attachment.
    void setPlugin(ZolPlug* plugin);
    ZolPlug* getPlugin() const { return plugin; }

    // "Timer" (every tick of the message pump's timer) pumps the ReWire messages and answers 1; any
    // other message answers 0.
    int32 handleMessage(FMessage& message) override;
    using ReWireIPCDevice::handleMessage;

    void setAudioInfo(const uint8* payload) override;
    void renderBlock(ReWireControlBlock* control, float** channels, void* events) override;
    void startThread() override;
    void stopThread() override;

    // Where the program's device description lies: <program folder><program name>ReWire.rwdef.
    static void getDescriptionPath(char* destination, int32 size);

    double getSamplePosition() const { return samplePosition; }
    bool isReady() const { return ready != 0; }
    bool hasThread() const { return thread != nullptr; }
    // The message pump's timer of the UI controller; null before open, after close and without a
    // controller.
    UTimer* getTimer() const { return timer; }
    bool hasTimer() const { return timer != nullptr; }
    float* const* getOutputPointers() const { return outputs; }
    float* getDummyOutput() const { return dummyOutput; }
    ZolEventBlock* getEventBlock() const;

private:
    ReWireSlave();
    ~ReWireSlave();

    ReWireThread* thread;
    ZolPlug* plugin;
    float* dummyInput;
    float* dummyOutput;
    float** inputs;
    float** outputs;
    int32 inputCount;
    int32 outputCount;
    double samplePosition;
    volatile int32 ready;
    bool audioInfoApplied;
    void* eventBlock;          // ZolEventBlockOf<1024>
    ZolMidiEvent* eventRecords;
    UTimer* timer;
    CRITICAL_SECTION renderLock;  // keeps reconfiguration and rendering apart

    void freePointerArrays();
    // Dummy buffers and pointer arrays for the current block size, then the plug-in's settings;
    // answers whether rendering can go on. The render lock is held.
    bool configureBuffers();
    void removeTimer();
};
