// A growable set of bits indexed from 0, with a binary form (the bit count, then the words in
// little-endian order) and an attribute form ("Bitsize", "Bits"). Bits at and above the bit count in the
// last word are always clear, so bits gained by growing start clear and whole words can be compared.
// The block holds more words than the count needs once the set grew: growing a bit at a time copies each
// word a bounded number of times. No lock: a set shared between threads is guarded by its user.
#pragma once

#include "core/CmObject.h"

class CmBitSet : public CmObject
{
    CM_CLASS(CmBitSet, CmObject)
public:
    CmBitSet() : bitCount(0), wordCount(0), capacity(0), clearFrom(0), words(nullptr) {}
    explicit CmBitSet(int32 bitCount);
    CmBitSet(const CmBitSet& other);
    CmBitSet& operator=(const CmBitSet& other);
    ~CmBitSet();

    static CmObject* create() { return new CmBitSet(); }

    // Resizes to n bits; bits that stay keep their value, new bits are clear. A negative n is ignored.
    void setBitCount(int32 n);
    int32 getBitCount() const { return bitCount; }
    int32 getWordCount() const { return wordCount; }
    const uint32* getWords() const { return words; }

    // Negative indexes are ignored; an index at or above the bit count first grows the set to it.
    void setBit(int32 i);
    void clearBit(int32 i);
    void toggleBit(int32 i);
    // False outside 0..bitCount-1.
    bool isSet(int32 i) const;
    void setAll();
    void clearAll();
    bool isEmpty() const;
    // Set bits among the first n (all for a negative n); indexes beyond the set count as clear.
    int32 countSet(int32 n = -1) const;
    // -2 when no bit is set.
    int32 firstSet() const;
    int32 lastSet() const;
    // No bit set: 0, or -2 for a set without bits; else the lowest clear index, -1 when all are set.
    // Searches from the lowest index that may be clear, so taking the lowest clear bit n times in a row
    // visits each word a bounded number of times.
    int32 firstClear() const;

    bool operator==(const CmBitSet& other) const;
    bool operator!=(const CmBitSet& other) const { return !(*this == other); }

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // "Bitsize" (64-bit integer) and "Bits" (the words as bytes, least significant first); neither for a
    // set without bits.
    bool storeAttributes(FAttributes& attributes) override;
    // Bytes missing at the end of "Bits" count as 0; false when "Bits" cannot be copied.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    // Clears the bits of the last word at and above the bit count.
    void maskLastWord();
    // Moves the words to a block of `size` words (at least the word count), the rest clear.
    void reallocate(int32 size);

    int32 bitCount;
    int32 wordCount;
    int32 capacity;          // words in the block; those past the word count are clear
    mutable int32 clearFrom; // no bit below it is clear
    uint32* words;
};
