// The string as an object: a reference-counted CmCString that containers hold, compare and hash by value
// and archives store.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class CmContainer;

class CmString : public CmObject, public CmCString
{
    CM_CLASS(CmString, CmObject)
public:
    CmString() {}
    CmString(const char* text, int32 length = -1) : CmCString(text, length) {}
    CmString(const CmStringBuffer& other, int32 length = -1) : CmCString(other, length) {}
    CmString(int32 count, char c) : CmCString(count, c) {}
    explicit CmString(const CmStringRegion& region) : CmCString(region) {}
    CmString(const CmString& other) : CmObject(other), CmCString(other) {}
    ~CmString() {}

    static CmObject* create() { return new CmString(); }

    CmString& operator=(const CmString& other);
    CmString& operator=(const CmCString& other);
    CmString& operator=(const char* other);
    // A null pointer empties the string.
    CmString& operator=(const CmString* other);

    // Equal, ordered and hashed by text (default case mode) against other strings; by identity otherwise.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    // h = (h * 64 + byte) mod n over the bytes, unsigned 32-bit.
    int32 hash(int32 n) const override;

    // The binary string form.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // One text member "s" that refers to the string's own characters (no copy).
    bool storeAttributes(FAttributes& attributes) override;
    // Assigns the text member "s"; false, unchanged, when it is missing.
    bool restoreAttributes(FAttributes& attributes) override;

    using CmCString::compare;
    using CmCString::text;

    // The hash of a text as strings hash; 0 for an empty text or a table size of 0.
    static int32 hashText(const char* text, uint32 n);
};

// Cuts text at every separator into new strings added to `out` (which is switched to ownership mode 1);
// empty pieces are dropped. Answers the container's element count afterwards.
int32 splitText(const char* text, CmContainer* out, char separator, bool trim);
