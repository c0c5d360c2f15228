#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UDynamicBitmap.h"
#include "ui/platform/bitmaps/UIconBitmap.h"

#include <gtest/gtest.h>

using drawtest::Canvas;
using drawtest::kWhite;
using drawtest::patternBitmap;
using drawtest::placeColor;

namespace dynamictest {

// A 16 x 16 source cut at 4 and 12 both ways; every one of the nine pieces has a colour of its own.
const uint32 kPieceColors[9] = {0x100000, 0x200000, 0x300000, 0x001000, 0x002000,
                                0x003000, 0x000010, 0x000020, 0x000030};
uint32 pieceColor(int32 x, int32 y)
{
    int32 column = x < 4 ? 0 : x < 12 ? 1 : 2;
    int32 row = y < 4 ? 0 : y < 12 ? 1 : 2;
    return kPieceColors[row * 3 + column];
}

// The source pixel a tiled margin drawing shows at a place along one axis: the first `low` pixels as
// they are, the last `high` pixels from the end of the source, the middle repeated.
int32 tiledSource(int32 at, int32 length, int32 low, int32 high, int32 sourceLength)
{
    if (at < low)
        return at;
    if (at >= length - high)
        return at - (length - high) + sourceLength - high;
    return low + (at - low) % (sourceLength - low - high);
}

} // namespace dynamictest

using namespace dynamictest;

TEST(UDynamicBitmap, DrawnAtItsOwnSizeReproducesTheSource)
{
    for (int32 flags : {0, 1, 2, 3}) {
        auto source = patternBitmap(16, 16, placeColor);
        auto nine = CmRef<UDynamicBitmap>::adopt(new UDynamicBitmap(source.get(), flags, URect(4, 4, 12, 12)));
        EXPECT_EQ(nine->getWidth(), 16);
        Canvas canvas(20, 20);
        EXPECT_TRUE(nine->draw(canvas.device.get(), URect(0, 0, 16, 16), URect(2, 2, 18, 18), 0));
        for (int32 y = 0; y < 16; ++y)
            for (int32 x = 0; x < 16; ++x)
                ASSERT_EQ(canvas.pixel(x + 2, y + 2), placeColor(x, y)) << "flags " << flags << " at " << x << ", " << y;
        EXPECT_EQ(canvas.inked(), URect(2, 2, 18, 18)) << "flags " << flags;
    }
}

// Drawn larger without tiling, the corners keep 4 x 4 and the edges and centre stretch between them.
TEST(UDynamicBitmap, StretchesEdgesAndCentreBetweenFixedCorners)
{
    auto source = patternBitmap(16, 16, pieceColor);
    auto nine = CmRef<UDynamicBitmap>::adopt(new UDynamicBitmap(source.get(), 0, URect(4, 4, 12, 12)));
    Canvas canvas(48, 24);
    EXPECT_TRUE(nine->draw(canvas.device.get(), URect(0, 0, 16, 16), URect(0, 0, 40, 20), 0));
    struct Probe
    {
        int32 x, y, piece;
    } probes[] = {
        {0, 0, 0},   {3, 3, 0},   {4, 0, 1},   {20, 2, 1},  {35, 3, 1},  {36, 0, 2},  {39, 3, 2},
        {0, 4, 3},   {3, 15, 3},  {5, 5, 4},   {20, 10, 4}, {34, 14, 4}, {36, 4, 5},  {39, 15, 5},
        {0, 16, 6},  {3, 19, 6},  {4, 16, 7},  {35, 19, 7}, {36, 16, 8}, {39, 19, 8},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(canvas.pixel(p.x, p.y), kPieceColors[p.piece]) << p.x << ", " << p.y;
    EXPECT_EQ(canvas.inked(), URect(0, 0, 40, 20));
}

// Tiling repeats the pieces instead: along x for the top, bottom and centre, along y for the sides.
TEST(UDynamicBitmap, TilesEdgesAndCentreWhenAsked)
{
    auto source = patternBitmap(16, 16, placeColor);
    auto nine = CmRef<UDynamicBitmap>::adopt(
        new UDynamicBitmap(source.get(), UDynamicBitmap::kTileHorizontally | UDynamicBitmap::kTileVertically,
                           URect(4, 4, 12, 12)));
    Canvas canvas(40, 40);
    EXPECT_TRUE(nine->draw(canvas.device.get(), URect(0, 0, 16, 16), URect(0, 0, 33, 27), 0));
    for (int32 y = 0; y < 27; ++y)
        for (int32 x = 0; x < 33; ++x) {
            int32 sx = x < 4 ? x : x >= 29 ? x - 29 + 12 : 4 + (x - 4) % 8;
            int32 sy = y < 4 ? y : y >= 23 ? y - 23 + 12 : 4 + (y - 4) % 8;
            ASSERT_EQ(canvas.pixel(x, y), placeColor(sx, sy)) << x << ", " << y;
        }
}

// A destination lower than both margins skips the middle row, cuts the top row by the missing height
// and keeps the bottom row whole.
TEST(UDynamicBitmap, LowDestinationCutsTheTopRow)
{
    auto source = patternBitmap(16, 16, placeColor);
    auto nine = CmRef<UDynamicBitmap>::adopt(new UDynamicBitmap(source.get(), 0, URect(4, 4, 12, 12)));
    Canvas canvas(20, 10);
    EXPECT_TRUE(nine->draw(canvas.device.get(), URect(0, 0, 16, 16), URect(0, 0, 16, 6), 0));
    for (int32 x = 0; x < 16; ++x) {
        EXPECT_EQ(canvas.pixel(x, 0), placeColor(x, 0)) << x;
        EXPECT_EQ(canvas.pixel(x, 1), placeColor(x, 1)) << x;
        for (int32 y = 2; y < 6; ++y)
            EXPECT_EQ(canvas.pixel(x, y), placeColor(x, y + 10)) << x << ", " << y;
    }
    EXPECT_EQ(canvas.inked(), URect(0, 0, 16, 6));
}

TEST(UDynamicBitmap, WithoutSourceDrawsNothing)
{
    auto nine = CmRef<UDynamicBitmap>::adopt(new UDynamicBitmap(nullptr, 3, URect(4, 4, 12, 12)));
    Canvas canvas(20, 20);
    EXPECT_FALSE(nine->draw(canvas.device.get(), URect(0, 0, 16, 16), URect(0, 0, 20, 20), 0));
    EXPECT_EQ(canvas.countInked(), 0);
}

// Copies of a piece along an area: whole copies, then a cut one; an offset starts the first copy inside
// the piece.
TEST(UDynamicBitmap, PieceTilersCutTheFirstAndLastCopies)
{
    auto source = patternBitmap(20, 20, placeColor);
    struct Case
    {
        int32 offset;
        bool vertical;
    } cases[] = {{0, false}, {3, false}, {13, false}, {0, true}, {4, true}};
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        URect piece(5, 2, 15, 12); // 10 x 10
        if (c.vertical)
            tileBitmapPieceVertically(canvas.device.get(), source.get(), piece, URect(1, 1, 11, 26), c.offset, 0, false);
        else
            tileBitmapPieceHorizontally(canvas.device.get(), source.get(), piece, URect(1, 1, 26, 11), c.offset, 0,
                                        false);
        for (int32 along = 0; along < 25; ++along) {
            int32 inPiece = (along + c.offset % 10) % 10;
            int32 x = c.vertical ? 1 : 1 + along, y = c.vertical ? 1 + along : 1;
            uint32 expected = c.vertical ? placeColor(5, 2 + inPiece) : placeColor(5 + inPiece, 2);
            ASSERT_EQ(canvas.pixel(x, y), expected) << "offset " << c.offset << " at " << along;
        }
        EXPECT_EQ(canvas.inked(), c.vertical ? URect(1, 1, 11, 26) : URect(1, 1, 26, 11)) << c.offset;
    }
}

// The free tiling functions: corners unscaled, borders and centre repeated, every piece transparent;
// the border form leaves the centre, the row form draws one row.
TEST(UDynamicBitmap, TiledMarginBorderAndRowDrawings)
{
    auto source = patternBitmap(12, 12, placeColor);
    URect margins(3, 3, 3, 3);
    Canvas margin(32, 24), border(32, 24), row(32, 24);
    drawTiledMarginBitmap(margin.device.get(), URect(0, 0, 30, 20), source.get(), margins);
    drawTiledBorderBitmap(border.device.get(), URect(0, 0, 30, 20), source.get(), margins);
    drawTiledRowBitmap(row.device.get(), URect(0, 0, 30, 12), source.get(), margins);
    for (int32 y = 0; y < 20; ++y)
        for (int32 x = 0; x < 30; ++x) {
            uint32 expected = placeColor(tiledSource(x, 30, 3, 3, 12), tiledSource(y, 20, 3, 3, 12));
            ASSERT_EQ(margin.pixel(x, y), expected) << x << ", " << y;
            bool centre = x >= 3 && x < 27 && y >= 3 && y < 17;
            ASSERT_EQ(border.pixel(x, y), centre ? kWhite : expected) << x << ", " << y;
        }
    EXPECT_EQ(margin.inked(), URect(0, 0, 30, 20));
    for (int32 y = 0; y < 12; ++y)
        for (int32 x = 0; x < 30; ++x)
            ASSERT_EQ(row.pixel(x, y), placeColor(tiledSource(x, 30, 3, 3, 12), y)) << x << ", " << y;
    EXPECT_EQ(row.inked(), URect(0, 0, 30, 12));

    Canvas none(8, 8);
    drawTiledMarginBitmap(none.device.get(), URect(0, 0, 8, 8), nullptr, margins);
    EXPECT_EQ(none.countInked(), 0);
}

TEST(UIconBitmap, StandardIconsAndMissingOnes)
{
    struct Case
    {
        const char* name;
        int32 index;
        bool sized, hasIcon;
    } cases[] = {
        {"question", 0, false, true}, {"exclamation, 16 x 16", 1, true, true}, {"asterisk", 2, false, true},
        {"index 3", 3, false, false}, {"index 3, 16 x 16", 3, true, false},
    };
    for (const Case& c : cases) {
        auto icon = CmRef<UIconBitmap>::adopt(c.sized ? new UIconBitmap(UPoint(16, 16), c.index)
                                                      : new UIconBitmap(c.index));
        EXPECT_EQ(icon->getIcon() != nullptr, c.hasIcon) << c.name;
        if (c.sized) {
            EXPECT_EQ(icon->getWidth(), 16) << c.name;
        }
        if (!c.hasIcon)
            continue;
        EXPECT_GT(icon->getWidth(), 0) << c.name;
        ASSERT_TRUE(icon->hasTransparentColor()) << c.name;
        EXPECT_EQ(icon->getTransparentColor()->getRGB(), 0x00FF00u) << c.name;
        Canvas canvas(64, 64);
        int32 w = icon->getWidth(), h = icon->getHeight();
        EXPECT_TRUE(icon->draw(canvas.device.get(), URect(0, 0, w, h), URect(4, 4, 4 + w, 4 + h), 0)) << c.name;
        EXPECT_GT(canvas.countInked(), 0) << c.name;
        EXPECT_TRUE(URect(4, 4, 4 + w, 4 + h).rectInside(canvas.inked())) << c.name;
    }
}

// Drawing a part of the icon places the icon so that the part lands in the destination, and nothing
// outside the destination is touched.
TEST(UIconBitmap, DrawingAPartClipsTheIcon)
{
    auto icon = CmRef<UIconBitmap>::adopt(new UIconBitmap(UPoint(32, 32), UIconBitmap::kExclamation));
    ASSERT_NE(icon->getIcon(), nullptr);
    Canvas whole(64, 64), part(64, 64);
    icon->draw(whole.device.get(), URect(0, 0, 32, 32), URect(0, 0, 32, 32), 0);
    EXPECT_TRUE(icon->draw(part.device.get(), URect(8, 8, 24, 24), URect(30, 30, 46, 46), 0));
    ASSERT_GT(part.countInked(), 0);
    EXPECT_TRUE(URect(30, 30, 46, 46).rectInside(part.inked()));
    for (int32 y = 0; y < 16; ++y)
        for (int32 x = 0; x < 16; ++x)
            ASSERT_EQ(part.pixel(30 + x, 30 + y), whole.pixel(8 + x, 8 + y)) << x << ", " << y;
    // The device's clip is as it was: drawing outside the destination reaches the canvas.
    part.device->setPenColor(0);
    part.device->frameRect(URect(0, 0, 4, 4));
    EXPECT_EQ(part.pixel(0, 0), 0u);

    auto copy = CmRef<UIconBitmap>::adopt(static_cast<UIconBitmap*>(icon->clone()));
    EXPECT_NE(copy->getIcon(), nullptr);
    EXPECT_NE(copy->getIcon(), icon->getIcon());
}

// Without an icon a sized icon bitmap is a green picture keyed green: it draws nothing visible.
TEST(UIconBitmap, MissingFileIconLeavesAGreenKeyedPicture)
{
    auto icon = CmRef<UIconBitmap>::adopt(new UIconBitmap(UPoint(8, 8), nullptr, 5000));
    EXPECT_EQ(icon->getIcon(), nullptr);
    EXPECT_EQ(icon->getWidth(), 8);
    Canvas canvas(16, 16);
    EXPECT_TRUE(icon->draw(canvas.device.get(), URect(0, 0, 8, 8), URect(0, 0, 8, 8), 0));
    EXPECT_EQ(canvas.countInked(), 0);
    Canvas plain(16, 16);
    icon->clearTransparentColor();
    icon->draw(plain.device.get(), URect(0, 0, 8, 8), URect(0, 0, 8, 8), 0);
    EXPECT_EQ(plain.pixel(3, 3), 0x00FF00u);
}
