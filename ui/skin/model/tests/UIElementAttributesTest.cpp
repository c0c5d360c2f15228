/*
 * Checks how skin elements turn attribute lists into values and back, and how they store
 * themselves as binary records. Small helpers build an attribute list from pairs, read it into a
 * fresh element and flatten what the element writes into one string, so most checks are string
 * comparisons. One table-driven test takes each listed tag through both forms, and the next two
 * pin down defaults, conversions and cached objects. The last test goes through the description
 * reader instead and checks which paths it refuses. Tests that replace the current scheme or the
 * installed translation put the former one back, since both are global.
 */
#include "core/CmTranslation.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/xml/FXmlAttributeList.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A vector and not a map, so that attributes reach the element in the order in which they are
// listed.
typedef std::vector<std::pair<const char*, const char*>> UIPairs;

FXmlAttributeList uiPairs(const UIPairs& pairs)
{
    FXmlAttributeList list;
    for (const auto& pair : pairs)
        list.setValue(pair.first, pair.second);
    return list;
}

// Joins the attributes in list order, so two lists compare equal only if names, values and order
// all agree.
std::string uiWritten(const FXmlAttributeList& list)
{
    std::string text;
    for (int32 i = 0; i < list.getCount(); ++i)
        text += std::string(list.getNameAt(i)) + "=" + list.getValueAt(i) + ";";
    return text;
}

// Each call starts from a new element, so attributes left out of the pairs show their defaults.
// Validity is not checked here; callers that care ask isValid themselves.
template <class T> std::unique_ptr<T> uiRead(const UIPairs& pairs)
{
    std::unique_ptr<T> element(new T());
    element->readAttributes(uiPairs(pairs));
    return element;
}

template <class T> std::string uiWrite(const T& element)
{
    FXmlAttributeList list;
    element.writeAttributes(list);
    return uiWritten(list);
}

// Returns the element's binary record as a string so that records can be compared with ==. The
// stream is reference counted and released by decRef, and a failed write gives the text "failed"
// in place of the bytes.
std::string uiRecord(const UIElement& element)
{
    FMemoryStream* stream = new FMemoryStream();
    bool ok = element.writeBinary(*stream);
    std::string bytes(size_t(stream->getSize()), 0);
    stream->seek(0, 0);
    stream->read(&bytes[0], int64(bytes.size()));
    stream->decRef();
    return ok ? bytes : std::string("failed");
}

} // namespace

// Takes each tag through two round trips, attributes to attributes and record to record. An
// element type joins both by getting a row in the table.
TEST(UIElementAttributes, EveryElementWritesWhatItReadsAndItsRecordReadsBack)
{
    struct Case
    {
        const char* tag;
        UIPairs attributes;
    } cases[] = {
        {"info", {{"name", "Skin-Name"}, {"value", "Dark"}, {"data", "d"}}},
        {"include", {{"file", "sub/more.xml"}, {"condition", "BIG"}}},
        {"translations", {{"file", "lang/de.xml"}}},
        {"color", {{"name", "frame"}, {"value", "#102030"}}},
        {"size", {{"name", "margin"}, {"value", "5"}}},
        {"script", {{"name", "onLoad"}}},
        {"define", {{"name", "d"}, {"value", "#FF"}}},
        {"font", {{"name", "f"}, {"face", "Arial"}, {"size", "9"}, {"style", "bold italic"}, {"mode", "opaque"},
                  {"color", "#FF0000"}}},
        {"customsettings", {{"name", "cs"}, {"title", "T"}, {"style", "grouping|nomenu|separators"}, {"category", "c"}}},
        {"customitem", {{"name", "i"}, {"title", "T"}, {"style", "fixed floating"}, {"group", "g"}, {"condition", "c"},
                        {"command", "Edit|Undo"}, {"alternative", "a"}, {"shortcut", "Ctrl+Z"}}},
        {"customgroup", {{"name", "g"}, {"parent", "p"}, {"style", "vertical"}, {"attach", "all"}}},
        {"variant", {{"condition", "NOT BIG"}}},
        {"property", {{"name", "p"}, {"value", "yes"}}},
        {"for", {{"variable", "$i"}, {"range", "1,3"}, {"offset", "2,4"}, {"step", "#10"}, {"condition", "c"},
                 {"style", "failskip|failspace"}}},
        {"set", {{"condition", "X"}}},
        {"mutable", {{"variable", "$v"}, {"setting", "s"}}},
        {"res", {{"name", "r"}, {"path", "a/b.bin"}}},
        {"bitmap", {{"name", "b"}, {"path", "b.png"}, {"mask", "#FF00FF"}, {"alpha", "#80"}}},
        {"filmstrip", {{"name", "f"}, {"path", "f.png"}, {"framecount", "4"}, {"defaultframe", "1"},
                       {"framealign", "horizontal"}, {"interval", "50"}}},
        {"dbitmap", {{"name", "d"}, {"path", "d.png"}, {"style", "hrepeat|vrepeat"}, {"center", "1,2,3,4"}}},
        {"themebitmap", {{"name", "t"}, {"path", "t.png"}, {"group", "accent"}}},
        {"section", {{"name", "s"}, {"path", "s.png"}, {"rect", "1,2,3,4"}}},
        {"cursor", {{"name", "c"}, {"path", "c.cur"}}},
        {"animation", {{"name", "a"}, {"class", "filmstrip"}, {"bitmap", "f"}, {"mode", "repeat|forward"}}},
        {"bitmapfont", {{"name", "bf"}, {"bitmap", "b"}, {"chars", "0123"}, {"charwidth", "7"}, {"columns", "4"},
                        {"givenwidth", "8"}, {"fallback", "Arial"}}},
        {"area", {{"name", "a"}, {"bitmap", "b"}, {"offset", "3,4"}, {"attach", "left|bottom"}}},
        {"preset", {{"name", "p"}, {"path", "p.xml"}, {"flags", "temporary"}}},
        {"collection", {{"name", "c"}}},
        {"shape", {{"name", "s"}}},
        {"row", {{"name", "r"}, {"width", "10"}, {"margin", "2"}, {"spacing", "3"}, {"style", "equalsize"}}},
        {"view", {{"name", "v"}, {"size", "1,2,3,4"}, {"title", "T"}, {"focus", "no"}}},
    };
    for (const Case& c : cases) {
        // Creation by tag must succeed before anything else is tried, as the element is used
        // without a further check.
        std::unique_ptr<UIElement> element(UIDescription::createElement(c.tag));
        ASSERT_NE(element, nullptr) << c.tag;
        element->readAttributes(uiPairs(c.attributes));
        EXPECT_TRUE(element->isValid()) << c.tag;
        FXmlAttributeList first;
        element->writeAttributes(first);
        // The first output is compared with a second one and not with the table, because writing
        // normalises: "bold italic" comes out as "bold|italic" and "#FF" as 255. What has been
        // written once must then stay the same.
        std::unique_ptr<UIElement> again(element->newInstance());
        again->readAttributes(first);
        FXmlAttributeList second;
        again->writeAttributes(second);
        EXPECT_EQ(uiWritten(first), uiWritten(second)) << c.tag;

        std::string record = uiRecord(*element);
        FMemoryStream* stream = new FMemoryStream();
        stream->write(record.data(), int64(record.size()));
        stream->seek(0, 0);
        std::unique_ptr<UIElement> copy(element->newInstance());
        EXPECT_TRUE(copy->readBinary(*stream)) << c.tag;
        // Comparing the records of both elements covers what the binary form holds without a
        // getter for each field.
        EXPECT_EQ(uiRecord(*copy), record) << c.tag;
        // Every cut of the record fails or reads less; none reads past the end.
        for (size_t cut = 0; cut < record.size(); ++cut) {
            // Runs from an empty stream up to one byte short of the whole record, and readBinary
            // has to return false each time. Each cut gets a new element, so nothing read from a
            // shorter one can carry over.
            FMemoryStream* part = new FMemoryStream();
            part->write(record.data(), int64(cut));
            part->seek(0, 0);
            std::unique_ptr<UIElement> partial(element->newInstance());
            EXPECT_FALSE(partial->readBinary(*part)) << c.tag << " cut at " << cut;
            part->decRef();
        }
        stream->decRef();
    }
}

TEST(UIElementAttributes, StructureElementEdgeCases)
{
    // A size without a value takes the metric of its name from the current scheme, here 33 for
    // "tabwidth", and "spacing" comes out as 0. The scheme must be current while the attributes
    // are read, and the former one is put back before this one is released.
    UScheme* scheme = new UScheme();
    scheme->setMetric(UScheme::metricIndexOf("tabwidth"), 33);
    UScheme* savedCurrent = UScheme::getCurrent();
    UScheme::setCurrent(scheme);
    EXPECT_EQ(uiRead<UISizeElement>({{"name", "tabwidth"}})->getValue(), 33);
    EXPECT_EQ(uiRead<UISizeElement>({{"name", "spacing"}})->getValue(), 0);
    UScheme::setCurrent(savedCurrent);
    scheme->decRef();

    auto font = uiRead<UIFontElement>({{"face", "Arial"}, {"style", "bold italic"}, {"mode", "Opaque"}});
    // Bold and italic together give 3, whether the words are separated by a space or a bar;
    // writing uses the bar.
    EXPECT_EQ(font->getStyle(), 3);
    EXPECT_EQ(font->getMode(), 0);
    EXPECT_NE(uiWrite(*font).find("style=bold|italic;"), std::string::npos);
    // Style words are matched whole: "nobold" contains "bold" but sets nothing.
    EXPECT_EQ(uiRead<UIFontElement>({{"name", "f"}, {"style", "nobold"}})->getStyle(), 0);
    EXPECT_FALSE(uiRead<UIFontElement>({{"size", "9"}})->isValid());

    auto include = uiRead<UIIncludeElement>({{"file", "sub/more.xml"}, {"condition", "X"}});
    // An include has no name attribute here: its name is the file path with slashes turned into
    // backslashes, and it is written back only as "file".
    EXPECT_STREQ(include->getName().text(), "sub\\more.xml");
    EXPECT_EQ(uiWrite(*include), "file=sub\\more.xml;condition=X;");
    auto forLoop = uiRead<UIForElement>({{"variable", "$i"}});
    // The step defaults to 1, and a leading # marks a hexadecimal number, so "#10" is 16.
    EXPECT_EQ(forLoop->getStep(), 1);
    EXPECT_EQ(uiRead<UIForElement>({{"step", "#10"}})->getStep(), 16);
    auto define = uiRead<UIDefineElement>({{"name", "d"}, {"value", "#FF"}});
    EXPECT_EQ(define->getValue(), 255);
    // The value was read as hexadecimal but is written in decimal, and the absent data attribute
    // is written as an empty one.
    EXPECT_EQ(uiWrite(*define), "name=d;data=;value=255;");

    UIScriptElement script;
    script.setText("run();");
    CmObject* compiled = new CmObject();
    script.setCompiled(compiled);
    script.setText("again();");
    EXPECT_EQ(script.getCompiled(), nullptr) << "a new text is compiled again";
    // Back at 1, the test's own reference, which shows that the script let go of the object when
    // its text changed. The decRef below then releases that last one.
    EXPECT_EQ(compiled->getRefCount(), 1);
    compiled->decRef();

    // Installed by pointer, so the table is static to outlast the calls that use it. The function
    // returns an unknown key unchanged, which leaves other texts as they are.
    static const CmTranslationFunctions translation = {
        [](const char* key) -> const char* { return std::strcmp(key, "Mixer") == 0 ? "Mischer" : key; }, nullptr,
        nullptr};
    const CmTranslationFunctions* previous = CmTranslation::install(&translation);
    {
        // Under these options the title of a custom item is translated while that of the custom
        // settings stays as written. The block ends the scope before the former translation is
        // installed again.
        UIOptionsScope options(0x10);
        EXPECT_STREQ(uiRead<UICustomItemElement>({{"title", "Mixer"}})->getTitle().text(), "Mischer");
        EXPECT_STREQ(uiRead<UICustomSettingsElement>({{"title", "Mixer"}})->getTitle().text(), "Mixer");
    }
    CmTranslation::install(previous);
}

TEST(UIElementAttributes, ResourceElementEdgeCases)
{
    // A missing interval and a negative one both fall back to 100. The frame count has no such
    // default: without it the film strip is invalid.
    EXPECT_EQ(uiRead<UIFilmstripElement>({{"path", "f.png"}, {"framecount", "2"}})->getInterval(), 100);
    EXPECT_EQ(uiRead<UIFilmstripElement>({{"path", "f.png"}, {"framecount", "2"}, {"interval", "-3"}})->getInterval(),
              100);
    EXPECT_FALSE(uiRead<UIFilmstripElement>({{"path", "f.png"}})->isValid());

    // Alpha is read in hexadecimal or decimal but written in hexadecimal, so 200 becomes #C8 (12 *
    // 16 + 8). An alpha that was never given is written empty, which keeps it apart from a given
    // number.
    EXPECT_NE(uiWrite(*uiRead<UIBitmapElement>({{"path", "b"}, {"alpha", "#80"}})).find("alpha=#80;"), std::string::npos);
    EXPECT_NE(uiWrite(*uiRead<UIBitmapElement>({{"path", "b"}})).find("alpha=;"), std::string::npos);
    EXPECT_NE(uiWrite(*uiRead<UIBitmapElement>({{"path", "b"}, {"alpha", "200"}})).find("alpha=#C8;"), std::string::npos);
    // A mask that can't be read as a colour counts as no mask at all and is written empty.
    auto noMask = uiRead<UIBitmapElement>({{"path", "b"}, {"mask", "purplish"}});
    EXPECT_EQ(noMask->getMask(), nullptr);
    EXPECT_NE(uiWrite(*noMask).find("mask=;"), std::string::npos);

    // When both are given, rect wins over size, so the right edge is 3.
    auto both = uiRead<UISectionElement>({{"path", "s"}, {"rect", "1,2,3,4"}, {"size", "10,20,30,40"}});
    EXPECT_EQ(both->getRect()[2], 3);
    // A size holds left, top, width and height and is stored as edges: 10 + 30 gives the right
    // edge 40 and 20 + 40 the bottom edge 60. It is then written as a rect.
    auto sized = uiRead<UISectionElement>({{"path", "s"}, {"size", "10,20,30,40"}});
    EXPECT_EQ(sized->getRect()[2], 40);
    EXPECT_EQ(sized->getRect()[3], 60);
    EXPECT_NE(uiWrite(*sized).find("rect=10,20,40,60;"), std::string::npos);
    // Left and right are both 5, so the section has no width and is invalid.
    EXPECT_FALSE(uiRead<UISectionElement>({{"path", "s"}, {"rect", "5,5,5,9"}})->isValid());

    auto plain = uiRead<UIDBitmapElement>({{"path", "d"}});
    EXPECT_EQ(plain->getStyle(), 0);
    EXPECT_NE(uiWrite(*plain).find("center=0,0,0,0;"), std::string::npos);

    UICursorElement cursor;
    cursor.readAttributes(uiPairs({{"path", "a.cur"}}));
    // The loaded cursor belongs to its path. Reading the same path again keeps it, while a new
    // path drops it, so that the old picture is not shown for another file. The test holds its own
    // reference until the end, which keeps the pointer comparison valid.
    CmObject* loaded = new CmObject();
    cursor.setCursor(loaded);
    cursor.readAttributes(uiPairs({{"path", "a.cur"}}));
    EXPECT_EQ(cursor.getCursor(), loaded) << "the same path keeps the cursor";
    cursor.readAttributes(uiPairs({{"path", "b.cur"}}));
    EXPECT_EQ(cursor.getCursor(), nullptr);
    loaded->decRef();

    auto animation = uiRead<UIAnimationElement>({{"name", "a"}, {"z", "1"}, {"class", "strip"}, {"mode", "once"}});
    // The unknown attribute "z" is kept and written back after the common ones, and a missing
    // bitmap still appears as an empty value.
    EXPECT_EQ(uiWrite(*animation), "name=a;data=;z=1;class=strip;mode=once;bitmap=;");
    CmCString text;
    EXPECT_TRUE(animation->getAnimationClass(text));
    EXPECT_STREQ(text.text(), "strip");
    // The result tells whether a bitmap is named; the class getter differs in that it falls back
    // to "filmstrip" and succeeds even on an element that has read nothing.
    EXPECT_FALSE(animation->getBitmapName(text));
    UIAnimationElement bare;
    EXPECT_TRUE(bare.getAnimationClass(text));
    EXPECT_STREQ(text.text(), "filmstrip");
}

TEST(UIElementAttributes, FilesOutsideTheSkinAreRefused)
{
    // Covers steps to the parent, a drive, a root with either slash and a server share.
    // "img/../../x.png" goes down one folder and up two, so it ends above the skin although it
    // starts inside.
    const char* paths[] = {"..\\secret.png", "img/../../x.png", "C:\\windows\\x.png", "\\x.png", "/x.png",
                           "\\\\server\\share\\x.png"};
    // Each form is a printf format with exactly one %s for the path. They put it in a bitmap, an
    // include, a translations and a cursor element, so the rule is checked in the header as well
    // as in the resources.
    const char* forms[] = {"<skin><resources><bitmap name=\"b\" path=\"%s\"/></resources></skin>",
                           "<skin><header><include file=\"%s\"/></header></skin>",
                           "<skin><header><translations file=\"%s\"/></header></skin>",
                           "<skin><resources><cursor name=\"c\" path=\"%s\"/></resources></skin>"};
    for (const char* form : forms) {
        for (const char* path : paths) {
            // Every form filled with any of these paths fits in 256 bytes; snprintf would cut a
            // longer one, and the document would then fail for another reason.
            char text[256];
            std::snprintf(text, sizeof text, form, path);
            UIDescriptionReader reader(text, int32(std::strlen(text)));
            EXPECT_FALSE(reader.parse(nullptr)) << text;
            EXPECT_STREQ(reader.getErrorText(), "Path outside the skin!") << text;
        }
        // The counterpart for each form: the same document with a path inside the skin must parse,
        // which shows that the refusals above come from the path and not from the markup.
        char inside[256];
        std::snprintf(inside, sizeof inside, form, "img/x.png");
        UIDescriptionReader reader(inside, int32(std::strlen(inside)));
        EXPECT_TRUE(reader.parse(nullptr)) << inside;
    }
}
