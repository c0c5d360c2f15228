/*
 * Converts directory records between the stream and FResourceEntry. Reading and writing go through
 * the same order of fields, and the version only selects the width of the numbers, so a change on
 * one side needs the same change on the other.
 */
#include "persistence/archive/FResourceEntry.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FStream.h"

#include <cstring>

CM_REGISTER_CLASS(FResourceEntry, 0);

namespace fresourceentry_detail {

const int32 kNameBuffer = 256;

bool readNumber(FStream& stream, int32 version, int64& out)
{
    if (version >= 3)
        return stream.readInt64(&out);
    int32 value = 0;
    if (!stream.readInt32(&value))
        return false;
    out = value;
    return true;
}

// Below version 3 only values up to 2147483647 come back unchanged from readNumber.
bool writeNumber(FStream& stream, int32 version, int64 value)
{
    return version >= 3 ? stream.writeInt64(value) : stream.writeInt32(int32(uint32(uint64(value))));
}

} // namespace fresourceentry_detail

namespace fred = fresourceentry_detail;

FResourceEntry::FResourceEntry(uint32 flags) : flags(flags), offset(0), storedSize(0), unpackedSize(0) {}

FResourceEntry::FResourceEntry(const FResourceEntry& other)
    : FFileArchiveNode(other), flags(other.flags), offset(other.offset), storedSize(other.storedSize),
      unpackedSize(other.unpackedSize), name(other.name)
{
}

bool FResourceEntry::isEndRecord() const { return (flags & kFolder) && name == ".."; }

bool FResourceEntry::read(FStream& stream, int32 version)
{
    if (!stream.readUInt32(&flags) || !fred::readNumber(stream, version, offset) ||
        !fred::readNumber(stream, version, storedSize))
        return false;
    // A plain record carries no unpacked size, so the stored size serves for both.
    if (flags & kPacked) {
        if (!fred::readNumber(stream, version, unpackedSize))
            return false;
    } else {
        unpackedSize = storedSize;
    }
    char text[fred::kNameBuffer];
    text[0] = 0;
    // Even an empty name moves the position by its zero byte, so a position that stands still
    // means nothing was read.
    int64 before = stream.tell();
    stream.readTextLine(text, fred::kNameBuffer);
    if (stream.tell() <= before)
        return false; // the name's zero byte is missing: the directory is cut
    name = text;
    return true;
}

bool FResourceEntry::write(FStream& stream, int32 version) const
{
    bool ok = stream.writeUInt32(flags) && fred::writeNumber(stream, version, offset) &&
              fred::writeNumber(stream, version, storedSize);
    if (ok && (flags & kPacked))
        ok = fred::writeNumber(stream, version, unpackedSize);
    const char* text = name.getText() ? name.getText() : "";
    // An overlong name is cut, but its zero byte still follows, so the next record starts where
    // the reader expects it.
    int64 length = int64(std::strlen(text));
    if (length > kMaxNameLength)
        length = kMaxNameLength;
    static const char zero = 0;
    return ok && stream.write(text, length) == length && stream.write(&zero, 1) == 1;
}
