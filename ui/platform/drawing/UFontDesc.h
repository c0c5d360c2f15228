// A font that owns its face name: the entries of the font table. Stored in archives as the family word
// and the face name; the notation font's old face name reads back under its legacy name.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/drawing/UFont.h"

class UFontDesc : public UFont
{
    CM_CLASS(UFontDesc, UFont)
public:
    // No face.
    UFontDesc();
    // Size 12, plain, transparent, scale 1, with its own copy of the face.
    UFontDesc(uint16 familyWord, const char* face);
    UFontDesc(const UFontDesc& other);
    UFontDesc& operator=(const UFontDesc& other);
    ~UFontDesc() {}

    // Another font ("UFont" or derived) with a byte-for-byte equal face name.
    bool isEqual(const CmObject* other) const override;
    // -1 for null or an object that is no font, else the byte order of the face names (-1, 0, 1).
    int32 compare(const CmObject* other) const override;
    // The family word as an unsigned 32-bit value, then the face name.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

    const CmCString& getOwnFaceName() const { return faceName; }

private:
    void pointAtOwnFace(uint16 familyWord);

    CmCString faceName;
};
