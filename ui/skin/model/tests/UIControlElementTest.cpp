// The control elements read their attributes, write them back in their own syntax and compile them.
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/controls/sliders/UKnob.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/skin/model/UIControlElements.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// The description of one template holding the element text, and the element named "e" in it.
struct UIControlSkin
{
    explicit UIControlSkin(const std::string& element)
        : description(readSkinDescription("<skin><templates><template name=\"t\">" + element +
                                              "</template></templates></skin>",
                                          nullptr))
    {
        // Searches from the root by name, so found stays null when the markup yields no element
        // "e".
        found = UIElement::findChild(description->getRoot(), "e", 0, true);
    }
    // Keeps the element tree alive. found points into that tree, so it must not be used after this
    // object is gone, and it must not be deleted.
    CmRef<UIDescription> description;
    UIElement* found = nullptr;
};

// Gives upper-case digits without prefix or padding, the form used in the expected texts: a style
// of 0x20000 shows as "20000". The buffer has room for the sixteen digits a 64-bit value can need,
// plus the terminator.
std::string uiControlHex(int64 value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

// Writes the element to a fresh list and picks one name from it, so the answer is what would be
// saved, not what a getter says. An attribute that is not written gives "(absent)", which keeps it
// apart from one written with empty text.
std::string uiControlAttribute(const UIElement& element, const char* name)
{
    FXmlAttributeList list;
    element.writeAttributes(list);
    const char* value = list.getValue(name);
    return value ? value : "(absent)";
}

// Joins the attributes in list order, so two elements give the same text only if names, values and
// order agree. It covers attributes that the hand-picked member texts leave out.
std::string uiControlAllAttributes(const UIElement& element)
{
    FXmlAttributeList list;
    element.writeAttributes(list);
    std::string text;
    for (int32 i = 0; i < list.getCount(); ++i)
        text += std::string(list.getNameAt(i)) + "=" + list.getValueAt(i) + ";";
    return text;
}

// Compares the exact type before the downcast, so a null or an element of another kind yields a
// text that fails the comparison instead of a bad cast. T cannot be deduced from a lambda, so the
// callers name it.
template <class T> std::string uiControlMembers(UIElement* element, std::function<std::string(T*)> show)
{
    return element && element->getType() == T::kType ? show(static_cast<T*>(element)) : "(other type)";
}

// One row of the round-trip test. members is a function and not a fixed result because it runs
// twice: on the parsed element and on a second one filled from the written attributes. Both must
// give expectedMembers.
struct UIControlElementCase
{
    const char* text;                              // the element, named "e"
    int32 type;                                    // its tag index
    std::function<std::string(UIElement*)> members; // what it holds after reading
    const char* expectedMembers;
    const char* written; // one attribute it writes back
    const char* expectedWritten;
};

// The style and justification are hexadecimal and the offset is decimal. The three names are
// parted by slashes, so a bare "//" in an expected text means that bitmap, icon and blink are all
// empty.
std::string uiControlSwitch(UIElement* e)
{
    return uiControlMembers<UISwitchElement>(e, [](UISwitchElement* s) {
        return uiControlHex(s->getStyle()) + " just " + uiControlHex(s->getJustification()) + " " + s->getBitmap().text() + "/" +
               s->getIcon().text() + "/" + s->getBlink().text() + " offset " + std::to_string(s->getOffset().h) + "," +
               std::to_string(s->getOffset().v) + " events " + (s->hasEventScripts() ? "yes" : "no");
    });
}

// Serves the whole text family, so it asks isType, which also accepts derived kinds such as edit
// and optmenu, where uiControlMembers would insist on the exact type.
std::string uiControlText(UIElement* e)
{
    if (!e || !e->isType(UITextElement::kType))
        return "(other type)";
    UITextElement* t = static_cast<UITextElement*>(e);
    // The brush is null when bgcolor is absent or not a colour, which is shown as "none" to keep
    // it apart from black, shown as "0".
    std::string brush = t->getBrush() ? uiControlHex(t->getBrush()->getColor().getRGB()) : "none";
    return uiControlHex(t->getStyle()) + " just " + uiControlHex(t->getJustification()) + " brush " + brush + " width " +
           std::to_string(t->getDisplayWidth()) + " units " + t->getUnits().text();
}

// The written text need not equal the text read, but it must read back to the same members. A
// switch without a style gets 1 and writes "onoff"; "toggle" alone gets 0x20000 and writes
// "push|toggle", as push is mode 0; "button|scheme|edit" comes back with "clickthrough" added.
// Which words count depends on the element: "immediate" sets 0x8000 on an edit but is dropped by
// rationalbox and opttoggle. An optmenu starts with 0x10000, which "nopopdown" clears.
const UIControlElementCase kControlElementCases[] = {
    {"<switch name=\"e\"/>", 53, uiControlSwitch, "1 just 0 // offset 0,0 events no", "style", "onoff"},
    {"<switch name=\"e\" style=\"toggle\"/>", 53, uiControlSwitch, "20000 just 0 // offset 0,0 events no", "style",
     "push|toggle"},
    {"<switch name=\"e\" style=\"button|scheme|edit\" just=\"right\" bitmap=\"b\" icon=\"i\" blink=\"k\" "
     "offset=\"3,4\" onSwitchon=\"script:x\"/>",
     53, uiControlSwitch, "A004 just 2 b/i/k offset 3,4 events yes", "style", "button|clickthrough|edit|scheme"},
    {"<switch name=\"e\" onMouseup=\"a\"/>", 53, uiControlSwitch, "1 just 0 // offset 0,0 events yes", "onMouseup", "a"},
    {"<switch name=\"e\" style=\"multiple\" just=\"left\"/>", 53, uiControlSwitch, "8 just 1 // offset 0,0 events no", "just",
     "left"},
    {"<checkbox name=\"e\" style=\"cross radio\" bitmap=\"b\"/>", 54,
     [](UIElement* e) {
         // The words are read with a space between them and written with a bar; together they give
         // 3.
         return uiControlMembers<UICheckBoxElement>(e, [](UICheckBoxElement* c) {
             return uiControlHex(c->getStyle()) + " " + c->getBitmap().text();
         });
     },
     "3 b", "style", "cross|radio"},
    {"<checkbox name=\"e\" style=\"usefont|push\"/>", 54,
     [](UIElement* e) {
         // "usefont" and "push" add up to 0xC, that is 4 + 8.
         return uiControlMembers<UICheckBoxElement>(e, [](UICheckBoxElement* c) { return uiControlHex(c->getStyle()); });
     },
     "C", "style", "usefont|push"},
    {"<radiogroup name=\"e\" align=\"horiz\" style=\"respectValue\" bitmaps=\"set\" spacing=\"5\"/>", 56,
     [](UIElement* e) {
         // The order is alignment, style, spacing, bitmaps, so "2 1 5 set" reads as horiz,
         // respectValue, five and the bitmap name.
         return uiControlMembers<UIRadioGroupElement>(e, [](UIRadioGroupElement* r) {
             return std::to_string(r->getAlignment()) + " " + std::to_string(r->getStyle()) + " " +
                    std::to_string(r->getSpacing()) + " " + r->getBitmaps().text();
         });
     },
     "2 1 5 set", "align", "horiz"},
    {"<scrollbar name=\"e\" style=\"vertical\" bitmaps=\"bars\"/>", 57,
     [](UIElement* e) {
         return uiControlMembers<UIScrollBarElement>(e, [](UIScrollBarElement* s) {
             return std::to_string(s->getOrientation()) + " " + s->getBitmaps().text();
         });
     },
     "1 bars", "style", "vertical"},
    {"<slider name=\"e\"/>", 58,
     [](UIElement* e) { return uiControlMembers<UISliderElement>(e, [](UISliderElement* s) { return uiControlHex(s->getStyle()); }); },
     "0", "stripcolor", "#000000"},
    {"<slider name=\"e\" style=\"vertical|jump|split\" handle=\"h\" background=\"bg\" bitmap=\"strip\" "
     "offset=\"1,2\" stripcolor=\"#102030\"/>",
     58,
     [](UIElement* e) {
         // The three style words give three set bits: 0x400000 + 0x80 + 0x1 = 0x400081. The strip
         // colour is shown as RGB digits without the #.
         return uiControlMembers<UISliderElement>(e, [](UISliderElement* s) {
             return uiControlHex(s->getStyle()) + " " + s->getHandle().text() + "/" + s->getBackground().text() + "/" +
                    s->getBitmap().text() + " " + std::to_string(s->getOffset().h) + "," +
                    std::to_string(s->getOffset().v) + " " + uiControlHex(s->getStripColor().getRGB());
         });
     },
     "400081 h/bg/strip 1,2 102030", "style", "vertical|jump|split"},
    {"<knob name=\"e\" bitmap=\"strip\" handle=\"h\" background=\"bg\" offset=\"1,2\" style=\"alphaDial\"/>", 59,
     [](UIElement* e) {
         // With a bitmap given, the knob does not keep handle, background or offset: the markup
         // sets all three, yet the expected text has empty names and an offset of 0.
         return uiControlMembers<UIKnobElement>(e, [](UIKnobElement* k) {
             return uiControlHex(k->getStyle()) + " " + k->getBitmap().text() + "/" + k->getHandle().text() + "/" +
                    k->getBackground().text() + " " + std::to_string(k->getOffset().h);
         });
     },
     "400 strip// 0", "style", "alphaDial"},
    {"<knob name=\"e\" handle=\"h\" background=\"bg\" offset=\"5,6\" style=\"popup-slider|showvalue\"/>", 59,
     [](UIElement* e) {
         // Without a bitmap the same attributes are kept, so both halves of the offset are shown
         // here. The two style words give 0x2000 + 0x200 = 0x2200.
         return uiControlMembers<UIKnobElement>(e, [](UIKnobElement* k) {
             return uiControlHex(k->getStyle()) + " " + k->getHandle().text() + "/" + k->getBackground().text() + " " +
                    std::to_string(k->getOffset().h) + "," + std::to_string(k->getOffset().v);
         });
     },
     "2200 h/bg 5,6", "offset", "5,6"},
    {"<text name=\"e\"/>", 60, uiControlText, "0 just 0 brush none width -1 units ", "displaywidth", "-1"},
    {"<text name=\"e\" style=\"border|led\" just=\"right\" bgcolor=\"#FF0000\" displaywidth=\"40\" units=\"Hz\"/>", 60,
     uiControlText, "21 just 2 brush FF0000 width 40 units Hz", "bgcolor", "#FF0000"},
    {"<text name=\"e\" bgcolor=\"no colour\" just=\"center\"/>", 60, uiControlText, "0 just 0 brush none width -1 units ",
     "bgcolor", ""},
    {"<edit name=\"e\" style=\"border immediate\"/>", 61, uiControlText, "8001 just 0 brush none width -1 units ", "style",
     "border|immediate"},
    {"<valuebox name=\"e\" style=\"no-updown|popup-slider|nodraw\"/>", 62, uiControlText,
     "1A000 just 0 brush none width -1 units ", "style", "nodraw|no-updown|popup-slider"},
    {"<rationalbox name=\"e\" style=\"immediate|border\"/>", 63, uiControlText, "1 just 0 brush none width -1 units ", "style",
     "border"},
    {"<optmenu name=\"e\"/>", 65, uiControlText, "10000 just 1 brush none width -1 units ", "just", ""},
    {"<optmenu name=\"e\" style=\"nopopdown\"/>", 65, uiControlText, "0 just 1 brush none width -1 units ", "style",
     "nopopdown"},
    {"<optmenu name=\"e\" style=\"transparent|hidefirst\" just=\"center\" popup-size=\"1,2,30,40\"/>", 65, uiControlText,
     "810200 just 0 brush none width -1 units ", "popup-size", "1,2,30,40"},
    {"<opttoggle name=\"e\" style=\"led|immediate\"/>", 66, uiControlText, "20 just 0 brush none width -1 units ", "style",
     "led"},
    {"<bitmaptext name=\"e\" style=\"border rotate-90\" bitmapfont=\"digits\"/>", 67, uiControlText,
     "8001 just 0 brush none width -1 units ", "style", "border|rotate-90"},
    {"<updownbox name=\"e\" style=\"leftright|repeat\"/>", 64,
     [](UIElement* e) {
         // The two words give 0x80 + 0x2 = 0x82.
         return uiControlMembers<UIUpDownBoxElement>(e, [](UIUpDownBoxElement* u) { return uiControlHex(u->getStyle()); });
     },
     "82", "style", "leftright|repeat"},
    {"<helpbutton name=\"e\" locator=\"topics/edit\"/>", 52,
     [](UIElement* e) {
         return uiControlMembers<UIHelpButtonElement>(e, [](UIHelpButtonElement* h) { return std::string(h->getLocator().text()); });
     },
     "topics/edit", "locator", "topics/edit"},
    {"<button name=\"e\" title=\"Go\"/>", 51, [](UIElement* e) { return std::string(e ? "made" : "none"); }, "made",
     "title", "Go"},
    {"<radiobutton name=\"e\"/>", 55, [](UIElement* e) { return std::string(e ? "made" : "none"); }, "made", "name", "e"},
    {"<bitmapradiobutton name=\"e\"/>", 80, [](UIElement* e) { return std::string(e ? "made" : "none"); }, "made",
     "name", "e"},
};

} // namespace

// Takes each row through three steps: reading the markup, writing the attributes and reading them
// into a new element, then writing the binary record and reading that into another. A new
// attribute has to be handled in all of these paths.
TEST(UIControlElement, ReadsWritesAndCompilesItsAttributes)
{
    for (const UIControlElementCase& c : kControlElementCases) {
        SCOPED_TRACE(c.text);
        UIControlSkin skin(c.text);
        // Stops the test here, since the checks below dereference the element.
        ASSERT_NE(skin.found, nullptr);
        EXPECT_EQ(skin.found->getType(), c.type);
        EXPECT_TRUE(skin.found->isType(UIViewElement::kType));
        EXPECT_TRUE(skin.found->isValid());
        // The type has been checked before, but a mismatch there does not stop the test, so the
        // members functions still guard their own casts.
        EXPECT_EQ(c.members(skin.found), c.expectedMembers);
        EXPECT_EQ(uiControlAttribute(*skin.found, c.written), c.expectedWritten);

        // The written attributes read back into the same members, and so does the compiled record.
        FXmlAttributeList written;
        skin.found->writeAttributes(written);
        // Makes an empty element of the same kind. It belongs to the test, which deletes it,
        // unlike found, which stays with the description.
        UIElement* reread = skin.found->newInstance();
        reread->readAttributes(written);
        EXPECT_EQ(c.members(reread), c.expectedMembers);
        // Compares the full output too, because the member text shows just the chosen fields.
        EXPECT_EQ(uiControlAllAttributes(*reread), uiControlAllAttributes(*skin.found));
        delete reread;

        // The stream is counted by reference, so it is made with new and given up with decRef
        // instead of delete.
        FMemoryStream* stream = new FMemoryStream();
        ASSERT_TRUE(skin.found->writeBinary(*stream));
        // Writing leaves the position at the end of the record; without the rewind the read would
        // start there.
        stream->seek(0, 0);
        UIElement* compiled = skin.found->newInstance();
        EXPECT_TRUE(compiled->readBinary(*stream));
        // The read must use up the record exactly. A field that is written but not read shows here
        // as a position short of the size. The values themselves are compared in the next test.
        EXPECT_EQ(stream->tell(), stream->getSize());
        delete compiled;
        stream->decRef();
    }
}

// The rows have no expected text: the element read from the record is compared with the parsed
// one. A members function may therefore show only what the record carries. uiControlSwitch prints
// the offset, so it suits just the switch that sets none, where both sides show 0,0.
TEST(UIControlElement, RecordsCarryTheCompiledMembers)
{
    struct RecordCase
    {
        const char* text;
        std::function<std::string(UIElement*)> members;
    };
    const RecordCase cases[] = {
        {"<switch name=\"e\" style=\"repeat|rollover\" just=\"top\" bitmap=\"b\" icon=\"i\" blink=\"k\" offset=\"3,4\" "
         "onMouseover=\"m\" onSwitchoff=\"o\"/>",
         [](UIElement* e) {
             // The offset is not compiled.
             UISwitchElement* s = static_cast<UISwitchElement*>(e);
             // The parts are run together without separators, which is enough because the text is
             // only compared with its twin. The offset of 3,4 is left out on purpose, as it would
             // differ after reading.
             return uiControlHex(s->getStyle()) + " " + uiControlHex(s->getJustification()) + s->getBitmap().text() +
                    s->getIcon().text() + s->getBlink().text() + s->getEvent(0).text() + s->getEvent(5).text();
         }},
        {"<switch name=\"e\"/>", uiControlSwitch},
        {"<text name=\"e\" style=\"led\" just=\"left\" bgcolor=\"#0000FF\" displaywidth=\"7\" units=\"dB\"/>", uiControlText},
        {"<bitmaptext name=\"e\" style=\"rotate-180\" bitmapfont=\"f\"/>",
         [](UIElement* e) { return uiControlText(e) + static_cast<UIBitmapTextElement*>(e)->getBitmapFont().text(); }},
        {"<radiogroup name=\"e\" align=\"vert\" spacing=\"4\" style=\"respectValue\" bitmaps=\"c\"/>",
         [](UIElement* e) { return uiControlAllAttributes(*e); }},
        {"<slider name=\"e\" style=\"horizontal|ramp\" handle=\"h\" background=\"b\" offset=\"7,8\" stripcolor=\"#123456\"/>",
         [](UIElement* e) {
             // The slider's record does carry the offset, unlike that of the switch, so its
             // vertical half, 8, is part of the comparison.
             UISliderElement* s = static_cast<UISliderElement*>(e);
             return uiControlHex(s->getStyle()) + s->getHandle().text() + s->getBackground().text() +
                    std::to_string(s->getOffset().v) + uiControlHex(s->getStripColor().getRGB());
         }},
        {"<knob name=\"e\" handle=\"h\" background=\"b\" offset=\"7,8\" style=\"showvalue\"/>",
         [](UIElement* e) { return uiControlAllAttributes(*e); }},
        {"<checkbox name=\"e\" style=\"cross|push\" bitmap=\"b\"/>", [](UIElement* e) { return uiControlAllAttributes(*e); }},
        {"<scrollbar name=\"e\" style=\"vertical\" bitmaps=\"c\"/>", [](UIElement* e) { return uiControlAllAttributes(*e); }},
        {"<updownbox name=\"e\" style=\"up\"/>", [](UIElement* e) { return uiControlAllAttributes(*e); }},
        {"<helpbutton name=\"e\" locator=\"x\"/>", [](UIElement* e) { return uiControlAllAttributes(*e); }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.text);
        UIControlSkin skin(c.text);
        ASSERT_NE(skin.found, nullptr);
        FMemoryStream* stream = new FMemoryStream();
        ASSERT_TRUE(skin.found->writeBinary(*stream));
        stream->seek(0, 0);
        UIElement* compiled = skin.found->newInstance();
        // Asserted, not merely expected, so that the members are not compared on an element that
        // was read halfway.
        ASSERT_TRUE(compiled->readBinary(*stream));
        EXPECT_EQ(c.members(compiled), c.members(skin.found));
        delete compiled;
        stream->decRef();
    }
}

// Malformed text must not fail the load: the element is still made, and the bad attribute leaves a
// neutral value. For a switch this differs from leaving the style out: a style that names no known
// word gives 0, while a missing one gives 1.
TEST(UIControlElement, MalformedAttributesLeaveTheDefaults)
{
    struct MalformedCase
    {
        const char* text;
        std::function<std::string(UIElement*)> members;
        const char* expected;
    };
    const MalformedCase cases[] = {
        {"<switch name=\"e\" style=\"\" offset=\"x\" just=\"nowhere\"/>", uiControlSwitch, "0 just 0 // offset 0,0 events no"},
        {"<switch name=\"e\" style=\"fancy\" offset=\"5\"/>", uiControlSwitch, "0 just 0 // offset 0,0 events no"},
        {"<text name=\"e\" displaywidth=\"wide\" bgcolor=\"\" style=\"|||\"/>", uiControlText,
         "0 just 0 brush none width -1 units "},
        {"<radiogroup name=\"e\" spacing=\"far\" align=\"diagonal\"/>",
         [](UIElement* e) {
             // The cast is made without a check because the markup of the row fixes the type.
             // Neither "diagonal" nor "far" is understood, so both values stay 0.
             UIRadioGroupElement* r = static_cast<UIRadioGroupElement*>(e);
             return std::to_string(r->getAlignment()) + " " + std::to_string(r->getSpacing());
         },
         "0 0"},
        {"<slider name=\"e\" offset=\"1;2\" stripcolor=\"#zz\"/>",
         [](UIElement* e) {
             // A semicolon does not part two numbers, so "1;2" is no point and the offset stays 0
             // as a whole, without taking the 1. "#zz" is no colour and leaves black.
             UISliderElement* s = static_cast<UISliderElement*>(e);
             return std::to_string(s->getOffset().h) + " " + uiControlHex(s->getStripColor().getRGB());
         },
         "0 0"},
        {"<optmenu name=\"e\" popup-size=\"1,2\"/>",
         [](UIElement* e) {
             // Two numbers do not make a rectangle. It stays all zero and is not half filled with
             // 1 and 2.
             const URect& r = static_cast<UIOptMenuElement*>(e)->getPopupSize();
             return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                    std::to_string(r.bottom);
         },
         "0,0,0,0"},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.text);
        UIControlSkin skin(c.text);
        ASSERT_NE(skin.found, nullptr);
        EXPECT_EQ(c.members(skin.found), c.expected);
    }
}

TEST(UIControlElement, KnobModeWordSetsTheModeOfEveryKnob)
{
    // The mode is static state of UKnob, so merely reading a knob element changes it for the whole
    // program. The old value is kept here to be put back at the end.
    const int16 saved = UKnob::getKnobMode();
    const struct
    {
        const char* mode;
        int16 expected;
    } cases[] = {{"linear", 2}, {"relativ-circular", 1}, {"circular", 0}};
    for (const auto& c : cases) {
        // 7 is none of the expected modes, so a match afterwards proves that reading the markup
        // set it and that it was not left over from the round before.
        UKnob::setKnobMode(7);
        UIControlSkin skin(std::string("<knob name=\"e\" knobmode=\"") + c.mode + "\"/>");
        EXPECT_EQ(UKnob::getKnobMode(), c.expected) << c.mode;
        EXPECT_EQ(uiControlAttribute(*skin.found, "knobmode"), c.mode) << "written again";
    }
    // 5 is again a value that none of the words gives. A knob without the attribute must leave it
    // alone and must not write a knobmode of its own.
    UKnob::setKnobMode(5);
    UIControlSkin without("<knob name=\"e\"/>");
    EXPECT_EQ(UKnob::getKnobMode(), 5);
    EXPECT_EQ(uiControlAttribute(*without.found, "knobmode"), "(absent)");
    // Restores the mode for the tests that run later. The checks above use EXPECT, so a failed one
    // does not skip this line.
    UKnob::setKnobMode(saved);
}

// The generic element keeps its attributes as text and interprets them when asked. One style text
// therefore gives different numbers, depending on which control's word table the getter applies.
TEST(UIControlElement, GenericControlAnswersItsAttributesInTheControlSyntaxes)
{
    UIControlSkin skin("<control name=\"e\" class=\"combobox\" menu=\"choices\" radius=\"12\" empty=\"\" "
                       "just=\"right|bottom\" style=\"border|immediate|toggle\"/>");
    ASSERT_NE(skin.found, nullptr);
    ASSERT_EQ(skin.found->getType(), UIControlElement::kType);
    UIControlElement* control = static_cast<UIControlElement*>(skin.found);
    EXPECT_STREQ(control->getClass(), "combobox");
    EXPECT_STREQ(control->getAttribute("menu"), "choices");
    EXPECT_STREQ(control->getAttribute("missing"), "");
    CmCString text;
    EXPECT_TRUE(control->getAttributeText("menu", text));
    EXPECT_STREQ(text.text(), "choices");
    // An attribute that is present but empty is answered like a missing one, so callers need no
    // test of their own for empty text.
    EXPECT_FALSE(control->getAttributeText("empty", text));
    int32 number = -1;
    EXPECT_TRUE(control->getIntAttribute("radius", number));
    EXPECT_EQ(number, 12);
    // Preset to -1 to show that a failed read leaves the caller's number alone, which lets a
    // caller put its default there first.
    number = -1;
    EXPECT_FALSE(control->getIntAttribute("empty", number));
    EXPECT_FALSE(control->getIntAttribute("missing", number));
    EXPECT_EQ(number, -1);
    int32 value = 0;
    EXPECT_TRUE(control->getJustification(value));
    // "right" is 2 and "bottom" is 0x20, together 0x22.
    EXPECT_EQ(value, 0x22);
    EXPECT_TRUE(control->getStyle(value));
    // The plain text style knows "border" (1) and skips the other two words.
    EXPECT_EQ(value, 0x1);
    EXPECT_TRUE(control->getEditStyle(value));
    // The edit syntax also knows "immediate" as 0x8000, so 0x8000 + 1 = 0x8001.
    EXPECT_EQ(value, 0x8001);
    EXPECT_TRUE(control->getSwitchStyle(value));
    // The switch syntax drops "border" and gives "immediate" another bit, 0x100, beside 0x20000
    // for "toggle".
    EXPECT_EQ(value, 0x20100); // "push" with "immediate" and "toggle"

    UIControlSkin plain("<control name=\"e\" class=\"\"/>");
    ASSERT_NE(plain.found, nullptr);
    UIControlElement* bare = static_cast<UIControlElement*>(plain.found);
    // getStyle, unlike getIntAttribute, does write on failure: the 9 put here must come back as 0.
    // A caller cannot keep a default in the variable and has to go by the returned bool.
    value = 9;
    EXPECT_FALSE(bare->getStyle(value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(bare->getJustification(value));
    EXPECT_FALSE(bare->getSwitchStyle(value));
    EXPECT_STREQ(bare->getClass(), "");
}
