/*
 * Gives a font its own copy of the face name, so that the entry does not depend on the caller's
 * text. The base class still reads the face through its pointer, so each constructor, assignment
 * and load ends by aiming that pointer at the owned string. Comparison and equality look at face
 * names alone, with size, style and family word left out.
 */
#include "ui/platform/drawing/UFontDesc.h"

#include "core/CmClassRecord.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstring>

CM_REGISTER_CLASS(UFontDesc, 0);

namespace {

const char* const kNotationFace = "Ravelmont Notation";
const char* const kNotationLegacyFace = "Ravelmont Notat Legacy";

int32 fontDescSign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

} // namespace

UFontDesc::UFontDesc() { pointAtOwnFace(0); }

UFontDesc::UFontDesc(uint16 familyWord, const char* face) : UFont(familyWord, nullptr, 12), faceName(face)
{
    // The base was built with a null face because faceName did not exist yet at that point.
    pointAtOwnFace(familyWord);
}

UFontDesc::UFontDesc(const UFontDesc& other) : UFont(other), faceName(other.faceName)
{
    // The base copy left the pointer on the other entry's string, which may be destroyed first.
    // Repointing also drops the native font that the base copy shared.
    pointAtOwnFace(other.getFamilyWord());
}

UFontDesc& UFontDesc::operator=(const UFontDesc& other)
{
    if (this != &other) {
        UFont::operator=(other);
        faceName = other.faceName;
        pointAtOwnFace(other.getFamilyWord());
    }
    return *this;
}

void UFontDesc::pointAtOwnFace(uint16 familyWord) { setFace(familyWord, faceName.getText()); }

bool UFontDesc::isEqual(const CmObject* other) const
{
    if (!other || !other->isTypeOf("UFont"))
        return false;
    const char* mine = getFaceName();
    const char* theirs = static_cast<const UFont*>(other)->getFaceName();
    // A null face counts as an empty one, since strcmp needs two strings.
    return strcmp(mine ? mine : "", theirs ? theirs : "") == 0;
}

int32 UFontDesc::compare(const CmObject* other) const
{
    if (!other || !other->isTypeOf("UFont"))
        return -1;
    const char* mine = getFaceName();
    const char* theirs = static_cast<const UFont*>(other)->getFaceName();
    return fontDescSign(strcmp(mine ? mine : "", theirs ? theirs : ""));
}

bool UFontDesc::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    return UFont::save(archive) && stream && stream->writeInt32(int32(uint32(getFamilyWord()))) &&
           faceName.save(archive);
}

bool UFontDesc::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32 word = 0;
    if (!UFont::load(archive) || !stream || !stream->readInt32(&word) || !faceName.load(archive))
        return false;
    // The replacement comes before the pointer is set, because assigning to the string may move
    // its text.
    if (faceName.compare(kNotationFace, kCaseSensitive) == 0)
        faceName = kNotationLegacyFace;
    pointAtOwnFace(uint16(uint32(word) & 0xFFFF));
    return true;
}
