// An entry of a resource archive: a folder or a file with the position and sizes of its stored bytes.
// Record in the archive's directory: uint32 flags (1 folder, 2 file, 4 packed), offset and stored size
// (32-bit signed below version 3, 64-bit from version 3), the unpacked size only when packed, and the name
// with its zero byte.
#pragma once

#include "platform/files/FFileArchiveNode.h"

class FStream;

class FResourceEntry : public FFileArchiveNode
{
    CM_CLASS(FResourceEntry, FFileArchiveNode)
public:
    enum EntryFlags : uint32 { kFolder = 1, kFile = 2, kPacked = 4 };

    explicit FResourceEntry(uint32 flags = kFile);
    FResourceEntry(const FResourceEntry& other);
    ~FResourceEntry() {}

    bool isFolder() const override { return (flags & kFolder) != 0; }
    void getName(CmCString& out) const override { out = name; }
    const char* getNameText() const override { return name.getText(); }
    void setName(const char* text) override { name = text; }
    int64 getOffset() const override { return offset; }
    // The content's length (unpacked).
    int64 getSize() const override { return unpackedSize; }
    // The bytes the entry occupies in the file.
    int64 getPackedSize() const override { return storedSize; }

    // False when the record cannot be read whole.
    [[nodiscard]] bool read(FStream& stream, int32 version);
    [[nodiscard]] bool write(FStream& stream, int32 version) const;
    // The folder record that closes a folder's list.
    bool isEndRecord() const;

    uint32 flags;
    int64 offset;
    int64 storedSize;
    int64 unpackedSize;
    CmCString name;
};
