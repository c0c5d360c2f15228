/*
 * Keeps one group's values in an attribute set and gives three ways to reach them. Plain getters
 * take what the set can convert, init setters write only where a key is missing, and typed reads
 * check a value's kind and range first. A typed read passes its check result on to refuse, which
 * removes a rejected value from the group and reports it to the owning pool, if there is one. The
 * group saves and restores itself through attributes, while its pool pointer is not part of that
 * state.
 */
#include "persistence/settings/FDefaults.h"

#include "core/CmNumberRange.h"
#include "core/containers/CmOrderedArray.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FStoredValue.h"
#include "persistence/xml/FXmlEntities.h"
#include "persistence/xml/FXmlParser.h"

// A new group belongs to no store until setPool is called; until then refused values are removed
// without being reported.
FDefaults::FDefaults(const char* name, int32 version) : name(name), version(version), pool(nullptr) {}

// The pool is deliberately not copied: a refusal in the copy must not be reported as one of the
// store's own.
FDefaults::FDefaults(const FDefaults& other)
    : CmObject(other), name(other.name), values(other.values), version(other.version), pool(nullptr)
{
}

// Null or an object of another class is unequal. The version does not count, so "View" of version
// 1 equals "view" of version 2.
bool FDefaults::isEqual(const CmObject* other) const
{
    const FDefaults* group = cmCast<FDefaults>(other);
    return group && name.compare(group->name, kCaseInsensitive) == 0;
}

// Uses the same case-insensitive name comparison as isEqual, so that order and equality agree; any
// difference is brought down to -1 or 1.
int32 FDefaults::compare(const CmObject* other) const
{
    const FDefaults* group = cmCast<FDefaults>(other);
    if (!group)
        return CmObject::compare(other);
    int32 order = name.compare(group->name, kCaseInsensitive);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

bool FDefaults::storeAttributes(FAttributes& attributes)
{
    attributes.setCString("Group", name.text(), true);
    if (version != 0)
        attributes.setInt("Version", version);
    return attributes.setAttributeSet(values, "Values");
}

// A missing "Version" leaves the member untouched, and storeAttributes leaves it out for version
// 0. Restoring such a group correctly therefore relies on an object whose version is still 0.
bool FDefaults::restoreAttributes(FAttributes& attributes)
{
    attributes.getString("Group", name);
    int32 stored = 0;
    if (attributes.getInt32("Version", stored))
        version = stored;
    attributes.getAttributeSet(values, "Values", false);
    return true;
}

// Stored in the same 64-bit form as setInt64, so either getter can read what either setter wrote.
bool FDefaults::setInt(const char* key, int32 value) { return values.setInt(key, int64(value)); }

// `out` may be null, which turns the call into a test for a usable number. A stored 4294967297
// answers false, where its low 32 bits would have given 1.
bool FDefaults::getInt(const char* key, int32* out) const
{
    int64 value = 0;
    // A stored number beyond 32 bits is refused, never cut to its low bits.
    if (!values.getInt(key, value) || !cmFitsIn<int32>(value))
        return false;
    if (out)
        *out = int32(value);
    return true;
}

// 0 stands for a missing key, a value that is no number and one beyond 32 bits as well as for a
// stored 0; use getInt to tell them apart.
int32 FDefaults::getIntValue(const char* key) const
{
    int32 value = 0;
    return getInt(key, &value) ? value : 0;
}

// The test is for the key alone: an entry of any kind blocks the default, even one getInt would
// not read.
bool FDefaults::initInt(const char* key, int32 value)
{
    return !values.find(key) && setInt(key, value);
}

bool FDefaults::setInt64(const char* key, int64 value) { return values.setInt(key, value); }

bool FDefaults::getInt64(const char* key, int64* out) const
{
    int64 value = 0;
    if (!values.getInt(key, value))
        return false;
    if (out)
        *out = value;
    return true;
}

int64 FDefaults::getInt64Value(const char* key) const
{
    int64 value = 0;
    return values.getInt(key, value) ? value : 0;
}

bool FDefaults::initInt64(const char* key, int64 value)
{
    return !values.find(key) && setInt64(key, value);
}

bool FDefaults::setFloat(const char* key, double value) { return values.setFloat(key, value); }

bool FDefaults::getFloat(const char* key, double* out) const
{
    double value = 0;
    if (!values.getFloat(key, value))
        return false;
    if (out)
        *out = value;
    return true;
}

double FDefaults::getFloatValue(const char* key) const { return values.getFloatValue(key); }

bool FDefaults::initFloat(const char* key, double value)
{
    return !values.find(key) && setFloat(key, value);
}

// When the text is turned away, the value the key held before stays. The length is measured as
// written in XML, where a character such as & takes several, so a text can be refused although its
// own length is below the limit.
bool FDefaults::setString(const char* key, const char* text)
{
    // A text longer than the settings file's reader takes would make every save of the file fail.
    if (escapedXmlLength(text) > FXmlParser::kMaxValueLength)
        return false;
    return values.setString(key, text, false);
}

const char* FDefaults::getString(const char* key) const
{
    FStringIDAttribute* entry = values.find(key);
    return entry ? entry->getString() : nullptr;
}

bool FDefaults::initString(const char* key, const char* text)
{
    return !values.find(key) && setString(key, text);
}

bool FDefaults::setObject(const char* key, CmObject* object) { return values.setObject(key, object, 1); }

CmObject* FDefaults::getObject(const char* key, const char* className) const
{
    return values.getObject(key, className);
}

bool FDefaults::remove(const char* key) { return values.remove(key); }

// The set may have no array at all, which counts as empty too.
bool FDefaults::isEmpty() const
{
    const CmOrderedArray* array = values.peekArray();
    return !array || array->getCount() == 0;
}

//------------------------------------------------------------------------------------------------------------
// Typed reads
//------------------------------------------------------------------------------------------------------------

namespace fdefaults_detail {

// Takes the value when the check took it; refuses it when the check refused it.
bool settle(FDefaults& group, const char* key, FStoredValue::Result result)
{
    // A missing key is neither taken nor refused: it answers false without removing or reporting
    // anything.
    if (result == FStoredValue::kRefused)
        group.refuse(key);
    return result == FStoredValue::kTaken;
}

} // namespace fdefaults_detail

bool FDefaults::readInt(const char* key, int32 minimum, int32 maximum, int32& out, FStoredValue::Range range)
{
    // `out` changes only when the value is taken.
    return fdefaults_detail::settle(*this, key,
                                    FStoredValue::toInt32(values.find(key), minimum, maximum, out, range));
}

// Reads through readInt with its default range mode, so a stored 2 is refused and removed rather
// than brought down to 1. The local number keeps `out` unchanged in that case.
bool FDefaults::readFlag(const char* key, bool& out)
{
    int32 value = 0;
    if (!readInt(key, 0, 1, value))
        return false;
    out = value != 0;
    return true;
}

bool FDefaults::readFloat(const char* key, double minimum, double maximum, double& out, FStoredValue::Range range)
{
    // `out` changes only when the value is taken.
    return fdefaults_detail::settle(*this, key,
                                    FStoredValue::toDouble(values.find(key), minimum, maximum, out, range));
}

// The check fills `text` while the condition is evaluated, before either branch is chosen, so the
// pointer is set by the time it is returned.
const char* FDefaults::readText(const char* key, int32 maxLength)
{
    const char* text = nullptr;
    return fdefaults_detail::settle(*this, key, FStoredValue::toText(values.find(key), maxLength, text)) ? text
                                                                                                         : nullptr;
}

CmObject* FDefaults::readObject(const char* key, const char* className)
{
    // getObject answers null both for a missing key and for a value of the wrong class; testing
    // the key first leaves only the second case to be refused.
    if (!values.find(key))
        return nullptr;
    CmObject* object = values.getObject(key, className);
    if (!object)
        refuse(key);
    return object;
}

// A key that is not there, such as one refused before, is neither removed nor reported again.
void FDefaults::refuse(const char* key)
{
    if (!values.find(key))
        return;
    // For the key "Width" in the group "Window" this gives "Width" of "Window", with the quotes.
    CmCString what;
    what.format("\"%s\" of \"%s\"", key, name.text());
    // Removed before the pool is told, so that whatever the pool does in response already finds
    // the group without the value.
    values.remove(key);
    if (pool)
        pool->valueRefused(what.text());
}
