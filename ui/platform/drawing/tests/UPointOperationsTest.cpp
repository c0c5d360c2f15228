// Point operations: clamping, the inside test, distance, angle, projection and length.
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(UPointOperations, ClampIncludesTheFarEdgesWhileTheInsideTestDoesNot)
{
    struct
    {
        UPoint point;
        UPoint clamped;
        bool inside;
    } table[] = {
        {UPoint(15, -3), UPoint(10, 0), false}, {UPoint(10, 5), UPoint(10, 5), false},
        {UPoint(5, 10), UPoint(5, 10), false},  {UPoint(0, 0), UPoint(0, 0), true},
        {UPoint(9, 9), UPoint(9, 9), true},     {UPoint(-4, 22), UPoint(0, 10), false},
    };
    const URect area(0, 0, 10, 10);
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.point.h << "," << row.point.v);
        // The area is half open for this test: (9, 9) lies inside, while (10, 5) on the right edge
        // and (5, 10) on the bottom edge do not, although clamping leaves both as they are.
        EXPECT_EQ(row.point.isInRect(area), row.inside);
        // clampToRect changes the point in place and the rows are const, so a copy is clamped. It
        // returns true even when nothing had to move, as for (9, 9).
        UPoint p(row.point);
        EXPECT_TRUE(p.clampToRect(0, 0, 10, 10));
        EXPECT_EQ(p, row.clamped);
    }
}

TEST(UPointOperations, DistanceAngleAndLength)
{
    const double pi = std::acos(-1.0);
    EXPECT_DOUBLE_EQ(UPoint(1, 2).distanceTo(UPoint(4, 6)), 5.0);
    // The distance is the same from either end: sides 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(UPoint(4, 6).distanceTo(UPoint(1, 2)), 5.0);
    EXPECT_DOUBLE_EQ(UPoint(-3, 4).length(), 5.0);
    EXPECT_DOUBLE_EQ(UPoint(0, 0).length(), 0.0);
    // Large coordinates do not overflow on the way.
    EXPECT_DOUBLE_EQ(UPoint(-2000000000, 0).distanceTo(UPoint(2000000000, 0)), 4000000000.0);

    EXPECT_DOUBLE_EQ(UPoint(0, 0).angleTo(UPoint(5, 5)), pi / 4);
    // The sign follows v: from (0, 0) to (5, -5) dv / dh is -1, so the angle is -pi / 4.
    EXPECT_DOUBLE_EQ(UPoint(0, 0).angleTo(UPoint(5, -5)), -pi / 4);
    EXPECT_DOUBLE_EQ(UPoint(2, 2).angleTo(UPoint(3, 2)), 0.0);
    // dv / dh in floating point, not integer division: 1 / 2 is not 0.
    EXPECT_DOUBLE_EQ(UPoint(0, 0).angleTo(UPoint(2, 1)), std::atan(0.5));
    // Straight up or down: a right angle.
    EXPECT_DOUBLE_EQ(std::fabs(UPoint(3, 3).angleTo(UPoint(3, 9))), pi / 2);
}

TEST(UPointOperations, ProjectionTruncatesTowardZero)
{
    struct
    {
        UPoint point;
        UPoint direction;
        UPoint projected;
    } table[] = {
        {UPoint(3, 4), UPoint(1, 0), UPoint(3, 0)},
        {UPoint(3, 4), UPoint(0, 2), UPoint(0, 4)},
        {UPoint(5, 0), UPoint(1, 1), UPoint(2, 2)},    // 2.5 each, truncated
        {UPoint(-5, 0), UPoint(1, 1), UPoint(-2, -2)}, // -2.5 toward zero, not -3
        {UPoint(7, 9), UPoint(0, 0), UPoint(0, 0)},    // no direction: divided by 1, times 0
        {UPoint(2, 1), UPoint(3, 3), UPoint(1, 1)},    // s = 9 / 18
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.point.h << "," << row.point.v << " onto " << row.direction.h << ","
                                        << row.direction.v);
        // The scale is the dot product of point and direction over that of the direction with
        // itself, so the direction's length cancels out: (3, 4) onto (0, 2) gives 8 / 4 = 2, and 2
        // * (0, 2) = (0, 4). Only the final coordinates are truncated: in the last row 0.5 * 3 =
        // 1.5 becomes 1, where a truncated scale would give 0.
        EXPECT_EQ(row.point.projectOnto(row.direction), row.projected);
    }
}
