// One value of the settings store's older registry form, as the binary object archive holds it in a
// REG_BINARY registry value: a name, a type and the value of that type. The store only reads this form.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class FDefaultsRegistryValue : public CmObject
{
    CM_CLASS(FDefaultsRegistryValue, CmObject)
public:
    enum Type : int32 { kInt = 0, kObject = 1, kFloat = 2, kString = 3 };

    FDefaultsRegistryValue();
    // Shares the other's object.
    FDefaultsRegistryValue(const FDefaultsRegistryValue& other);
    // Releases an object it still holds.
    ~FDefaultsRegistryValue();

    // Name, int32 type, then the value by type: an int32, an object read as "CmObject", a double or an
    // object read as "CmString". False for any other type, and when the archive failed after the type or
    // after the value.
    bool load(FArchive& archive) override;
    // The same fields in the same order.
    bool save(FArchive& archive) override;

    // Sets the value; an object's reference is taken over.
    void setInt(int32 value);
    void setFloat(double value);
    void setObject(CmObject* object);
    void setString(CmObject* string);
    void setName(const char* text) { name = text; }

    const CmCString& getName() const { return name; }
    int32 getType() const { return type; }
    int32 getInt() const { return type == kInt ? value.integer : 0; }
    double getFloat() const { return type == kFloat ? value.number : 0.0; }
    // The held object of type 1 or 3 (no reference added), else null.
    CmObject* getObject() const;
    // Hands the held object over to the caller with its reference; the record holds none afterwards.
    CmObject* takeObject();

private:
    FDefaultsRegistryValue& operator=(const FDefaultsRegistryValue&) = delete;
    void releaseObject();
    bool holdsObject() const { return type == kObject || type == kString; }

    CmCString name;
    int32 type;
    union {
        int32 integer;
        double number;
        CmObject* object;
    } value;
};
