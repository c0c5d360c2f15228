// The process-wide port registry: every registered port in registration order, serial numbers from 1,
// lookups by filter and serial number, and change notices to dependants and listeners. Main thread only.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmArray.h"

class PPort;
class PPortFilter;

// Hears every registry notice.
class PPortListener
{
public:
    virtual void portChanged(PPort* port, int32 code) = 0;

protected:
    ~PPortListener() {}
};

class PPortRegistry : public CmObject
{
    CM_CLASS_UNREGISTERED (PPortRegistry, CmObject)
public:
    enum : int32 { kPortsChanged = 100, kPortRenamed = 101, kPortVisibilityChanged = 102 };

    PPortRegistry();
    ~PPortRegistry();

    // Made on first use, kept to the end of the process.
    static PPortRegistry* instance();

    // Marks the port registered, gives it a serial number when it has none, appends it; true.
    bool addPort(PPort* port);
    // False for a port that is not registered.
    bool removePort(PPort* port);
    int32 getPortCount() const { return ports.getCount(); }
    // Null outside 0..count-1.
    PPort* getPort(int32 index) const;
    // Null for 0 and for a number no registered port has.
    PPort* findPortBySerial(uint32 serial) const;
    // Appends every registered port the filter matches, in registration order; true when `out` then
    // holds at least one element.
    bool findPorts(const PPortFilter& filter, CmArray& out) const;
    // deferSignal(code) to the dependants, then portChanged to every listener.
    void notify(PPort* port, int32 code);

    // Slots after those of CmObject.
    virtual void addListener(PPortListener* listener);
    virtual void removeListener(PPortListener* listener);

private:
    CmArray ports;
    PPortListener** listeners;
    int32 listenerCount;
    int32 listenerCapacity;
};
