/*
 * Compares and hashes placeholders by identifier, leaving other objects to CmObject.
 */
#include "persistence/attributes/FXmlObject.h"

bool FXmlObject::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FXmlObject"))
        return CmObject::isEqual(other);
    return id == static_cast<const FXmlObject*>(other)->id;
}

int32 FXmlObject::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FXmlObject"))
        return CmObject::compare(other);
    // Identifiers 2^32 + 5 and 2^32 + 3 give 2, and -2 the other way round.
    return int32(uint32(id) - uint32(static_cast<const FXmlObject*>(other)->id));
}

int32 FXmlObject::hash(int32 tableSize) const
{
    // Avoids a division by zero.
    if (tableSize <= 0)
        return 0;
    return int32((id >> 4) % uint64(uint32(tableSize)));
}
