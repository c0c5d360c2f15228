// Schemes from skins: a small skin of our own whose scheme differs from the default, applied to the
// default scheme; skins that fail to load; the scheme written back into a description; the fonts of font
// elements.
#include "core/CmRef.h"
#include "ui/platform/drawing/UFontDesc.h"
#include "ui/platform/drawing/UFontTable.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The test skin's scheme: two colour keys, a named colour given twice, two metrics, one font key that a
// portable family resolves, one whose face nothing resolves, and names that are no keys.
const char* const kTestSkinScheme = "<scheme>"
                                    "<color name=\"buttonface\" value=\"#102030\"/>"
                                    "<color name=\"select\" value=\"#A0B0C0\"/>"
                                    "<color name=\"datafielddefault\" value=\"#010203\"/>"
                                    "<color name=\"datafielddefault\" value=\"#040506\"/>"
                                    "<size name=\"margin\" value=\"5\"/>"
                                    "<size name=\"buttonheight\" value=\"27\"/>"
                                    "<size name=\"nosuchmetric\" value=\"99\"/>"
                                    "<font name=\"label\" face=\"NoSuchFace, Geneva\" size=\"15\" style=\"bold\"/>"
                                    "<font name=\"data\" face=\"NoSuchFaceAtAll\" size=\"30\"/>"
                                    "<font name=\"nosuchfont\" face=\"Courier\" size=\"30\"/>"
                                    "</scheme>";

// Makes a fresh default scheme for one test and puts the previous one back afterwards.
class SchemeSkinTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved = UScheme::getDefault();
        scheme = CmRef<UScheme>::adopt(new UScheme());
        scheme->initColors();
        scheme->initFonts();
        UScheme::setDefault(scheme);
    }
    void TearDown() override { UScheme::setDefault(saved); }

    // Parses a document and, read whole, applies its scheme as a loader does; answers whether it was read.
    static bool read(const std::string& text, CmRef<UIDescription>* out = nullptr)
    {
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        bool ok = reader.parse(nullptr);
        auto description = CmRef<UIDescription>::adopt(reader.take(false));
        if (ok)
            description->applySchemeToDefault(false);
        if (out)
            *out = description;
        return ok;
    }

    CmRef<UScheme> saved;
    CmRef<UScheme> scheme;
};

} // namespace

TEST_F(SchemeSkinTest, TheSkinSchemeReplacesKeysAddsNamedColorsAndKeepsWhatItCannotResolve)
{
    const UFont defaultData = scheme->getFont(UScheme::kFontData);
    const int32 tabWidth = scheme->getMetric(UScheme::kMetricTabWidth);
    ASSERT_TRUE(read(std::string("<skin>") + kTestSkinScheme + "</skin>"));

    EXPECT_TRUE(scheme->isSkinDefined());
    struct ColorCase
    {
        int32 key;
        uint32 rgb;
    };
    for (const ColorCase& c : {ColorCase{UScheme::kColorButtonFace, 0x102030u}, ColorCase{UScheme::kColorSelect, 0xA0B0C0u}}) {
        EXPECT_EQ(scheme->getPen(c.key).getColor().getRGB(), c.rgb) << UScheme::colorName(c.key);
        EXPECT_EQ(scheme->getBrush(c.key).getColor().getRGB(), c.rgb) << UScheme::colorName(c.key);
    }
    // A name that is no key becomes one named colour with the later value.
    EXPECT_EQ(scheme->countNamedColors(), 1);
    UColor named;
    ASSERT_TRUE(scheme->findColor("datafielddefault", named));
    EXPECT_EQ(named.getRGB(), 0x040506u);

    EXPECT_EQ(scheme->getMetric(UScheme::kMetricMargin), 5);
    EXPECT_EQ(scheme->getMetric(UScheme::kMetricButtonHeight), 27);
    EXPECT_EQ(scheme->getMetric(UScheme::kMetricTabWidth), tabWidth);

    const UFont& label = scheme->getFont(UScheme::kFontLabel);
    EXPECT_STREQ(label.getFaceName(), UFont(UFont::kGeneva, 12).getFaceName());
    EXPECT_EQ(label.getSize(), 15);
    EXPECT_EQ(label.getStyle(), UFont::kBold);
    // A face that neither the font table nor a portable family knows leaves the font as it was.
    EXPECT_EQ(scheme->getFont(UScheme::kFontData).getSize(), defaultData.getSize());
    EXPECT_EQ(scheme->getFont(UScheme::kFontData).getFaceName(), defaultData.getFaceName());
}

TEST_F(SchemeSkinTest, ASkinThatFailsToLoadLeavesTheSchemeUntouched)
{
    const uint32 face = scheme->getColor(UScheme::kColorButtonFace).getRGB();
    const int32 margin = scheme->getMetric(UScheme::kMetricMargin);
    const std::string broken[] = {
        // Cut off after the scheme section.
        std::string("<skin>") + kTestSkinScheme + "<templates>",
        // A tag after the scheme that is malformed.
        std::string("<skin>") + kTestSkinScheme + "<resources><bitmap name=\"a\" path=\"a.bmp\"</resources></skin>",
        // A resource after the scheme that reaches outside the skin.
        std::string("<skin>") + kTestSkinScheme + "<resources><bitmap name=\"a\" path=\"../a.bmp\"/></resources></skin>",
    };
    for (const std::string& text : broken) {
        EXPECT_FALSE(read(text)) << text;
        EXPECT_FALSE(scheme->isSkinDefined()) << text;
        EXPECT_EQ(scheme->getColor(UScheme::kColorButtonFace).getRGB(), face) << text;
        EXPECT_EQ(scheme->getMetric(UScheme::kMetricMargin), margin) << text;
        EXPECT_EQ(scheme->countNamedColors(), 0) << text;
    }
}

TEST_F(SchemeSkinTest, AnExportedSchemeReadsBackIntoAnEqualScheme)
{
    CmRef<UIDescription> description;
    ASSERT_TRUE(read(std::string("<skin>") + kTestSkinScheme + "</skin>", &description));
    scheme->setMetric(UScheme::kMetricTabOverlap, 4);
    // A face the font table knows, so that the font reads back.
    ASSERT_GT(UFontTable::getInstance().getFontCount(), 0);
    scheme->setFont(UScheme::kFontLabel, UFont(uint16(0), UFontTable::getInstance().getFont(0)->getFaceName(), 15,
                                               UFont::kBold));

    // Exported twice: the second export replaces the first; named colours stay in the section as they were
    // (only keys are exported).
    description->exportScheme(nullptr);
    description->exportScheme(scheme);
    UIElement* section = description->getRoot()->getScheme();
    int32 colors = 0, sizes = 0, fonts = 0;
    for (int32 i = 0; i < section->countChildren(); ++i) {
        int32 type = section->getChild(i)->getType();
        colors += type == UIColorElement::kType;
        sizes += type == UISizeElement::kType;
        fonts += type == UIFontElement::kType;
    }
    EXPECT_EQ(colors, UScheme::kColorCount);
    EXPECT_EQ(sizes, UScheme::kMetricCount);
    EXPECT_EQ(fonts, UScheme::kFontCount);

    auto copy = CmRef<UScheme>::adopt(new UScheme());
    copy->applyElement(section);
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        EXPECT_EQ(copy->getColor(i).getRGB(), scheme->getColor(i).getRGB()) << UScheme::colorName(i);
    for (int32 i = 0; i < UScheme::kMetricCount; ++i)
        EXPECT_EQ(copy->getMetric(i), scheme->getMetric(i)) << UScheme::metricName(i);
    // A font whose face the table knows comes back; those without a face keep their default.
    const UFont& label = copy->getFont(UScheme::kFontLabel);
    EXPECT_STREQ(label.getFaceName(), scheme->getFont(UScheme::kFontLabel).getFaceName());
    EXPECT_EQ(label.getSize(), 15);
    EXPECT_EQ(label.getStyle(), UFont::kBold);
    EXPECT_EQ(copy->countNamedColors(), 0);
}

TEST_F(SchemeSkinTest, FontElementsResolveFromTheTableAFamilyOrTheScheme)
{
    const UFontTable& table = UFontTable::getInstance();
    ASSERT_GT(table.getFontCount(), 0);
    const std::string tableFace = table.getFont(0)->getFaceName();
    scheme->setFont(UScheme::kFontSmallLabel, UFont(UFont::kGeneva, 11, UFont::kItalic));

    struct Case
    {
        std::string element; // a font element around an empty view element
        bool made;
        const char* face;    // null: compare with the table's first face
        int32 size;
        uint16 style;
        uint32 rgb;
    };
    const Case cases[] = {
        // The first comma-separated face the font table knows, with the element's values.
        {"<font face=\" NoSuchFace , " + tableFace + "\" size=\"13\" style=\"italic\" color=\"#FF0000\">", true,
         nullptr, 13, UFont::kItalic, 0xFF0000u},
        // A portable family name.
        {"<font face=\"NoSuchFace,Geneva\" size=\"10\">", true, "Arial", 10, 0, 0u},
        // A scheme font key: the scheme's font, the element's colour and style replacing its own.
        {"<font name=\"smalllabel\" color=\"#00FF00\">", true, "Arial", 11, UFont::kItalic, 0x00FF00u},
        {"<font name=\"smalllabel\" style=\"bold\">", true, "Arial", 11, UFont::kBold, 0u},
        // Nothing resolves.
        {"<font name=\"nosuchfont\" face=\"NoSuchFace\">", false, nullptr, 0, 0, 0u},
    };
    for (const Case& c : cases) {
        CmRef<UIDescription> description;
        ASSERT_TRUE(read("<skin><templates><template name=\"t\">" + c.element +
                             "<view name=\"v\"/></font></template></templates></skin>",
                         &description))
            << c.element;
        UIElement* view = description->getRoot()->getTemplates()->getChild(0)->findView("v");
        ASSERT_NE(view, nullptr) << c.element;
        UFont font(UFont::kSymbol, 99);
        EXPECT_EQ(view->getFont(font), c.made) << c.element;
        if (!c.made) {
            EXPECT_EQ(font.getSize(), 99) << c.element; // untouched
            continue;
        }
        EXPECT_STREQ(font.getFaceName(), c.face ? c.face : tableFace.c_str()) << c.element;
        EXPECT_EQ(font.getSize(), c.size) << c.element;
        EXPECT_EQ(font.getStyle(), c.style) << c.element;
        EXPECT_EQ(font.getColor().getRGB(), c.rgb) << c.element;
    }
    // Without an enclosing font element there is no font.
    CmRef<UIDescription> plain;
    ASSERT_TRUE(read("<skin><templates><template name=\"t\"><view name=\"v\"/></template></templates></skin>", &plain));
    UFont font;
    EXPECT_FALSE(plain->getRoot()->getTemplates()->getChild(0)->findView("v")->getFont(font));
}

TEST(UIElementCollect, ChildrenByTypeAndNamePrefix)
{
    UIElement container;
    const char* names[] = {"layoutA", "layoutB", "other", "layout"};
    for (const char* name : names)
        container.addChild(new UISizeElement(name));
    container.addChild(new UIColorElement("layoutC"));

    struct Case
    {
        int32 type;
        const char* prefix;
        const char* expected;
    };
    const Case cases[] = {
        {0, "ignored", "layoutA,layoutB,other,layout,layoutC"},
        {UISizeElement::kType, "layout", "layoutA,layoutB,layout"},
        {UISizeElement::kType, "", "layoutA,layoutB,other,layout"},
        {UISizeElement::kType, "Layout", ""},
        {UIColorElement::kType, "lay", "layoutC"},
    };
    for (const Case& c : cases) {
        UIElementArray list;
        UIElement::collectChildren(list, &container, c.prefix, c.type);
        std::string shape;
        for (int32 i = 0; i < list.getCount(); ++i)
            shape += std::string(i ? "," : "") + (*list.at(i))->getName().text();
        EXPECT_EQ(shape, c.expected) << c.type << " " << c.prefix;
    }
    UIElementArray none;
    UIElement::collectChildren(none, nullptr, "", 0);
    EXPECT_EQ(none.getCount(), 0);
}
