// Text layout in a real font: lines break where the font's own widths say, line ends of every kind make
// the lines they should, double-byte languages break between characters and understand "\n"; drawing
// places the lines as the flags say; shortening cuts the text where it must; and every road that fits a
// text to a width measures a small multiple of the text.
#include "core/CmLanguage.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/text/UBitmapTextDisplay.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UTextLayout.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UTabRow.h"
#include "ui/views/text/UTextView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace utextlayouttest {

// The program's language for one test; the previous choice comes back at the end.
class LanguageScope
{
public:
    // The language is one setting for the whole program. The member is initialised before the body
    // runs, so it holds the old language and not the new one.
    explicit LanguageScope(int32 language) : previous(CmLanguage::getLanguage()) { CmLanguage::setLanguage(language); }
    // Runs also when an ASSERT leaves the test early, so one failing test does not change the
    // language for the next. Nested scopes unwind in reverse order.
    ~LanguageScope() { CmLanguage::setLanguage(previous); }

private:
    int32 previous;
};

// Made at the first call rather than during static initialisation, and shared by the tests, so the
// reference stays valid while they run.
const UFont& testFont()
{
    static const UFont font(UFont::kGeneva, 14);
    return font;
}

// Expected widths are measured from the same font at run time, so the tests hold whatever the
// font's real pixel widths are.
int32 widthOf(const char* text) { return UDrawPort::measureStringWidth(testFont(), text); }

int32 heightOf(const char* text)
{
    URect measured;
    UDrawPort::measureStringRect(testFont(), text, measured);
    return measured.bottom - measured.top;
}

// Copies the lines, because the layout in layOut is destroyed before its caller reads the result.
std::vector<std::string> linesOf(const UTextLayout& layout)
{
    std::vector<std::string> out;
    for (int32 i = 0; i < layout.countLines(); ++i)
        out.push_back(layout.getLine(i));
    return out;
}

std::vector<std::string> layOut(const char* text, int32 width)
{
    UTextLayout layout(text, URect(0, 0, width, 100), testFont());
    return linesOf(layout);
}

typedef std::vector<std::string> Lines;

TEST(UTextLayout, AShortWordIsOneLineOfTheFontsHeightPlusOne)
{
    LanguageScope english(kLanguageEnglish);
    UTextLayout layout("Word", URect(0, 0, 500, 40), testFont());
    EXPECT_EQ(Lines({"Word"}), linesOf(layout));
    EXPECT_EQ(heightOf("Word") + 1, layout.getLineHeight());
    EXPECT_EQ(widthOf("Word"), layout.getMaxLineWidth());
}

TEST(UTextLayout, LineEndsOfEveryKindMakeTheirLines)
{
    LanguageScope english(kLanguageEnglish);
    struct Case
    {
        const char* text;
        Lines lines;
    };
    // A CR and an LF next to each other, in either order, count as one line end; two equal ones
    // count as two. So "\r\r\n" is a CR and then a pair, which leaves one blank line. A line end
    // at the very start is dropped and one at the very end opens no further line: in "\n\n\n" the
    // first goes and the other two each close an empty line. A written-out backslash and n is
    // plain text in English.
    const Case cases[] = {
        {"one\ntwo", {"one", "two"}},
        {"one\r\ntwo", {"one", "two"}},
        {"one\n\rtwo", {"one", "two"}},
        {"one\r\rtwo", {"one", "", "two"}},
        {"one\n\ntwo", {"one", "", "two"}},
        {"one\r\n\r\ntwo", {"one", "", "two"}},
        {"one\r\n\ntwo", {"one", "", "two"}},
        {"one\r\r\ntwo", {"one", "", "two"}},
        {"one\r\n\r\n\r\ntwo", {"one", "", "", "two"}},
        {"one\n", {"one"}},
        {"one\n\n", {"one", ""}},
        {"\none", {"one"}},
        {"\n\none", {"", "one"}},
        {"one\\ntwo", {"one\\ntwo"}},
        {"", {}},
        {"\n\n\n", {"", ""}},
    };
    for (const Case& c : cases) {
        // Prints the text with its line ends escaped, so a failing case can be told from the
        // others.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(c.lines, layOut(c.text, 500));
    }
}

TEST(UTextLayout, WordsBreakWhereTheFontsWidthsSay)
{
    LanguageScope english(kLanguageEnglish);
    // The exact boundary: a line as wide as the limit still fits, and one pixel less pushes the
    // second word down.
    const int32 pair = widthOf("ham ham");
    struct Case
    {
        const char* name;
        const char* text;
        int32 width;
        Lines lines;
    };
    // The space at a break is dropped, but just that one: of three spaces, two stay on the earlier
    // line. A word wider than the line is never cut and takes a line of its own, and the blank
    // lines straight after it vanish, unlike those after a word that fits.
    const Case cases[] = {
        {"exactly two words wide", "ham ham ham", pair, {"ham ham", "ham"}},
        {"one pixel less", "ham ham ham", pair - 1, {"ham", "ham", "ham"}},
        {"all of it", "ham ham ham", widthOf("ham ham ham"), {"ham ham ham"}},
        {"a word wider than the line stays whole", "a enormousword b", widthOf("enormous"),
         {"a", "enormousword", "b"}},
        {"blank lines after an overwide word go", "enormousword\n\n\nb", widthOf("enorm"), {"enormousword", "b"}},
        {"a run of spaces keeps all but the last on the earlier line", "ham   ham", widthOf("ham   ham") - 1,
         {"ham  ", "ham"}},
        {"line ends still break narrow lines", "ham\nham ham", pair, {"ham", "ham ham"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, layOut(c.text, c.width));
    }
}

TEST(UTextLayout, TabsCountAsFiveSpacesAndLeadingTabsBecomeThem)
{
    LanguageScope english(kLanguageEnglish);
    // A tab inside a line is measured like five spaces but stays a tab in the line's text; one at
    // the start of a line is really replaced, so two of them give ten spaces.
    const int32 spaced = widthOf("ab     cd");
    EXPECT_EQ(Lines({"ab\tcd"}), layOut("ab\tcd", spaced));
    // The break falls on the tab, which is not skipped: the next line begins with it.
    EXPECT_EQ(Lines({"ab", "     cd"}), layOut("ab\tcd", spaced - 1));
    EXPECT_EQ(Lines({"          ab"}), layOut("\t\tab", 500));
    EXPECT_EQ(Lines({"x", "     ab"}), layOut("x\n\tab", 500));
}

TEST(UTextLayout, NullTextAndLineEndsAloneHaveNoLineHeight)
{
    LanguageScope english(kLanguageEnglish);
    UTextLayout none(nullptr, URect(0, 0, 100, 100), testFont());
    EXPECT_EQ(0, none.countLines());
    EXPECT_EQ(0, none.getLineHeight());
    EXPECT_EQ(0, none.getMaxLineWidth());
    // Three line ends make two empty lines. With no text there is nothing to take a height from,
    // so the line height stays 0 although lines exist.
    UTextLayout breaks("\n\n\n", URect(0, 0, 100, 100), testFont());
    EXPECT_EQ(2, breaks.countLines());
    EXPECT_EQ(0, breaks.getLineHeight());
    EXPECT_EQ(0, UTextLayout::measureHeight(nullptr, 100, testFont()));
    // Filled with 7 beforehand, so the last check shows that the size is cleared even when the
    // call returns false.
    UPoint size(7, 7);
    EXPECT_FALSE(UTextLayout::measureText(nullptr, testFont(), size));
    EXPECT_EQ(UPoint(0, 0), size);
}

TEST(UTextLayout, MeasuresGiveTheWidestLineAndTheHeightOfAllLines)
{
    LanguageScope english(kLanguageEnglish);
    const int32 lineHeight = heightOf("short") + 1;
    UPoint size;
    // No width is given, so only the line ends break the text: three lines, the middle one the
    // widest.
    EXPECT_TRUE(UTextLayout::measureText("short\na longer line\nmid", testFont(), size));
    EXPECT_EQ(widthOf("a longer line"), size.h);
    EXPECT_EQ(3 * lineHeight, size.v);
    // One pixel more than a word leaves no room for a space and a second word, so each of the
    // three words gets its own line.
    EXPECT_EQ(3 * lineHeight, UTextLayout::measureHeight("ham ham ham", widthOf("ham") + 1, testFont()));
    EXPECT_EQ(lineHeight, UTextLayout::measureHeight("ham ham ham", 1000, testFont()));
}

TEST(UTextLayout, DoubleByteLanguagesBreakBetweenCharacters)
{
    LanguageScope japanese(kLanguageJapanese);
    // Two Shift-JIS characters (hiragana a and i), each a lead byte and its follower.
    const char* const kana = "\x82\xa0\x82\xa2";
    struct Case
    {
        const char* name;
        const char* text;
        int32 width;
        Lines lines;
    };
    // With a width of 1 each line still takes one whole character; without that the breaking could
    // not advance. Cutting the kana after the lead byte 0x82 would leave two broken halves. An
    // escaped \n followed by a real one is two equal line ends and so gives a blank line. A space
    // at a break is kept, "a " and then "b", where breaking between words would drop it.
    const Case cases[] = {
        {"two characters a line", "aaaaa", widthOf("aa"), {"aa", "aa", "a"}},
        {"narrower than a character: one each", "abc", 1, {"a", "b", "c"}},
        {"double-byte characters stay whole", kana, 1, {"\x82\xa0", "\x82\xa2"}},
        {"an escaped n ends the line", "ab\\ncd", 500, {"ab", "cd"}},
        {"escaped CR LF is one line end", "ab\\r\\ncd", 500, {"ab", "cd"}},
        {"escaped and real line ends mix", "ab\\n\ncd", 500, {"ab", "", "cd"}},
        {"spaces are characters like others", "a b", widthOf("a "), {"a ", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.lines, layOut(c.text, c.width));
    }
    UTextLayout layout("ab", URect(0, 0, 500, 20), testFont());
    EXPECT_EQ(heightOf("ab") + 2, layout.getLineHeight()) << "two pixels more in a double-byte language";
}

// Measures by the character count, and counts what the breaking measured.
class CountingLayout : public UTextLayout
{
public:
    // The lines are broken here and not by the base constructor, because a virtual call made while
    // the base is being built would not reach the override below. By the time this body runs, the
    // count has been set to 0 as well.
    CountingLayout(const char* text, int32 width) : UTextLayout(URect(0, 0, width, 10), testFont()) { breakLines(text); }
    // One pixel for each byte, so a width in these tests is simply a number of characters.
    int32 getStringWidth(const char* text) override
    {
        const int32 length = int32(std::strlen(text));
        measured += length;
        return length;
    }
    // Goes through getStringWidth so that text measured by its rectangle is counted too.
    void getStringRect(const char* text, URect& out) override { out.set(0, 0, getStringWidth(text), 10); }
    int64 measured = 0;
};

// Each line is as long as it can be: its words fit (unless it is one word alone) and its next word would
// not, whatever the width; and the work grows with the length of the text, not with its square.
TEST(UTextLayout, LongLinesBreakGreedilyWithWorkThatGrowsWithTheirLength)
{
    LanguageScope english(kLanguageEnglish);
    std::string text;
    // A fixed seed gives the same words on every run. The lengths run from 1 to 9, and the
    // unsigned arithmetic wraps around by definition.
    uint32 seed = 7;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        text += std::string(1 + (seed >> 16) % 9, char('a' + i % 26));
        text += ' ';
    }
    // Drops the last space; otherwise the joined lines could not equal the text.
    text.pop_back();
    // From narrower than most words, past the longest word of 9, to wider than the whole text,
    // which has at most 3000 * 10 - 1 = 29999 characters.
    for (int32 width : {1, 5, 9, 10, 17, 40, 333, 100000}) {
        CountingLayout layout(text.c_str(), width);
        std::string joined;
        for (int32 i = 0; i < layout.countLines(); ++i) {
            const std::string line = layout.getLine(i);
            // The words are one space apart and a break swallows that space, so putting one back
            // between lines must restore the text exactly. A lost or doubled character shows up
            // here.
            joined += (i ? " " : "") + line;
            // A line without a space is one word alone and may be wider than the limit.
            if (line.find(' ') != std::string::npos) {
                EXPECT_LE(int32(line.size()), width) << "line " << i << " at " << width;
            }
            if (i + 1 < layout.countLines()) {
                const std::string next = layout.getLine(i + 1);
                // The line, a space and the next line's first word must be too wide together: at
                // width 9, "aaaa" and "bbbbb" make 4 + 1 + 5 = 10. If the next line has no space,
                // find returns npos and substr takes all of it.
                EXPECT_GT(int32(line.size() + 1 + next.substr(0, next.find(' ')).size()), width)
                    << "line " << i << " could take the next word at " << width;
            }
        }
        EXPECT_EQ(joined, text) << width;
        // At width 1 there are 3000 lines. Measuring all the remaining text again for each would
        // cost about 1500 times its length, far above the 40 allowed.
        EXPECT_LT(layout.measured, int64(text.size()) * 40) << "measured characters at " << width;
    }
    // One character language: the same for breaks between characters.
    LanguageScope japanese(kLanguageJapanese);
    const std::string run(20000, 'x');
    for (int32 width : {1, 7, 100000}) {
        CountingLayout layout(run.c_str(), width);
        ASSERT_GT(layout.countLines(), 0);
        // Without spaces or line ends the first line is filled to exactly the width, or holds all
        // 20000 characters when the width is larger.
        EXPECT_EQ(int32(std::string(layout.getLine(0)).size()), width < 20000 ? width : 20000) << width;
        EXPECT_LT(layout.measured, int64(run.size()) * 40) << "measured characters at " << width;
    }
}

// Notes where each line would be drawn.
class RecordingLayout : public UTextLayout
{
public:
    RecordingLayout(const char* text, const URect& rect) : UTextLayout(text, rect, testFont()) {}
    // Paints nothing and copies the text. The base constructor may break the lines here, since
    // this override is not needed until draw is called.
    void drawLine(UDrawDevice*, const char* text, const URect& lineRect, int32 alignment, int32 inset) override
    {
        drawn.push_back({text, lineRect, alignment, inset});
    }
    struct Line
    {
        std::string text;
        URect rect;
        int32 alignment;
        int32 inset;
    };
    std::vector<Line> drawn;
};

TEST(UTextLayout, DrawingPlacesTheLinesAsTheFlagsSay)
{
    LanguageScope english(kLanguageEnglish);
    drawtest::Canvas canvas(8, 8);
    const URect box(10, 20, 210, 220);
    RecordingLayout probe("one\n\nthree", box);
    // The probe has the same text and box as the layouts below, so its line height can be used to
    // work out their expected places.
    const int32 h = probe.getLineHeight();
    ASSERT_GT(h, 0);
    // The blank line counts in the block's height. With a line height of 20, for example, the
    // block is 60 high in a box of 200, so it starts at 20 + (200 - 60) / 2 = 90.
    const int32 centred = box.top + (box.getHeight() - 3 * h) / 2;
    struct Expect
    {
        const char* name;
        int32 flags;
        std::vector<int32> tops; // tops of the drawn (non-empty) lines, in drawing order
        int32 alignment;
    };
    // The blank middle line takes up its height but is not drawn, hence two tops that lie 2 * h
    // apart. From the bottom the last line comes first. The low bits of the flags are handed to
    // drawLine as the alignment; 0x10 and 0x20 pick the end to start from, and without them the
    // block is centred.
    const Expect cases[] = {
        {"left, from the top without centring", 0x11, {box.top, box.top + 2 * h}, 1},
        {"left, centred as a block", 1, {centred, centred + 2 * h}, 1},
        {"right, from the bottom", 0x22, {box.bottom - h, box.bottom - 3 * h}, 2},
        {"centred alignment 3", 3, {centred, centred + 2 * h}, 3},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLayout layout("one\n\nthree", box);
        layout.draw(canvas.device.get(), c.flags);
        // An ASSERT, because the loop indexes drawn by the expected count and would read past its
        // end if lines were missing.
        ASSERT_EQ(c.tops.size(), layout.drawn.size());
        for (size_t i = 0; i < c.tops.size(); ++i) {
            EXPECT_EQ(URect(box.left, c.tops[i], box.right, c.tops[i] + h), layout.drawn[i].rect) << i;
            EXPECT_EQ(c.alignment, layout.drawn[i].alignment);
            EXPECT_EQ(1, layout.drawn[i].inset);
        }
        const bool fromBottom = (c.flags & UTextLayout::kFromBottom) != 0;
        EXPECT_EQ(fromBottom ? "three" : "one", layout.drawn.front().text);
    }
}

// Drawing reaches each line once, from the top or from the bottom: the nodes it steps over grow at most as
// n log n from n lines to ten times as many, and every line is drawn in its order.
TEST(UTextLayout, DrawingStepsOverEachLineOnce)
{
    LanguageScope english(kLanguageEnglish);
    drawtest::Canvas canvas(8, 8);
    for (int32 flags : {0x11, 0x21}) {
        SCOPED_TRACE(flags);
        auto stepsFor = [&](int32 count) {
            std::string text;
            // Each line is its own number, so the first and last texts drawn tell the direction.
            for (int32 i = 0; i < count; ++i)
                text += (i ? "\n" : "") + std::to_string(i);
            RecordingLayout layout(text.c_str(), URect(0, 0, 400, 100));
            // The step counter keeps running, so the difference is taken around draw alone and the
            // steps spent building the layout stay out.
            const int64 before = cmNodeSteps();
            layout.draw(canvas.device.get(), flags);
            // Adding the count keeps the result at n or more even if draw steps over no counted
            // node.
            const int64 steps = cmNodeSteps() - before + count;
            EXPECT_EQ(size_t(count), layout.drawn.size());
            const bool fromBottom = (flags & UTextLayout::kFromBottom) != 0;
            // A lambda that returns a value cannot use ASSERT, so this guards front and back after
            // a failed size check.
            if (!layout.drawn.empty()) {
                EXPECT_EQ(std::to_string(fromBottom ? count - 1 : 0), layout.drawn.front().text);
                EXPECT_EQ(std::to_string(fromBottom ? 0 : count - 1), layout.drawn.back().text);
            }
            return steps;
        };
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(stepsFor, 40, 10, shown)) << shown;
    }
}

TEST(UTextLayout, DrawTextPaintsInsideTheRectangleAndAnswersTheHeightUsed)
{
    LanguageScope english(kLanguageEnglish);
    drawtest::Canvas canvas(200, 100);
    canvas.device->setFont(testFont());
    const URect box(10, 10, 190, 90);
    // Flags 0x21 are left-aligned and from the bottom. The box is 180 wide, and the answer below
    // is the height of one line, not the box's 80.
    const int32 used = UTextLayout::drawText(canvas.device.get(), "ham ham ham", box, testFont(), 0x21);
    const int32 h = heightOf("ham") + 1;
    EXPECT_EQ(h, used);
    URect ink = canvas.inked();
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.top, box.bottom - h) << "the one line sits on the bottom";
    EXPECT_LE(ink.bottom, box.bottom);
    EXPECT_GE(ink.left, box.left + 1) << "left-aligned, one pixel in";
    // The few pixels of play leave room for blank space at the left of the first letter.
    EXPECT_LT(ink.left, box.left + 5);
}

TEST(UTextLayout, ShorteningTriesTheCandidatesInOrder)
{
    LanguageScope english(kLanguageEnglish);
    drawtest::Canvas canvas(8, 8);
    UDrawDevice* device = canvas.device.get();
    device->setFont(testFont());
    // Measures on the same device that the shortening is given, so each limit sits exactly on a
    // candidate's width.
    auto wide = [&](const char* text) { return device->getStringWidth(text); };
    struct Case
    {
        const char* name;
        const char* text;
        int32 width;
        int32 where;
        const char* expected;
        bool result;
    };
    // The whole text may be as wide as the limit, but a shortened one must be narrower, hence the
    // + 1. Keeping the start tries heads of five, four and three letters before "...ij". Cutting
    // the middle of ten letters takes out four (abc...hij), then six (ab...ij), then all of them.
    // If none fits, the text stays as it was and the result is still true; false comes only from
    // the text of seven characters.
    const Case cases[] = {
        {"fits as it is", "abcdefghij", wide("abcdefghij"), 0, "abcdefghij", true},
        {"keep the start: first candidate", "abcdefghij", wide("abcde...ij") + 1, 0, "abcde...ij", true},
        {"keep the start: head of four", "abcdefghij", wide("abcd...ij") + 1, 0, "abcd...ij", true},
        {"keep the start: a candidate must be narrower", "abcdefghij", wide("abcd...ij"), 0, "abc...ij", true},
        {"nothing fits", "abcdefghij", 1, 0, "abcdefghij", true},
        {"cut the middle: four around it", "abcdefghij", wide("abc...hij") + 1, 1, "abc...hij", true},
        {"cut the middle: six", "abcdefghij", wide("ab...ij") + 1, 1, "ab...ij", true},
        {"cut the middle: nothing but the dots left", "abcdefghij", wide("...") + 1, 1, "...", true},
        {"another way of cutting leaves the text", "abcdefghij", 1, 2, "abcdefghij", true},
        {"seven characters are never shortened", "abcdefg", 1, 0, "abcdefg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text is shortened in place, so each case needs its own copy.
        CmCString text(c.text);
        EXPECT_EQ(c.result, shortenTextToWidth(device, text, URect(0, 0, c.width, 10), c.where));
        EXPECT_STREQ(c.expected, text.text());
    }
}

// A bitmap font of 4-pixel glyphs that counts the bytes it measures.
class CountingGlyphs : public UBitmapFont
{
public:
    // With 16 glyphs to a row, the sheet of 64 pixels used below gives the 4 pixels for each.
    explicit CountingGlyphs(UBitmap* sheet) : UBitmapFont(sheet, 16) {}
    int32 getStringWidth(const char* text) override
    {
        // Counts first and then lets the real font measure, so the code under test sees true
        // widths.
        measured += int64(std::strlen(text));
        return UBitmapFont::getStringWidth(text);
    }
    int64 measured = 0;
};

// Every road that fits a text to a width, with a text of a megabyte: the bytes measured grow with the
// text's length (a small multiple of it), not with its square, whatever the width. The widths come from
// counting seams (a character is a fixed number of pixels), so the bounds hold for any fonts.
TEST(UTextLayout, EveryTextFittingRoadDoesWorkThatGrowsWithTheTextsLength)
{
    LanguageScope english(kLanguageEnglish);
    std::string words;
    uint32 seed = 11;
    // The last word can carry the text a little past 1048576 bytes, so the bound at the end uses
    // the real size.
    while (words.size() < (1u << 20)) {
        seed = seed * 1103515245u + 12345u;
        words += std::string(1 + (seed >> 16) % 12, char('a' + (seed >> 8) % 26));
        words += ' ';
    }
    const std::string run(1 << 20, 'x');
    const int32 charWidth = drawtest::CountingOffscreen::kCharWidth;
    auto sheet = drawtest::solidBitmap(64, 36, 0);

    struct Road
    {
        const char* name;
        // A pointer, so the table holds no copies of the megabyte texts; words and run have to
        // outlive it.
        const std::string* text;
        std::function<int64(const std::string&, int32)> measuredFor; // text, width in pixels
    };
    // Wraps a fitting step so that every run gets a new canvas and its count starts at 0. The step
    // is captured by value, because the parameter is gone when the returned function is called.
    auto onDevice = [](std::function<void(drawtest::CountingOffscreen&, const std::string&, int32)> fit) {
        return [fit](const std::string& text, int32 width) {
            drawtest::CountingCanvas canvas(8, 8);
            fit(*canvas.device, text, width);
            return canvas.device->measured;
        };
    };
    // The same for code that draws through a window. The device is taken off the window before the
    // count is returned and the canvas goes away.
    auto inWindow = [](std::function<void(UWindow&, const std::string&, int32)> draw) {
        return [draw](const std::string& text, int32 width) {
            drawtest::CountingCanvas canvas(200, 40);
            auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 200, 40), 0));
            window->setDrawDevice(canvas.device.get());
            draw(*window, text, width);
            window->setDrawDevice(nullptr);
            return canvas.device->measured;
        };
    };
    // CountingLayout measures one pixel for each byte, so in its roads the width is a number of
    // characters. The road through double-byte breaking sets its language inside the lambda, and
    // the roads after it run in English again.
    const Road roads[] = {
        {"shortening that keeps the start", &run, onDevice([](drawtest::CountingOffscreen& device, const std::string& text, int32 width) {
             CmCString shortened(text.c_str());
             EXPECT_TRUE(shortenTextToWidth(&device, shortened, URect(0, 0, width, 10), 0));
         })},
        {"shortening in the middle", &run, onDevice([](drawtest::CountingOffscreen& device, const std::string& text, int32 width) {
             CmCString shortened(text.c_str());
             EXPECT_TRUE(shortenTextToWidth(&device, shortened, URect(0, 0, width, 10), 1));
         })},
        {"breaking between words", &words, [](const std::string& text, int32 width) {
             CountingLayout layout(text.c_str(), width);
             EXPECT_GT(layout.countLines(), 0);
             return layout.measured;
         }},
        {"breaking between characters", &run, [](const std::string& text, int32 width) {
             LanguageScope japanese(kLanguageJapanese);
             CountingLayout layout(text.c_str(), width);
             EXPECT_GT(layout.countLines(), 0);
             return layout.measured;
         }},
        {"the widest line of a layout", &words, [](const std::string& text, int32) {
             CountingLayout layout(text.c_str(), 100000);
             // Clears what the breaking measured, so that only the search for the widest line is
             // counted.
             layout.measured = 0;
             EXPECT_GT(layout.getMaxLineWidth(), 0);
             return layout.measured;
         }},
        {"a text view that shortens its middle", &run, inWindow([](UWindow& window, const std::string& text, int32 width) {
             auto* view = new UTextView(URect(0, 0, width, 20), text.c_str(), UTextView::kShortenMiddle, nullptr);
             window.addView(view);
             view->draw(URect(0, 0, width, 20));
         })},
        {"a tab row", &run, inWindow([](UWindow& window, const std::string& text, int32 width) {
             auto* pane = new UView(URect(0, 0, 10, 10));
             pane->setTitle(text.c_str());
             CmArray panes;
             panes.add(pane);
             {
                 // The port ends with this block, before the pane it drew is let go.
                 UDrawPort port(&window);
                 UTabRow::drawTabs(port, panes, 0, URect(0, 0, width, 20), width, 13, 14, nullptr);
             }
             // Emptied before the pane is released, so the array never holds a pane the test has
             // given up.
             panes.removeAll();
             pane->release();
         })},
        {"a bitmap text display", &run, [&sheet](const std::string& text, int32 width) {
             // A new font object for each run, so its count starts at 0; the sheet is shared by
             // reference and outlives the table.
             auto glyphs = CmRef<CountingGlyphs>::adopt(new CountingGlyphs(sheet.get()));
             auto display = CmRef<UBitmapTextDisplay>::adopt(
                 new UBitmapTextDisplay(URect(0, 0, width, 20), UTextDisplay::kFitString, nullptr, glyphs, nullptr, 0));
             CmCString shortened(text.c_str());
             EXPECT_TRUE(display->shortenText(shortened, URect(0, 0, width, 20)));
             return glyphs->measured;
         }},
        {"wrapped bitmap text", &words, [&sheet](const std::string& text, int32 width) {
             // Broken into lines, not drawn: the lines' drawing is not fitting.
             auto glyphs = CmRef<CountingGlyphs>::adopt(new CountingGlyphs(sheet.get()));
             glyphs->drawTextInRect(text.c_str(), nullptr, URect(0, 0, width, 8), UBitmapFont::kWrap | 1, 0, 4);
             return glyphs->measured;
         }},
    };
    for (const Road& road : roads) {
        // Room for 12 characters, for 300, and a width of 100000: many short lines or a long cut
        // in the first, few long ones in the last.
        for (int32 width : {charWidth * 12, charWidth * 300, 100000}) {
            SCOPED_TRACE(testing::Message() << road.name << " at " << width);
            // For the run of x this allows 4194304 bytes. Measuring the rest again at each of its
            // roughly 87000 lines of 12 characters would take tens of billions.
            EXPECT_LT(road.measuredFor(*road.text, width), int64(road.text->size()) * 4) << "bytes measured";
        }
    }
}

} // namespace utextlayouttest
