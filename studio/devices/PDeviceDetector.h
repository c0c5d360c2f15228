// What a device-detection component (category "Device Detection") answers besides its service
// interface: an info record that says which devices it detects, and the detection itself, which adds
// devices through the studio's interface. Both answer 0 on success.
#pragma once

#include "core/FInterface.h"
#include "core/FUID.h"

struct PDeviceDetectorInfo
{
    const char* category = nullptr;
    const char* description = nullptr;
    const char* subcategory = nullptr;
};

class PDeviceDetector : public FInterface
{
public:
    virtual tresult CM_COMCALL detect() = 0;
    virtual tresult CM_COMCALL getInfo(PDeviceDetectorInfo* info) = 0;

    static const FUID iid;

protected:
    ~PDeviceDetector() {}
};
