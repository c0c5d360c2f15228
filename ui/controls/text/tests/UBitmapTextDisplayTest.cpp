/*
 * Tests two displays that write a value's text in a bitmap font: one draws it upright, the other
 * renders it into an image turned by its style. The font's glyphs are solid 4 x 6 blocks, so the
 * bounds of the ink give the text's length and place exactly, though not which letters were drawn;
 * the letters are checked through strings. The upright display is measured on the canvas, the
 * turned one mostly in its image, which exists only once the control is attached to a window. The
 * second fixture extends the first and shares its font and text helpers.
 */
#include "core/CmRef.h"
#include "ui/controls/text/UBitmapRotateTextDisplay.h"
#include "ui/controls/text/UBitmapTextDisplay.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/BitmapControlTestSupport.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/bitmaps/UDIBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bitmaptextdisplaytest {

const uint32 kInk = 0xFF0000;

// Every glyph of the printable characters a 4 x 6 block of ink.
CmRef<UBitmapFont> blockFont()
{
    // The 64 x 36 sheet has room for 16 x 6 = 96 cells of 4 x 6 pixels. As it is ink throughout,
    // neighbouring glyphs leave no gap and n characters measure 4 * n pixels.
    auto sheet = drawtest::patternBitmap(64, 36, [](int32, int32) { return kInk; });
    return CmRef<UBitmapFont>::adopt(UBitmapFont::create(sheet.get(), "standard", 16, 0));
}

// The bounds of the pixels of a colour in a 32-bit bitmap; empty when there is none.
URect boundsOf(UDIBitmap* bitmap, uint32 rgb)
{
    // Right and bottom are exclusive: a single pixel at (4, 7) gives (4, 7, 5, 8).
    URect bounds;
    bool any = false;
    for (int32 y = 0; y < bitmap->getHeight(); ++y)
        for (int32 x = 0; x < bitmap->getWidth(); ++x) {
            // The bytes of a pixel lie in the order blue, green, red; the fourth is ignored, so an
            // alpha value cannot spoil the match.
            const uint8* p = bitmap->getRowFromTop(y) + 4 * x;
            if ((uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0]) != rgb)
                continue;
            // The first match sets the rectangle outright, so the result does not depend on how
            // join treats an empty one.
            if (!any)
                bounds.set(x, y, x + 1, y + 1);
            bounds.join(URect(x, y, x + 1, y + 1));
            any = true;
        }
    return bounds;
}

class UBitmapTextDisplayTest : public bitmaptest::BitmapControlFixture
{
protected:
    // The base fixture is set up first; the font is then made anew for each test, which keeps the
    // reference counts of one test out of the next.
    void SetUp() override
    {
        BitmapControlFixture::SetUp();
        font = blockFont();
    }
    // Callers often pass the result as a temporary that ends with the statement, so the display
    // must hold its own reference to the value.
    CmRef<UStringValue> text(const char* content)
    {
        auto value = CmRef<UStringValue>::adopt(new UStringValue());
        value->setString(content);
        return value;
    }
    UBitmapTextDisplay* display(UValue* value, int32 style = 0, int32 width = 100, int32 height = 20,
                                const char* title = nullptr)
    {
        UBitmapTextDisplay* d =
            place(new UBitmapTextDisplay(frameAt(width, height), style, value, font, title, 0));
        // Left alignment fixes the start of the text 4 pixels in, so the expected rectangles grow
        // only to the right with its length.
        d->setAlignment(UTextDisplay::kAlignLeft);
        return d;
    }

    CmRef<UBitmapFont> font;
};

} // namespace bitmaptextdisplaytest

using namespace bitmaptextdisplaytest;

// The candidates keep the characters before half - k and those from half + k on, with k growing.
// For 12 characters half is 6: k = 2 gives "ABCD...IJKL", 11 glyphs or 44 pixels, which needs a
// width of at least 45. The whole text, in contrast, may fill the field exactly, as 48 in 48
// shows. The answer is false only for the short text here; it stays true when no candidate fits.
TEST_F(UBitmapTextDisplayTest, ALongTextIsShortenedInTheMiddleToTheFirstCandidateThatFits)
{
    // Glyphs are 4 pixels wide; "..." is three of them.
    struct Case
    {
        const char* text;
        int32 width;
        bool answer;
        const char* shown;
    } cases[] = {
        {"ABCDEFG", 20, false, "ABCDEFG"},      // fewer than 8 characters stay
        {"ABCDEFGHIJKL", 48, true, "ABCDEFGHIJKL"}, // fits
        {"ABCDEFGHIJKL", 45, true, "ABCD...IJKL"},
        {"ABCDEFGHIJKL", 44, true, "ABC...JKL"}, // a candidate must be narrower than the field
        {"ABCDEFGHIJKL", 29, true, "AB...KL"},
        {"ABCDEFGHIJKL", 21, true, "A...L"},
        {"ABCDEFGHIJKL", 13, true, "..."},
        {"ABCDEFGHIJKL", 12, true, "ABCDEFGHIJKL"}, // nothing fits: the text stays whole
        {"ABCDEFGHI", 33, true, "AB...GHI"},    // 9 characters: half 4, the tail from index 6
        {"ABCDEFGHI", 32, true, "A...HI"},
    };
    UBitmapTextDisplay* d = display(text(""));
    for (const Case& c : cases) {
        // shortenText changes the string in place, so each case starts from a fresh copy.
        CmCString shown(c.text);
        EXPECT_EQ(c.answer, d->shortenText(shown, URect(0, 0, c.width, 10))) << c.text << " in " << c.width;
        EXPECT_STREQ(c.shown, shown.text()) << c.text << " in " << c.width;
    }
}

TEST_F(UBitmapTextDisplayTest, TheTextIsDrawnInTheBitmapFontWithItsUnit)
{
    // Five glyphs, the space before the unit included, are 20 pixels wide and end at 24; (20 - 6)
    // / 2 = 7 gives the top. The added 10 is the frame's origin on the canvas, which at() leaves
    // out.
    UBitmapTextDisplay* d = display(text("42"));
    d->setUnitText("dB");
    drawWhole(d);
    // "42 dB" left-aligned 4 pixels in, centred in the 20-pixel height.
    EXPECT_EQ(URect(10 + 4, 10 + 7, 10 + 24, 10 + 13), canvas.inked());
    EXPECT_EQ(kInk, at(4, 7));

    // "fit-string" shortens what is drawn: 12 characters in a field of 36 keep "AB...KL".
    canvas.clear(drawtest::kWhite);
    // "ABC...JKL" would take 36 pixels and is not narrower than 36, so the next candidate is
    // drawn: 7 glyphs, 28 pixels, from 4 to 32.
    drawWhole(display(text("ABCDEFGHIJKL"), UTextDisplay::kFitString, 36));
    EXPECT_EQ(URect(10 + 4, 10 + 7, 10 + 32, 10 + 13), canvas.inked());
}

TEST_F(UBitmapTextDisplayTest, AHiddenInactiveValueDrawsNothingAndAnOwnBrushFillsTheField)
{
    auto value = text("42");
    UBitmapTextDisplay* d = display(value, UTextDisplay::kHideInactive);
    // With a unit set, the blank canvas also proves that the unit vanishes together with the
    // value.
    d->setUnitText("dB");
    value->setEnabled(false);
    drawWhole(d);
    EXPECT_EQ(0, canvas.countInked());

    UBitmapTextDisplay* filled = display(text("1"), 0, 30, 10);
    filled->setBackgroundBrush(UBrush(UColor(uint32(0x00FF00))));
    drawWhole(filled);
    EXPECT_EQ(0x00FF00u, at(0, 0));
    EXPECT_EQ(0x00FF00u, at(29, 9));
    // In a height of 10 the glyphs start at row (10 - 6) / 2 = 2, and the ink lies over the brush.
    EXPECT_EQ(kInk, at(4, 2));
}

TEST_F(UBitmapTextDisplayTest, WithoutAValueTheDisplayShowsItsTitle)
{
    UBitmapTextDisplay* d = display(nullptr, 0, 100, 20, "Tempo");
    CmCString shown;
    EXPECT_STREQ("Tempo", d->getDisplayText(shown).text());
    // A display given no value still has a value object, and holds the only reference to it.
    EXPECT_EQ(1, d->getValueObject()->getRefCount());
}

TEST_F(UBitmapTextDisplayTest, TheFieldIsTheWholeFrameAndFitsTheFontsText)
{
    UBitmapTextDisplay* d = display(text("12345"), UTextDisplay::kBorder, 100, 20);
    EXPECT_EQ(URect(0, 0, 100, 20), d->getSize());
    // The margins are added once, not per side: 5 glyphs of 4 pixels plus 6 make a width of 26,
    // and 6 plus 4 a height of 10. The top-left corner stays.
    d->sizeToFit(6, 4);
    EXPECT_EQ(URect(10, 10, 10 + 20 + 6, 10 + 6 + 4), d->getFrame());
}

TEST_F(UBitmapTextDisplayTest, ANewFontIsHeldAndTheDependantsHearOfIt)
{
    UBitmapTextDisplay* d = display(text("1"));
    auto other = blockFont();
    // Read before the swap, so that the later checks show the old font released once and the new
    // one held once, even though it is set twice.
    const int32 oldRefs = font->getRefCount(), newRefs = other->getRefCount();
    std::vector<std::string> log;
    auto watcher = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    d->addDependent(watcher);
    d->setBitmapFont(other);
    d->setBitmapFont(other); // the same font again changes nothing
    d->removeDependent(watcher);
    EXPECT_EQ(std::vector<std::string>{"update:1"}, log);
    EXPECT_EQ(other.get(), d->getBitmapFont());
    EXPECT_EQ(oldRefs - 1, font->getRefCount());
    EXPECT_EQ(newRefs + 1, other->getRefCount());
}

TEST_F(UBitmapTextDisplayTest, ACopyHoldsTheFont)
{
    UBitmapTextDisplay* d = display(text("1"), UTextDisplay::kFitString);
    // Taken after the original holds the font, so the copy alone accounts for the one reference
    // more.
    const int32 refs = font->getRefCount();
    CmRef<UBitmapTextDisplay> copy = CmRef<UBitmapTextDisplay>::adopt(cmCast<UBitmapTextDisplay>(d->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(refs + 1, font->getRefCount());
    EXPECT_EQ(UTextDisplay::kFitString, copy->getStyle());
    EXPECT_FALSE(copy->offersValue());
    copy = nullptr;
    EXPECT_EQ(refs, font->getRefCount());
}

TEST_F(UBitmapTextDisplayTest, ARedrawAsksTheWindowUnlessDrawingIsDeferred)
{
    UBitmapTextDisplay* d = display(text("1"));
    URect local;
    d->getLocalRect(local);
    EXPECT_TRUE(d->redrawRect(local)); // not visible: nothing to do
    drawAtOnce();
    EXPECT_TRUE(d->redrawRect(local));
    EXPECT_EQ(0, canvas.countInked()); // the window, not the display, paints
}

namespace bitmaptextdisplaytest {

class UBitmapRotateTextDisplayTest : public UBitmapTextDisplayTest
{
protected:
    // The style chooses the turn. Alignment applies to the upright text, so after a turn its left
    // edge may lie at the bottom, top or right of the image.
    UBitmapRotateTextDisplay* rotated(int32 style, int32 width, int32 height, UValue* value)
    {
        UBitmapRotateTextDisplay* d =
            place(new UBitmapRotateTextDisplay(frameAt(width, height), style, value, font, nullptr, 0));
        d->setAlignment(UTextDisplay::kAlignLeft);
        return d;
    }
};

} // namespace bitmaptextdisplaytest

// For the quarter turns the upright box is 100 x 20, the control's sides exchanged.
// Counter-clockwise, x 4..12 is measured up from the bottom: 100 - 12 = 88 to 100 - 4 = 96.
// Clockwise it runs down from the top, 4 to 12. The rows 7..13 lie midway in 20, so they come out
// the same whichever way they are turned.
TEST_F(UBitmapRotateTextDisplayTest, TheTextIsRenderedIntoATurnedImageWhenAttached)
{
    // "AB" is 8 x 6 at (4, 7) of its upright box.
    struct Case
    {
        const char* name;
        int32 style, width, height;
        URect ink; // in the image, which has the control's size
    } cases[] = {
        {"a quarter counter-clockwise", UBitmapRotateTextDisplay::kRotate90, 20, 100, URect(7, 88, 13, 96)},
        {"a quarter clockwise", UBitmapRotateTextDisplay::kRotate270, 20, 100, URect(7, 4, 13, 12)},
        {"half-way round", UBitmapRotateTextDisplay::kRotate180, 100, 20, URect(88, 7, 96, 13)},
        {"unturned", UBitmapRotateTextDisplay::kRotate360, 100, 20, URect(4, 7, 12, 13)},
        {"no turn: the image stays empty", 0, 100, 20, URect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UBitmapRotateTextDisplay* d = rotated(c.style, c.width, c.height, text("AB"));
        // Construction makes no image; attaching creates and fills it.
        EXPECT_EQ(nullptr, d->getImage());
        d->attached(window);
        UDIBitmap* image = d->getImage();
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(c.width, image->getWidth());
        EXPECT_EQ(c.height, image->getHeight());
        EXPECT_EQ(c.ink, boundsOf(image, kInk));
    }
}

TEST_F(UBitmapRotateTextDisplayTest, TheImageIsDrawnAndFollowsTheValue)
{
    auto value = text("AB");
    UBitmapRotateTextDisplay* d = rotated(UBitmapRotateTextDisplay::kRotate90, 20, 100, value);
    d->attached(window);
    // Without the blended flag the image's alpha is -1, as opposed to 255 with it.
    EXPECT_EQ(-1, d->getImage()->getAlpha());
    drawWhole(d);
    // The first and last ink pixels of the rectangle (7, 88, 13, 96), now seen on the canvas.
    EXPECT_EQ(kInk, at(7, 88));
    EXPECT_EQ(kInk, at(12, 95));
    // A longer text is rendered again when the value tells of its change.
    value->setString("ABCD");
    // Update is called directly with the change code. Four glyphs are 16 pixels long, so the ink
    // grows upward from 88 to 80 while the start of the text stays at the bottom, at 96.
    d->update(value, 1);
    EXPECT_EQ(URect(7, 80, 13, 96), boundsOf(d->getImage(), kInk));
}

TEST_F(UBitmapRotateTextDisplayTest, TheBlendedFlagGivesTheImageItsAlphaAndACopySharesIt)
{
    UBitmapRotateTextDisplay* d = rotated(UBitmapRotateTextDisplay::kRotate360 | UBitmapRotateTextDisplay::kBlended,
                                          100, 20, text("AB"));
    d->attached(window);
    UDIBitmap* image = d->getImage();
    EXPECT_EQ(255, image->getAlpha());
    // Both counts are read after attaching, since there is no image before. The clone refers to
    // the same image instead of rendering its own, and drops its reference when it goes.
    const int32 imageRefs = image->getRefCount(), fontRefs = font->getRefCount();
    CmRef<UBitmapRotateTextDisplay> copy =
        CmRef<UBitmapRotateTextDisplay>::adopt(cmCast<UBitmapRotateTextDisplay>(d->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(image, copy->getImage());
    EXPECT_EQ(imageRefs + 1, image->getRefCount());
    EXPECT_EQ(fontRefs + 1, font->getRefCount());
    copy = nullptr;
    EXPECT_EQ(imageRefs, image->getRefCount());
}
