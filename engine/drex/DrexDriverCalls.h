// The thin call layer through which the driver object reaches the one current Drex driver. Every call
// without a current driver answers -1000 (kDrexNotPresent) and leaves its out-values as noted.
#pragma once

#include "core/CmTypes.h"

class IDrexDriver;
struct DrexDriverIdentity;
struct DrexChannelQuery;
struct DrexBufferSlot;
struct DrexHostCallbacks;
struct DrexWord64;

class DrexDriverCalls
{
public:
    // Initialises the current driver and reads its name and version (name "No Drex Driver", version 0
    // without one). When the driver refuses, its error text is read and the driver is released: no driver
    // is current afterwards.
    static int32 init(DrexDriverIdentity* identity);
    // Releases the current driver; 0.
    static int32 exit();
    static int32 start();
    static int32 stop();
    static int32 getChannels(int32* inputs, int32* outputs);                   // both 0 without a driver
    static int32 getBufferSize(int32* minimum, int32* maximum, int32* preferred,
                               int32* granularity);                             // all 0 without a driver
    static int32 getSampleRate(double* rate);
    static int32 setSampleRate(double rate);
    static int32 getSamplePosition(DrexWord64* position, DrexWord64* stamp);
    static int32 getChannelInfo(DrexChannelQuery* query);  // group -1, type 0, name "None" without a driver
    static int32 createBuffers(DrexBufferSlot* slots, int32 count, int32 frames,
                               DrexHostCallbacks* callbacks);  // buffer pointers cleared without a driver
    static int32 disposeBuffers();
    static int32 controlPanel();
    static int32 outputReady();

    // The current driver (set by the driver list when it loads one), null when none.
    static IDrexDriver* getCurrent() { return current; }
    static void setCurrent(IDrexDriver* driver) { current = driver; }

private:
    static IDrexDriver* current;
};
