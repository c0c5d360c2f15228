#include "core/containers/CmAssociation.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmAssociation, 0);

CmAssociation::CmAssociation(const CmAssociation& other)
: CmObject(other), key(other.key ? other.key->clone() : nullptr), value(other.value ? other.value->clone() : nullptr)
{
}

CmAssociation& CmAssociation::assign(const CmAssociation& other)
{
    if (&other != this) {
        key = other.key ? other.key->clone() : nullptr;
        value = other.value ? other.value->clone() : nullptr;
    }
    return *this;
}

bool CmAssociation::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("CmAssociation") || !key)
        return false;
    return key->isEqual(static_cast<const CmAssociation*>(other)->key);
}

int32 CmAssociation::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("CmAssociation") || !key)
        return -1;
    return key->compare(static_cast<const CmAssociation*>(other)->key);
}

int32 CmAssociation::hash(int32 tableSize) const { return key ? key->hash(tableSize) : CmObject::hash(tableSize); }
