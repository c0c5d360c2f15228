#include "core/CmVariant.h"

#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/CmDate.h"
#include "core/CmDelegatingUnknown.h"
#include "core/CmString.h"
#include "core/CmStringBuffer.h"
#include "core/CmTime.h"
#include "persistence/attributes/FAttributes.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

CM_REGISTER_CLASS(CmVariant, 0);

static_assert(sizeof(CmVariant) == 24, "a variant is its object part, the type word and 8 value bytes");

namespace cmvariant_detail {

// The copy comes from malloc because `clear` gives it back with free. It is null when memory runs
// out; `text` itself must not be null.
char* copyText(const char* text)
{
    size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

// Truncation toward zero, kept inside the 64-bit range (NaN gives 0).
int64 truncateDouble(double number)
{
    if (std::isnan(number))
        return 0;
    // As a double this literal is 2 to the power 63, one more than int64 can hold, so equality has
    // to be caught too; casting a number outside the range is undefined. 1e19 gives INT64_MAX, and
    // -2.7 reaches the cast and gives -2.
    if (number >= 9223372036854775807.0)
        return INT64_MAX;
    if (number <= -9223372036854775808.0)
        return INT64_MIN;
    return int64(number);
}

bool isNullOrEmpty(const char* text) { return !text || !text[0]; }

} // namespace cmvariant_detail

namespace cmvard = cmvariant_detail;

void CmVariant::clear()
{
    // A borrowed text or object is merely forgotten. `getKind` reads `type`, so the type is reset
    // only after the release.
    if (type & kVariantOwned) {
        if (getKind() == kVariantText)
            std::free(value.text);
        else if (getKind() == kVariantObject && value.object)
            value.object->decRef();
    }
    type = kVariantEmpty;
    value.intValue = 0;
}

void CmVariant::assign(const CmVariant& other)
{
    // Without this test `clear` would destroy the value that is about to be copied.
    if (&other == this)
        return;
    clear();
    // The owned flag is not taken over, or two variants would release the same value. It is set
    // again below once this variant has its own copy or clone.
    type = uint16(other.type & ~kVariantOwned);
    if (getKind() == kVariantText && other.value.text) {
        value.text = cmvard::copyText(other.value.text);
        if (value.text)
            type |= kVariantOwned;
    } else if (getKind() == kVariantObject && other.value.object) {
        value.object = other.value.object->clone();
        if (value.object)
            type |= kVariantOwned;
    } else {
        value = other.value;
    }
}

void CmVariant::setString(const char* text, bool copy)
{
    clear();
    type = kVariantText;
    if (copy && text) {
        value.text = cmvard::copyText(text);
        if (value.text)
            type |= kVariantOwned;
    } else {
        // Only the pointer is kept, so the caller's text must stay valid until the variant drops
        // it or `makeOwnCopy` succeeds.
        value.text = const_cast<char*>(text);
    }
}

void CmVariant::makeOwnCopy()
{
    // Comparing the whole type word, flag included, matches only a borrowed text, so a second call
    // does not copy again and lose the first copy. If memory runs out the text stays borrowed.
    if (type == kVariantText && value.text) {
        char* copy = cmvard::copyText(value.text);
        if (copy) {
            value.text = copy;
            type |= kVariantOwned;
        }
    }
}

// Setting the flag gives `clear` the duty to release, so a text must come from malloc and an
// object must carry a reference given up to this variant. Clearing the flag leaves that duty with
// the caller.
void CmVariant::setOwned(bool state)
{
    if (state)
        type |= kVariantOwned;
    else
        type = uint16(type & ~kVariantOwned);
}

void CmVariant::setInterface(FInterface* unknown)
{
    clear();
    type = kVariantObject;
    // A null interface still leaves the object kind, so `isEmpty` answers false.
    if (!unknown)
        return;
    void* object = nullptr;
    if (unknown->queryInterface(CmObject::iid.bytes(), &object) == kResultOk && object &&
        static_cast<CmObject*>(object)->isTypeOf("CmObject")) {
        value.object = static_cast<CmObject*>(object);
        return;
    }
    // A foreign component: held through a wrapper that keeps a reference of its own on it.
    unknown->addRef();
    value.object = new CmDelegatingUnknown(unknown, nullptr);
    type |= kVariantOwned;
}

CmObject* CmVariant::getObject(const char* className) const
{
    if (getKind() == kVariantObject && value.object && value.object->isTypeOf(className))
        return value.object;
    return nullptr;
}

int64 CmVariant::toInt64() const
{
    switch (getKind()) {
    case kVariantInt:
        return value.intValue;
    case kVariantDouble:
        return cmvard::truncateDouble(value.doubleValue);
    case kVariantText:
        return cmParseInt64(value.text);
    default:
        return 0;
    }
}

double CmVariant::toDouble() const
{
    switch (getKind()) {
    case kVariantInt:
        return double(value.intValue);
    case kVariantDouble:
        return value.doubleValue;
    case kVariantText: {
        double number = 0.0;
        // A number at the start is enough: "12 px" gives 12, while a text that does not begin with
        // one gives 0.
        if (value.text && std::sscanf(value.text, "%lf", &number) == 1)
            return number;
        return 0.0;
    }
    default:
        return 0.0;
    }
}

bool CmVariant::toString(CmCString& out) const
{
    switch (getKind()) {
    case kVariantText:
        out.assign(value.text, -1);
        return true;
    case kVariantInt:
        out.format("%lld", (long long)value.intValue);
        return true;
    case kVariantDouble:
        out.format("%.2lf", value.doubleValue);
        return true;
    case kVariantObject:
        if (CmString* string = cmCast<CmString>(value.object)) {
            out.assign(string->text(), -1);
            return true;
        }
        if (CmTime* time = cmCast<CmTime>(value.object)) {
            CmDate date;
            CmCString dateText, timeText;
            time->toDate(date).format(dateText, 0);
            time->format(timeText, false);
            out.assign(dateText, -1);
            out.append(" ", -1);
            out.append(timeText, -1);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void CmVariant::assign(const FTypedValue& typed)
{
    clear();
    switch (typed.getBaseType()) {
    case FTypedValue::kInt:
        type = kVariantInt;
        value.intValue = typed.getInt();
        break;
    case FTypedValue::kFloat:
        type = kVariantDouble;
        value.doubleValue = typed.getFloat();
        break;
    case FTypedValue::kText:
        // Copied, so the variant does not depend on how long `typed` lives.
        setString(typed.getText(), true);
        break;
    case FTypedValue::kObject:
        setInterface(typed.getObject());
        break;
    default:
        break;
    }
}

FTypedValue CmVariant::toTypedValue() const
{
    FTypedValue typed;
    storeIn(typed);
    return typed;
}

void CmVariant::storeIn(FTypedValue& out) const
{
    out.clear();
    switch (getKind()) {
    case kVariantInt:
        out.setInt(value.intValue);
        break;
    case kVariantDouble:
        out.setFloat(value.doubleValue);
        break;
    case kVariantText:
        out.setText(value.text);
        break;
    case kVariantObject:
        if (value.object)
            out.setObject(static_cast<FInterface*>(value.object));
        break;
    default:
        break;
    }
}

bool CmVariant::equalsValue(const CmVariant& other) const
{
    if (other.isEmpty())
        return isEmpty();
    if (isEmpty())
        return false;
    if (getKind() == other.getKind()) {
        switch (getKind()) {
        case kVariantDouble:
            return value.doubleValue == other.value.doubleValue;
        case kVariantText:
            // Null and "" count as the same text, and strcmp must not be given a null.
            if (!value.text || !other.value.text)
                return cmvard::isNullOrEmpty(value.text) && cmvard::isNullOrEmpty(other.value.text);
            return std::strcmp(value.text, other.value.text) == 0;
        case kVariantObject:
            if (!value.object || !other.value.object)
                return false;
            return value.object->isEqual(other.value.object);
        default:
            return value.intValue == other.value.intValue;
        }
    }
    // Different kinds meet as doubles, so the text "5" equals the integer 5.
    return toDouble() == other.toDouble();
}

int32 CmVariant::compareValue(const CmVariant& other) const
{
    if (getKind() == other.getKind()) {
        // strcmp promises only a sign, so its result is brought down to -1, 0 or 1.
        if (getKind() == kVariantText && value.text && other.value.text) {
            int result = std::strcmp(value.text, other.value.text);
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
        if (getKind() == kVariantObject && value.object && other.value.object)
            return value.object->compare(other.value.object);
    }
    // The text "10" ranks above the integer 9 here, while the texts "10" and "9" are ordered as
    // strings above, the other way round. An empty variant counts as 0.
    double a = toDouble(), b = other.toDouble();
    if (a == b)
        return 0;
    return a > b ? 1 : -1;
}

bool CmVariant::isEqual(const CmObject* other) const
{
    if (const CmVariant* variant = cmCast<CmVariant>(other))
        return equalsValue(*variant);
    return other == this;
}

int32 CmVariant::compare(const CmObject* other) const
{
    if (const CmVariant* variant = cmCast<CmVariant>(other))
        return compareValue(*variant);
    return CmObject::compare(other);
}

bool CmVariant::storeAttributes(FAttributes& attributes)
{
    // The word is written with its owned flag; `restoreAttributes` masks that off and settles
    // ownership anew.
    attributes.setInt("type", type);
    switch (getKind()) {
    case kVariantEmpty:
    case kVariantInt:
        attributes.setInt("lValue", value.intValue);
        break;
    case kVariantDouble:
        attributes.setFloat("fValue", value.doubleValue);
        break;
    case kVariantText:
        attributes.setCString("str", value.text, false);
        break;
    case kVariantObject:
        if (value.object)
            attributes.setObject("obj", value.object, false);
        break;
    default:
        break;
    }
    return true;
}

bool CmVariant::restoreAttributes(FAttributes& attributes)
{
    // Cleared before the first read, so a container without "type" leaves the variant empty.
    clear();
    uint16 stored = 0;
    if (!attributes.getUInt16("type", stored))
        return false;
    uint16 kind = uint16(stored & 15);
    if (kind == kVariantObject) {
        type = kVariantObject;
        // The container hands over a reference.
        value.object = attributes.getObject("obj", "CmObject");
        if (value.object)
            type |= kVariantOwned;
    } else if (kind == kVariantDouble) {
        type = kVariantDouble;
        attributes.getFloat("fValue", value.doubleValue);
    } else if (kind == kVariantText) {
        setString(attributes.getCString("str"), true);
    } else {
        // Other kinds (integers, empty) keep their type word without the owned flag: they own nothing.
        type = uint16(stored & ~kVariantOwned);
        attributes.getInt64("lValue", value.intValue);
    }
    return true;
}
