// The bytes of a key as a counted object. Archives hand keys from one compression engine to another
// without looking at them.
#pragma once

#include "core/CmBuffer.h"
#include "core/CmCString.h"
#include "core/CmObject.h"
#include "platform/files/FFileType.h"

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

    // Two lower-case hex digits per byte, no separators; empty for an empty key.
    void toHexText(CmCString& out) const;
    // One byte per pair of characters (-1: the whole text; an odd count takes the character after the
    // range as the last pair's second); a pair that is no hex number gives 0, one whose first character
    // alone is a hex digit gives that digit's value.
    bool fromHexText(const char* text, int32 length = -1);
    // A new random key of that many hex digits (32 below 1), from the system's cryptographic random
    // generator; false (the key left empty) when the generator fails.
    bool generate(int32 digits);

    // The file type of key files: "Key File", type code "KEY", extension "key".
    static const FFileType& keyFileType();

private:
    FEncryptionKey& operator=(const FEncryptionKey&) = delete;

    CmBuffer bytes;
};

// Bytes from the system's cryptographic random generator; false when it fails.
bool fillRandomBytes(uint8* out, uint32 count);
