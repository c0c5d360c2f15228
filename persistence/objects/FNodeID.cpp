/*
 * Copies and compares node identifiers as raw bytes, and turns a stored run of tagged segments
 * into a backslash-joined path. The first tag readPath meets settles the stream's byte order for
 * everything read after it.
 */
#include "persistence/objects/FNodeID.h"

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmTextBuilder.h"

#include <cstring>

CM_REGISTER_CLASS(FNodeID, 0);

namespace fnodeid_detail {

const uint32 kSegmentTag = 0x434F4E54; // "CONT" written most significant byte first

// Swaps the four bytes end for end: 0x434F4E54 becomes 0x544E4F43, which is how the tag looks when
// read in the opposite order.
uint32 reversed(uint32 v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }

} // namespace fnodeid_detail

FNodeID::FNodeID() { byteOrder = 1; }

FNodeID::FNodeID(const FNodeID& other) : FMemoryStream()
{
    byteOrder = other.byteOrder;
    // Rewinding moves the source's position, hence the cast; the source stays at its start
    // afterwards.
    FNodeID& source = const_cast<FNodeID&>(other);
    source.rewind();
    if (source.getSize() > 0)
        write(source.getData(), source.getSize());
}

bool FNodeID::compare(const FNodeID* other) const
{
    if (!other || getSize() != other->getSize())
        return false;
    return getSize() == 0 || std::memcmp(getData(), other->getData(), size_t(getSize())) == 0;
}

bool readPath(FStream* stream, CmCString& out, bool includeFirst)
{
    out = "";
    if (!stream)
        return false;
    stream->rewind();
    uint32 tag = 0;
    if (!stream->readUInt32(&tag))
        return false;
    if (tag != fnodeid_detail::kSegmentTag) {
        if (fnodeid_detail::reversed(tag) != fnodeid_detail::kSegmentTag)
            return false;
        // The switch outlives this call, since the stream keeps the new order.
        stream->byteOrder = stream->byteOrder ? 0 : 1;
    }
    CmCString segment;
    // An unreadable first segment still counts as success, with the path left empty.
    if (!segment.readFrom(*stream))
        return true;
    // The path is built once its segments are read: appending each to the text would copy it each time.
    CmTextBuilder path;
    if (includeFirst)
        path.add(segment);
    while (stream->readUInt32(&tag) && tag == fnodeid_detail::kSegmentTag) {
        if (!segment.readFrom(*stream))
            break;
        // Testing the length rather than a counter avoids a leading backslash when the first
        // segment was left out or empty.
        if (path.length() > 0)
            path.add('\\');
        path.add(segment);
    }
    return path.moveTo(out);
}
