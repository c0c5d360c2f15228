// A growable raw memory block: a plain record that holders keep by value. Users read `data`, `size` and
// `fill` directly. Allocation failures never throw: operations report them and keep the old block.
#pragma once

#include "core/CmTypes.h"

class CmStringBuffer;

class CmByteBuffer
{
public:
    enum : uint32 { kDefaultGrowBy = 4096 };

    CmByteBuffer();
    explicit CmByteBuffer(uint32 size);
    CmByteBuffer(uint32 size, uint8 byte);
    CmByteBuffer(const void* bytes, uint32 length);
    CmByteBuffer(const CmByteBuffer& other);
    ~CmByteBuffer();

    CmByteBuffer& operator=(const CmByteBuffer& other)
    {
        assign(other);
        return *this;
    }

    // Reallocates to exactly n bytes and clamps the fill. False (and the old block kept) when the
    // memory cannot be had.
    bool setSize(uint32 n);
    // Grows to n when n is larger than the current size.
    bool reserve(uint32 n);
    // Grows to n, then sets every byte (all) or only the bytes added by the growth.
    bool setSizeAndFill(uint32 n, uint8 byte, bool all);
    bool setFill(uint32 n);
    void resetFill() { fill = 0; }
    void fillWith(uint8 byte);
    void fillUnused(uint8 byte);
    // The byte at index; beyond the block a process-wide scratch byte, zeroed on every call.
    uint8* at(uint32 index);

    // A full block grows by its growth step (growBy, or half its size once that is larger), so that
    // appending a little at a time copies each byte a bounded number of times; append adds the length on
    // top of the step.
    bool append(const void* bytes, uint32 length);
    // Returns false when the byte had to be dropped (no memory).
    bool appendByte(uint8 byte);
    bool appendText(const char* text);
    // The characters and their terminating zero; a null text appends one zero byte.
    bool appendString(const CmStringBuffer& text);
    bool prependByte(uint8 byte);
    bool prependText(const char* text);
    bool insertSpace(uint32 count, bool clear);
    bool copyWithin(uint32 from, uint32 to, uint32 count);

    // Takes over the other's block; the other is left empty.
    void take(CmByteBuffer& other);
    // Hands the block to the caller (release with free) and empties the record.
    uint8* detach();
    bool assign(const CmByteBuffer& other);
    bool isEqual(const CmByteBuffer& other) const;

    uint8* data;
    uint32 size;
    uint32 fill;
    uint32 growBy;

private:
    // Grows the whole block by count bytes at the front.
    bool growAtFront(uint32 count);
};
