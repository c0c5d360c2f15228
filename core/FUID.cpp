#include "core/FUID.h"

#include <cstdio>
#include <cstring>
#include <windows.h>
#include <objbase.h>

namespace {

uint32 readHex(const char* text, int32 count)
{
    // Reads up to count characters as a hexadecimal number, stopping at the first non-digit.
    uint32 value = 0;
    for (int32 i = 0; i < count; ++i) {
        char c = text[i];
        uint32 digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        value = (value << 4) | digit;
    }
    return value;
}

} // namespace

FUID::FUID() { std::memset(data, 0, sizeof(data)); }

FUID::FUID(const void* bytes16)
{
    if (bytes16)
        std::memcpy(data, bytes16, sizeof(data));
    else
        std::memset(data, 0, sizeof(data));
}

FUID::FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    uint8* b = reinterpret_cast<uint8*>(data);
    b[0] = uint8(l1);
    b[1] = uint8(l1 >> 8);
    b[2] = uint8(l1 >> 16);
    b[3] = uint8(l1 >> 24);
    b[4] = uint8(l2 >> 16);
    b[5] = uint8(l2 >> 24);
    b[6] = uint8(l2);
    b[7] = uint8(l2 >> 8);
    for (int i = 0; i < 4; ++i) {
        b[8 + i] = uint8(l3 >> (24 - 8 * i));
        b[12 + i] = uint8(l4 >> (24 - 8 * i));
    }
}

FUID::FUID(const FUID& other) { std::memcpy(data, other.data, sizeof(data)); }

FUID& FUID::operator=(const FUID& other)
{
    std::memcpy(data, other.data, sizeof(data));
    return *this;
}

void FUID::assignBytes(const void* bytes16) { std::memcpy(data, bytes16, sizeof(data)); }

bool FUID::equal(const void* a, const void* b) { return std::memcmp(a, b, 16) == 0; }

bool FUID::operator==(const FUID& other) const { return equal(data, other.data); }
bool FUID::operator==(const FUIDBytes other) const { return equal(data, other); }

bool FUID::isValid() const
{
    for (char c : data)
        if (c)
            return true;
    return false;
}

bool FUID::generate()
{
    GUID guid;
    if (CoCreateGuid(&guid) != S_OK)
        return false;
    std::memcpy(data, &guid, sizeof(data));
    return true;
}

uint32 FUID::getLong1() const
{
    const uint8* b = reinterpret_cast<const uint8*>(data);
    return uint32(b[0]) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
}

uint32 FUID::getLong2() const
{
    const uint8* b = reinterpret_cast<const uint8*>(data);
    return uint32(b[4]) << 16 | uint32(b[5]) << 24 | uint32(b[6]) | uint32(b[7]) << 8;
}

uint32 FUID::getLong3() const
{
    const uint8* b = reinterpret_cast<const uint8*>(data);
    return uint32(b[8]) << 24 | uint32(b[9]) << 16 | uint32(b[10]) << 8 | uint32(b[11]);
}

uint32 FUID::getLong4() const
{
    const uint8* b = reinterpret_cast<const uint8*>(data);
    return uint32(b[12]) << 24 | uint32(b[13]) << 16 | uint32(b[14]) << 8 | uint32(b[15]);
}

namespace {

struct GuidFields
{
    uint32 d1;
    uint16 d2, d3;
    uint8 d4[8];
};

GuidFields fieldsOf(const char* data)
{
    GuidFields f;
    std::memcpy(&f.d1, data, 4);
    std::memcpy(&f.d2, data + 4, 2);
    std::memcpy(&f.d3, data + 6, 2);
    std::memcpy(f.d4, data + 8, 8);
    return f;
}

void storeFields(char* data, const GuidFields& f)
{
    std::memcpy(data, &f.d1, 4);
    std::memcpy(data + 4, &f.d2, 2);
    std::memcpy(data + 6, &f.d3, 2);
    std::memcpy(data + 8, f.d4, 8);
}

void hexBytes(char* out, const uint8* bytes, int n)
{
    static const char digits[] = "0123456789ABCDEF";
    for (int i = 0; i < n; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    out[2 * n] = 0;
}

} // namespace

void FUID::toString(char* buffer) const
{
    if (!buffer)
        return;
    GuidFields f = fieldsOf(data);
    char tail[17];
    hexBytes(tail, f.d4, 8);
    std::snprintf(buffer, 33, "%08X%04X%04X%s", (unsigned)f.d1, (unsigned)f.d2, (unsigned)f.d3, tail);
}

bool FUID::fromString(const char* text)
{
    if (!text || std::strlen(text) != 32)
        return false;
    GuidFields f;
    f.d1 = readHex(text, 8);
    f.d2 = uint16(readHex(text + 8, 4));
    f.d3 = uint16(readHex(text + 12, 4));
    for (int i = 0; i < 8; ++i)
        f.d4[i] = uint8(readHex(text + 16 + 2 * i, 2));
    storeFields(data, f);
    return true;
}

void FUID::toRegistryString(char* buffer) const
{
    if (!buffer)
        return;
    GuidFields f = fieldsOf(data);
    char first[5], last[13];
    hexBytes(first, f.d4, 2);
    hexBytes(last, f.d4 + 2, 6);
    std::snprintf(buffer, 39, "{%08X-%04X-%04X-%s-%s}", (unsigned)f.d1, (unsigned)f.d2, (unsigned)f.d3, first,
                  last);
}

bool FUID::fromRegistryString(const char* text)
{
    if (!text || std::strlen(text) != 38)
        return false;
    GuidFields f;
    f.d1 = readHex(text + 1, 8);
    f.d2 = uint16(readHex(text + 10, 4));
    f.d3 = uint16(readHex(text + 15, 4));
    f.d4[0] = uint8(readHex(text + 20, 2));
    f.d4[1] = uint8(readHex(text + 22, 2));
    for (int i = 0; i < 6; ++i)
        f.d4[2 + i] = uint8(readHex(text + 25 + 2 * i, 2));
    storeFields(data, f);
    return true;
}

void FUID::print(char* buffer, int32 style) const
{
    static const char* const formats[] = {"INLINE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
                                          "DECLARE_UID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
                                          "FUID (0x%08X, 0x%08X, 0x%08X, 0x%08X)",
                                          "DECLARE_CLASS_IID (Interface, 0x%08X, 0x%08X, 0x%08X, 0x%08X)"};
    const char* format = formats[(style >= 0 && style <= 2) ? style : 3];
    unsigned l1 = getLong1(), l2 = getLong2(), l3 = getLong3(), l4 = getLong4();
    if (buffer) {
        std::sprintf(buffer, format, l1, l2, l3, l4);
        return;
    }
    char text[128];
    std::snprintf(text, sizeof(text), format, l1, l2, l3, l4);
    OutputDebugStringA(text);
    OutputDebugStringA("\n");
}
