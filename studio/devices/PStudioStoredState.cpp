/*
 * Captures a device into a binary stream, with attributes beside it on request, and later applies
 * one of the two forms to a device of the same name. The state owns both objects, so capture hands
 * them over on success and releases them itself on failure.
 */
#include "studio/devices/PStudioStoredState.h"

#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "studio/devices/PDevice.h"

PStudioStoredState::PStudioStoredState(const char* name, FMemoryStream* stream, FAttributes* attributes)
    : deviceName(name), stream(stream), attributes(attributes)
{
}

// Null parts stay null; the others are duplicated because each state releases its own in the
// destructor.
PStudioStoredState::PStudioStoredState(const PStudioStoredState& other)
    : CmObject(other),
      deviceName(other.deviceName),
      stream(other.stream ? new FMemoryStream(*other.stream) : nullptr),
      attributes(other.attributes ? new FAttributes(*other.attributes) : nullptr)
{
}

PStudioStoredState::~PStudioStoredState()
{
    if (stream)
        stream->release();
    if (attributes)
        attributes->release();
}

PStudioStoredState* PStudioStoredState::capture(PDevice* device, bool withAttributes)
{
    if (!device)
        return nullptr;
    FMemoryStream* stream = new FMemoryStream();
    bool saved;
    {
        // The inner scope ends the archive before the stream is released or handed to the new
        // state.
        FBinaryArchive archive(stream, true);
        saved = device->save(archive) && archive.getStatus() == 0 && stream->isValid();
    }
    if (!saved) {
        stream->release();
        return nullptr;
    }
    FAttributes* attributes = nullptr;
    if (withAttributes) {
        attributes = new FAttributes();
        // Texts that point at the device's characters are copied: the device may go before the state.
        if (!device->storeAttributes(*attributes) || !attributes->flattenObjects()) {
            attributes->release();
            stream->release();
            return nullptr;
        }
    }
    return new PStudioStoredState(device->getName().text(), stream, attributes);
}

bool PStudioStoredState::restoreInto(PDevice* device)
{
    // Case counts: a state for "Synth" is refused for a device named "synth".
    if (!device || device->getName().compare(deviceName, kCaseSensitive) != 0)
        return false;
    if (attributes) {
        device->restoreAttributes(*attributes);
    } else if (stream) {
        // Writing leaves the position behind the bytes, and an earlier restore moves it too, so
        // reading must start again from the front.
        stream->rewind();
        FBinaryArchive archive(stream, false);
        device->load(archive);
    }
    return true;
}
