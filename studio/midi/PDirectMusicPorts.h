// What both DirectMusic sockets make of the DirectMusic object: a port for an identifier, created and
// activated with one channel group, and a music buffer of the standard format.
#pragma once

#include "core/CmTypes.h"

struct IDirectMusic8;
struct IDirectMusicBuffer;
struct IDirectMusicPort;
class FUID;

// The active port, or null (nothing left behind) when creation or activation failed.
IDirectMusicPort* createDirectMusicPort(IDirectMusic8* music, const FUID& portUID);
// A buffer of that many bytes, or null.
IDirectMusicBuffer* createDirectMusicBuffer(IDirectMusic8* music, uint32 bytes);
