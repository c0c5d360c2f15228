// The studio as components see it: its devices by index and by node class, devices made from components
// and added, and devices removed.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

class PDeviceNodeInterface;

class PStudioInterface : public FInterface
{
public:
    virtual int32 CM_COMCALL countDevices() = 0;
    // The device's node interface (not counted); null outside.
    virtual PDeviceNodeInterface* CM_COMCALL getDevice(int32 index) = 0;
    virtual int32 CM_COMCALL countDevicesOfClass(const char* className) = 0;
    // The n-th (from 0) device of that node class; null when there are fewer.
    virtual PDeviceNodeInterface* CM_COMCALL findDeviceOfClass(const char* className, int32 n) = 0;
    // A device made from a component and added (kept unless `keep` is false); null when none was added.
    virtual PDeviceNodeInterface* CM_COMCALL createDeviceById(const char* classId, int32 index, bool keep) = 0;
    virtual PDeviceNodeInterface* CM_COMCALL createDeviceByName(const char* category, const char* name, int32 index,
                                                                 bool keep) = 0;
    // 0 removed; 1 refused; 0x80070057 for null, a non-device or a protected device.
    virtual tresult CM_COMCALL removeDevice(FInterface* device) = 0;

    static const FUID iid;
    static const FUID iid2;

protected:
    ~PStudioInterface() {}
};
