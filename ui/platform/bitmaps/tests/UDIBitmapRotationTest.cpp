#include "core/CmRef.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDIBitmapRotation.h"
#include "ui/platform/drawing/UPoint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A picture whose every pixel is told apart: each byte of pixel (x, y) is 1 + x + 16 y.
CmRef<UDIBitmap> numbered(int32 width, int32 height, int32 depth)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), depth));
    const int32 bytes = depth / 8;
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            std::memset(bitmap->getRowFromTop(y) + x * bytes, 1 + x + 16 * y, size_t(bytes));
    return bitmap;
}

// The first byte of every pixel, row by row from the top.
std::vector<int> pixels(UDIBitmap& bitmap)
{
    std::vector<int> out;
    const int32 bytes = bitmap.getDepth() / 8;
    for (int32 y = 0; y < bitmap.getHeight(); ++y)
        for (int32 x = 0; x < bitmap.getWidth(); ++x)
            out.push_back(bitmap.getRowFromTop(y)[x * bytes]);
    return out;
}

CmRef<UDIBitmap> blank(int32 width, int32 height, int32 depth)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), depth));
    for (int32 y = 0; y < height; ++y)
        std::memset(bitmap->getRowFromTop(y), 0xEE, size_t(bitmap->getRowBytes()));
    return bitmap;
}

} // namespace

TEST(UDIBitmapRotation, QuarterAndHalfTurnsMovePixelsWhole)
{
    // 3 wide, 2 high:   1  2  3
    //                  17 18 19
    auto source = numbered(3, 2, 32);
    struct Case
    {
        const char* what;
        bool (*turn)(UDIBitmap&, const UDIBitmap&);
        int32 width, height;
        std::vector<int> expected;
    } const cases[] = {
        {"left", &rotateDIBitmapLeft, 2, 3, {3, 19, 2, 18, 1, 17}},
        {"half", &rotateDIBitmapHalf, 3, 2, {19, 18, 17, 3, 2, 1}},
        {"right", &rotateDIBitmapRight, 2, 3, {17, 1, 18, 2, 19, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto destination = blank(c.width, c.height, 32);
        ASSERT_TRUE(c.turn(*destination, *source));
        EXPECT_EQ(pixels(*destination), c.expected);
        // All four bytes of a pixel travel together.
        EXPECT_EQ(destination->getRowFromTop(0)[3], c.expected[0]);
        // A destination of the wrong size, or of another depth, is left alone.
        auto wrong = blank(c.height, c.width + 1, 32);
        EXPECT_FALSE(c.turn(*wrong, *source));
        EXPECT_EQ(pixels(*wrong), std::vector<int>(size_t(c.height * (c.width + 1)), 0xEE));
        auto shallow = blank(c.width, c.height, 24);
        EXPECT_FALSE(c.turn(*shallow, *source));
    }
}

TEST(UDIBitmapRotation, AnyAngleTakesTheSourcePixelTurnedOntoEachDestinationPixel)
{
    for (int32 depth : {24, 32}) {
        SCOPED_TRACE(depth);
        auto source = numbered(3, 3, depth);
        // No turn: a copy.
        auto same = blank(3, 3, depth);
        ASSERT_TRUE(rotateDIBitmap(*same, *source, 0.0f));
        EXPECT_EQ(pixels(*same), pixels(*source));
        // A quarter turn by angle matches the right turn (square, odd sides: the centres coincide).
        auto quarter = blank(3, 3, depth);
        ASSERT_TRUE(rotateDIBitmap(*quarter, *source, 1.5707963f));
        EXPECT_EQ(pixels(*quarter), (std::vector<int>{33, 17, 1, 34, 18, 2, 35, 19, 3}));
        // A larger destination keeps what no source pixel reaches (the edge is not smeared outward).
        auto larger = blank(5, 5, depth);
        ASSERT_TRUE(rotateDIBitmap(*larger, *source, 0.0f));
        EXPECT_EQ(pixels(*larger), (std::vector<int>{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3, 0xEE, 0xEE, 17, 18, 19,
                                                     0xEE, 0xEE, 33, 34, 35, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    }
    // Other depths, and mixed depths, are not rotated.
    auto source16 = numbered(3, 3, 16);
    auto destination16 = blank(3, 3, 16);
    EXPECT_FALSE(rotateDIBitmap(*destination16, *source16, 0.0f));
    EXPECT_EQ(pixels(*destination16), std::vector<int>(9, 0xEE));
    auto source32 = numbered(3, 3, 32);
    auto destination24 = blank(3, 3, 24);
    EXPECT_FALSE(rotateDIBitmap(*destination24, *source32, 0.0f));
}
