/*
 * Turns typed values into bytes and back through two helpers, writeValue and readValue, which call
 * the subclass's write and read. The helpers apply the byte order and count each transfer that
 * comes short, so the typed operations built on them need no counting of their own. The macro
 * generates the operations for the wider types from one pattern, and the array forms call the
 * single-value forms one element at a time.
 */
#include "persistence/streams/FStreamer.h"

#include <cstring>

namespace {

// Swaps from both ends inward: the bytes 1 2 3 4 become 4 3 2 1, and a width of 1 changes nothing.
void reverseBytes(uint8* bytes, int32 width)
{
    for (int32 i = 0, j = width - 1; i < j; ++i, --j) {
        uint8 t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

} // namespace

// The value is copied first, so reversing does not touch the caller's variable. The local buffer
// holds 8 bytes, so width must not exceed 8.
bool FStreamer::writeValue(const void* value, int32 width)
{
    uint8 bytes[8];
    std::memcpy(bytes, value, size_t(width));
    if (byteOrder != 0)
        reverseBytes(bytes, width);
    if (write(bytes, width) == width)
        return true;
    noteFailedTransfer();
    return false;
}

bool FStreamer::readValue(void* value, int32 width)
{
    uint8 bytes[8];
    // A short read returns before value is touched. Bytes that did arrive are not given back, as
    // the position is not restored.
    if (read(bytes, width) != width) {
        noteFailedTransfer();
        return false;
    }
    if (byteOrder != 0)
        reverseBytes(bytes, width);
    std::memcpy(value, bytes, size_t(width));
    return true;
}

// One byte has no order to reverse. A failed 8-bit read leaves the caller's variable unchanged,
// unlike the wider reads below.
bool FStreamer::writeInt8(int8 value) { return writeValue(&value, 1); }
bool FStreamer::readInt8(int8* value) { return readValue(value, 1); }
bool FStreamer::writeUInt8(uint8 value) { return writeValue(&value, 1); }
bool FStreamer::readUInt8(uint8* value) { return readValue(value, 1); }

// Wider reads store the documented failure value when the bytes do not come.
#define CM_STREAMER_VALUE_OPS(Name, Type, failValue)                                                         \
    bool FStreamer::write##Name(Type value) { return writeValue(&value, int32(sizeof(Type))); }              \
    bool FStreamer::read##Name(Type* value)                                                                  \
    {                                                                                                        \
        Type v;                                                                                              \
        if (readValue(&v, int32(sizeof(Type)))) {                                                            \
            *value = v;                                                                                      \
            return true;                                                                                     \
        }                                                                                                    \
        *value = failValue;                                                                                  \
        return false;                                                                                        \
    }                                                                                                        \
    bool FStreamer::write##Name##Array(const Type* values, int32 count)                                      \
    {                                                                                                        \
        for (int32 i = 0; i < count; ++i)                                                                    \
            if (!write##Name(values[i]))                                                                     \
                return false;                                                                                \
        return true;                                                                                         \
    }                                                                                                        \
    bool FStreamer::read##Name##Array(Type* values, int32 count)                                             \
    {                                                                                                        \
        for (int32 i = 0; i < count; ++i)                                                                    \
            if (!read##Name(&values[i]))                                                                     \
                return false;                                                                                \
        return true;                                                                                         \
    }

// An array read stops at the first failed element: those before it keep their new values, the
// failing one gets the failure value and later ones are untouched. A count of 0 or less succeeds
// without a transfer.
CM_STREAMER_VALUE_OPS(Int16, int16, 0)
CM_STREAMER_VALUE_OPS(UInt16, uint16, 0)
CM_STREAMER_VALUE_OPS(Int32, int32, 0)
CM_STREAMER_VALUE_OPS(UInt32, uint32, 0)
CM_STREAMER_VALUE_OPS(Int64, int64, 0)
CM_STREAMER_VALUE_OPS(UInt64, uint64, 0)
CM_STREAMER_VALUE_OPS(Float, float, 0.0f)
CM_STREAMER_VALUE_OPS(Double, double, 0.0)

#undef CM_STREAMER_VALUE_OPS

bool FStreamer::writeBool(bool value) { return writeInt16(value ? 1 : 0); }

// A stored 16-bit value other than 0 reads as true; a failed read stores false and also answers
// false.
bool FStreamer::readBool(bool* value)
{
    int16 v = 0;
    bool ok = readInt16(&v);
    *value = ok && v != 0;
    return ok;
}
