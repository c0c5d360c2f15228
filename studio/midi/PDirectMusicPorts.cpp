/*
 * Wraps the two DirectMusic creation calls so that a caller needs to test only for null, and holds
 * a reference to release on success.
 */
#include "studio/midi/PDirectMusicPorts.h"

#include "core/FUID.h"

#include <windows.h>
#include <dmusicc.h>

#include <cstring>

IDirectMusicPort* createDirectMusicPort(IDirectMusic8* music, const FUID& portUID)
{
    if (!music)
        return nullptr;
    DMUS_PORTPARAMS8 params;
    memset(&params, 0, sizeof(params));
    params.dwSize = sizeof(params);
    // DirectMusic reads only the fields named here, so the channel group count below would be
    // ignored without this flag.
    params.dwValidParams = DMUS_PORTPARAMS_CHANNELGROUPS;
    params.dwChannelGroups = 1;
    GUID id;
    memcpy(&id, portUID.bytes(), sizeof(id));
    IDirectMusicPort* port = nullptr;
    if (music->CreatePort(id, &params, &port, nullptr) != S_OK || !port)
        return nullptr;
    if (port->Activate(TRUE) != S_OK) {
        // The port already exists at this point, so its reference is given back before null is
        // answered.
        port->Release();
        return nullptr;
    }
    return port;
}

IDirectMusicBuffer* createDirectMusicBuffer(IDirectMusic8* music, uint32 bytes)
{
    if (!music)
        return nullptr;
    DMUS_BUFFERDESC description;
    memset(&description, 0, sizeof(description));
    description.dwSize = sizeof(description);
    description.cbBuffer = bytes;
    IDirectMusicBuffer* buffer = nullptr;
    if (music->CreateMusicBuffer(&description, &buffer, nullptr) != S_OK)
        return nullptr;
    return buffer;
}
