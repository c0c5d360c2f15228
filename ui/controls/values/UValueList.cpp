/*
 * Keeps values with their names and gives access to them by tag or by name. Two owning arrays run
 * in parallel: the name at an index belongs to the value at the same index, so both must grow and
 * shrink together. The accessors look a value up and pass the call on; when nothing is found they
 * do nothing or return a fallback. Plain setters are programmatic, while toggling, the
 * AndUpdateTarget forms and restoring count as user edits that reach the target. Walks that may
 * set off foreign code go through eachStillListed, and storing reads the arrays directly.
 */
#include "ui/controls/values/UValueList.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/xml/FXmlParser.h"
#include "ui/controls/values/GCommandValue.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueProxy.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

UValueList::UValueList() : values(0, 10), names(0, 10)
{
    values.setOwnership(CmContainer::kOwnsElements);
    names.setOwnership(CmContainer::kOwnsElements);
}

// Clones values and names in pairs, so the copy has its own objects at the same indexes. The
// handler base is built afresh, not copied from the other list.
UValueList::UValueList(const UValueList& other) : UHandler(), values(0, 10), names(0, 10)
{
    values.setOwnership(CmContainer::kOwnsElements);
    names.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.values.getCount(); ++i) {
        values.add(other.values.at(i)->clone());
        names.add(other.names.at(i)->clone());
    }
}

UValueList::~UValueList() { removeAll(); }

CmObject* UValueList::getObjectByName(const char* name) { return byName(name); }

// The first entry with exactly this name wins, upper and lower case being distinct. Unnamed
// entries are skipped, so an empty name finds nothing instead of the first unnamed value.
UValue* UValueList::byName(const char* name)
{
    if (!name)
        return nullptr;
    for (int32 i = 0; i < names.getCount(); ++i) {
        const CmString* entry = static_cast<const CmString*>(names.at(i));
        if (!entry->isEmpty() && strcmp(entry->text(), name) == 0)
            return getValueAt(i);
    }
    return nullptr;
}

// The first match in order of adding wins, so a later value with the same tag is not reached by
// tag, though it can still be found by name or index.
UValue* UValueList::findValue(int32 tag)
{
    for (int32 i = 0; i < values.getCount(); ++i) {
        UValue* value = getValueAt(i);
        if (value && value->getTag() == tag)
            return value;
    }
    return nullptr;
}

// Without a target only the tag is set, which leaves a target the value already has in place;
// setTarget with null would take it away. A target given here is not owned by the value.
UValue* UValueList::add(UValue* value, CmObject* target, int32 tag, const char* name)
{
    addNamed(value, name);
    if (value) {
        if (target)
            value->setTarget(target, tag, false);
        else
            value->setTag(tag);
    }
    return value;
}

// The list takes the value over, as the add methods that pass a fresh object rely on. The value
// keeps the tag and target it came with.
UValue* UValueList::addNamed(UValue* value, const char* name)
{
    if (!value)
        return nullptr;
    values.add(value);
    // An entry is added even for a value without a name, since a gap would shift the names of the
    // values after it.
    names.add(new CmString(name));
    return value;
}

UValue* UValueList::getValueAt(int32 index) const
{
    if (index < 0 || index >= values.getCount())
        return nullptr;
    return static_cast<UValue*>(values.at(index));
}

// What counts as the same value is left to the element's isEqual, and the first match gives the
// index. getNameOf depends on this too.
int32 UValueList::indexOf(UValue* value) const
{
    for (int32 i = 0; i < values.getCount(); ++i)
        if (values.at(i)->isEqual(value))
            return i;
    return -1;
}

void UValueList::removeAll()
{
    values.removeAll();
    names.removeAll();
}

// The text belongs to the list and lasts no longer than its entry. An unnamed entry gives null
// here, whereas getNameOf returns its text as it stands.
const char* UValueList::getName(int32 index) const
{
    if (index < 0 || index >= names.getCount())
        return nullptr;
    const CmString* entry = static_cast<const CmString*>(names.at(index));
    return entry->isEmpty() ? nullptr : entry->text();
}

const char* UValueList::getNameOf(UValue* value) const
{
    const int32 index = indexOf(value);
    return index < 0 ? nullptr : static_cast<const CmString*>(names.at(index))->text();
}

const char* UValueList::getNameOfTag(int32 tag)
{
    UValue* value = findValue(tag);
    return value ? getNameOf(value) : nullptr;
}

// The type is checked before the cast, so a tag that belongs to another kind of value gives null,
// just like an unknown tag.
UValueProxy* UValueList::getValueProxy(int32 tag)
{
    UValue* value = findValue(tag);
    return (value && value->isTypeOf("UValueProxy")) ? static_cast<UValueProxy*>(value) : nullptr;
}

// setTarget replaces target and tag together, so each value's own tag is passed back in to survive
// the change.
void UValueList::setAllTargets(CmObject* target)
{
    for (int32 i = 0; i < values.getCount(); ++i)
        if (UValue* value = getValueAt(i))
            value->setTarget(target, value->getTag(), false);
}

void UValueList::setAllEnabled(bool enabled)
{
    // The callback returns true to keep the walk going; false would end it.
    eachStillListed([enabled](UValue* value, const char*) {
        value->setEnabled(enabled);
        return true;
    });
}

GCommandValue* UValueList::addCommandValue(const char* category, const char* command, const char* name)
{
    // The value holds the command itself; add keeps that target and sets tag 0.
    return static_cast<GCommandValue*>(add(new GCommandValue(category, command), nullptr, 0, name));
}

// A plain UValue is the on/off value. It starts with flags 0x201, that is kEnabled (0x200) and
// mode 1 with kOn (0x100) clear: enabled and off.
UValue* UValueList::addBoolValue(CmObject* target, int32 tag, const char* name)
{
    return add(new UValue(), target, tag, name);
}

// add returns the very pointer it was given, which is why this method and its siblings below can
// cast the result back to the type they have just created.
UStringValue* UValueList::addStringValue(CmObject* target, int32 tag, const char* name)
{
    return static_cast<UStringValue*>(add(new UStringValue(), target, tag, name));
}

UStringListValue* UValueList::addStringListValue(CmObject* target, int32 tag, const char* name)
{
    return static_cast<UStringListValue*>(add(new UStringListValue(), target, tag, name));
}

UValueProxy* UValueList::addValueProxy(CmObject* target, int32 tag, const char* name)
{
    return static_cast<UValueProxy*>(add(new UValueProxy(), target, tag, name));
}

UAliasValue* UValueList::addAliasValue(CmObject* target, int32 tag, const char* name)
{
    return static_cast<UAliasValue*>(add(new UAliasValue(), target, tag, name));
}

UIntValue* UValueList::addIntValue(int32 min, int32 max, CmObject* target, int32 tag, const char* name)
{
    return static_cast<UIntValue*>(add(new UIntValue(min, max), target, tag, name));
}

UIntDefValue* UValueList::addIntDefValue(int32 min, int32 max, int32 def, CmObject* target, int32 tag,
                                         const char* name)
{
    return static_cast<UIntDefValue*>(add(new UIntDefValue(min, max, def), target, tag, name));
}

UFloatValue* UValueList::addFloatValue(float min, float max, CmObject* target, int32 tag, const char* name)
{
    return static_cast<UFloatValue*>(add(new UFloatValue(min, max), target, tag, name));
}

UFloatDefValue* UValueList::addFloatDefValue(float min, float max, float def, CmObject* target, int32 tag,
                                             const char* name)
{
    return static_cast<UFloatDefValue*>(add(new UFloatDefValue(min, max, def), target, tag, name));
}

namespace value_list {

// Accepts null and passes it on, so the result of a lookup can go straight in. asText does the
// same.
UFloatValue* asFloat(UValue* value)
{
    return (value && value->isTypeOf("UFloatValue")) ? static_cast<UFloatValue*>(value) : nullptr;
}

UStringValue* asText(UValue* value)
{
    return (value && value->isTypeOf("UStringValue")) ? static_cast<UStringValue*>(value) : nullptr;
}

} // namespace value_list

// 0 stands both for a missing value and for one that is at 0; a caller that must tell them apart
// asks findValue.
int32 UValueList::getIntValue(int32 tag)
{
    UValue* value = findValue(tag);
    return value ? value->getValue() : 0;
}

int32 UValueList::getIntValue(const char* name)
{
    UValue* value = byName(name);
    return value ? value->getValue() : 0;
}

// Goes through setValue, so dependants hear of a change but the target does not.
// setIntValueAndUpdateTarget is the form that tells the target.
void UValueList::setIntValue(int32 tag, int32 v)
{
    if (UValue* value = findValue(tag))
        value->setValue(v);
}

void UValueList::setIntValue(const char* name, int32 v)
{
    if (UValue* value = byName(name))
        value->setValue(v);
}

void UValueList::setIntValueAndUpdateTarget(int32 tag, int32 v)
{
    if (UValue* value = findValue(tag))
        value->setIntValue(v);
}

void UValueList::setIntValueAndUpdateTarget(const char* name, int32 v)
{
    if (UValue* value = byName(name))
        value->setIntValue(v);
}

float UValueList::getNormalizedValue(int32 tag)
{
    UValue* value = findValue(tag);
    return value ? value->getNormalized() : 0.0f;
}

void UValueList::setNormalizedValue(int32 tag, float v)
{
    if (UValue* value = findValue(tag))
        value->setNormalized(v);
}

// An unknown tag or a value of another type gives -1, while the overload by name gives 0. Either
// number can also be a real value if the range includes it.
float UValueList::getFloatValue(int32 tag)
{
    UFloatValue* value = value_list::asFloat(findValue(tag));
    return value ? value->getFloat() : -1.0f;
}

float UValueList::getFloatValue(const char* name)
{
    UFloatValue* value = value_list::asFloat(byName(name));
    return value ? value->getFloat() : 0.0f;
}

// Only float values are set; a value of another type under this tag is left alone, with no
// conversion.
void UValueList::setFloatValue(int32 tag, float v)
{
    if (UFloatValue* value = value_list::asFloat(findValue(tag)))
        value->setFloat(v);
}

void UValueList::setFloatValue(const char* name, float v)
{
    if (UFloatValue* value = value_list::asFloat(byName(name)))
        value->setFloat(v);
}

void UValueList::setStringValue(int32 tag, const char* text)
{
    if (UStringValue* value = value_list::asText(findValue(tag)))
        value->setText(text);
}

void UValueList::setStringValue(const char* name, const char* text)
{
    if (UStringValue* value = value_list::asText(byName(name)))
        value->setText(text);
}

void UValueList::setEnabled(int32 tag, bool enabled)
{
    if (UValue* value = findValue(tag))
        value->setEnabled(enabled);
}

void UValueList::setEnabled(const char* name, bool enabled)
{
    if (UValue* value = byName(name))
        value->setEnabled(enabled);
}

// When no value is found, out stays as the caller left it.
void UValueList::getValueString(int32 tag, CmCString& out)
{
    if (UValue* value = findValue(tag))
        value->toString(out);
}

void UValueList::getValueString(const char* name, CmCString& out)
{
    if (UValue* value = byName(name))
        value->toString(out);
}

// Works on a value of any type, unlike setStringValue, because the value itself interprets the
// text. The on/off base takes the translated "On" as 1 and any other text as 0.
void UValueList::setValueString(int32 tag, const char* text)
{
    if (UValue* value = findValue(tag))
        value->setString(text);
}

void UValueList::setValueString(const char* name, const char* text)
{
    if (UValue* value = byName(name))
        value->setString(text);
}

void UValueList::setValueStringEx(int32 tag, const char* text, bool updateTarget)
{
    if (UValue* value = findValue(tag))
        value->setStringEx(text, updateTarget);
}

// Anything but 0 counts as on: a value at 5 goes to 0, and the next call asks for 1. Both steps
// are user edits, so the target is told.
void UValueList::toggleValue(int32 tag)
{
    if (UValue* value = findValue(tag))
        value->setIntValue(value->getValue() == 0 ? 1 : 0);
}

void UValueList::toggleValue(const char* name)
{
    if (UValue* value = byName(name))
        value->setIntValue(value->getValue() == 0 ? 1 : 0);
}

namespace value_list {

// One value from the group under the key, as its writer stores it; false when the key is missing or the
// store refused what it held. A number goes through the value's own setter, which keeps it within the
// value's range (a float is first brought into that range, so that its conversion cannot overflow); an
// integer value takes any 32-bit number, the form some values pack (a fraction) lying outside min..max.
bool restoreOne(UValue* value, FDefaults& group, const char* key)
{
    // Text is tried first, then float, and the rest is treated as integer. storeOne uses the same
    // order, and the two have to stay in step for a value to read back the kind of entry it wrote.
    if (UStringValue* text = asText(value)) {
        const char* stored = group.readText(key, FXmlParser::kMaxValueLength);
        if (!stored)
            return false;
        text->setTextAndUpdateTarget(stored);
        return true;
    }
    if (UFloatValue* number = asFloat(value)) {
        double stored = 0.0;
        // With a range of 0..1, a stored 3.5 arrives as 1.
        if (!group.readFloat(key, number->getFloatMin(), number->getFloatMax(), stored,
                             FStoredValue::Range::kClamp))
            return false;
        number->setFloatAndUpdateTarget(float(stored));
        return true;
    }
    int32 stored = 0;
    if (!group.readInt(key, INT32_MIN, INT32_MAX, stored))
        return false;
    value->setIntValue(stored);
    return true;
}

void storeOne(UValue* value, FDefaults& group, const char* key)
{
    if (UStringValue* text = asText(value))
        group.setString(key, text->getText().text());
    else if (UFloatValue* number = asFloat(value))
        group.setFloat(key, number->getFloat());
    else
        group.setInt(key, value->getValue());
}

} // namespace value_list

// The name finds the value and the key finds the entry, so an entry can be read under a key other
// than the value's name; a null key means the name. False covers a missing or empty key, an
// unknown name and an entry that could not be read.
bool UValueList::restoreValue(const char* name, FDefaults& group, const char* key)
{
    if (!key)
        key = name;
    if (!key || !*key)
        return false;
    UValue* value = byName(name);
    return value && value_list::restoreOne(value, group, key);
}

// Calls tell for the values listed at the start, whatever the calls do to the list. A value taken
// out meanwhile is skipped, and one added meanwhile is not visited. The result is false as soon as
// tell returns false, and the remaining values are then not told.
template <class F> bool UValueList::eachStillListed(F tell)
{
    // The references keep the values alive through the walk. The names are copied because their
    // strings belong to the list and go with their entries.
    std::vector<std::pair<CmRef<UValue>, std::string>> listed;
    listed.reserve(size_t(values.getCount()));
    for (int32 i = 0; i < values.getCount(); ++i)
        if (CmRef<UValue> value = cmHold(getValueAt(i)))
            listed.emplace_back(std::move(value), static_cast<CmString*>(names.at(i))->text());
    const CmStillListed<UValue> still(values);
    for (const auto& entry : listed)
        if (still.stands(entry.first) && !tell(entry.first.get(), entry.second.c_str()))
            return false;
    return true;
}

// Stops at the first value that cannot be restored. If the second of three keys is missing, the
// first value keeps what it was given, the third is not touched and the result is false.
bool UValueList::restoreFromDefaults(FDefaults& group)
{
    return eachStillListed(
        [&group](UValue* value, const char* name) { return value_list::restoreOne(value, group, name); });
}

// The counterpart of restoreValue, with the same rule for a null key. True means that the value
// was found and a key was at hand.
bool UValueList::storeValue(const char* name, FDefaults& group, const char* key)
{
    if (!key)
        key = name;
    if (!key || !*key)
        return false;
    UValue* value = byName(name);
    if (!value)
        return false;
    value_list::storeOne(value, group, key);
    return true;
}

bool UValueList::storeToDefaults(FDefaults& group)
{
    // Only reads the values and sets none, so no target is called and the arrays can be walked
    // without holding anything.
    for (int32 i = 0; i < values.getCount(); ++i)
        value_list::storeOne(getValueAt(i), group, static_cast<CmString*>(names.at(i))->text());
    return true;
}

// A missing attribute leaves its value as it is and the walk goes on, so a partly filled set
// restores what it has. The result is therefore true in every case, unlike restoreFromDefaults.
bool UValueList::restoreFromAttributes(FAttributes& attributes)
{
    return eachStillListed([&attributes](UValue* value, const char* name) {
        if (UStringValue* text = value_list::asText(value)) {
            CmCString stored;
            if (attributes.getString(name, stored))
                text->setTextAndUpdateTarget(stored.text());
        } else if (UFloatValue* number = value_list::asFloat(value)) {
            double stored = 0.0;
            if (attributes.getFloat(name, stored))
                number->setFloatAndUpdateTarget(float(stored));
        } else {
            int32 stored = 0;
            if (attributes.getInt32(name, stored))
                value->setIntValue(stored);
        }
        return true;
    });
}

// Picks the attribute type by the same order of checks as restoreFromAttributes: text, float, then
// integer. A new kind of value needs its branch in both.
bool UValueList::storeToAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < values.getCount(); ++i) {
        UValue* value = getValueAt(i);
        const char* name = static_cast<CmString*>(names.at(i))->text();
        if (UStringValue* text = value_list::asText(value))
            attributes.setString(name, text->getText(), true);
        else if (UFloatValue* number = value_list::asFloat(value))
            attributes.setFloat(name, number->getFloat());
        else
            attributes.setInt(name, value->getValue());
    }
    return true;
}
