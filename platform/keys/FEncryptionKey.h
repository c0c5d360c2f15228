// The bytes of a key as a counted object. Archives hand keys from one compression engine to another
// without looking at them.
#pragma once

#include "core/CmBuffer.h"
#include "core/CmObject.h"

class FEncryptionKey : public CmObject
{
    CM_CLASS(FEncryptionKey, CmObject)
public:
    // Null bytes give an empty key; a length of -1 takes the bytes up to the first zero byte.
    explicit FEncryptionKey(const uint8* bytes = nullptr, int32 length = -1);
    FEncryptionKey(const FEncryptionKey& other);
    ~FEncryptionKey() {}

    // Replaces the bytes (same rules as the constructor); false when memory ran out.
    bool setBytes(const uint8* bytes, int32 length);
    bool assign(const FEncryptionKey& other);

    const uint8* getBytes() const { return bytes.getData(); }
    int32 getLength() const { return int32(bytes.getFill()); }
    bool isEmpty() const { return bytes.getFill() == 0; }

    // Another key with the same bytes.
    bool isEqual(const CmObject* other) const override;

private:
    FEncryptionKey& operator=(const FEncryptionKey&) = delete;

    CmBuffer bytes;
};
