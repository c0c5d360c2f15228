// A framework object holding a 16-byte identifier.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/FUID.h"

class CmUID : public CmObject, public FUID
{
    CM_CLASS(CmUID, CmObject)
public:
    CmUID() {}
    explicit CmUID(const void* bytes16) : FUID(bytes16) {}
    CmUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) : FUID(l1, l2, l3, l4) {}
    explicit CmUID(const CmUID* other) : FUID(other ? other->bytes() : nullptr) {}
    CmUID(const CmUID& other) : CmObject(other), FUID(other) {}
    CmUID& operator=(const CmUID& other)
    {
        FUID::operator=(other);
        return *this;
    }

    bool isEqual(const CmObject* other) const override;

    // Binary form: `toHex` as a counted string (memory byte order).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Attribute form: the text member "GUID" in `FUID::toString` form (GUID field order).
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // `FUID::toString` as a string object.
    CmCString toText() const;

    // The 16 bytes in memory order, two upper-case hexadecimal digits each (33 characters with the zero).
    void toHex(char* buffer33) const;
    // Reads at most 32 characters, pairs from the start, first character the high half; invalid digits
    // read as 0, an odd last pair gets a low half of 0; an empty text changes nothing. Always true.
    bool fromHex(const char* text);

    // 26-character form: five bits per character from the lowest bit of byte 0 up ("0"-"9", "A"-"V").
    void toShortText(char* buffer27) const;
    bool fromShortText(const char* text);
};
