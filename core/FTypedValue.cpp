/*
 * Holds one value as a type word and an 8-byte union, where flags in the type word say who must
 * free or release the content. Setters clear the old content first and then store type and value;
 * getters answer zero or null on a type mismatch instead of converting. A copy of a non-null text
 * or object owns its content, whether or not the source did.
 */
#include "core/FTypedValue.h"

#include "core/FHostAllocator.h"
#include "core/FInterface.h"

#include <cstdlib>
#include <cstring>

void FTypedValue::zero() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

FTypedValue::FTypedValue(const FTypedValue& other) { copyFrom(other); }

FTypedValue& FTypedValue::operator=(const FTypedValue& other)
{
    // Clearing first would free the very text that a self-assignment is about to copy.
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

// Frees nothing, so the value must be new or just cleared. A non-null text of any ownership
// becomes a malloc copy: host text, type 0x104, arrives as kText | kOwned, 0x14, and is later
// freed with `free`.
void FTypedValue::copyFrom(const FTypedValue& other)
{
    zero();
    type = other.type;
    int16 base = other.getBaseType();
    if (base == kText && other.textValue) {
        size_t length = std::strlen(other.textValue) + 1;
        char* copy = static_cast<char*>(std::malloc(length));
        std::memcpy(copy, other.textValue, length);
        textValue = copy;
        type = int16(kText | kOwned);
    } else if (base == kObject && other.objectValue) {
        other.objectValue->addRef();
        objectValue = other.objectValue;
        type = int16(kObject | kOwned);
    } else {
        std::memcpy(raw, other.raw, sizeof(raw));
    }
}

void FTypedValue::clear()
{
    if ((type & kHostText) && getBaseType() == kText)
        FHostAllocator::instance()->free(const_cast<char*>(textValue));
    else if (type & kOwned) {
        if (getBaseType() == kText)
            std::free(const_cast<char*>(textValue));
        else if (getBaseType() == kObject && objectValue)
            objectValue->release();
    }
    // Back to kEmpty, so a second clear or the destructor finds nothing to free.
    zero();
}

void FTypedValue::setInt(int64 value)
{
    clear();
    type = kInt;
    intValue = value;
}

void FTypedValue::setFloat(double value)
{
    clear();
    type = kFloat;
    floatValue = value;
}

void FTypedValue::setText(const char* text)
{
    clear();
    type = kText;
    textValue = text;
}

void FTypedValue::setObject(FInterface* object)
{
    clear();
    type = kObject;
    objectValue = object;
}

void FTypedValue::setOwnedText(char* text)
{
    clear();
    type = text ? int16(kText | kOwned) : int16(kText);
    textValue = text;
}

void FTypedValue::setOwnedObject(FInterface* object)
{
    clear();
    type = object ? int16(kObject | kOwned) : int16(kObject);
    objectValue = object;
}

void FTypedValue::setHostText(char* text)
{
    clear();
    type = text ? int16(kText | kHostText) : int16(kText);
    textValue = text;
}

void FTypedValue::setFunction(void* handle)
{
    clear();
    type = kFunction;
    handleValue = handle;
}

void* FTypedValue::getFunction() const { return type == kFunction ? handleValue : nullptr; }

// A value set to the float 2.5 answers 0 here, not 2.
int64 FTypedValue::getInt() const { return (type & kInt) ? intValue : 0; }
double FTypedValue::getFloat() const { return getBaseType() == kFloat ? floatValue : 0.0; }
const char* FTypedValue::getText() const { return getBaseType() == kText ? textValue : nullptr; }
FInterface* FTypedValue::getObject() const { return getBaseType() == kObject ? objectValue : nullptr; }
