/*
 * Builds the big-endian bytes of expected program and bank files and moves such bytes in and out
 * of a plug-in through memory streams. The put functions append to a growing vector, wordAt and
 * setWordAt work on finished bytes, and the write and read helpers wrap one plug-in call each
 * around a stream of their own. The parameter helpers take a plug-in's values as a list in index
 * order and set them again from such a list.
 */
#include "engine/tests/plugin/ZolPlugProgramsTestSupport.h"

#include <cstring>

namespace zolplug_test {

void putWord(Bytes& out, uint32_t value)
{
    // Highest byte first: 0x01020304 is appended as 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(value >> shift));
}

// Exactly four characters are taken, without a terminator, so the tag must have at least four.
void putTag(Bytes& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void putFloat(Bytes& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    putWord(out, bits);
}

void putName(Bytes& out, const char* name)
{
    uint8_t field[28] = {};
    // At most 27 characters are copied into the zeroed field, so its last byte stays zero even for
    // a longer name.
    std::strncpy(reinterpret_cast<char*>(field), name, 27);
    out.insert(out.end(), field, field + 28);
}

uint32_t wordAt(const Bytes& bytes, size_t offset)
{
    // Offsets are not checked here; four bytes must exist from offset on.
    return (uint32_t(bytes[offset]) << 24) | (uint32_t(bytes[offset + 1]) << 16) | (uint32_t(bytes[offset + 2]) << 8) |
           uint32_t(bytes[offset + 3]);
}

void setWordAt(Bytes& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[offset + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

uint32_t hashOf(const uint8_t* data, size_t size)
{
    uint32_t h = 2166136261u;
    // The xor comes before the multiplication, which is what makes it FNV-1a; empty data gives the
    // start value.
    for (size_t i = 0; i < size; i++) {
        h ^= data[i];
        h *= 16777619u;
    }
    return h;
}

namespace {

Bytes bytesOf(FMemoryStream& stream)
{
    return Bytes(stream.getData(), stream.getData() + stream.getSize());
}

} // namespace

Bytes writeProgramOf(ZolPlug* plug, int32_t* result)
{
    FMemoryStream stream;
    int32_t r = plug->writeProgram(stream);
    if (result)
        *result = r;
    return bytesOf(stream);
}

Bytes writeBankOf(ZolPlug* plug, int32_t* result)
{
    FMemoryStream stream;
    int32_t r = plug->writeBank(stream);
    if (result)
        *result = r;
    return bytesOf(stream);
}

int32_t readProgramFrom(ZolPlug* plug, const Bytes& bytes, int64_t* position)
{
    // The stream is built over a private copy, so the caller's bytes stay as they were.
    Bytes copy(bytes);
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    int32_t r = plug->readProgram(stream);
    if (position)
        *position = stream.tell();
    return r;
}

int32_t readBankFrom(ZolPlug* plug, const Bytes& bytes, int64_t* position)
{
    Bytes copy(bytes);
    FMemoryStream stream(copy.empty() ? nullptr : copy.data(), int32_t(copy.size()));
    int32_t r = plug->readBank(stream);
    if (position)
        *position = stream.tell();
    return r;
}

std::vector<float> parametersOf(ZolPlug* plug)
{
    std::vector<float> values;
    for (int32_t i = 0; i < plug->getParameterCount(); i++) {
        float value = 0.0f;
        // A refused parameter fails the test but still adds 0, so list positions keep matching
        // parameter indexes.
        EXPECT_TRUE(plug->getParameter(i, value)) << i;
        values.push_back(value);
    }
    return values;
}

void setParameters(ZolPlug* plug, const std::vector<float>& values)
{
    for (size_t i = 0; i < values.size(); i++)
        EXPECT_TRUE(plug->setParameter(int32_t(i), values[i])) << i;
}

} // namespace zolplug_test
