// Bitmap fonts of a skin description: made once from the bitmap resource their element names, with the
// element's character widths and fallback font.
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace bitmapfontskintest {

// Holds the in-memory file system the descriptions read from. Its one bitmap is 40 by 30, and the
// cell sizes expected below are divisions of those two numbers.
class UIDescriptionBitmapFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        // Stored with a backslash although the skin text writes a slash: the path is looked up in
        // the backslash form, so a key with a slash would not be found.
        files->files["img\\digits.bmp"] = bmpFile(40, 30);
    }
    CmRef<UIDescription> read(const std::string& fonts)
    {
        return readResources("<bitmap name=\"sheet\" path=\"img/digits.bmp\"/>" + fonts, files.get());
    }

    CmRef<UIMemoryFileSystem> files;
};

} // namespace bitmapfontskintest

using namespace bitmapfontskintest;

TEST_F(UIDescriptionBitmapFonts, MadeOnceFromTheNamedBitmap)
{
    CmRef<UIDescription> description =
        read("<bitmapfont name=\"digits\" bitmap=\"sheet\" chars=\"0123456789\" columns=\"10\"/>"
             "<bitmapfont name=\"fixed\" bitmap=\"sheet\" chars=\"0123456789\" columns=\"5\" givenwidth=\"3\"/>"
             "<bitmapfont name=\"nosheet\" bitmap=\"missing\" chars=\"0\"/>"
             "<bitmapfont name=\"nobitmap\" chars=\"0\"/>");
    UBitmapFont* font = description->getBitmapFont("digits");
    ASSERT_NE(font, nullptr);
    // Ten characters in ten columns fill a single row, so a cell is 40 / 10 = 4 wide and takes the
    // full height of 30.
    EXPECT_EQ(font->getCellWidth(), 4);
    EXPECT_EQ(font->getCellHeight(), 30);
    EXPECT_EQ(font->getPosition('7'), 7);
    EXPECT_EQ(font->getPosition('A'), UBitmapFont::kNoCell);
    EXPECT_EQ(description->getBitmapFont("digits"), font);
    EXPECT_EQ(font->getRefCount(), 1); // the element's reference only

    UBitmapFont* fixed = description->getBitmapFont("fixed");
    ASSERT_NE(fixed, nullptr);
    // Ten characters in five columns need two rows: 40 / 5 = 8 wide and 30 / 2 = 15 high. The
    // given width of 3 changes the character's width and leaves the cell as it is.
    EXPECT_EQ(fixed->getCellWidth(), 8);
    EXPECT_EQ(fixed->getCellHeight(), 15);
    EXPECT_EQ(fixed->getCharWidth('0'), 3);

    // Three ways to have no font: the bitmap attribute names no element, the attribute is absent,
    // or no font element has the name.
    for (const char* name : {"nosheet", "nobitmap", "unknown"})
        EXPECT_EQ(description->getBitmapFont(name), nullptr) << name;
    EXPECT_EQ(description->getBitmapFont(nullptr), nullptr);
}

// Whole widths, factors of the cell width (4) for values of at most 1 with a point; a value needs its
// separator, and the character after a separator is the next key, a blank too.
TEST_F(UIDescriptionBitmapFonts, CharacterWidthsFollowTheWidthText)
{
    CmRef<UIDescription> description =
        read("<bitmapfont name=\"digits\" bitmap=\"sheet\" chars=\"0123456789 \" columns=\"11\" givenwidth=\"4\""
             " charwidth=\"1=2,5=0.5;7=1.5,8=1.0, 9=3\"/>");
    UBitmapFont* font = description->getBitmapFont("digits");
    ASSERT_NE(font, nullptr);
    // Eleven columns in 40 pixels give 3, the remainder being dropped. The factors below rest on
    // it: 0.5 * 3 = 1.5 becomes 1 for '5', and 1.0 * 3 = 3 for '8'. The 1.5 of '7' is above 1, so
    // it is a width, cut to 1. The blank after the last comma stands where a key is expected, so
    // '9' and ' ' keep the given 4, as the unlisted '0' does.
    ASSERT_EQ(font->getCellWidth(), 3);
    struct Case
    {
        char character;
        uint16 width;
    } cases[] = {{'1', 2}, {'5', 1}, {'7', 1}, {'8', 3}, {'9', 4}, {' ', 4}, {'0', 4}};
    for (const Case& c : cases)
        EXPECT_EQ(font->getCharWidth(uint8(c.character)), c.width) << c.character;
}

TEST_F(UIDescriptionBitmapFonts, TheFallbackFontComesFromItsAttributesElseTheSystemFont)
{
    const std::string courier = UFont::familyName(UFont::kCourier);
    CmRef<UIDescription> description =
        read("<bitmapfont name=\"plain\" bitmap=\"sheet\" chars=\"0\"/>"
             "<bitmapfont name=\"given\" bitmap=\"sheet\" chars=\"0\" fallback=\" face:" + courier +
             " | size:17 \"/>");
    struct Case
    {
        const char* name;
        int32 size;
    } cases[] = {{"plain", 12}, {"given", 17}};
    for (const Case& c : cases) {
        UBitmapFont* font = description->getBitmapFont(c.name);
        ASSERT_NE(font, nullptr) << c.name;
        ASSERT_NE(font->getFont(), nullptr) << c.name;
        EXPECT_EQ(font->getFont()->getSize(), c.size) << c.name;
    }
    // Compared with a system font made here, so the test does not depend on what that family is
    // called on the machine.
    EXPECT_EQ(description->getBitmapFont("plain")->getFont()->getFamilyWord(),
              UFont(UFont::kSystem, 12).getFamilyWord());
}
