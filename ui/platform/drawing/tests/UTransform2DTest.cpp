/*
 * Checks that UTransform2D maps rectangles and points from device coordinates back to view
 * coordinates and forward again. A table of cases drives the way back for both kinds of input, and
 * a second test follows one transform through mapping, accumulation and reset.
 */
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/UTransform2D.h"

#include <gtest/gtest.h>

// The way back from device to view coordinates undoes the offset, then the scale (truncating toward
// zero), and takes a forward-mapped rectangle back to where it came from.
TEST(UTransform2D, UntransformUndoesOffsetThenScale)
{
    struct Case
    {
        const char* name;
        UPoint offset, scale;
        URect in, out;
    } cases[] = {
        {"identity", UPoint(0, 0), UPoint(1, 1), URect(3, -4, 9, 12), URect(3, -4, 9, 12)},
        {"offset only", UPoint(10, 20), UPoint(1, 1), URect(15, 25, 15, 25), URect(5, 5, 5, 5)},
        {"scale truncates toward zero", UPoint(0, 0), UPoint(2, 2), URect(7, -7, 7, -7), URect(3, -3, 3, -3)},
        {"offset and scale", UPoint(10, 10), UPoint(2, 2), URect(10, 10, 20, 20), URect(0, 0, 5, 5)},
        {"different scales", UPoint(1, 2), UPoint(3, 1), URect(7, 7, 13, 9), URect(2, 5, 4, 7)},
    };
    for (const Case& c : cases) {
        UTransform2D transform(c.offset);
        transform.scale(c.scale);
        URect rect(c.in);
        EXPECT_EQ(transform.untransformRect(rect), c.out) << c.name;
        UPoint point(c.in.left, c.in.top);
        transform.untransformPoint(point);
        EXPECT_EQ(point, UPoint(c.out.left, c.out.top)) << c.name;
    }
}

TEST(UTransform2D, ForwardAndBackMeetAndResetForgets)
{
    UTransform2D transform(UPoint(10, 10));
    transform.scale(UPoint(2, 2));
    URect rect(0, 0, 5, 5);
    EXPECT_EQ(transform.transformRect(rect), URect(10, 10, 20, 20));
    // This only holds because transformRect() changed rect in place to 10, 10, 20, 20.
    EXPECT_EQ(transform.untransformRect(rect), URect(0, 0, 5, 5));

    // Translations and scales add up.
    transform.translate(UPoint(-4, 6));
    transform.scale(UPoint(3, 1));
    // The translation is added unscaled: 10 - 4 = 6 and 10 + 6 = 16, while the scales multiply to
    // 2 * 3 and 2 * 1.
    EXPECT_EQ(transform.getOffset(), UPoint(6, 16));
    EXPECT_EQ(transform.getScale(), UPoint(6, 2));

    transform.reset();
    URect unchanged(-3, 4, 17, 40);
    EXPECT_EQ(transform.untransformRect(unchanged), URect(-3, 4, 17, 40));
    EXPECT_EQ(transform.transformRect(unchanged), URect(-3, 4, 17, 40));
}
