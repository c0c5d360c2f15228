/*
 * Gives the shared string object its stream, archive and attribute forms, its value comparison and
 * hash, and a splitter that fills a container with pieces. Reading goes from an archive to its
 * stream, checks the stored length, then hands the block that was read to the string without a
 * second copy. Comparison and hashing work on the characters, so two separate objects with the
 * same text count as equal. Failures come back as false, and saving a text that is too long also
 * marks the archive's status.
 */
#include "core/CmString.h"

#include "core/CmByteBuffer.h"
#include "core/CmClassRecord.h"
#include "core/containers/CmContainer.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstring>

CM_REGISTER_CLASS(CmString, 0);

//------------------------------------------------------------------------------------------------------------
// Binary stream form of every string: int32 length counting the zero (0 for the empty string), then the
// characters and the zero.
//------------------------------------------------------------------------------------------------------------

bool CmStringBuffer::readFrom(FStream& stream)
{
    int32 stored = 0;
    if (!stream.readInt32(&stored))
        return false;
    // This return comes before the string is emptied, so an oversized entry leaves the old text in
    // place, while the failures further down leave the string empty.
    if (stored > kMaxStoredLength) {
        // Passed over so that the stream stays aligned.
        stream.seek(stored, 1);
        return false;
    }
    resize(0);
    if (stored == 0)
        return true;
    // A negative length is refused only after the resize above, and nothing more is read from the
    // stream for it.
    if (stored < 0)
        return false;

    CmByteBuffer block;
    if (!stream.readBlock(block, uint32(stored))) {
        stream.noteFailedTransfer();
        return false;
    }
    if (stored == 1)
        return true; // the zero alone: the empty string
    // The last byte is forced to zero whatever the stream held, because the length is later
    // measured by searching for it. A stored length of 5 gives at most four characters.
    block.data[stored - 1] = 0;
    adopt(reinterpret_cast<char*>(block.detach()));
    return true;
}

bool CmStringBuffer::writeTo(FStream& stream) const
{
    if (length() >= kMaxStoredLength)
        return false; // its stored length, with the zero, is more than the reader takes
    return stream.writeStr(isEmpty() ? nullptr : text);
}

bool CmStringBuffer::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    return stream && readFrom(*stream);
}

bool CmStringBuffer::save(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    if (length() >= kMaxStoredLength) {
        archive.setStatus(kArchiveUnreadable); // the objects that hold the text see it in the status
        return false;
    }
    return writeTo(*stream);
}

//------------------------------------------------------------------------------------------------------------
// CmString
//------------------------------------------------------------------------------------------------------------

CmString& CmString::operator=(const CmString& other)
{
    CmObject::operator=(other);
    assign(other, -1);
    return *this;
}

CmString& CmString::operator=(const CmCString& other)
{
    assign(other, -1);
    return *this;
}

CmString& CmString::operator=(const char* other)
{
    assign(other, -1);
    return *this;
}

CmString& CmString::operator=(const CmString* other)
{
    if (other)
        assign(*other, -1);
    else
        resize(0);
    return *this;
}

bool CmString::isEqual(const CmObject* other) const
{
    // The type test must come before the cast; null and objects of other types go to the base
    // class instead.
    if (other && other->isTypeOf("CmString"))
        return CmCString::compare(*static_cast<const CmString*>(other), kCaseDefault) == 0;
    return CmObject::isEqual(other);
}

int32 CmString::compare(const CmObject* other) const
{
    if (other && other->isTypeOf("CmString"))
        return CmCString::compare(*static_cast<const CmString*>(other), kCaseDefault);
    return CmObject::compare(other);
}

int32 CmString::hashText(const char* text, uint32 n)
{
    if (!text || n == 0)
        return 0;
    // Taking the remainder at each step keeps h below n, so the result can index a table of n
    // slots. For "ab" and n = 100: 97, then (97 * 64 + 98) % 100 = 6.
    uint32 h = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c)
        h = ((h << 6) + *c) % n;
    return int32(h);
}

int32 CmString::hash(int32 n) const { return hashText(text(), uint32(n)); }

bool CmString::load(FArchive& archive) { return CmStringBuffer::load(archive); }

bool CmString::save(FArchive& archive) { return CmStringBuffer::save(archive); }

bool CmString::storeAttributes(FAttributes& attributes) { return attributes.setString("s", *this, false); }

bool CmString::restoreAttributes(FAttributes& attributes)
{
    const char* stored = attributes.getCString("s");
    if (!stored)
        return false;
    // storeAttributes hands out the string's own characters without a copy, so the pointer that
    // comes back can be this very text, and then there is nothing to assign.
    if (stored != text())
        assign(stored, -1);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// splitText
//------------------------------------------------------------------------------------------------------------

int32 splitText(const char* text, CmContainer* out, char separator, bool trim)
{
    if (!out)
        return 0;
    out->setOwnership(CmContainer::kOwnsElements);
    // One walk: each piece is copied from where it stands, the text is never cut.
    CmCString whole(text);
    const char* start = whole.text();
    const int32 length = whole.length();
    // For "a,,b" the pieces start at 0, 2 and 3; the middle one is empty and dropped, and the last
    // one ends at the length because no separator follows. Then from becomes 5, past the length of
    // 4, and the loop ends.
    for (int32 from = 0; from <= length;) {
        int32 index = whole.find(separator, kCaseDefault, from);
        const int32 end = index >= 0 ? index : length;
        CmString* piece = new CmString(start + from, end - from);
        if (trim)
            piece->trim();
        // The reference from new passes to the container only when add succeeds; a dropped or
        // refused piece must be released here.
        if (piece->isEmpty())
            piece->decRef();
        else if (!out->add(piece))
            piece->decRef();
        from = end + 1;
    }
    return out->getCount();
}
