// The 16-byte tagged value exchanged with components through COM-style interfaces; its layout is fixed.
#pragma once

#include "core/CmTypes.h"

class FInterface;

class FTypedValue
{
public:
    enum Type : int16 {
        kEmpty = 0,
        kInt = 1,
        kFloat = 2,
        kText = 4,
        kObject = 8,
        kOwned = 16, // beside kText or kObject: the value owns its text copy or holds a reference
        // Beside kText: a text that a component allocated through the host allocator; clearing frees it
        // there.
        kHostText = 0x100,
        // A script engine's function reference: the engine's handle in the value word.
        kFunction = 0x200
    };

    FTypedValue() { zero(); }
    FTypedValue(const FTypedValue& other);
    ~FTypedValue() { clear(); }
    FTypedValue& operator=(const FTypedValue& other);

    void clear();
    void setInt(int64 value);
    void setFloat(double value);
    void setText(const char* text);      // neither copied nor owned
    void setObject(FInterface* object);  // no reference taken, not owned
    // Owned forms: the value frees the text (allocated with malloc) or releases the reference it takes over.
    void setOwnedText(char* text);
    void setOwnedObject(FInterface* object);
    // A text allocated through FHostAllocator, owned by the value (kText | kHostText).
    void setHostText(char* text);
    void setFunction(void* handle);
    // Drops the owned flag: whatever the value owned now belongs to the caller.
    void disown() { type = int16(type & ~kOwned); }

    int16 getType() const { return type; }
    int16 getBaseType() const { return int16(type & ~(kOwned | kHostText)); }
    bool isOwned() const { return (type & kOwned) != 0; }
    int64 getInt() const;
    double getFloat() const;
    const char* getText() const;
    FInterface* getObject() const;
    // The handle of a function reference; null for any other type.
    void* getFunction() const;

private:
    void zero();
    void copyFrom(const FTypedValue& other);

    int16 type;
    int16 reserved1;
    int32 reserved2;
    union {
        int64 intValue;
        double floatValue;
        void* handleValue;
        const char* textValue;
        FInterface* objectValue;
        uint8 raw[8];
    };
};

static_assert(sizeof(FTypedValue) == 16, "FTypedValue crosses module boundaries");
