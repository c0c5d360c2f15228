/*
 * Checks what the skin reader builds from small documents: where elements land, what is dropped,
 * what stops a read, how text is normalised and who owns the result. In many tests uiRead parses a
 * string and keeps the outcome in a UIReadResult, and uiShape turns one level of the tree into a
 * short string to compare. The tests that replace the default scheme or the translator, which are
 * shared by the whole program, put the earlier one back. The last tests serve translation files
 * from file systems that count opens and closes, since a description reads those files when it is
 * applied, not when it is parsed.
 */
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/ClaimingStream.h"
#include "platform/files/FFileSystem.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// One document read into a description; the description is released with the holder.
struct UIReadResult
{
    // The outcome is copied here because the reader is local to uiRead and gone when a test looks
    // at it.
    bool ok = false;
    int32 error = 0;
    std::string errorText;
    // Holds one reference, released by the destructor. Pass the struct by reference: a copy would
    // release the same description a second time.
    UIDescription* description = nullptr;

    ~UIReadResult()
    {
        if (description)
            description->decRef();
    }
    // Needs a description, so call it after uiRead has filled the result.
    UISkinElement* root() const { return description->getRoot(); }
};

// Makes no assertion itself, so tests can also use it for documents that must fail.
void uiRead(UIReadResult& result, const std::string& text, UIWizard* wizard = nullptr, uint32 mask = 255)
{
    UIDescriptionReader reader(text.c_str(), int32(text.size()));
    reader.setSectionMask(mask);
    result.ok = reader.parse(wizard);
    result.error = reader.getError();
    result.errorText = reader.getErrorText();
    // Taken whether or not the parse succeeded, so tests of malformed input can check that a
    // description exists even then.
    result.description = reader.take(false);
}

// "tag:name" of each child, comma-separated.
std::string uiShape(const UIElement* parent)
{
    // Covers one level and doesn't descend. A bitmap "knob" followed by an unnamed row gives
    // "bitmap:knob,row:".
    std::string out;
    const UITagRow* table = UIDescription::getTagTable();
    for (int32 i = 0; i < parent->countChildren(); ++i) {
        const UIElement* child = parent->getChild(i);
        // The tag table is indexed by element type, so its rows have to stand in the order of the
        // type numbers.
        out += std::string(out.empty() ? "" : ",") + table[child->getType()].tag + ":" + child->getName().getText();
    }
    return out;
}

} // namespace

TEST(UIDescriptionReader, PlacesElementsInTheirSections)
{
    // Without options, sections keep the order of the document, which the strings below rely on.
    UIOptionsScope options(0);
    UIReadResult r;
    uiRead(r, "<skin>\n"
              "<header><info name=\"Application\" value=\"Orb\"/><include file=\"a/b.xml\"/></header>\n"
              "<resources>\n"
              "  <bitmap name=\"knob\" path=\"img/knob.png\"/>\n"
              "  <collection name=\"set\"><bitmap name=\"inner\" path=\"i.png\"/></collection>\n"
              "  <shape name=\"outline\"><area name=\"part\" bitmap=\"knob\"/></shape>\n"
              "  <customsettings name=\"cs\"><customitem name=\"item\"/></customsettings>\n"
              "</resources>\n"
              "<scheme><color name=\"frame\"/><size name=\"margin\" value=\"4\"/></scheme>\n"
              "<scripts><script name=\"onLoad\">x</script></scripts>\n"
              "<definitions><define name=\"count\" value=\"#10\"/></definitions>\n"
              "<templates>\n"
              "  <template name=\"main\"><row><button name=\"ok\"/><variant condition=\"X\"><knob/></variant></row></template>\n"
              "</templates>\n"
              "</skin>\n");
    ASSERT_TRUE(r.ok) << r.errorText;
    UISkinElement* root = r.root();
    // An include shows its file as its name, and the path has its slashes turned into backslashes:
    // "a/b.xml" becomes "a\b.xml".
    EXPECT_EQ(uiShape(root->getHeader()), "info:Application,include:a\\b.xml");
    EXPECT_STREQ(static_cast<UIInfoElement*>(root->getHeader()->getChild(0))->getValue().getText(), "Orb");
    EXPECT_EQ(uiShape(root->getResources()), "bitmap:knob,collection:set,shape:outline,customsettings:cs");
    EXPECT_EQ(uiShape(root->getResources()->getChild(1)), "bitmap:inner");
    EXPECT_EQ(uiShape(root->getResources()->getChild(2)), "area:part");
    EXPECT_EQ(uiShape(root->getResources()->getChild(3)), "customitem:item");
    EXPECT_STREQ(static_cast<UIBitmapElement*>(root->getResources()->getChild(0))->getPath().getText(),
                 "img\\knob.png");
    EXPECT_EQ(uiShape(root->getScheme()), "color:frame,size:margin");
    EXPECT_EQ(uiShape(root->getScripts()), "script:onLoad");
    EXPECT_EQ(uiShape(root->getDefinitions()), "define:count");
    // The "#" marks a hexadecimal number, so "#10" is 16.
    EXPECT_EQ(static_cast<UIDefineElement*>(root->getDefinitions()->getChild(0))->getValue(), 16);
    UIElement* main = r.description->findTemplate("main");
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(uiShape(main), "row:");
    // Inside templates a variant is kept as an element of the tree.
    EXPECT_EQ(uiShape(main->getChild(0)), "button:ok,variant:X");
    EXPECT_EQ(uiShape(main->getChild(0)->getChild(1)), "knob:");
    // The section elements of the document are not kept: the root holds one of each.
    EXPECT_EQ(root->countChildren(), 6);
}

TEST(UIDescriptionReader, TagsOutOfPlaceStopTheRead)
{
    struct Case
    {
        const char* document;
        // The line of the misplaced tag, counted from 1. In the second case two line ends come
        // before the bitmap, so it is 3.
        int32 line;
    };
    const Case cases[] = {
        {"<skin><resources>\n<color name=\"x\"/></resources></skin>", 2},
        {"<skin>\n\n<bitmap name=\"b\" path=\"p\"/></skin>", 3},
        {"<skin><header><color/></header></skin>", 1},
        {"<skin><scheme><bitmap name=\"b\" path=\"p\"/></scheme></skin>", 1},
        {"<skin><template name=\"t\"><bitmap name=\"b\" path=\"p\"/></template></skin>", 1},
        {"<skin><templates><row/></templates></skin>", 1},
        {"<skin><scripts><define/></scripts></skin>", 1},
        {"<skin><definitions><script/></definitions></skin>", 1},
        {"<skin><header><header/></header></skin>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        UIDescriptionReader reader(c.document, int32(std::strlen(c.document)));
        EXPECT_FALSE(reader.parse(nullptr));
        // A tag known to the reader but standing in the wrong place has its own error number,
        // distinct from the 1 that malformed text gives.
        EXPECT_EQ(reader.getError(), 5);
        EXPECT_STREQ(reader.getErrorText(), "Unexpected Tag!");
        CmCString line;
        reader.getLineText(line);
        EXPECT_STREQ(line.getText(), ("Line " + std::to_string(c.line)).c_str());
    }

    // The counterpart of the first case: the same "color" that stops the read in resources is
    // accepted in the scheme.
    UIReadResult r;
    uiRead(r, "<skin><scheme><color name=\"x\"/></scheme></skin>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(uiShape(r.root()->getScheme()), "color:x");
}

TEST(UIDescriptionReader, SectionMaskSkipsWholeSectionsWithoutErrors)
{
    // The color in resources would stop a full read as out of place. It passes here because the
    // content of a section outside the mask isn't judged at all.
    const char* document = "<skin><header><info name=\"i\"/></header>"
                           "<resources><color name=\"wrong-here\"/></resources>"
                           "<scheme><size name=\"margin\" value=\"3\"/></scheme>"
                           "<templates><template name=\"t\"><row/></template></templates>"
                           "<template name=\"u\"/></skin>";
    UIReadResult r;
    uiRead(r, document, nullptr, UIDescriptionReader::kHeaderSection);
    ASSERT_TRUE(r.ok) << r.errorText;
    UISkinElement* root = r.root();
    EXPECT_TRUE(root->hasHeader());
    EXPECT_FALSE(root->hasScheme());
    // Sections that are masked out leave no empty element behind, and the template at the end,
    // which stands outside a templates element, is skipped too.
    EXPECT_EQ(root->countChildren(), 1);
    EXPECT_EQ(uiShape(root->getHeader()), "info:i");
}

TEST(UIDescriptionReader, VariantsOutsideTemplatesAreEvaluatedWhileReading)
{
    // The two resource variants exclude each other, and the second holds a "color" that doesn't
    // belong in resources. Whether the document reads therefore depends on which condition is
    // true.
    const std::string document = "<skin><resources>"
                                 "<variant condition=\"big\"><bitmap name=\"large\" path=\"l\"/></variant>"
                                 "<variant condition=\"NOT big\"><bitmap name=\"small\" path=\"s\"/><color/></variant>"
                                 "</resources>"
                                 "<definitions><variant condition=\"big\"><define name=\"d\"/></variant></definitions>"
                                 "</skin>";
    UIWizard wizard;
    wizard.define("big");
    {
        UIReadResult r;
        uiRead(r, document, &wizard);
        ASSERT_TRUE(r.ok) << r.errorText; // the skipped content's out-of-place tag is no error
        // The variant itself leaves no element; its content is placed directly in the section,
        // unlike in templates.
        EXPECT_EQ(uiShape(r.root()->getResources()), "bitmap:large");
        EXPECT_EQ(uiShape(r.root()->getDefinitions()), "define:d");
    }
    // The same document now takes the "NOT big" side and meets the misplaced color.
    wizard.undefine("big");
    {
        UIReadResult r;
        uiRead(r, document, &wizard);
        EXPECT_FALSE(r.ok); // the true variant's "color" stands in resources
        EXPECT_EQ(r.error, 5);
    }
    {
        // Without a skin manager every condition holds.
        UIReadResult r;
        uiRead(r, "<skin><resources><variant condition=\"never\"><bitmap name=\"b\" path=\"p\"/></variant>"
                  "</resources></skin>");
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(uiShape(r.root()->getResources()), "bitmap:b");
    }
}

TEST(UIDescriptionReader, EmptyVariantBetweenBitmapsChangesNothing)
{
    UIOptionsScope options(0);
    UIReadResult r;
    // The variant closes without having had content. If its end were matched to the wrong element,
    // the second bitmap, the scheme or the template would land in the wrong place, which the three
    // checks below would show.
    uiRead(r, "<skin><resources><bitmap name=\"one\" path=\"1\"/><variant condition=\"x\"/>"
              "<bitmap name=\"two\" path=\"2\"/></resources>"
              "<scheme><color name=\"c\"/></scheme><template name=\"t\"><view/></template></skin>");
    ASSERT_TRUE(r.ok) << r.errorText;
    EXPECT_EQ(uiShape(r.root()->getResources()), "bitmap:one,bitmap:two");
    EXPECT_EQ(uiShape(r.root()->getScheme()), "color:c");
    EXPECT_EQ(uiShape(r.root()->getTemplates()), "template:t");
}

TEST(UIDescriptionReader, UnknownAndInvalidElementsAreDroppedWithTheirContent)
{
    UIOptionsScope options(0);
    UIReadResult r;
    // Mixes unknown tags, elements lacking a needed attribute and elements outside their parent.
    // Several contain a "color", which would be an error in resources but must go unnoticed inside
    // a dropped element.
    uiRead(r, "<skin><resources>"
              "<gizmo><color/><bitmap name=\"inside-unknown\" path=\"p\"/></gizmo>"
              "<fontresource name=\"f\"><color/></fontresource>"
              "<bitmap name=\"no-path\"><color/></bitmap>"
              "<filmstrip name=\"no-frames\" path=\"f\"/>"
              "<filmstrip name=\"frames\" path=\"f\" framecount=\"4\"/>"
              "<section name=\"empty-rect\" path=\"s\" rect=\"5,5,5,9\"/>"
              "<section name=\"sized\" path=\"s\" size=\"10,20,30,40\"/>"
              "<area name=\"loose\" bitmap=\"b\"><bitmap name=\"lost\" path=\"p\"/></area>"
              "<customitem name=\"stray\"/>"
              "</resources>"
              "<scheme><font/><font face=\"Arial\"/><font name=\"label\"/></scheme>"
              "<template name=\"t\"><control name=\"no-class\"/><control class=\"\"/>"
              "<extensible base=\"b\" extension=\"e\"/><extensible base=\"b\" extension=\"e\" style=\"left\"/>"
              "</template></skin>");
    ASSERT_TRUE(r.ok) << r.errorText;
    // What falls away: the unknown gizmo, the fontresource, the bitmap without path, the filmstrip
    // without framecount, the section whose left and right edges are both 5, and the area and
    // customitem outside a parent of their own.
    EXPECT_EQ(uiShape(r.root()->getResources()), "filmstrip:frames,section:sized");
    const int32* rect = static_cast<UISectionElement*>(r.root()->getResources()->getChild(1))->getRect();
    // The size gives left, top, width and height, while the element stores edges: 10 + 30 = 40 on
    // the right and 20 + 60 - 20 = 60 at the bottom.
    EXPECT_EQ(rect[2], 40);
    EXPECT_EQ(rect[3], 60);
    // The document gives no interval, so this is the default.
    EXPECT_EQ(static_cast<UIFilmstripElement*>(r.root()->getResources()->getChild(0))->getInterval(), 100);
    EXPECT_EQ(uiShape(r.root()->getScheme()), "font:,font:label");
    // A control without a class attribute is dropped, but one with an empty class is kept. Of the
    // two extensibles, one remains.
    EXPECT_EQ(uiShape(r.description->findTemplate("t")), "control:,extensible:");
}

TEST(UIDescriptionReader, ScriptTextIsNormalisedAndOtherTextDropped)
{
    UIReadResult r;
    // Each part tests one rule: the line end with the tabs after it shrinks to one line end, known
    // references are resolved, and the unknown "&bogus;" and the unfinished "&lt" stay as written.
    uiRead(r, "<skin><scripts><script name=\"s\">\n   if (a &lt; b)\r\n\t\treturn &amp;x;&bogus; &lt\n</script></scripts>"
              "<template name=\"t\"><view name=\"v\">dropped text</view></template></skin>");
    ASSERT_TRUE(r.ok) << r.errorText;
    UIElement* script = r.root()->getScripts()->getChild(0);
    // Line ends and blanks before the first text are no character data for the parser.
    EXPECT_STREQ(script->getText(), "if (a < b)\nreturn &x;&bogus; &lt\n");
    UIElement* view = r.description->findTemplate("t")->getChild(0);
    // The text of a view isn't stored as an empty string; there is none, so code that uses getText
    // has to expect null.
    EXPECT_EQ(view->getText(), nullptr);
}

TEST(UIDescriptionReader, LongScriptTextIsNormalisedWhole)
{
    // Lines of 16 bytes, each with blanks to drop and a reference to resolve, past several of the
    // parser's pieces; every padding moves the pieces' edges to another place in a line.
    for (int32 padding = 0; padding < 16; ++padding) {
        SCOPED_TRACE(padding);
        std::string raw(size_t(padding), 'y');
        std::string expected = raw;
        for (int32 line = 0; line < 700; ++line) {
            // Four digits and the terminator take five of the eight bytes; the highest number is
            // 0699.
            char number[8];
            std::snprintf(number, sizeof number, "%04d", line);
            // Twelve bytes before the number and four digits make the 16 bytes of a line, so 700
            // lines come to 11200 bytes. The sixteen paddings shift them through each position
            // within a line.
            raw += std::string("\n\t  a&amp;b ") + number;
            // Built beside the raw text by the rules under test: tab and blanks after the line end
            // go, and the reference becomes a single "&".
            expected += std::string("\na&b ") + number;
        }
        UIReadResult r;
        uiRead(r, "<skin><scripts><script name=\"s\">" + raw + "</script></scripts></skin>");
        ASSERT_TRUE(r.ok) << r.errorText;
        const char* text = r.root()->getScripts()->getChild(0)->getText();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), padding > 0 ? expected : expected.substr(1)) << "blanks and line ends before the first text are no character data";
    }
}

TEST(UIDescriptionReader, NormalizeXmlText)
{
    struct Case
    {
        // Two bits, as the cases show: 1 turns a line end into a blank instead of keeping it, and
        // 2 resolves references. With both, a line end followed by a tab gives one blank, as in
        // the last case.
        uint32 options;
        const char* in;
        const char* out;
    };
    // A reference is replaced when it is a known name or a character number and ends in a
    // semicolon: "&#65;&#x42;" gives "AB", from decimal 65 and hexadecimal 42. Anything else
    // starting with "&" is copied unchanged.
    const Case cases[] = {
        {0, "  a\n  b", "a\nb"},
        {0, "a\r\nb\n\rc", "a\nb\nc"},
        {0, "a\n\nb", "a\nb"}, // one following line-end character is taken with the first
        {1, "a\r\n  b", "a b"},
        {2, "&lt;&gt;&amp;&quot;", "<>&\""},
        {0, "&lt;", "&lt;"},
        {2, "&lt", "&lt"},
        {2, "&verylongname;", "&verylongname;"},
        {2, "& lt;", "& lt;"},
        {2, "&#65;&#x42;", "AB"},
        {2, "x&unknown;", "x&unknown;"},
        {3, "\t&lt;\n\t&gt;", "< >"},
    };
    for (const Case& c : cases) {
        char out[64];
        int32 n = UIDescriptionReader::normalizeXmlText(c.options, c.in, int32(std::strlen(c.in)), out);
        // The comparison uses the returned length and doesn't count on a terminator in the output.
        EXPECT_EQ(std::string(out, n), c.out) << c.in;
    }
    char out[8];
    EXPECT_EQ(UIDescriptionReader::normalizeXmlText(2, "abcdef", 3, out), 3); // nothing beyond the length
    EXPECT_EQ(std::string(out, 3), "abc");
    // A null text counts as empty, even with a length of 3.
    EXPECT_EQ(UIDescriptionReader::normalizeXmlText(2, nullptr, 3, out), 0);
}

TEST(UIDescriptionReader, CommentsBecomeElementsWhenDelivered)
{
    const std::string document = "<skin><!-- top --><resources><!-- res --><bitmap name=\"b\" path=\"p\"><!-- in --></bitmap>"
                                 "</resources><scheme><!-- sch --></scheme></skin>";
    {
        UIOptionsScope options(kUIDeliverComments);
        UIReadResult r;
        uiRead(r, document);
        ASSERT_TRUE(r.ok) << r.errorText;
        // A comment's text becomes the element's name with its blanks kept. The first 14
        // characters are exactly "comment: top ,"; cutting there leaves the sections that follow
        // out of the comparison.
        EXPECT_EQ(uiShape(r.root()).substr(0, 14), "comment: top ,");
        EXPECT_EQ(uiShape(r.root()->getResources()), "comment: res ,bitmap:b");
        // A comment inside an element becomes that element's child and not its neighbour.
        EXPECT_EQ(uiShape(r.root()->getResources()->getChild(1)), "comment: in ");
        EXPECT_EQ(uiShape(r.root()->getScheme()), "comment: sch ");
    }
    {
        UIOptionsScope options(0);
        UIReadResult r;
        uiRead(r, document);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(uiShape(r.root()->getResources()), "bitmap:b");
    }
}

TEST(UIDescriptionReader, TheSchemeSectionIsReadWithoutChangingTheDefaultScheme)
{
    const std::string document = "<skin><scheme><size name=\"buttonheight\" value=\"31\"/><size name=\"tabwidth\"/>"
                                 "<size name=\"unknown\" value=\"5\"/></scheme></skin>";
    {
        UIReadResult r;
        uiRead(r, document); // no default scheme
        ASSERT_TRUE(r.ok);
    }
    // The default scheme is shared by the whole program, so the earlier one is kept here to be put
    // back at the end.
    UScheme* saved = UScheme::getDefault();
    UScheme* scheme = new UScheme();
    UScheme::setDefault(scheme);
    // Both values differ from what the document says: 77 can reach the description only from this
    // scheme, and 20 would turn into 31 if reading changed the scheme.
    scheme->setMetric(UScheme::metricIndexOf("tabwidth"), 77);
    scheme->setMetric(UScheme::metricIndexOf("buttonheight"), 20);
    {
        UIReadResult r;
        uiRead(r, document);
        ASSERT_TRUE(r.ok);
        EXPECT_FALSE(scheme->isSkinDefined()) << "the loader applies a description read whole";
        EXPECT_EQ(scheme->getMetric(UScheme::metricIndexOf("buttonheight")), 20);
        // A size without value takes the current scheme's metric of its name.
        EXPECT_EQ(static_cast<UISizeElement*>(r.root()->getScheme()->getChild(1))->getValue(), 77);
    }
    // Put back before the release, so the default no longer refers to the test's scheme when that
    // reference is given up.
    UScheme::setDefault(saved);
    scheme->decRef();
}

TEST(UIDescriptionReader, SortedSectionsAndTheTemplatesElementAfterATemplate)
{
    UIOptionsScope options(kUISortedSections | kUIDeliverComments);
    UIReadResult r;
    // The templates stand directly in the skin and not in a templates element, and in the wrong
    // order, with a comment after them.
    uiRead(r, "<skin><template name=\"zz\"/><template name=\"aa\"><view/></template><!-- after -->"
              "<resources><bitmap name=\"m\" path=\"p\"/><cursor name=\"c\" path=\"p\"/>"
              "<customsettings name=\"a\"/></resources></skin>");
    ASSERT_TRUE(r.ok) << r.errorText;
    // Both templates are gathered in one section and sorted by name, while the comment stays
    // behind them and joins that section too.
    EXPECT_EQ(uiShape(r.root()->getTemplates()), "template:aa,template:zz,comment: after ");
    // The order goes by name (a, c, m) and not by tag, which would put the bitmap first.
    EXPECT_EQ(uiShape(r.root()->getResources()), "customsettings:a,cursor:c,bitmap:m");
}

TEST(UIDescriptionReader, TakeHandsTheDescriptionOverOnce)
{
    const char* text = "<skin><template name=\"t\"><view/></template></skin>";
    UIDescriptionReader reader(text, int32(std::strlen(text)));
    ASSERT_TRUE(reader.parse(nullptr));
    UIDescription* description = reader.take(true);
    ASSERT_NE(description, nullptr);
    // A count of 1 means the reader has given up its own reference and the caller is the sole
    // owner.
    EXPECT_EQ(description->getRefCount(), 1);
    // A second take gives null, so the same description can't be handed out twice.
    EXPECT_EQ(reader.take(false), nullptr);
    description->decRef();
}

TEST(UIDescriptionReader, MalformedDocumentsStopWithTheParsersErrors)
{
    struct Case
    {
        const char* document;
        int32 error;
    };
    // In order: elements left open, a closing tag that doesn't match, an attribute value without
    // its closing quote, and a tag that begins inside another.
    const Case cases[] = {
        {"<skin><resources>", 3},
        {"<skin><resources></skin>", 1},
        {"<skin><bitmap name=\"x></skin>", 1},
        {"<skin><header><info name=\"a\" <info/></header></skin>", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        UIReadResult r;
        uiRead(r, c.document);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error, 0);
        // Even a refused document yields a description, so a caller has to look at the result of
        // parse and can't take a non-null description for success.
        ASSERT_NE(r.description, nullptr);
    }
    UIReadResult empty;
    uiRead(empty, "");
    // An empty text is not an error; it reads as a skin without content.
    EXPECT_TRUE(empty.ok);
}

TEST(UIDescriptionReader, NothingButBlanksAndCommentsMayFollowTheSkinElement)
{
    struct Case
    {
        const char* document;
        bool ok;
    };
    // After the skin element's end, blanks, comments and processing instructions are accepted, but
    // no text and no second element. Without a skin element, sections and templates may follow one
    // another at the top level, though text between them is still refused.
    const Case cases[] = {
        {"<skin></skin></skin>", false},
        {"<skin></skin>trailing", false},
        {"<skin></skin>\r\n<skin></skin>", false},
        {"<skin/><templates/>", false},
        {"<header/><skin></skin>", false},
        {"text<skin></skin>", false},
        {"<skin></skin> \r\n\t<!-- done --> <?pi?>\r\n", true},
        // The writer's form: sections and templates at the top level.
        {"<header><info name=\"a\" value=\"1\"/></header>\r\n<template name=\"t\"/>\r\n<template name=\"u\"/>", true},
        {"<template name=\"t\"/>\r\nx\r\n<template name=\"u\"/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        UIReadResult r;
        uiRead(r, c.document);
        EXPECT_EQ(r.ok, c.ok);
        if (!c.ok) {
            EXPECT_EQ(r.error, 1) << "malformed";
        }
    }
}

namespace {

// Translation files served from memory.
class UITestFileSystem : public FFileSystem
{
    CM_CLASS_UNREGISTERED(UITestFileSystem, FFileSystem)
public:
    // Counts streams that were handed out; a request for a missing file returns null and isn't
    // counted.
    int32 opened = 0;
    int32 closed = 0;

    // A file without content counts as missing here, and its size is then 0.
    int64 getFileSize(FPath* path) override { return contentOf(path).empty() ? 0 : int64(contentOf(path).size()); }
    FStream* openStream(FPath* path, int32, int32*) override
    {
        std::string content = contentOf(path);
        if (content.empty())
            return nullptr;
        ++opened;
        // The stream starts with one reference, which passes to the caller and is given up in
        // closeStream.
        FMemoryStream* stream = new FMemoryStream();
        stream->write(content.data(), int64(content.size()));
        // The write left the position at the end; a reader would otherwise find nothing.
        stream->seek(0, 0);
        return stream;
    }
    bool closeStream(FStream* stream) override
    {
        ++closed;
        stream->decRef();
        return true;
    }

private:
    static std::string contentOf(FPath* path)
    {
        CmCString full;
        path->getFullPath(full);
        // The one file there is. The documents write "lang/de.xml", but the path arrives with a
        // backslash, so that is the form to compare with.
        return full == "lang\\de.xml" ? "<Strings/>" : "";
    }
};

// The translator calls a plain function that can't carry state of its own, so what it was given is
// collected in this shared string.
std::string& uiLoadedTranslations()
{
    static std::string text;
    return text;
}

bool uiTestTranslationLoader(const char* text, int32 length, bool takeLanguageNames)
{
    // The mark after each text makes the calls countable and shows the flag: "<Strings/>|" is
    // exactly one call with takeLanguageNames true, while "?" would stand for false.
    uiLoadedTranslations().append(text, length).append(takeLanguageNames ? "|" : "?");
    return true;
}

const CmTranslationFunctions kUITestTranslation = {nullptr, nullptr, uiTestTranslationLoader};

} // namespace

// Reads the skin text with the file system and gives the description to `check`, with the test's
// translator installed (and the one before given back afterwards).
template <typename Check>
void readSkinHeader(const std::string& text, FFileSystem* files, Check check)
{
    struct Installed
    {
        // Installing returns the table that was active before. The destructor puts it back, also
        // when the ASSERT below leaves the function early.
        const CmTranslationFunctions* previous = CmTranslation::install(&kUITestTranslation);
        ~Installed() { CmTranslation::install(previous); }
    } installed;
    // The string outlives a test, so text collected by an earlier one has to go first.
    uiLoadedTranslations().clear();
    auto stream = cmNew<FMemoryStream>();
    stream->write(text.data(), int64(text.size()));
    stream->seek(0, 0);
    // Reads from a stream and not from memory, together with the file system the description will
    // later use for its translation files.
    UIDescriptionReader reader(stream, files);
    // If this fails, the function returns without calling the check; the callers' counts of opened
    // files after the call then fail as well.
    ASSERT_TRUE(reader.parse(nullptr));
    UIDescription* description = reader.take(false);
    check(description);
    description->decRef();
}

TEST(UIDescriptionReader, HeaderTranslationsReachTheTranslatorOnlyWhenTheDescriptionIsApplied)
{
    auto files = cmNew<UITestFileSystem>();
    readSkinHeader("<skin><header><translations file=\"lang/de.xml\"/><info name=\"a\"/>"
                   "<translations file=\"lang/missing.xml\"/><translations file=\"lang/de.xml\"/></header>"
                   "</skin>",
                   files, [&](UIDescription* description) {
                       // The file system given to the reader is passed on to the description,
                       // which needs it later to open the translations.
                       EXPECT_EQ(description->getFileSystem(), files.get());
                       CmArray paths(0, 10);
                       paths.setOwnership(1);
                       // Collecting lists the entries as written, including the missing file and
                       // the one named twice.
                       EXPECT_EQ(description->collectTranslations(&paths), 3);
                       EXPECT_EQ(uiLoadedTranslations(), "") << "reading a skin changes no text of the program";
                       // Neither parsing nor collecting has touched a file so far; the opening
                       // happens in applyToProgram.
                       EXPECT_EQ(files->opened, 0);
                       // Applied, each file it names goes to the translator once.
                       description->applyToProgram(false);
                       // Of the three entries the missing one yields no stream and the repeated
                       // one is loaded once, so one text with one mark remains.
                       EXPECT_EQ(uiLoadedTranslations(), "<Strings/>|");
                   });
    EXPECT_EQ(files->opened, 1);
    EXPECT_EQ(files->closed, 1);
}

namespace {

// Translation files whose streams claim lengths of their own: one claims 2 GB, one cannot tell its
// length and never ends, one holds a small text.
class UIClaimingFileSystem : public FFileSystem
{
    CM_CLASS_UNREGISTERED(UIClaimingFileSystem, FFileSystem)
public:
    // Also counts the two streams that are too long to be used, so the test can compare it with
    // the number closed.
    int32 opened = 0;
    int32 closed = 0;

    FStream* openStream(FPath* path, int32, int32*) override
    {
        CmCString full;
        path->getFullPath(full);
        FStream* stream = nullptr;
        // Compared with backslashes, as the full path comes in that form whatever the document
        // wrote.
        if (full == "lang\\huge.xml")
            stream = new streamtest::ClaimingStream(2000000000, 2000000000, -1);
        else if (full == "lang\\endless.xml")
            stream = new streamtest::ClaimingStream(-1, INT64_MAX, -1);
        else if (full == "lang\\de.xml")
            stream = new FMemoryStream();
        if (!stream)
            return nullptr;
        if (full == "lang\\de.xml") {
            // Ten is the length of "<Strings/>" without a terminator. The two claiming streams get
            // no content written to them.
            stream->write("<Strings/>", 10);
            stream->seek(0, 0);
        }
        ++opened;
        return stream;
    }
    bool closeStream(FStream* stream) override
    {
        ++closed;
        stream->decRef();
        return true;
    }
};

} // namespace

// A skin's translation files are read within what is left of their budget: a file past it is passed over
// without being read whole, the files after it still count, and every file opened is closed again.
TEST(UIDescriptionReader, HeaderTranslationsPastTheirBudgetArePassedOver)
{
    // The usable file comes last in the document, so its text shows that the two before it neither
    // ended the loading nor used up the budget.
    auto files = cmNew<UIClaimingFileSystem>();
    readSkinHeader("<skin><header><translations file=\"lang/huge.xml\"/>"
                   "<translations file=\"lang/endless.xml\"/><translations file=\"lang/de.xml\"/>"
                   "</header></skin>",
                   files, [](UIDescription* description) {
                       // Trusting the claimed 2 GB for an allocation could end in an exception,
                       // and reading the endless stream to its end would not return.
                       EXPECT_NO_THROW(description->applyToProgram(false));
                       EXPECT_EQ(uiLoadedTranslations(), "<Strings/>|");
                   });
    // The oversized files are opened as well, since their length is judged on the open stream.
    // Passing one over must still close it, hence three of both.
    EXPECT_EQ(files->opened, 3);
    EXPECT_EQ(files->closed, 3);
}
