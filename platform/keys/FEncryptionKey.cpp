/*
 * Fills, compares and converts a key's byte block. Constructors and assign go through setBytes,
 * hex text enters through fromHexText, and generate formats random bytes as hex and parses that
 * text back. setBytes, fromHexText and generate empty the block first, so null input or a failed
 * generator leaves an empty key.
 */
#include "platform/keys/FEncryptionKey.h"

#include "core/CmClassRecord.h"
#include "platform/text/CmHexDigit.h"

#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <cstring>
#include <string>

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
    // setBytes empties the block before appending, so a key used as its own source would be read
    // while being rewritten.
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

bool fillRandomBytes(uint8* out, uint32 count)
{
    HCRYPTPROV provider = 0;
    // The verify context needs no stored key container, and the silent flag makes the call fail
    // instead of showing a window.
    if (!::CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT | CRYPT_SILENT))
        return false;
    bool ok = ::CryptGenRandom(provider, count, out) != 0;
    ::CryptReleaseContext(provider, 0);
    return ok;
}

void FEncryptionKey::toHexText(CmCString& out) const
{
    std::string text;
    char pair[3];
    for (int32 i = 0; i < getLength(); ++i) {
        std::snprintf(pair, sizeof pair, "%02x", getBytes()[i]);
        text += pair;
    }
    out = text.c_str();
}

bool FEncryptionKey::fromHexText(const char* text, int32 length)
{
    CmByteBuffer& block = bytes.getBlock();
    block.resetFill();
    if (!text)
        return true;
    int32 whole = int32(std::strlen(text));
    int32 n = length < 0 || length > whole ? whole : length; // never beyond the text's end
    for (int32 i = 0; i < n; i += 2) {
        int high = hexDigitValue(text[i]);
        // The second character of an odd count's last pair lies after the range (the text's zero at most).
        int low = text[i] ? hexDigitValue(text[i + 1]) : -1;
        // Bad digits do not stop the parse: "1F" gives 31, "1x" gives 1 and "x1" gives 0.
        uint8 byte = high < 0 ? 0 : low < 0 ? uint8(high) : uint8((high << 4) | low);
        if (!block.append(&byte, 1))
            return false;
    }
    return true;
}

bool FEncryptionKey::generate(int32 digits)
{
    int32 n = digits < 1 ? 32 : digits;
    // The same text form as keys made from identifiers: 32 upper-case hex digits per identifier.
    int32 identifiers = (n + 31) / 32;
    // Each identifier's 32 digits come from 16 bytes. For 40 digits, 71 / 32 gives 2 identifiers,
    // so 32 random bytes become 64 digits, of which fromHexText reads 40 into a 20-byte key.
    std::string random(size_t(identifiers) * 16, '\0');
    bytes.getBlock().resetFill();
    if (!fillRandomBytes(reinterpret_cast<uint8*>(&random[0]), uint32(random.size())))
        return false;
    std::string text;
    char pair[3];
    for (char c : random) {
        std::snprintf(pair, sizeof pair, "%02X", uint8(c));
        text += pair;
    }
    SecureZeroMemory(&random[0], random.size());
    // With an odd n the last pair borrows the next random digit, which exists because the text's
    // length is a multiple of 32: 5 digits make 3 bytes.
    bool made = fromHexText(text.c_str(), n);
    SecureZeroMemory(&text[0], text.size());
    return made;
}

const FFileType& FEncryptionKey::keyFileType()
{
    static const FFileType type("Key File", "KEY", "key", "key", nullptr);
    return type;
}
