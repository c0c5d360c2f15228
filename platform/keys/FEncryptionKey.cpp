#include "platform/keys/FEncryptionKey.h"

#include "core/CmClassRecord.h"

#include <cstring>

CM_REGISTER_CLASS(FEncryptionKey, 0);

FEncryptionKey::FEncryptionKey(const uint8* data, int32 length)
{
    bytes.getBlock().growBy = 1;
    setBytes(data, length);
}

FEncryptionKey::FEncryptionKey(const FEncryptionKey& other) : CmObject(other)
{
    bytes.getBlock().growBy = 1;
    assign(other);
}

bool FEncryptionKey::setBytes(const uint8* data, int32 length)
{
    CmByteBuffer& block = bytes.getBlock();
    block.resetFill();
    if (!data)
        return true;
    uint32 n = length < 0 ? uint32(std::strlen(reinterpret_cast<const char*>(data))) : uint32(length);
    return n == 0 || block.append(data, n);
}

bool FEncryptionKey::assign(const FEncryptionKey& other)
{
    if (&other == this)
        return true;
    return setBytes(other.getBytes(), other.getLength());
}

bool FEncryptionKey::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("FEncryptionKey"))
        return CmObject::isEqual(other);
    auto key = static_cast<const FEncryptionKey*>(other);
    return key->getLength() == getLength() &&
           (getLength() == 0 || std::memcmp(key->getBytes(), getBytes(), size_t(getLength())) == 0);
}
