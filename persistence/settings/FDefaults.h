// One group of the settings store: a name, a version and the group's values keyed by case-sensitive
// names. Groups compare and match by name without regard to case. Number getters convert as attribute
// values do (a text is read as a number); readers of values the program computes with use the typed
// read getters, which take only what the value's writer writes, within the range its field holds.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/settings/FStoredValue.h"

class FDefaultPool;

class FDefaults : public CmObject
{
    CM_CLASS_UNREGISTERED(FDefaults, CmObject)
public:
    explicit FDefaults(const char* name = nullptr, int32 version = 0);
    // Name, version and a copy of the values.
    FDefaults(const FDefaults& other);
    ~FDefaults() {}

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;
    // "Group", "Version" (only when not 0) and "Values".
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // Setters answer true; init setters store only when the key is missing and answer whether they did.
    bool setInt(const char* key, int32 value);
    // False also for a stored number beyond 32 bits (never cut to its low bits).
    bool getInt(const char* key, int32* out) const;
    int32 getIntValue(const char* key) const;
    bool initInt(const char* key, int32 value);
    bool setInt64(const char* key, int64 value);
    bool getInt64(const char* key, int64* out) const;
    int64 getInt64Value(const char* key) const;
    bool initInt64(const char* key, int64 value);
    bool setFloat(const char* key, double value);
    bool getFloat(const char* key, double* out) const;
    double getFloatValue(const char* key) const;
    bool initFloat(const char* key, double value);
    // Copies the text; false, with nothing stored, for a text longer than the settings file's reader
    // takes (FXmlParser::kMaxValueLength in its written form).
    bool setString(const char* key, const char* text);
    // The text, also of a held string object; null when missing or not a text.
    const char* getString(const char* key) const;
    bool initString(const char* key, const char* text);
    // Takes over the caller's reference; a null object removes the key.
    bool setObject(const char* key, CmObject* object);
    // The object when it is of the class (null: any); no reference is added.
    CmObject* getObject(const char* key, const char* className = nullptr) const;
    bool remove(const char* key);
    bool isEmpty() const;

    // Typed reads. A missing key answers false (null), leaving `out` as it is. A stored value of another
    // kind than its writer writes, outside [minimum, maximum] (beyond 32 bits for a 32-bit field), not a
    // number, or a text longer than `maxLength`, is refused (refuse): false (null), `out` unchanged. A
    // number outside the range is brought into it instead where the reader asks so (FStoredValue::Range).
    bool readInt(const char* key, int32 minimum, int32 maximum, int32& out,
                 FStoredValue::Range range = FStoredValue::Range::kRefuse);
    // 0 or 1.
    bool readFlag(const char* key, bool& out);
    bool readFloat(const char* key, double minimum, double maximum, double& out,
                   FStoredValue::Range range = FStoredValue::Range::kRefuse);
    const char* readText(const char* key, int32 maxLength);
    // An object of the class (or derived from it); another class or a value that is no object is refused.
    CmObject* readObject(const char* key, const char* className);
    // A stored value its reader does not take: it leaves the group (its default stands in, and it is not
    // written back), and the store the group belongs to tells of it once (FDefaultPool::valueRefused).
    void refuse(const char* key);

    // The store that holds the group; null for a group of no store (a copy).
    FDefaultPool* getPool() const { return pool; }
    void setPool(FDefaultPool* owner) { pool = owner; }

    const CmCString& getName() const { return name; }
    int32 getVersion() const { return version; }
    FAttributeSet& getValues() { return values; }
    const FAttributeSet& getValues() const { return values; }

private:
    CmCString name;
    FAttributeSet values;
    int32 version;
    FDefaultPool* pool;
};
