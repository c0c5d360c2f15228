// The tagged value object: nothing, a 64-bit integer, a double, a text or an object. It converts between
// the kinds, compares by value across them, turns itself into text, crosses to components as an
// FTypedValue and stores itself in attribute containers.
#pragma once

#include "core/CmObject.h"
#include "core/FTypedValue.h"

class CmCString;

enum CmVariantType : uint16 {
    kVariantEmpty = 0,
    kVariantInt = 1,
    kVariantObject = 2,
    kVariantDouble = 4,
    kVariantText = 8,
    // Beside kVariantText: the text is a heap copy the variant frees; beside kVariantObject: the variant
    // holds a reference on the object.
    kVariantOwned = 16
};

class CmVariant : public CmObject
{
    CM_CLASS(CmVariant, CmObject)
public:
    CmVariant() : type(kVariantEmpty) { value.intValue = 0; }
    CmVariant(int32 number) : type(kVariantInt) { value.intValue = number; }
    CmVariant(double number) : type(kVariantDouble) { value.doubleValue = number; }
    // Borrowed: the pointer is stored, not copied.
    CmVariant(const char* text) : type(kVariantText) { value.text = const_cast<char*>(text); }
    CmVariant(const CmVariant& other) : CmObject(other), type(kVariantEmpty)
    {
        value.intValue = 0;
        assign(other);
    }
    CmVariant& operator=(const CmVariant& other)
    {
        assign(other);
        return *this;
    }
    ~CmVariant() { clear(); }

    static CmObject* create() { return new CmVariant(); }

    uint16 getType() const { return type; }
    // The kind without the owned flag.
    uint16 getKind() const { return uint16(type & 15); }
    bool isOwned() const { return (type & kVariantOwned) != 0; }
    bool isEmpty() const { return getKind() == kVariantEmpty; }
    // The raw value (meaningful for its kind).
    int64 getInt() const { return value.intValue; }
    double getDouble() const { return value.doubleValue; }
    const char* getText() const { return value.text; }

    // Frees an owned text, releases an owned object; empty afterwards.
    void clear();
    // Texts and objects of the other become owned copies (an object's clone); anything else is copied.
    void assign(const CmVariant& other);
    void setString(const char* text, bool copy);
    // A borrowed text becomes an owned copy.
    void makeOwnCopy();
    // Sets or clears the owned flag and nothing else.
    void setOwned(bool state);
    // An object kind: the framework object behind the interface (borrowed), or a wrapper around a
    // foreign interface (owned; the interface gains a reference for it).
    void setInterface(FInterface* unknown);
    // The object when the variant holds one of that class.
    CmObject* getObject(const char* className) const;

    int64 toInt64() const;
    double toDouble() const;
    // False, `out` unchanged, for an empty variant, a null object or an object without a text form.
    bool toString(CmCString& out) const;

    void assign(const FTypedValue& typed);
    // Texts and objects are handed over borrowed.
    FTypedValue toTypedValue() const;
    void storeIn(FTypedValue& out) const;

    bool equalsValue(const CmVariant& other) const;
    // -1, 0 or 1.
    int32 compareValue(const CmVariant& other) const;

    // By value against other variants; otherwise as objects.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    // "type" always, then "lValue" (integer and empty), "fValue" (double), "str" (the variant's own text,
    // not copied: the variant must stay unchanged while the container is in use) or "obj" (the object,
    // not owned by the container; nothing for a null object).
    bool storeAttributes(FAttributes& attributes) override;
    // False without "type"; texts and objects come back owned.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    uint16 type;
    union {
        int64 intValue;
        double doubleValue;
        char* text;
        CmObject* object;
    } value;
};
