// The tagged value of one attribute (integer, double, text, object, interface or raw pointer) with the
// rules for who owns what it holds, and its two keyed forms: by text (members of attribute containers and
// entries of value sets) and by 32-bit number (entries of integer-keyed sets).
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class CmString;

// The flag word of a value.
enum FAttributeFlags : uint16 {
    kAttrInt = 0x0001,
    kAttrObject = 0x0002,
    kAttrFloat = 0x0004,
    kAttrString = 0x0008,
    kAttrShared = 0x0010,    // object/interface: a counted reference; text: the caller's characters
    kAttrOwned = 0x0020,     // object: the value owns it (copies clone it)
    kAttrOwnerBit1 = 0x0040, // kept out of the conversion of a value set into attributes
    kAttrOwnerBit2 = 0x0080, // kept out of copies of containers and sets
    kAttrInterface = 0x0100, // a COM-style interface pointer (always with kAttrOwnerBit1)
    kAttrPointer = 0x0200,   // a raw pointer: never counted, never archived
    kAttrOwnerBits = 0x00C0,
    kAttrTypeMask = 0x030F
};

class FAttributeValue : public CmObject
{
    CM_CLASS(FAttributeValue, CmObject)
public:
    // Owner bits: bit 0 gives kAttrOwnerBit1, bit 1 kAttrOwnerBit2.
    explicit FAttributeValue(uint8 ownerBits = 0);
    FAttributeValue(const FAttributeValue& other);
    ~FAttributeValue();

    static CmObject* create() { return new FAttributeValue(0); }

    // Gives back what the value holds; the value becomes 0, the flag word stays.
    void clear();

    void setInt(int64 value);
    void setFloat(double value);
    // share true keeps the caller's pointer, which must outlive the value; false copies the characters.
    void setString(const char* text, bool share);
    // bits: 0 (plain pointer), kAttrShared (a reference of its own) or kAttrOwned (takes over the caller's).
    void setObject(CmObject* object, uint16 bits);
    // bits: kAttrShared adds a COM reference; anything else holds the pointer without one.
    void setInterface(FInterface* object, uint16 bits);
    void setPointer(void* pointer);
    // setObject for containers whose callers hand over a reference (kAttrOwned): when the value already
    // counts or owns that very object, the handed-over reference is a duplicate and is given back.
    void setHeldObject(CmObject* object, uint16 bits);
    // The held object, handed to the caller with the reference the value held; null for other values.
    CmObject* detachObject();

    // Conversions: a text reads as a decimal number; a double reads 0 as integer, an integer 0.0 as double.
    int64 getInt() const;
    double getFloat() const;
    // The value as a stored number, the reading the typed getters of stored numbers build on (narrower
    // types add cmFitsIn, core/CmNumberRange.h): an integer as it is, a double truncated toward zero, a
    // text as a decimal number (textToInt). NaN, doubles beyond the 64-bit range and values of other kinds
    // are refused (false), never taken as some other number.
    bool readInt64(int64& out) const;
    // A double as it is, an integer converted, a text read as textToFloat does; NaN, the infinities, a
    // text that holds no number and values of other kinds are refused (false).
    bool readFloat(double& out) const;
    // A shared text, an owned text (the empty text when it is empty) or the text of a CmString object.
    const char* getString() const;
    // The object, or the framework object behind an interface; no reference is added.
    CmObject* getObject() const;
    FInterface* getInterface() const;
    void* getPointer() const;

    uint16 getFlags() const { return flags; }
    uint16 getType() const { return uint16(flags & kAttrTypeMask); }
    bool isSharedText() const { return getType() == kAttrString && (flags & kAttrShared); }

    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    // The decimal reading of a text (cmParseInt64): leading white space and a sign, digits up to the first
    // other character, the nearest end of the 64-bit range beyond it; 0 without digits or without text.
    static int64 textToInt(const char* text);
    // The "%lf" reading of a text; false when nothing converts.
    static bool textToFloat(const char* text, double* out);

protected:
    void zeroValue() { value.integer = 0; }

    union {
        int64 integer;
        double number;
        CmString* string;    // owned text
        const char* text;    // shared text
        CmObject* object;
        FInterface* unknown;
        void* pointer;
    } value;
    uint16 flags;
};

class FStringIDAttribute : public FAttributeValue
{
    CM_CLASS(FStringIDAttribute, FAttributeValue)
public:
    explicit FStringIDAttribute(const char* id = nullptr, uint8 ownerBits = 0);
    FStringIDAttribute(const FStringIDAttribute& other) : FAttributeValue(other), id(other.id) {}
    ~FStringIDAttribute() {}

    static CmObject* create() { return new FStringIDAttribute(); }

    // By id, case-sensitively.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    // The id as a counted string, then the value.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    const char* getID() const { return id.text(); }
    const CmCString& getIDString() const { return id; }

private:
    CmCString id;
};

class FIntIDAttribute : public FAttributeValue
{
    CM_CLASS(FIntIDAttribute, FAttributeValue)
public:
    explicit FIntIDAttribute(uint32 id = 0, uint8 ownerBits = 0) : FAttributeValue(ownerBits), id(id) {}
    FIntIDAttribute(const FIntIDAttribute& other) : FAttributeValue(other), id(other.id) {}
    ~FIntIDAttribute() {}

    static CmObject* create() { return new FIntIDAttribute(); }

    // By id, unsigned.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    // The id as uint32, then the value.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    uint32 getID() const { return id; }

private:
    uint32 id;
};
