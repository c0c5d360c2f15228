/*
 * Pins down the text syntax of the uivalues helpers: how attribute text becomes integers, points,
 * sizes, flag masks, single choices and colours, and how such values are written back. Tables pair
 * a text with its expected result, and uiAttributes wraps the text in an attribute list for the
 * helpers that read from one. Outputs are preset to a marker such as 9 or 5, so a refused text can
 * be seen to leave them alone.
 */
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/model/UIAttributeValues.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The tables are handed on without a count, and each closes with an empty row. "push" has the
// value 0, the same number an unknown word yields.
const UIWordRow kTestButtonModes[] = {{"push", 0},   {"onoff", 1},  {"on", 2},     {"off", 3},       {"multiple", 8},
                                      {"menu", 5},   {"commandmenu", 6}, {"repeat", 7}, {"button", 4}, {"notify", 9},
                                      {}};
// "led" begins "ledmixmap" here, and "vertical" begins "vertical-small" in the next table, so the
// tests can show where a word match ends.
const UIWordRow kTestTextStyles[] = {{"border", 1}, {"no-title", 2}, {"led", 0x20}, {"ledmixmap", 0x40}, {}};
const UIWordRow kTestSliderKinds[] = {{"horizontal", 8}, {"vertical", 1}, {"vertical-small", 2}, {}};

FXmlAttributeList uiAttributes(const char* name, const char* value)
{
    FXmlAttributeList list;
    // A null value leaves the list empty, which is how the tables express an absent attribute.
    if (value)
        list.setValue(name, value);
    return list;
}

} // namespace

TEST(UIAttributeValues, IntegersAndFourNumberForms)
{
    struct Case
    {
        const char* text;
        int32 expected;
    } ints[] = {{"#1F", 31}, {"12px", 12}, {"#", 7}, {"px", 7}, {nullptr, 7}, {" -4", -4}, {"#ff", 255}, {"", 7}};
    // The 7 is the fallback for text without a number. A leading # means hexadecimal, so "#1F" is
    // 1 * 16 + 15 = 31, and text after the digits, as in "12px", is ignored.
    for (const Case& c : ints)
        EXPECT_EQ(uivalues::getInt(uiAttributes("v", c.text), "v", 7), c.expected) << (c.text ? c.text : "absent");

    // Fewer than four numbers are refused, while a fifth is ignored. A star reads as the largest
    // int32, and a space may follow a comma but not precede it.
    struct Quad
    {
        const char* text;
        bool ok;
        int32 values[4];
    } quads[] = {{"1,2,3", false, {9, 9, 9, 9}},
                 {"1,2,3,4,5", true, {1, 2, 3, 4}},
                 {"0,0,*,*", true, {0, 0, 2147483647, 2147483647}},
                 {"1, 2, 3, 4", true, {1, 2, 3, 4}},
                 {"1 ,2,3,4", false, {9, 9, 9, 9}},
                 {"a,b,c,d", false, {9, 9, 9, 9}},
                 {"", false, {9, 9, 9, 9}}};
    for (const Quad& q : quads) {
        int32 out[4] = {9, 9, 9, 9};
        EXPECT_EQ(uivalues::getSize(uiAttributes("size", q.text), "size", out), q.ok) << q.text;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(out[i], q.values[i]) << q.text << " #" << i;
    }
    int32 point[2] = {5, 5};
    EXPECT_FALSE(uivalues::getPoint(uiAttributes("p", "3"), "p", point));
    EXPECT_EQ(point[0], 5);
    EXPECT_TRUE(uivalues::getPoint(uiAttributes("p", "3,-4"), "p", point));
    EXPECT_EQ(point[1], -4);
}

TEST(UIAttributeValues, WordTables)
{
    // A word counts from its start and not when a letter follows: "border2" gives 1, "noborder"
    // and "ledx" give nothing. Case matters, and the bits add up, as in 0x20 + 0x40 = 0x60.
    struct Flags
    {
        const char* text;
        int32 expected;
    } flags[] = {{"noborder", 0},       {"border2", 1},        {"led|ledmixmap", 0x60}, {"border|led", 0x21},
                 {"border led", 0x21},  {"led,border", 0x21},  {"Border", 0},           {nullptr, 0},
                 {"ledx border", 1},    {"no-title", 2},       {"", 0}};
    for (const Flags& f : flags)
        EXPECT_EQ(uivalues::parseStyleFlags(f.text, kTestTextStyles), f.expected) << (f.text ? f.text : "null");
    // The hyphen ends a word, so "vertical" (1) matches along with "vertical-small" (2): 1 | 2 =
    // 3.
    EXPECT_EQ(uivalues::parseStyleFlags("vertical-small", kTestSliderKinds), 3);

    struct Enum
    {
        const char* text;
        int32 expected;
    } enums[] = {{"onoff", 1}, {"on", 2}, {"off", 3}, {"toggle", 0}, {"button|menu", 5}, {nullptr, 0}};
    for (const Enum& e : enums)
        EXPECT_EQ(uivalues::parseStyleEnum(e.text, kTestButtonModes), e.expected) << (e.text ? e.text : "null");

    EXPECT_STREQ(uivalues::formatStyleFlags(0, kTestTextStyles).text(), "");
    EXPECT_STREQ(uivalues::formatStyleFlags(0x21, kTestTextStyles).text(), "border|led");
    EXPECT_STREQ(uivalues::formatStyleEnum(3, kTestButtonModes).text(), "off");
    EXPECT_STREQ(uivalues::formatStyleEnum(0, kTestButtonModes).text(), "push");
    EXPECT_STREQ(uivalues::formatStyleEnum(11, kTestButtonModes).text(), "");
    EXPECT_EQ(uivalues::parseStyleFlags("extLastCol", uivalues::kListSelectWords), 0) << "only the low 32 bits count";

    // The 1 passed below is the answer when no word matches, as for "Center" with its capital.
    // Since "center" is 0, a non-zero fallback is needed to tell the two apart.
    struct Align
    {
        const char* text;
        int32 expected;
    } aligns[] = {{"Center", 1}, {"center", 0}, {"left|bottom", 0x21}, {nullptr, 1}, {"wordwrap", 0x40}, {"x", 1}};
    for (const Align& a : aligns)
        EXPECT_EQ(uivalues::parseAlignment(a.text, 1), a.expected) << (a.text ? a.text : "null");
    EXPECT_EQ(uivalues::parseAttach("all"), 0xF00);
    EXPECT_EQ(uivalues::parseAttach("left|top"), 0x300);
    EXPECT_STREQ(uivalues::formatAttach(0xF00).text(), "all");
    EXPECT_STREQ(uivalues::formatAttach(0x300).text(), "left|top");
}

TEST(UIAttributeValues, WritersAndColours)
{
    FXmlAttributeList list;
    uivalues::setNumber(list, "n", 255, true);
    EXPECT_STREQ(list.getValue("n"), "#FF");
    uivalues::setInt(list, "n", -3);
    EXPECT_STREQ(list.getValue("n"), "-3");
    EXPECT_EQ(list.getCount(), 1) << "an attribute is replaced in place";
    uivalues::appendValue(list, "s", "a", '|');
    // An empty piece adds no separator, so the result is "a|b" and not "a||b".
    uivalues::appendValue(list, "s", "", '|');
    uivalues::appendValue(list, "s", "b", '|');
    EXPECT_STREQ(list.getValue("s"), "a|b");
    UColor color;
    EXPECT_TRUE(uivalues::getColor(uiAttributes("c", "#102030"), "c", color));
    EXPECT_EQ(color.getRGB(), 0x102030u);
    EXPECT_FALSE(uivalues::getColor(uiAttributes("c", "nocolour"), "c", color));
    EXPECT_EQ(color.getRGB(), 0x102030u) << "unchanged";
    CmCString text("*,1,*");
    uivalues::expandUnsetMarks(text, "9");
    EXPECT_STREQ(text.text(), "9,1,9");
}

TEST(UIAttributeValues, SkinRelativePaths)
{
    // ".." is refused as a whole path segment with either slash, even in "img/../x", which would
    // stay inside; within a name, as in "a..b", it is allowed. A leading slash or a drive letter
    // is refused too.
    struct Case
    {
        const char* path;
        bool inside;
    } cases[] = {{"knob.png", true},       {"img\\knob.png", true},     {"a..b\\c", true},        {"..\\x", false},
                 {"img\\..\\..\\x", false}, {"img/../x", false},       {"..", false},            {"\\windows\\x", false},
                 {"/etc/x", false},        {"C:\\x", false},           {"c:x", false},           {"\\\\server\\x", false},
                 {"", false},              {nullptr, false},           {"x\\..", false},         {".\\x", true}};
    for (const Case& c : cases)
        EXPECT_EQ(uivalues::isSkinRelativePath(c.path), c.inside) << (c.path ? c.path : "null");
}
