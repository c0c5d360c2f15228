// The studio: the one model of the process's devices (the MIDI interfaces among them), kept as the
// children of the device tree's root "Device Root", opened and closed as a group. The application makes it;
// the MIDI glue opens it when it connects and closes it when it disconnects. Main thread only.
#pragma once

#include "core/GModel.h"

class CmObject;
class PDevice;
class PDeviceNode;
class PDeviceTree;

class PStudio : public GModel
{
    CM_CLASS_UNREGISTERED (PStudio, GModel)
public:
    enum : uint32 { kOpen = 0x4 };

    // Becomes the current studio.
    PStudio();
    // Releases every device, then the tree; no longer the current studio.
    ~PStudio();

    // The most recently made studio that still exists, or null.
    static PStudio* getCurrent();

    // Opens every device (a failure marks it kOpenFailed) and calls onOpened on each; nothing when open.
    bool open();
    // Closes the devices from the last to the first, skipping the failed ones; nothing when closed.
    bool close();
    bool isOpen() const { return (flags & kOpen) != 0; }

    // Refuses null and a device already here (by name or title); makes a repeated title unique (" 2",
    // " 3", ...); the studio keeps the caller's reference; an open studio opens the device at once.
    bool addDevice(PDevice* device, uint32 flags);
    // Refuses a protected device; closes it while the studio is open; releases it.
    bool removeDevice(PDevice* device);
    // From the last to the first; true.
    bool removeAllDevices();
    int32 countDevices() const;
    PDevice* getDevice(int32 index) const;
    PDevice* findDeviceByTitle(const char* title) const;
    PDevice* findDeviceOfType(const char* className) const;
    PDeviceNode* getRoot() const;
    PDeviceTree* getDeviceTree() const { return deviceTree; }

    // The current studio's device of that name, or null.
    static PDevice* findDevice(const char* name);

    // Device settings in the settings store.
    static bool setDeviceInt(const char* group, const char* key, int32 value);
    // False when the integer does not exist.
    static bool getDeviceInt(const char* group, const char* key, int32& value);

private:
    PStudio(const PStudio&) = delete;

    PDeviceTree* deviceTree;
    PDeviceNode* root;
    uint32 flags;
};
