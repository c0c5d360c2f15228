// The named values of a controller: values and their names side by side, answered by name (exactly, an
// empty name never matches) and by tag, with typed access, adders for the common value kinds, and
// storage in settings groups and attributes under the values' names. The list holds one reference per
// value.
#pragma once

#include "core/CmCString.h"
#include "core/containers/CmArray.h"
#include "ui/controls/handlers/UHandler.h"

class FAttributes;
class FDefaults;
class GCommandValue;
class UAliasValue;
class UFloatDefValue;
class UFloatValue;
class UIntDefValue;
class UIntValue;
class UStringListValue;
class UStringValue;
class UValue;
class UValueProxy;

class UValueList : public UHandler
{
public:
    UValueList();
    // Copies of every value and name.
    UValueList(const UValueList& other);
    ~UValueList();

    // The first value whose name is the name, exactly.
    CmObject* getObjectByName(const char* name) override;
    // The first value whose tag is the tag.
    virtual UValue* findValue(int32 tag);

    //--- Building and inspection.
    // Takes over the caller's reference; with a target the value gets it (not owned) and the tag.
    UValue* add(UValue* value, CmObject* target, int32 tag, const char* name);
    UValue* addNamed(UValue* value, const char* name);
    int32 getCount() const { return values.getCount(); }
    UValue* getValueAt(int32 index) const;
    int32 indexOf(UValue* value) const;
    void removeAll();
    // Null for an empty name or outside the list.
    const char* getName(int32 index) const;
    // Null when absent; the empty text for an empty name.
    const char* getNameOf(UValue* value) const;
    const char* getNameOfTag(int32 tag);
    UValueProxy* getValueProxy(int32 tag);
    void setAllEnabled(bool enabled);
    // Every value's target becomes the object (not owned; null: none), each keeping its tag.
    void setAllTargets(CmObject* target);

    //--- Adders: a new value added with target, tag and name.
    UValue* addBoolValue(CmObject* target, int32 tag, const char* name);
    UStringValue* addStringValue(CmObject* target, int32 tag, const char* name);
    UStringListValue* addStringListValue(CmObject* target, int32 tag, const char* name);
    UValueProxy* addValueProxy(CmObject* target, int32 tag, const char* name);
    UAliasValue* addAliasValue(CmObject* target, int32 tag, const char* name);
    UIntValue* addIntValue(int32 min, int32 max, CmObject* target, int32 tag, const char* name);
    UIntDefValue* addIntDefValue(int32 min, int32 max, int32 def, CmObject* target, int32 tag, const char* name);
    UFloatValue* addFloatValue(float min, float max, CmObject* target, int32 tag, const char* name);
    UFloatDefValue* addFloatDefValue(float min, float max, float def, CmObject* target, int32 tag,
                                     const char* name);
    // An on/off value that holds the registered command of the pair as its target (tag 0), so that
    // turning it on fires the command; without a registered command it has no target.
    GCommandValue* addCommandValue(const char* category, const char* command, const char* name);

    //--- Typed access by tag and by name; nothing (or the default) without such a value.
    int32 getIntValue(int32 tag);
    int32 getIntValue(const char* name);
    void setIntValue(int32 tag, int32 value);
    void setIntValue(const char* name, int32 value);
    void setIntValueAndUpdateTarget(int32 tag, int32 value);
    void setIntValueAndUpdateTarget(const char* name, int32 value);
    float getNormalizedValue(int32 tag);
    void setNormalizedValue(int32 tag, float value);
    // -1 by tag and 0 by name when the value is not a float value.
    float getFloatValue(int32 tag);
    float getFloatValue(const char* name);
    void setFloatValue(int32 tag, float value);
    void setFloatValue(const char* name, float value);
    void setStringValue(int32 tag, const char* text);
    void setStringValue(const char* name, const char* text);
    void setEnabled(int32 tag, bool enabled);
    void setEnabled(const char* name, bool enabled);
    void getValueString(int32 tag, CmCString& out);
    void getValueString(const char* name, CmCString& out);
    void setValueString(int32 tag, const char* text);
    void setValueString(const char* name, const char* text);
    void setValueStringEx(int32 tag, const char* text, bool updateTarget);
    void toggleValue(int32 tag);
    void toggleValue(const char* name);

    //--- Settings and attributes under the values' names.
    // The key, or the name for a null key.
    bool restoreValue(const char* name, FDefaults& group, const char* key);
    // Stops at the first value whose key is missing (false).
    bool restoreFromDefaults(FDefaults& group);
    bool storeValue(const char* name, FDefaults& group, const char* key);
    [[nodiscard]] bool storeToDefaults(FDefaults& group);
    bool restoreFromAttributes(FAttributes& attributes);
    bool storeToAttributes(FAttributes& attributes);

private:
    UValueList& operator=(const UValueList&) = delete;
    UValue* byName(const char* name);
    // Tells each value the list had when the walk began that it still has, held, with the name it had
    // then (a value's target may change the list); stops at the first false.
    template <class F> bool eachStillListed(F tell);

    CmArray values;
    CmArray names;
};
