// Menu items the program draws: measured and drawn by the scheme into a memory bitmap, checked in pixels
// computed from the scheme's own fonts and colours.
#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// These five colours differ from one another and none is a grey, black or white, so they cannot be
// confused with the canvas, a separator, a check mark or a title's ink.
const uint32 kMenuBack = 0xC8D0E0;
const uint32 kSelect = 0x2040A0;
const uint32 kMenuFrameTop = 0xF0E010;
const uint32 kMenuFrameBottom = 0x105010;
const uint32 kIconColor = 0xE02020;
// Leaves a white border of the canvas on all four sides, so drawing outside the item can be
// noticed. The item is 120 wide and 22 high, its last pixel being (123, 25).
const URect kItemRect(4, 4, 124, 26);

// A scheme of its own colours, drawing into a canvas through a view of a window without a native one.
class USchemeMenuItem : public testing::Test
{
protected:
    USchemeMenuItem()
        : canvas(140, 40), window(CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 140, 40), 0))),
          scheme(CmRef<UScheme>::adopt(new UScheme()))
    {
        // Directs the window's drawing into the bitmap, so that a port on the view works without a
        // native window.
        window->setDrawDevice(canvas.device.get());
        view = new UView(URect(0, 0, 140, 40));
        window->addView(view);
        scheme->initColors();
        scheme->initFonts();
        // Set after initColors, so that the test's values stand in place of the initial ones.
        scheme->setColor(UScheme::kColorMenuBack, UColor(kMenuBack));
        scheme->setColor(UScheme::kColorSelect, UColor(kSelect));
        scheme->setColor(UScheme::kColorFrameTop, UColor(kMenuFrameTop));
        scheme->setColor(UScheme::kColorFrameBottom, UColor(kMenuFrameBottom));
    }
    // Detaches the canvas's device while window and canvas both still exist; the members are
    // destroyed after this body has run.
    ~USchemeMenuItem() { window->setDrawDevice(nullptr); }

    // Starts from a white canvas, so calls within one test do not add up. The port is gone when
    // this returns, before a test reads pixels.
    void draw(UMenuItem* item, int32 flags, const URect& rect = kItemRect)
    {
        canvas.clear(drawtest::kWhite);
        UDrawPort port(view);
        scheme->drawMenuItem(item, port, rect, flags);
    }
    UPoint measure(UMenuItem* item)
    {
        UPoint size;
        scheme->measureMenuItem(item, size);
        return size;
    }
    // Measures in the scheme's current label font, the one the expected sizes are built from, so
    // the tests hold whatever font the system supplies.
    URect textRect(const char* text)
    {
        URect out;
        UDrawPort::measureStringRect(scheme->getFont(UScheme::kFontLabel), text, out);
        return out;
    }
    int32 textWidth(const char* text)
    {
        return UDrawPort::measureStringWidth(scheme->getFont(UScheme::kFontLabel), text);
    }
    // Pixels of the rectangle that show neither colour.
    int32 countOther(const URect& area, uint32 a, uint32 b)
    {
        // Tests interested in one colour pass it twice; the result is then the number of pixels
        // that differ from it.
        int32 n = 0;
        for (int32 y = area.top; y < area.bottom; ++y)
            for (int32 x = area.left; x < area.right; ++x)
                n += canvas.pixel(x, y) != a && canvas.pixel(x, y) != b;
        return n;
    }
    // Looks for an exact match, so blended pixels at the rim of a glyph do not count as its ink
    // colour.
    bool shows(const URect& area, uint32 rgb)
    {
        for (int32 y = area.top; y < area.bottom; ++y)
            for (int32 x = area.left; x < area.right; ++x)
                if (canvas.pixel(x, y) == rgb)
                    return true;
        return false;
    }
    // The icon is passed as a plain pointer; the tests keep their own reference to the bitmap for
    // as long as the item is in use.
    CmRef<UCommandMenuItem> item(const char* title, CmObject* icon = nullptr)
    {
        return CmRef<UCommandMenuItem>::adopt(new UCommandMenuItem(title, 1, nullptr, icon));
    }
    static CmRef<UBitmap> icon(int32 width, int32 height)
    {
        auto bitmap = CmRef<UBitmap>::adopt(new UBitmap(UPoint(width, height)));
        bitmap->fill(UColor(kIconColor));
        return bitmap;
    }

    drawtest::Canvas canvas;
    CmRef<UWindow> window;
    UView* view;
    CmRef<UScheme> scheme;
};

} // namespace

TEST_F(USchemeMenuItem, ItemsMeasureTheirTitleKeyAndIconOrCheckRoom)
{
    const URect open = textRect("Open");
    CmRef<UCommandMenuItem> plain = item("Open");
    CmRef<UCommandMenuItem> keyed = item("Open");
    keyed->setKey(UKeyCode(0, 'O' + UKeyCode::kCharacterBase, UKeyCode::kCtrl));
    CmCString keyText;
    UKeyCode(0, 'O' + UKeyCode::kCharacterBase, UKeyCode::kCtrl).toString(keyText, true);
    // With an empty key text the "key text" case would check nothing but the gap.
    ASSERT_FALSE(keyText.isEmpty());
    CmRef<UBitmap> tall = icon(20, 40);
    CmRef<UBitmap> small = icon(10, 4);
    CmRef<UCommandMenuItem> withTall = item("Open", tall.get());
    CmRef<UCommandMenuItem> withSmall = item("Open", small.get());
    // The title "~-~" makes the item a separator. It gets an icon and a key as well, to show that
    // neither enlarges it.
    CmRef<UCommandMenuItem> separator = item("~-~", tall.get());
    separator->setKey(UKeyCode(0, 'S' + UKeyCode::kCharacterBase, UKeyCode::kCtrl));
    CmRef<UMenu> submenu = CmRef<UMenu>::adopt(new UMenu("Open"));

    struct Case
    {
        const char* name;
        UMenuItem* item;
        UPoint expected;
    };
    // A title takes its own size plus 4 each way, and 14 more in width for the check mark. An icon
    // replaces those 14 with its width plus 4, so the small one, 10 + 4, comes out equally wide.
    // The height is the larger of text and icon, each plus 4: 40 + 4 = 44 for the tall icon, which
    // holds as long as the text is no higher than 40. A key text adds its width and a gap of 10.
    const Case cases[] = {
        {"plain", plain.get(), UPoint(open.getWidth() + 4 + 14, open.getHeight() + 4)},
        {"key text", keyed.get(), UPoint(open.getWidth() + textWidth(keyText.text()) + 10 + 4 + 14, open.getHeight() + 4)},
        {"a tall icon", withTall.get(), UPoint(open.getWidth() + 4 + 20 + 4, 44)},
        {"a small icon", withSmall.get(), UPoint(open.getWidth() + 4 + 10 + 4, std::max(open.getHeight() + 4, 8))},
        {"separator, whatever else it has", separator.get(), UPoint(1, 5)},
        {"submenu", submenu.get(), UPoint(open.getWidth() + 4 + 14, open.getHeight() + 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measure(c.item), c.expected);
    }
}

TEST_F(USchemeMenuItem, TheBackShowsTheSelectionOnlyForAnEnabledItem)
{
    CmRef<UCommandMenuItem> entry = item("Open");
    struct Case
    {
        int32 flags;
        uint32 back;
    };
    // Disabled suppresses the selection's back, whereas greyed does not: a selected grey item is
    // still highlighted.
    const Case cases[] = {
        {0, kMenuBack},
        {UScheme::kMenuItemSelected, kSelect},
        {UScheme::kMenuItemSelected | UScheme::kMenuItemDisabled, kMenuBack},
        {UScheme::kMenuItemSelected | UScheme::kMenuItemGrayed, kSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        draw(entry.get(), c.flags);
        // The first and last pixels of the item show that the back reaches its corners; the one to
        // the left of it must still be the canvas's white.
        EXPECT_EQ(canvas.pixel(kItemRect.left, kItemRect.top), c.back);
        EXPECT_EQ(canvas.pixel(kItemRect.right - 1, kItemRect.bottom - 1), c.back);
        EXPECT_EQ(canvas.pixel(kItemRect.left - 1, kItemRect.top), drawtest::kWhite);
        EXPECT_GT(countOther(kItemRect, c.back, c.back), 0) << "the title";
    }
}

TEST_F(USchemeMenuItem, ASeparatorIsAGreyLineThroughTheMiddle)
{
    CmRef<UCommandMenuItem> separator = item("~-~");
    // The cast gives both elements the same type, which a braced list in a range-for needs.
    for (int32 flags : {0, int32(UScheme::kMenuItemSelected)}) {
        SCOPED_TRACE(flags);
        draw(separator.get(), flags);
        const uint32 back = flags ? kSelect : kMenuBack;
        // 4 + 22 / 2 = 15, the single row that holds the line.
        const int32 middle = kItemRect.top + kItemRect.getHeight() / 2;
        const uint32 gray = UColor(UColor::kGray50).getRGB();
        for (int32 x = kItemRect.left; x < kItemRect.right; ++x)
            ASSERT_EQ(canvas.pixel(x, middle), gray) << x;
        URect rest(kItemRect);
        EXPECT_EQ(countOther(rest, back, gray), 0) << "nothing else is drawn";
        // The count above accepts grey in any row, so this probe in row 14 is what shows that the
        // line does not reach further up.
        EXPECT_EQ(canvas.pixel(kItemRect.left, middle - 1), back);
    }
}

TEST_F(USchemeMenuItem, TitlesTakeTheColourOfTheirState)
{
    CmRef<UCommandMenuItem> entry = item("MWMW");
    const uint32 white = UColor(UColor::kWhite).getRGB();
    const uint32 gray = UColor(UColor::kGray50).getRGB();
    // The text area: 2 pixels inside the item and to the right of the 14 kept for the check mark,
    // so from x = 20 to 122 and from y = 6 to 24.
    const URect title(kItemRect.left + 2 + 14, kItemRect.top + 2, kItemRect.right - 2, kItemRect.bottom - 2);
    struct Case
    {
        const char* name;
        int32 flags;
        uint32 ink;
        uint32 absent;
    };
    // When an item is both selected and greyed, the highlight decides and the title is white. The
    // other state's colour must not appear anywhere in the item, not just in the text area.
    const Case cases[] = {
        {"highlighted in white", UScheme::kMenuItemSelected | UScheme::kMenuItemGrayed, white, gray},
        {"greyed in grey", UScheme::kMenuItemGrayed, gray, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draw(entry.get(), c.flags);
        EXPECT_TRUE(shows(title, c.ink));
        EXPECT_FALSE(shows(kItemRect, c.absent));
        URect left(kItemRect.left, kItemRect.top, title.left, kItemRect.bottom);
        const uint32 back = (c.flags & UScheme::kMenuItemSelected) ? kSelect : kMenuBack;
        EXPECT_EQ(countOther(left, back, back), 0) << "the check room stays empty";
    }
    // A default item is bold: more ink than the title in the plain label font.
    scheme->setFont(UScheme::kFontLabel, UFont(UFont::kHelvetica, 14));
    draw(entry.get(), 0);
    // Counted before the next draw, which clears the canvas.
    const int32 plainInk = countOther(title, kMenuBack, kMenuBack);
    draw(entry.get(), UScheme::kMenuItemDefault);
    EXPECT_GT(countOther(title, kMenuBack, kMenuBack), plainInk);
}

TEST_F(USchemeMenuItem, ACheckedItemShowsTheSystemsMenuCheckMark)
{
    CmRef<UCommandMenuItem> entry = item("Open");
    draw(entry.get(), UScheme::kMenuItemChecked);
    // The system's own check mark at the same size: black where it inks, white elsewhere.
    const URect checkRect(kItemRect.left, kItemRect.top + 2, kItemRect.left + 14, kItemRect.bottom + 2);
    drawtest::Canvas reference(checkRect.getWidth(), checkRect.getHeight());
    {
        HDC dc = CreateCompatibleDC(nullptr);
        // A new memory DC holds a monochrome bitmap, so a bitmap compatible with it has one bit
        // per pixel. That gives the plain black and white mask wanted here.
        HBITMAP mono = CreateCompatibleBitmap(dc, checkRect.getWidth(), checkRect.getHeight());
        HGDIOBJ previous = SelectObject(dc, mono);
        PatBlt(dc, 0, 0, checkRect.getWidth(), checkRect.getHeight(), WHITENESS);
        RECT area = {0, 0, checkRect.getWidth(), checkRect.getHeight()};
        DrawFrameControl(dc, &area, DFC_MENU, DFCS_MENUCHECK);
        for (int32 y = 0; y < checkRect.getHeight(); ++y)
            for (int32 x = 0; x < checkRect.getWidth(); ++x)
                reference.set(x, y, GetPixel(dc, x, y) == RGB(255, 255, 255) ? drawtest::kWhite : drawtest::kBlack);
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // in first.
        SelectObject(dc, previous);
        DeleteObject(mono);
        DeleteDC(dc);
    }
    // A blank reference would reduce the comparison to an empty room and let a missing mark pass.
    ASSERT_GT(reference.countInked(), 0);
    int32 compared = 0;
    for (int32 y = 0; y < checkRect.getHeight(); ++y)
        for (int32 x = 0; x < checkRect.getWidth(); ++x) {
            const int32 cx = checkRect.left + x;
            const int32 cy = checkRect.top + y;
            if (cy >= kItemRect.bottom)
                continue; // below the item: the back was not filled there
            const bool inked = reference.pixel(x, y) != drawtest::kWhite;
            // Where the reference is white, the menu's back must show: the mark's ink is drawn
            // without a white box around it. Rows 6 to 25 are compared, 20 rows of 14 pixels.
            EXPECT_EQ(canvas.pixel(cx, cy), inked ? drawtest::kBlack : kMenuBack) << x << "," << y;
            ++compared;
        }
    EXPECT_GT(compared, 0);

    // Unchecked: the room stays empty.
    draw(entry.get(), 0);
    EXPECT_EQ(countOther(URect(kItemRect.left, kItemRect.top, kItemRect.left + 14, kItemRect.bottom), kMenuBack,
                         kMenuBack),
              0);
}

TEST_F(USchemeMenuItem, AnIconTakesThePlaceOfTheCheckMarkAndIsFramedWhenHighlighted)
{
    CmRef<UBitmap> picture = icon(10, 10);
    CmRef<UCommandMenuItem> entry = item("Open", picture.get());
    const int32 l = kItemRect.left;
    const int32 t = kItemRect.top;
    // The icon's room is its width plus 4, so it runs from l to l + 13 = 17. When highlighted, the
    // frame lies on its outermost pixels and reaches down to the item's last row, b = 25.
    const int32 r = l + 10 + 3;
    const int32 b = kItemRect.bottom - 1;

    // Checked or not, an item with an icon looks the same.
    draw(entry.get(), UScheme::kMenuItemChecked);
    // Row t + 8 passes through the icon, which covers t + 2 to t + 11, and the 20 pixels go beyond
    // its room, so a check mark drawn over or beside it would change the string.
    const std::string checkedRow = canvas.row(t + 8, l, l + 20);
    draw(entry.get(), 0);
    EXPECT_EQ(canvas.row(t + 8, l, l + 20), checkedRow);
    EXPECT_EQ(canvas.pixel(l + 2, t + 2), kIconColor);
    EXPECT_EQ(canvas.pixel(l + 11, t + 11), kIconColor);
    EXPECT_EQ(canvas.pixel(l + 12, t + 12), kMenuBack);
    EXPECT_EQ(canvas.pixel(l, t + 5), kMenuBack) << "no frame while not highlighted";

    draw(entry.get(), UScheme::kMenuItemSelected);
    EXPECT_EQ(canvas.pixel(l + 2, t + 2), kIconColor);
    EXPECT_EQ(canvas.pixel(l, t + 5), kMenuFrameTop);
    EXPECT_EQ(canvas.pixel(l + 5, t), kMenuFrameTop);
    EXPECT_EQ(canvas.pixel(r - 1, t), kMenuFrameTop);
    EXPECT_EQ(canvas.pixel(r, t + 5), kMenuFrameBottom);
    EXPECT_EQ(canvas.pixel(l + 5, b), kMenuFrameBottom);
    EXPECT_EQ(canvas.pixel(l + 1, t + 1), kMenuBack) << "the icon's room is on the menu's back";
    // One pixel to the right of the frame the selection's back begins; it does not run beneath the
    // icon.
    EXPECT_EQ(canvas.pixel(r + 1, t + 1), kSelect);
}

TEST_F(USchemeMenuItem, KeyTextsAreDrawnRightAlignedForLeavesOnly)
{
    CmRef<UCommandMenuItem> keyed = item("A");
    keyed->setKey(UKeyCode(0, 'O' + UKeyCode::kCharacterBase, UKeyCode::kCtrl));
    // Starts at x = 64, well clear of the single letter of the title, so ink found here belongs to
    // the key text.
    const URect rightHalf(kItemRect.left + kItemRect.getWidth() / 2, kItemRect.top, kItemRect.right,
                          kItemRect.bottom);
    draw(keyed.get(), 0);
    EXPECT_GT(countOther(rightHalf, kMenuBack, kMenuBack), 0);
    int32 rightmost = -1;
    // Goes through the columns from the right and stops at the first one with ink: the break
    // leaves the inner loop and the condition on rightmost ends the outer one.
    for (int32 x = kItemRect.right - 1; x >= kItemRect.left && rightmost < 0; --x)
        for (int32 y = kItemRect.top; y < kItemRect.bottom; ++y)
            if (canvas.pixel(x, y) != kMenuBack) {
                rightmost = x;
                break;
            }
    // The text area ends before x = 122. The ink may stop up to three pixels short of that, at
    // 119, 120 or 121, since a glyph need not fill its cell to the edge.
    EXPECT_GE(rightmost, kItemRect.right - 2 - 3) << "ends at the text rectangle's right edge";
    EXPECT_LT(rightmost, kItemRect.right - 2);

    CmRef<UMenu> submenu = CmRef<UMenu>::adopt(new UMenu("A"));
    draw(submenu.get(), 0);
    // For a submenu the scheme leaves this half empty, so it draws no mark of its own there
    // either.
    EXPECT_EQ(countOther(rightHalf, kMenuBack, kMenuBack), 0);
}
