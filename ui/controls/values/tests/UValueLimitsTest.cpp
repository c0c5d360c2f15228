// Every kind of value at the ends of its range and with NaN: a position of 0 or 1 reaches the ends exactly
// (over ranges as wide as the type allows), the ends read back as typed, and a NaN position, number or
// bound leaves the value, its range and its dependants alone.
#include "core/CmRef.h"
#include "ui/controls/handlers/UValueSelector.h"
#include "ui/controls/sliders/UScale.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/controls/values/UColorValue.h"
#include "ui/controls/values/UDateValue.h"
#include "ui/controls/values/UFloatValue.h"
#include "ui/controls/values/UFormatedValue.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/URationalValue.h"
#include "ui/controls/values/UScrollValue.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/controls/values/UZoomValue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace uvaluelimitstest {

using valuetest::Watcher;

// Less-than, greater-than and equality tests with NaN are false, even against itself, so a clamp
// built on such comparisons can let it through.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Kind
{
    const char* name;
    // Called anew for each check, so no value carries state from one check into the next.
    std::function<CmRef<UValue>()> make;
    bool textReadsBack; // the text of each end, typed, gives that end again
};

CmRef<UValue> held(UValue* made) { return CmRef<UValue>::adopt(made); }

// Makes a proxy over an integer with the full int32 range, so that the proxy is tried at the
// limits of what it follows. The local reference to that integer ends on return, so the proxy has
// to keep one of its own.
CmRef<UValue> followerOf(UValueProxy* proxy)
{
    auto followed = held(new UIntValue(INT32_MIN, INT32_MAX));
    proxy->setFollowedValue(followed);
    return held(proxy);
}

// The table holds functions, and a value is made when a case calls one. The widest rows are the
// hard ones: the full int32 range spans 4294967295 steps, more than an int32 holds, and FLT_MAX
// minus -FLT_MAX is infinite as a float.
const Kind kKinds[] = {
    {"on/off", [] { return held(new UValue()); }, false},
    {"int over the whole int32 range", [] { return held(new UIntValue(INT32_MIN, INT32_MAX)); }, true},
    {"int over -2e9..2e9", [] { return held(new UIntValue(-2000000000, 2000000000)); }, true},
    {"int up to the largest number", [] { return held(new UIntValue(0, INT32_MAX)); }, true},
    {"int with a default", [] { return held(new UIntDefValue(INT32_MIN, INT32_MAX, 7)); }, true},
    {"colour", [] { return held(new UColorValue()); }, true},
    {"formatted plain", [] { return held(new UFormatedValue(UFormatedValue::kPlain, INT32_MIN, INT32_MAX)); }, true},
    {"formatted date and time", [] { return held(new UFormatedValue(UFormatedValue::kDateTime, 0, 0)); }, false},
    {"date", [] { return held(new UDateValue()); }, false},
    {"seconds", [] { return held(new USecondsValue()); }, false},
    {"string list",
     [] {
         // Two entries give the range 0..1; with a single one both ends would be the same.
         auto* list = new UStringListValue();
         list->addString("first");
         list->addString("last");
         return held(list);
     },
     false},
    {"scroll position",
     [] {
         auto* scroll = new UScrollValue();
         scroll->setMax(INT32_MAX);
         return held(scroll);
     },
     true},
    {"zoom position", [] { return held(new UZoomValue(0.25, 16)); }, true},
    {"float over every finite number", [] { return held(new UFloatValue(-FLT_MAX, FLT_MAX)); }, true},
    {"float with a default", [] { return held(new UFloatDefValue(-1.0f, 1.0f, 0.5f)); }, true},
    {"float without a curve", [] { return held(new UFloatTransformValue(nullptr)); }, true},
    {"proxy", [] { return followerOf(new UValueProxy()); }, true},
    {"alias", [] { return followerOf(new UAliasValue()); }, true},
    {"selector",
     [] {
         // The candidate is added, chosen by index 0 and then followed, so the selector takes on
         // its full int32 range. The local reference ends on return here too.
         auto* selector = new UValueSelector();
         auto candidate = held(new UIntValue(INT32_MIN, INT32_MAX));
         selector->addCandidate(candidate);
         selector->getIndexValue()->setValue(0);
         selector->setFollowedValue(candidate);
         return held(selector);
     },
     true},
};

// What a value holds, exactly: its whole number, its exact state, its range and its text.
struct Held
{
    int32 value, min, max;
    // A float value can move by less than 1 without its int32 changing; this field shows such a
    // move.
    double exact;
    std::string text;
    // The exact state is compared without tolerance. A NaN there would differ even from itself, so
    // one that got in fails the comparison.
    bool operator==(const Held& o) const
    {
        return value == o.value && min == o.min && max == o.max && exact == o.exact && text == o.text;
    }
};

Held holdingOf(UValue* v)
{
    UValue::ExactState state;
    v->keepExactState(state);
    return Held{v->getValue(), v->getMin(), v->getMax(), state.exact, valuetest::shown(v)};
}

TEST(UValueLimits, APositionOfZeroOrOneReachesTheEndsOfEveryKind)
{
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        CmRef<UValue> v = kind.make();
        v->setNormalized(1.0f);
        EXPECT_EQ(v->getMax(), v->getValue());
        // An exact comparison: the position must read back as precisely 1, even over 4294967295
        // steps.
        EXPECT_EQ(1.0f, v->getNormalized());
        v->setNormalized(0.0f);
        EXPECT_EQ(v->getMin(), v->getValue());
        EXPECT_EQ(0.0f, v->getNormalized());
        // Beyond the ends: held at them.
        v->setNormalized(std::numeric_limits<float>::infinity());
        // Infinity can be ordered and so is held at an end, unlike NaN, which changes nothing.
        EXPECT_EQ(v->getMax(), v->getValue());
        v->setNormalized(-std::numeric_limits<float>::infinity());
        EXPECT_EQ(v->getMin(), v->getValue());
    }
}

TEST(UValueLimits, NaNLeavesEveryKindAndItsDependantsAlone)
{
    // The calls through which a NaN is tried. The last one asks for a text and ignores the answer;
    // what counts is that asking leaves the value alone.
    const std::pair<const char*, std::function<void(UValue&)>> entries[] = {
        {"setNormalized", [](UValue& v) { v.setNormalized(kNaN); }},
        {"setNormalizedEx", [](UValue& v) { v.setNormalizedEx(kNaN, true); }},
        {"setFloatValue", [](UValue& v) { v.setFloatValue(kNaN, true); }},
        {"setFloatMin", [](UValue& v) { v.setFloatMin(kNaN); }},
        {"setFloatMax", [](UValue& v) { v.setFloatMax(kNaN); }},
        {"setFloatDefault", [](UValue& v) { v.setFloatDefault(kNaN); }},
        {"the text for a NaN position", [](UValue& v) {
             CmCString text;
             v.getStringForNormalized(kNaN, text);
         }},
    };
    for (const Kind& kind : kKinds) {
        // Both ends and the middle serve as starting points, since a NaN taken for 0 or for an end
        // would go unnoticed on a value that stood there already.
        for (float end : {0.0f, 0.5f, 1.0f}) {
            for (const auto& entry : entries) {
                SCOPED_TRACE(testing::Message() << kind.name << " at " << end << ": " << entry.first);
                CmRef<UValue> v = kind.make();
                v->setNormalized(end);
                int32 defaultBefore = 0;
                // The result tells whether the kind has a default. Result and number are both
                // compared afterwards, so a default may neither appear nor change.
                const bool hadDefault = v->getDefaultValue(defaultBefore);
                const Held before = holdingOf(v);
                Watcher watcher(v);
                // Called before the count is zeroed, so that signals from the positioning above
                // are not held against the NaN.
                watcher.delivered();
                watcher.changes = 0;
                entry.second(*v);
                EXPECT_EQ(before, holdingOf(v));
                int32 defaultAfter = 0;
                EXPECT_EQ(hadDefault, v->getDefaultValue(defaultAfter));
                EXPECT_EQ(defaultBefore, defaultAfter);
                EXPECT_EQ(0, watcher.delivered());
                EXPECT_FALSE(std::isnan(v->getNormalized()));
            }
        }
    }
}

TEST(UValueLimits, TheEndsTypedAsTheyAreShownReadBackExactly)
{
    for (const Kind& kind : kKinds) {
        if (!kind.textReadsBack)
            continue;
        for (float end : {0.0f, 1.0f}) {
            SCOPED_TRACE(testing::Message() << kind.name << " at " << end);
            CmRef<UValue> v = kind.make();
            v->setNormalized(0.5f);
            v->setNormalized(end);
            const Held wanted = holdingOf(v);
            // Moves the value off the end before typing; otherwise a text that was ignored would
            // pass.
            v->setNormalized(0.5f);
            v->setString(wanted.text.c_str());
            // The exact state is compared too, so the shown text needs enough digits to give back
            // an end such as FLT_MAX.
            EXPECT_EQ(wanted, holdingOf(v));
        }
    }
}

// Whole numbers typed into an integer value arrive as typed: each int32 reads exactly, numbers beyond
// the type stop at its ends, and NaN keeps the value (the edit is still told).
TEST(UValueLimits, EveryTypedInt32ReadsExactly)
{
    struct Case
    {
        const char* text;
        // The value the text starts from, which matters for forms that calculate with it, such as
        // 1+ and 2*.
        int32 before;
        int32 expected;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so reading through a float
    // would lose it. 1+ adds 1 to the current value and stays at INT32_MAX once there. 2* on
    // 1073741824 would give 2147483648, one too many, and stops at INT32_MAX. The comma is a
    // decimal mark and the fraction is cut off, not rounded: 123456789,6 gives 123456789.
    const Case cases[] = {
        {"123456789", 0, 123456789},     {"16777217", 0, 16777217},      {"2147483647", 0, INT32_MAX},
        {"2147483646", 0, INT32_MAX - 1}, {"-2147483648", 0, INT32_MIN},  {"-2147483647", 0, INT32_MIN + 1},
        {"2147483648", 0, INT32_MAX},    {"-2147483649", 0, INT32_MIN},  {"1+", INT32_MAX - 1, INT32_MAX},
        {"1+", INT32_MAX, INT32_MAX},    {"1-", INT32_MIN, INT32_MIN},   {"2*", 1073741824, INT32_MAX},
        {"nan", 5, 5},                   {"nan*", 5, 5},                 {"123456789,6", 0, 123456789},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' on " << c.before);
        auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
        auto v = CmRef<UIntValue>::adopt(new UIntValue(INT32_MIN, INT32_MAX));
        v->setValue(c.before);
        // Attached after the starting value is set, so the one update counted below belongs to the
        // typed text.
        v->setTarget(target, 0, false);
        v->setString(c.text);
        EXPECT_EQ(c.expected, v->getValue());
        EXPECT_EQ(1, target->updates());
    }
    // A colour's decimal beyond int32 is its largest number, not a wrapped one.
    auto colour = CmRef<UColorValue>::adopt(new UColorValue());
    // 4294967296 is 2^32, whose lower 32 bits are 0, so a wrapped reading would give 0.
    colour->setString("4294967296");
    EXPECT_EQ(INT32_MAX, colour->getValue());
    colour->setString("123456789");
    EXPECT_EQ(123456789, colour->getValue());
}

// Positions over ranges wider than 2^31 are computed whole and rounded to the nearest step.
TEST(UValueLimits, PositionsOverTheWidestIntegerRangesLandWhereTheySay)
{
    struct Case
    {
        int32 min, max;
        float position;
        int32 expected;
    };
    // The full range is 4294967295 steps wide. At 0.75 that is 3221225471.25 steps above
    // -2147483648, or 1073741823.25, rounded to 1073741823. At 0.5 the sum is -0.5, which goes to
    // 0. Positions 2 and -1 are held at the ends, and 5..5, with no width, gives 5.
    const Case cases[] = {
        {INT32_MIN, INT32_MAX, 1.0f, INT32_MAX}, {INT32_MIN, INT32_MAX, 0.0f, INT32_MIN},
        {INT32_MIN, INT32_MAX, 0.5f, 0},         {INT32_MIN, INT32_MAX, 0.75f, 1073741823},
        {-2000000000, 2000000000, 0.75f, 1000000000}, {-2000000000, 2000000000, 1.0f, 2000000000},
        {-2000000000, 2000000000, 0.25f, -1000000000}, {0, INT32_MAX, 1.0f, INT32_MAX},
        {INT32_MIN, 0, 0.0f, INT32_MIN},         {INT32_MIN, INT32_MAX, 2.0f, INT32_MAX},
        {INT32_MIN, INT32_MAX, -1.0f, INT32_MIN}, {5, 5, 0.5f, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.position);
        auto v = CmRef<UIntValue>::adopt(new UIntValue(c.min, c.max));
        v->setNormalized(c.position);
        EXPECT_EQ(c.expected, v->getValue());
    }
}

// A fraction at the ends of its packed form, and a NaN term that keeps it.
TEST(UValueLimits, ARationalAtItsEndsAndWithNaN)
{
    struct Case
    {
        const char* text;
        int32 numerator, denominator;
    };
    // Both terms are clamped to signed 16 bits: 99999 and 1e30 become 32767, and -99999 becomes
    // -32768. The sign moves to the numerator, from 1/-32767 to -1/32767. A NaN on either side
    // leaves the starting 3/4.
    const Case cases[] = {
        {"32767/32767", 32767, 32767}, {"-32768/1", -32768, 1},  {"99999/99999", 32767, 32767},
        {"-99999/1", -32768, 1},       {"1/-32767", -1, 32767},  {"nan/4", 3, 4},
        {"3/nan", 3, 4},               {"1e30/1", 32767, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
        auto fraction = CmRef<URationalValue>::adopt(new URationalValue());
        // 3/4 differs from the 1/1 of a new fraction, so the NaN rows can tell a kept fraction
        // from a reset one.
        fraction->set(3, 4);
        fraction->setTarget(target, 0, false);
        fraction->setString(c.text);
        EXPECT_EQ(c.numerator, fraction->getNumerator());
        EXPECT_EQ(c.denominator, fraction->getDenominator());
        // The edit is told even where a NaN term kept the fraction.
        EXPECT_EQ(1, target->updates());
    }
    auto fraction = CmRef<URationalValue>::adopt(new URationalValue());
    fraction->set(3, 4);
    fraction->setNormalized(kNaN);
    fraction->setFloatValue(kNaN, true);
    EXPECT_EQ(3, fraction->getNumerator());
    EXPECT_EQ(4, fraction->getDenominator());
}

// A scale's factor and a zoom value's zoom stay finite: NaN leaves them, and the ends hold.
TEST(UValueLimits, ScalesAndZoomsAtTheirEndsAndWithNaN)
{
    auto scale = CmRef<UScale>::adopt(new UScale(1.0, 0.5, 4.0));
    scale->setScale(std::nan(""));
    EXPECT_EQ(1.0, scale->getScale());
    scale->setScale(1e300);
    EXPECT_EQ(4.0, scale->getScale());
    // The scale's zoom value runs from 0 to 10000, so the largest factor, 4.0, sits at 10000 and
    // the smallest, 0.5, at 0.
    EXPECT_EQ(10000, scale->getZoomValue()->getValue());
    scale->setScale(-1e300);
    EXPECT_EQ(0.5, scale->getScale());
    EXPECT_EQ(0, scale->getZoomValue()->getValue());

    auto zoom = CmRef<UZoomValue>::adopt(new UZoomValue(0.25, 16));
    zoom->setZoom(2.0);
    // Kept so that the position is checked along with the zoom: NaN must move neither.
    const int32 position = zoom->getValue();
    zoom->setZoom(std::nan(""));
    EXPECT_EQ(2.0, zoom->getZoom());
    EXPECT_EQ(position, zoom->getValue());
    zoom->setZoom(1e300);
    EXPECT_EQ(16.0, zoom->getZoom());
    EXPECT_EQ(10000, zoom->getValue());
}

} // namespace uvaluelimitstest
