// The four primitive byte operations of every stream, with a byte order, and the typed binary reading and
// writing built on them: integers of 8 to 64 bits, IEEE floats and doubles, booleans as 16-bit values,
// arrays without a count. Multi-byte values are stored least significant byte first unless `byteOrder`
// is set, in which case the bytes of each value are reversed.
#pragma once

#include "core/CmTypes.h"

class FStreamer
{
public:
    FStreamer() : byteOrder(0), failedTransfers(0) {}
    FStreamer(const FStreamer& other) : byteOrder(other.byteOrder), failedTransfers(0) {}
    FStreamer& operator=(const FStreamer& other)
    {
        byteOrder = other.byteOrder;
        return *this;
    }

    // Up to count bytes from the current position; answers the number delivered (0 at the end, -1 for
    // a refused operation).
    virtual int64 read(void* buffer, int64 count) = 0;
    // Answers the number of bytes written; fewer than count means failure.
    virtual int64 write(const void* buffer, int64 count) = 0;
    // Mode 0 from the start, 1 from the current position, 2 from the end; the new position or -1.
    virtual int64 seek(int64 offset, int32 mode) = 0;
    virtual int64 tell() = 0;

    bool writeInt8(int8 value);
    bool readInt8(int8* value);
    bool writeUInt8(uint8 value);
    bool readUInt8(uint8* value);
    bool writeInt16(int16 value);
    bool readInt16(int16* value);
    bool writeUInt16(uint16 value);
    bool readUInt16(uint16* value);
    bool writeInt32(int32 value);
    bool readInt32(int32* value);
    bool writeUInt32(uint32 value);
    bool readUInt32(uint32* value);
    bool writeInt64(int64 value);
    bool readInt64(int64* value);
    bool writeUInt64(uint64 value);
    bool readUInt64(uint64* value);
    bool writeFloat(float value);
    bool readFloat(float* value);
    bool writeDouble(double value);
    bool readDouble(double* value);
    bool writeBool(bool value);
    bool readBool(bool* value);

    bool writeInt16Array(const int16* values, int32 count);
    bool readInt16Array(int16* values, int32 count);
    bool writeUInt16Array(const uint16* values, int32 count);
    bool readUInt16Array(uint16* values, int32 count);
    bool writeInt32Array(const int32* values, int32 count);
    bool readInt32Array(int32* values, int32 count);
    bool writeUInt32Array(const uint32* values, int32 count);
    bool readUInt32Array(uint32* values, int32 count);
    bool writeInt64Array(const int64* values, int32 count);
    bool readInt64Array(int64* values, int32 count);
    bool writeUInt64Array(const uint64* values, int32 count);
    bool readUInt64Array(uint64* values, int32 count);
    bool writeFloatArray(const float* values, int32 count);
    bool readFloatArray(float* values, int32 count);
    bool writeDoubleArray(const double* values, int32 count);
    bool readDoubleArray(double* values, int32 count);

    // Counts a typed transfer that came short (archives turn a change of this count into a failure).
    void noteFailedTransfer() { ++failedTransfers; }
    uint32 getFailedTransfers() const { return failedTransfers; }

    // 0: least significant byte first; any other value: most significant byte first.
    uint16 byteOrder;

protected:
    ~FStreamer() {}

    // One value of 1, 2, 4 or 8 bytes in the stream's byte order.
    bool writeValue(const void* value, int32 width);
    bool readValue(void* value, int32 width);

private:
    uint32 failedTransfers;
};
