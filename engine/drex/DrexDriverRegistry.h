// The Drex drivers registered under HKEY_LOCAL_MACHINE "software\\drex", in registry order, and the one
// that is loaded (current). One list exists per process; the driver object creates it on first use.
#pragma once

#include "core/CmObject.h"

#include <string>
#include <unordered_map>
#include <vector>

class IDrexDriver;

struct DrexDriverRecord
{
    int32 index;             // position in the chain, from 0
    uint8 classId[16];       // zero when the registry text is not a class identifier
    char name[128];          // the "description" value, else the key name (cut to 127 characters)
    IDrexDriver* driver;     // the created driver object, null until loaded
    DrexDriverRecord* next;
};

class DrexDriverRegistry : public CmObject
{
    CM_CLASS_UNREGISTERED (DrexDriverRegistry, CmObject)
public:
    // Enumerates the registry; initialises COM for the thread when a driver was listed.
    DrexDriverRegistry();
    // Releases every created driver object.
    ~DrexDriverRegistry();

    // The process-wide list, null when none exists; `create` makes it first (the driver object does).
    static DrexDriverRegistry* getInstance(bool create = false);
    // Releases the process-wide list.
    static void destroyInstance();

    // Name of driver `index` into `buffer` of `size` bytes (a name that does not fit is cut and ends in
    // "..."); 0, or -5001 for a null buffer, -5003 for an unknown index.
    int32 getDriverName(int32 index, char* buffer, int32 size) const;
    // Fills buffers[i] (32 bytes each) for the first min(count, maximum) drivers; answers that number.
    int32 listDriverNames(char** buffers, int32 maximum) const;
    // Name of the current driver (32 bytes); false and an empty buffer when none is current.
    bool getLoadedDriverName(char* buffer) const;

    // Creates the driver object of `index` into *out (and keeps it in the record); 0, -5001, -5003,
    // -5002 when it exists already, or the COM failure code.
    int32 openDriver(int32 index, IDrexDriver** out);
    // Releases the driver object of `index` (a fault inside the driver's release is caught); 0.
    int32 releaseDriver(int32 index);
    // Releases the current driver; none is current afterwards.
    void unloadCurrent();
    // Makes the first driver named `name` (as read with 32 bytes) current; on failure the previous
    // driver is loaded again. False when it could not be created.
    [[nodiscard]] bool loadByName(const char* name);

    int32 getCount() const { return count; }
    int32 getCurrentIndex() const { return currentIndex; }
    const DrexDriverRecord* getRecord(int32 index) const;

private:
    DrexDriverRecord* records;
    // The records by index, and the index of the first record of each name as read with 32 bytes: a
    // record or a name is reached without a walk over the chain.
    std::vector<DrexDriverRecord*> byIndex;
    std::unordered_map<std::string, int32> firstByName;
    int32 count;
    int32 currentIndex;
    bool comInitialized;

    DrexDriverRecord* find(int32 index) const;
    void enumerate();
};
