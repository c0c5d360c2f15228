// The two stored forms of an object, written to memory and read back.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"

// Stores the object's attributes as an XML object document and restores them into `into`.
bool roundTripXml(CmObject* object, CmObject* into);
// Writes the object through an object archive and reads it back (null when it does not read).
CmRef<CmObject> roundTripBinary(CmObject* object);
