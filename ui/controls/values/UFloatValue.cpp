/*
 * Implements float values, their text form and the variant that follows a curve. Typed text,
 * steps, loading and resets go through setFloatAndUpdateTarget, which stores with setFloat and
 * then updates the target. setFloat ignores NaN, clamps to the range and signals only a real
 * change. The default-value functions answer false in the plain value, and resetting relies on a
 * derived class to supply a default. The curve variant replaces only the mapping between position
 * and value and takes its range from the curve's ends.
 */
#include "ui/controls/values/UFloatValue.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/URationalValue.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

CM_REGISTER_CLASS(UFloatValue, 0);
CM_REGISTER_CLASS(UFloatDefValue, 0);
CM_DEFINE_IID(UNumberFormatInterface, 0x86F79E00, 0x9B904F30, 0xAA215FA9, 0xFE4724BE);
CM_DEFINE_IID(UValueTransformHolder, 0xACA107D0, 0xC45E49F8, 0xA7D3B51B, 0xAB303194);

char* formatFloat(char* buffer, int32 size, double value, int32 decimals)
{
    if (!buffer || size <= 0)
        return buffer;
    if (decimals > UFloatValue::kMaxDecimals)
        decimals = UFloatValue::kMaxDecimals;
    if (decimals >= 0) {
        // A negative number that would round to zero loses its sign first: -0.004 with two
        // decimals gives 0.4 here, below 0.5, and prints "0.00" instead of "-0.00".
        if (value < 0.0 && std::fabs(value) * std::pow(10.0, decimals) < 0.5)
            value = 0.0;
        snprintf(buffer, size_t(size), "%.*f", int(decimals), value);
        return buffer;
    }
    // Formats with two decimals, then cuts zeros from the end: 2.00 becomes "2", 1.50 becomes
    // "1.5" and 0.25 stays.
    snprintf(buffer, size_t(size), "%.2f", value);
    if (char* point = strchr(buffer, '.')) {
        if (point[1] == '0' && point[2] == '0')
            point[0] = 0;
        else if (point[2] == '0')
            point[2] = 0;
    }
    return buffer;
}

CmCString& formatFloat(CmCString& out, double value, int32 decimals)
{
    // The longest finite float needs 53 characters: a sign, 39 digits, the point and 12 decimals.
    char text[64];
    out = formatFloat(text, int32(sizeof(text)), value, decimals);
    return out;
}

namespace {
// Bounds are finite: an infinite or undefined one is taken as the nearest finite end.
float finiteBound(float bound, float fallback)
{
    // NaN needs its own test because both comparisons below are false for it and would let it
    // through.
    if (std::isnan(bound))
        return fallback;
    return bound > FLT_MAX ? FLT_MAX : bound < -FLT_MAX ? -FLT_MAX : bound;
}
} // namespace

UFloatValue::UFloatValue(float min, float max)
    : value(finiteBound(min, 0.0f)), minimum(finiteBound(min, 0.0f)), maximum(finiteBound(max, 1.0f)), decimals(4)
{
    // Clears the old mode bits before setting the range mode and keeps the other flags.
    flags = (flags & ~kModeMask) | kModeRange;
}

UFloatValue::UFloatValue(const UFloatValue& other)
    : UValue(other), UNumberFormatInterface(), value(other.value), minimum(other.minimum), maximum(other.maximum),
      decimals(other.decimals)
{
}

void UFloatValue::setFloat(float f)
{
    // NaN never enters a value: typed, set, loaded or restored, it leaves the value as it was.
    if (std::isnan(f))
        return;
    f = clampFloat(f);
    // Compared after clamping, so setting 1.5 in a range of 0 to 1 sends no signal when the value
    // is already 1.
    if (f == value)
        return;
    value = f;
    valueChanged();
}

float UFloatValue::clampFloat(float f)
{
    const float low = getFloatMin();
    const float high = getFloatMax();
    if (f < low)
        f = low;
    // Tested last, so the upper bound decides if the two bounds ever cross.
    if (f > high)
        f = high;
    return f;
}

void UFloatValue::setFloatAndUpdateTarget(float f)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    setFloat(f);
    updateTarget();
}

bool UFloatValue::getDefaultFloat(float&) const { return false; }

bool UFloatValue::setDefaultFloat(float) { return false; }

// The span is taken in double because it can overflow a float. In a range of -10 to 30, position
// 0.25 gives -10 + 40 * 0.25 = 0.
void UFloatValue::setNormalized(float f) { setFloat(float(minimum + (double(maximum) - minimum) * f)); }

namespace float_value {

float stepFor(int32 decimals)
{
    if (decimals == 1)
        return 0.1f;
    if (decimals == 2 || decimals < 0)
        return 0.01f;
    // Also reached with three or more decimals, so the constructor's initial 4 decimals step by 1.
    return 1.0f;
}

} // namespace float_value

void UFloatValue::decrement() { setFloatAndUpdateTarget(getFloat() - float_value::stepFor(decimals)); }

void UFloatValue::increment() { setFloatAndUpdateTarget(getFloat() + float_value::stepFor(decimals)); }

void UFloatValue::copyValueFrom(UValue* other)
{
    if (!other)
        return;
    if (other->isTypeOf("UFloatValue")) {
        setFloatAndUpdateTarget(static_cast<UFloatValue*>(other)->getFloat());
    } else if (other->isTypeOf("URationalValue")) {
        const URationalValue* fraction = static_cast<URationalValue*>(other);
        setFloatAndUpdateTarget(float(fraction->getNumerator() / fraction->getDenominator()));
    } else {
        // Other kinds of value are copied through their integer view, which drops any fraction.
        setIntValue(other->getValue());
    }
}

bool UFloatValue::getDefaultValue(int32& out) const
{
    float f = 0.0f;
    if (!getDefaultFloat(f))
        return false;
    out = saturateToInt32(f);
    return true;
}

void UFloatValue::toString(CmCString& out) const { formatFloat(out, getFloat(), decimals); }

tresult CM_COMCALL UFloatValue::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    CM_QUERY_INTERFACE(iidBytes, obj, UNumberFormatInterface, this)
    return UValue::queryInterface(iidBytes, obj);
}

bool UFloatValue::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeFloat(getFloat());
    return archive.getStatus() == kArchiveOk;
}

bool UFloatValue::load(FArchive& archive)
{
    float f = 0.0f;
    FStream* stream = archive.getStream();
    // A failed read counts as 0, which is then clamped: in a range of 1 to 10 the value becomes 1.
    // Loading still answers true.
    if (!stream || !stream->readFloat(&f))
        f = 0.0f;
    setFloatAndUpdateTarget(f);
    return true;
}

bool UFloatValue::storeAttributes(FAttributes& attributes)
{
    attributes.setFloat("Value", getFloat());
    return true;
}

bool UFloatValue::restoreAttributes(FAttributes& attributes)
{
    float f = 0.0f;
    // Unlike load, a missing attribute leaves the value as it was.
    if (attributes.getFloat32("Value", f))
        setFloatAndUpdateTarget(f);
    return true;
}

void CM_COMCALL UFloatValue::setFloatValue(float f, bool updateTargetToo)
{
    const CmRef<UValue> self = cmHold(this); // a change told at once may drop the last reference
    setFloat(f);
    if (updateTargetToo)
        updateTarget();
}

void CM_COMCALL UFloatValue::setFloatMin(float v)
{
    // A bound is a finite number: an infinite one leaves no middle and no steps.
    if (!std::isfinite(v) || v == minimum)
        return;
    // The bound is stored before setFloat runs, because clamping reads it. A minimum above the
    // maximum pulls the maximum along: 0 to 1 with a new minimum of 2 becomes 2 to 2, and the
    // value becomes 2. If the value need not move, valueChanged reports the new range instead.
    minimum = v;
    if (maximum < v)
        maximum = v;
    if (value < v)
        setFloat(v);
    else
        valueChanged();
}

void CM_COMCALL UFloatValue::setFloatMax(float v)
{
    if (!std::isfinite(v) || v == maximum)
        return;
    maximum = v;
    if (value > v)
        setFloat(v);
    else
        valueChanged();
}

float CM_COMCALL UFloatValue::getNormalized()
{
    // An empty range would divide zero by zero.
    if (maximum == minimum)
        return 0.0f;
    // In double: over the whole finite range the span itself overflows a float.
    return float((double(value) - minimum) / (double(maximum) - minimum));
}

void CM_COMCALL UFloatValue::setString(const char* text)
{
    // The current value goes in along with the text. The result is still clamped, and NaN changes
    // nothing.
    setFloatAndUpdateTarget(float(UTypedNumber(text).applyTo(value, false)));
}

bool CM_COMCALL UFloatValue::resetToDefault()
{
    float f = 0.0f;
    if (!getDefaultFloat(f))
        return false;
    // Already at the default counts as success, without an edit or a target update.
    if (f == getFloat())
        return true;
    // Asked once and kept, so beginEdit and endEdit stay paired even if the answer changes during
    // the edit.
    const bool brackets = usesEditBrackets();
    if (brackets)
        beginEdit();
    setFloatAndUpdateTarget(f);
    if (brackets)
        endEdit();
    return true;
}

bool CM_COMCALL UFloatValue::getFloatDefault(float* out)
{
    float f = 0.0f;
    if (!getDefaultFloat(f))
        return false;
    // A caller may pass null to ask only whether a default exists.
    if (out)
        *out = f;
    return true;
}

void CM_COMCALL UFloatValue::setPrecision(int32 count)
{
    if (count < kMinDecimals)
        count = kMinDecimals;
    if (count > kMaxDecimals)
        count = kMaxDecimals;
    decimals = count;
}

// The pointer must be null before setTransform runs, since that releases whatever transform it
// finds.
UFloatTransformValue::UFloatTransformValue(UValueTransform* t) : UFloatDefValue(0.0f, 1.0f, 0.0f), transform(nullptr)
{
    setTransform(t);
}

UFloatTransformValue::UFloatTransformValue(const UFloatTransformValue& other)
    : UFloatDefValue(other), UValueTransformHolder(), transform(other.transform)
{
    // The copy shares the curve but needs its own reference, because each destructor releases one.
    // The range was already copied by the base.
    if (transform)
        transform->addRef();
}

UFloatTransformValue::~UFloatTransformValue()
{
    if (transform)
        transform->release();
}

void UFloatTransformValue::setNormalized(float f)
{
    if (std::isnan(f))
        return; // the curve is not asked where NaN lies
    if (transform)
        setFloat(float(transform->fromNormalized(f)));
    else
        UFloatDefValue::setNormalized(f);
}

float CM_COMCALL UFloatTransformValue::getNormalized()
{
    if (transform) {
        // A curve that answers NaN is read by the linear rule: controls place their handles by it.
        const double position = transform->toNormalized(value);
        if (!std::isnan(position))
            return float(position);
    }
    return UFloatDefValue::getNormalized();
}

tresult CM_COMCALL UFloatTransformValue::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    CM_QUERY_INTERFACE(iidBytes, obj, UValueTransformHolder, this)
    return UFloatDefValue::queryInterface(iidBytes, obj);
}

void CM_COMCALL UFloatTransformValue::setTransform(UValueTransform* newTransform)
{
    // Referenced before the old one is released, so that setting the same transform again cannot
    // destroy it in between.
    if (newTransform)
        newTransform->addRef();
    if (transform)
        transform->release();
    transform = newTransform;
    // Without a curve the previous range stays. With one running from 20 to 20000, a range of 0 to
    // 1 first becomes 20 to 20, as the minimum lifts the maximum, and then 20 to 20000.
    if (transform) {
        setFloatMin(float(transform->fromNormalized(0.0f)));
        setFloatMax(float(transform->fromNormalized(1.0f)));
    }
}
