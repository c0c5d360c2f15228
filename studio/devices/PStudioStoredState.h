// A device's state kept by the studio until a device of its name is added: the device's binary form in a
// memory stream, and optionally its attributes, which then take precedence.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FAttributes;
class FMemoryStream;
class PDevice;

class PStudioStoredState : public CmObject
{
    CM_CLASS_UNREGISTERED (PStudioStoredState, CmObject)
public:
    // Takes over the stream and the attributes (either may be null).
    PStudioStoredState(const char* deviceName, FMemoryStream* stream, FAttributes* attributes);
    // The same bytes and a copy of the attributes.
    PStudioStoredState(const PStudioStoredState& other);
    ~PStudioStoredState();

    // The device's binary form, and its attributes when asked, under the device's name; null when the
    // device does not save itself or the stream fails.
    static PStudioStoredState* capture(PDevice* device, bool withAttributes);

    // When the device's name is this state's: the device restores its attributes when there are any, else
    // loads itself from the rewound stream through a binary archive. Answers whether the names matched.
    bool restoreInto(PDevice* device);

    const CmCString& getDeviceName() const { return deviceName; }
    FAttributes* getAttributes() const { return attributes; }

private:
    PStudioStoredState& operator=(const PStudioStoredState&) = delete;

    CmCString deviceName;
    FMemoryStream* stream;
    FAttributes* attributes;
};
