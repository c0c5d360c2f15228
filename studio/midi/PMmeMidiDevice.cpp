#include "studio/midi/PMmeMidiDevice.h"

#include "core/CmClassRecord.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMmeMidiInSocket.h"
#include "studio/midi/PMmeMidiSystem.h"

#include <cstring>

CM_REGISTER_CLASS(PMmeMidiDevice, 0);

namespace mme_midi_device {
const char* const kName = "Windows MIDI";
const char* const kTimeBase = "Time Base";
const char* const kUseSystemTimestamp = "Use System Timestamp";
} // namespace mme_midi_device

PMmeMidiDevice::PMmeMidiDevice() : PMidiInterface(mme_midi_device::kName)
{
    PMmeMidiSystem* system = PMmeMidiSystem::get();
    const UINT count = system->inGetNumDevs();
    for (UINT number = 0; number < count; ++number) {
        MIDIINCAPSA caps;
        memset(&caps, 0, sizeof(caps));
        if (system->inGetDevCaps(number, &caps, sizeof(caps)) != MMSYSERR_NOERROR)
            continue;
        char name[sizeof(caps.szPname) + 1];
        memcpy(name, caps.szPname, sizeof(caps.szPname));
        name[sizeof(caps.szPname)] = 0;
        PMmeMidiInSocket* socket = new PMmeMidiInSocket(this, name, number);
        addOutput(socket, strcmp(name, mme_midi_device::kTimeBase) != 0);
    }
    int32 useSystemTime = 0;
    PStudio::getDeviceInt(mme_midi_device::kName, mme_midi_device::kUseSystemTimestamp, useSystemTime);
    setUseSystemTimestamp(useSystemTime != 0);
}

void PMmeMidiDevice::saveSettings()
{
    PStudio::setDeviceInt(mme_midi_device::kName, mme_midi_device::kUseSystemTimestamp,
                          getUseSystemTimestamp() ? 1 : 0);
}

bool createMidiDevices()
{
    PStudio* studio = PStudio::getCurrent();
    if (!studio)
        return false;
    PMmeMidiDevice* device = new PMmeMidiDevice();
    if (!studio->addDevice(device, 0x82))
        device->release();
    return true;
}
