/*
 * Turns a 16-byte identifier into text and back: 32 hexadecimal digits for archives, the `FUID`
 * string form for attributes, and a form of 26 characters. The hexadecimal and short forms work on
 * the bytes as they lie in memory, not on the identifier's fields.
 */
#include "core/CmUID.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"

#include <cstring>

CM_REGISTER_CLASS(CmUID, 0);

bool CmUID::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("CmUID"))
        return false;
    return FUID::operator==(*static_cast<const CmUID*>(other));
}

bool CmUID::save(FArchive& archive)
{
    char hex[33];
    toHex(hex);
    return CmCString(hex).save(archive);
}

bool CmUID::load(FArchive& archive)
{
    CmCString hex;
    if (!hex.load(archive))
        return false;
    // `fromHex` refuses nothing, so loading fails only when the string itself cannot be read.
    return fromHex(hex.text());
}

bool CmUID::storeAttributes(FAttributes& attributes)
{
    char text[33];
    toString(text);
    // The text is a local buffer, so the container is asked to copy it.
    attributes.setCString("GUID", text, true);
    return true;
}

bool CmUID::restoreAttributes(FAttributes& attributes)
{
    const char* text = attributes.getCString("GUID");
    return fromString(text ? text : "");
}

CmCString CmUID::toText() const
{
    char text[33];
    toString(text);
    return CmCString(text);
}

void CmUID::toHex(char* buffer) const
{
    static const char digits[] = "0123456789ABCDEF";
    const uint8* b = reinterpret_cast<const uint8*>(bytes());
    for (int i = 0; i < 16; ++i) {
        buffer[2 * i] = digits[b[i] >> 4];
        buffer[2 * i + 1] = digits[b[i] & 15];
    }
    buffer[32] = 0;
}

namespace {

uint8 uidHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return uint8(c - '0');
    if (c >= 'a' && c <= 'f')
        return uint8(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return uint8(c - 'A' + 10);
    return 0;
}

} // namespace

bool CmUID::fromHex(const char* text)
{
    if (!text)
        return true;
    size_t length = std::strlen(text);
    if (length > 32)
        length = 32;
    uint8* b = reinterpret_cast<uint8*>(bytes());
    for (size_t i = 0; i < length; i += 2) {
        uint8 high = uidHexDigit(text[i]);
        // "ABC" gives the bytes AB and C0; the other fourteen stay as they were.
        uint8 low = i + 1 < length ? uidHexDigit(text[i + 1]) : 0;
        b[i / 2] = uint8(high << 4 | low);
    }
    return true;
}

void CmUID::toShortText(char* buffer) const
{
    const uint8* b = reinterpret_cast<const uint8*>(bytes());
    for (int c = 0; c < 26; ++c) {
        int value = 0;
        for (int k = 0; k < 5; ++k) {
            int bit = c * 5 + k;
            // 26 characters carry 130 bits, so this test keeps the last one, which holds only bits
            // 125 to 127, from reading past byte 15. With byte 0 at FF and byte 1 at 00, bits 0 to
            // 4 give 31, "V", and bits 5 to 9 give 7, "7".
            if (bit < 128 && (b[bit / 8] >> (bit % 8)) & 1)
                value |= 1 << k;
        }
        buffer[c] = char(value < 10 ? '0' + value : 'A' + value - 10);
    }
    buffer[26] = 0;
}

bool CmUID::fromShortText(const char* text)
{
    // A null or shorter text leaves the identifier unchanged; characters after the 26th are
    // ignored.
    if (!text || std::strlen(text) < 26)
        return false;
    uint8 result[16] = {};
    for (int c = 0; c < 26; ++c) {
        // 55 is 'A' minus 10, so "A" gives 10 and "V" gives 31.
        int value = text[c] < 'A' ? text[c] - '0' : text[c] - 55;
        for (int k = 0; k < 5; ++k) {
            int bit = c * 5 + k;
            if (bit < 128 && (value >> k) & 1)
                result[bit / 8] |= uint8(1 << (bit % 8));
        }
    }
    assignBytes(result);
    return true;
}
