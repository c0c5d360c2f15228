// The object archive of documents and network messages: an object graph in a stream, each object written
// once with its class and afterwards as a back reference by index. Classes are written by name the first
// time and by index afterwards; classes and objects share one running sequence of indexes from 1. No
// sizes are written, so an object of a class the reader does not know ends the reading.
//
// Reference word of each object: 0 null; n > 0 the object of index n; -1 a new class (counted name,
// int16 version) and the object's data; 0x80000000 + c an object of the class of index c and its data.
#pragma once

#include "persistence/streams/FArchive.h"

class CmBTreeDictionary;
template <class T, class Traits> class CmTArray;
struct FObjectArchiveEntry;
struct FObjectArchiveEntryOrder;

class FObjectArchive : public FArchive
{
public:
    FObjectArchive(FStream* stream, bool writing);
    // Drops the table; the objects read stay with their receivers.
    ~FObjectArchive() override;

    // False, with the status set, when the object's save fails or the object stands deeper than kMaxNesting
    // (kArchiveUnreadable), and once the status tells a failure.
    bool writeObjectData(CmObject* object, bool allowReference) override;
    // A new object (one reference for the caller), a back reference (one more reference), or null.
    CmObject* readObjectData(const char* expectedClass, bool allowReference) override;
    bool writeClassHeader(const CmClassRecord* record) override;
    const CmClassRecord* readClassHeader() override;

    // The index registered for an address while writing; 0 for none.
    int32 lookupIndex(const void* address) const;
    // Registers the address under the next index.
    void registerIndex(const void* address);

    int32 getNextIndex() const { return nextIndex; }

private:
    FObjectArchive(const FObjectArchive&) = delete;
    FObjectArchive& operator=(const FObjectArchive&) = delete;

    struct ClassReference;
    void readClassReference(ClassReference& out);

    int32 nextIndex;
    CmTArray<FObjectArchiveEntry, FObjectArchiveEntryOrder>* readTable;
    CmBTreeDictionary* writeTable;
};
