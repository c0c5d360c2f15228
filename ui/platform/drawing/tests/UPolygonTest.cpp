/*
 * Builds polygons point by point and checks the flat list of h, v coordinates, the capacity and
 * the bounds that result. The bounds are state of their own: new points widen them, but
 * restarting, clearing or shifting the points does not shrink or move them, so both are checked
 * side by side. Saving and loading run through a small archive over a memory stream, which has to
 * be rewound between writing and reading. A load either replaces the points with the stored ones
 * or fails and leaves the polygon as it was.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UPolygon.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace polygontest {

// The least archive that hands objects their stream.
class StreamArchive : public FArchive
{
public:
    StreamArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    // The four overrides report failure or null. Polygons still save and load through this
    // archive, so their own data needs neither nested objects nor class headers.
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

// Copies the used part of the array, not its capacity: a polygon with room for 48 coordinates and
// one point gives two numbers, h then v.
std::vector<int32> coordsOf(const UPolygon& polygon)
{
    return std::vector<int32>(polygon.getCoords(), polygon.getCoords() + polygon.countCoords());
}

void expectRect(const URect& r, int32 left, int32 top, int32 right, int32 bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

} // namespace polygontest

using namespace polygontest;

TEST(UPolygon, ClassRecordMakesAPolygonOf48Coordinates)
{
    const CmClassRecord* record = CmClassRegistry::instance()->findRecord("UPolygon");
    ASSERT_NE(record, nullptr);
    auto made = CmRef<CmObject>::adopt(record->createInstance());
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isTypeOf("CmObject"));
    // Capacity counts coordinates, not points, so 48 is room for 24 points.
    EXPECT_EQ(static_cast<UPolygon*>(made.get())->getCapacity(), 48);
}

TEST(UPolygon, BoundsGrowFromTheEmptyRectangleAndSurviveMoveToClearAndOffset)
{
    UPolygon polygon;
    // The empty bounds are inside out, so the first point sets all four edges at once: for (5, 7)
    // the left edge falls from 32000 to 5 and the right edge rises from -32000 to 5.
    expectRect(polygon.getBounds(), 32000, 32000, -32000, -32000);
    polygon.moveTo(UPoint(5, 7));
    expectRect(polygon.getBounds(), 5, 7, 5, 7);
    polygon.lineTo(UPoint(-2, 9));
    expectRect(polygon.getBounds(), -2, 7, 5, 9);

    polygon.moveTo(UPoint(1, 1)); // restarts the points, not the bounds
    EXPECT_EQ(coordsOf(polygon), (std::vector<int32>{1, 1}));
    expectRect(polygon.getBounds(), -2, 1, 5, 9);

    polygon.lineTo(UPoint(2, 3));
    polygon.offset(3, 4);
    EXPECT_EQ(coordsOf(polygon), (std::vector<int32>{4, 5, 5, 7}));
    // Offset moved the points from (1, 1), (2, 3) to (4, 5), (5, 7), but the bounds still describe
    // where they were before.
    expectRect(polygon.getBounds(), -2, 1, 5, 9);
    polygon.offset(UPoint(-4, -5));
    EXPECT_EQ(coordsOf(polygon), (std::vector<int32>{0, 0, 1, 2}));

    polygon.clear();
    EXPECT_EQ(polygon.countPoints(), 0);
    expectRect(polygon.getBounds(), -2, 1, 5, 9);
    // Widens the bounds without adding a point: only the top and right edges move, as -3 lies
    // above 1 and 20 beyond 5.
    polygon.extendBounds(UPoint(20, -3));
    expectRect(polygon.getBounds(), -2, -3, 20, 9);
    // Unlike extendBounds this replaces all four edges, so it can also shrink the bounds.
    polygon.setBounds(URect(1, 2, 3, 4));
    expectRect(polygon.getBounds(), 1, 2, 3, 4);
}

TEST(UPolygon, GrowsBy512CoordinatesWhenFull)
{
    UPolygon polygon(48);
    // 24 points fill the 48 coordinates exactly, so no growth may happen yet. The next point needs
    // two more and brings 48 + 512 = 560.
    for (int32 i = 0; i < 24; ++i)
        polygon.lineTo(UPoint(i, -i));
    EXPECT_EQ(polygon.getCapacity(), 48);
    polygon.lineTo(UPoint(24, -24));
    EXPECT_EQ(polygon.getCapacity(), 560);
    ASSERT_EQ(polygon.countPoints(), 25);
    // Reads every point back, since growing must carry the first 24 over unchanged.
    for (int32 i = 0; i < 25; ++i) {
        EXPECT_EQ(polygon.getPoint(i).h, i);
        EXPECT_EQ(polygon.getPoint(i).v, -i);
    }

    UPolygon none(0); // a polygon without room grows on its first point
    none.lineTo(UPoint(1, 2));
    EXPECT_EQ(none.getCapacity(), 512);
    EXPECT_EQ(coordsOf(none), (std::vector<int32>{1, 2}));
}

// Points added one at a time and points loaded: the coordinates copied for n and 10 n points grow at most
// as n log n.
TEST(UPolygon, FillingCopiesEachCoordinateBoundedTimes)
{
    struct Case
    {
        const char* road;
        std::function<int64_t(int32 n)> bytesCopied;
    } cases[] = {
        {"lineTo", [](int32 n) {
             // Starts without room, so that all growth falls into the measured part.
             UPolygon polygon(0);
             const int64_t copied = cmBytesCopiedBy([&] {
                 for (int32 i = 0; i < n; ++i)
                     polygon.lineTo(UPoint(i, -i));
             });
             EXPECT_EQ(polygon.countPoints(), n);
             // The last point has i = n - 1, so its v is -(n - 1).
             EXPECT_EQ(polygon.getPoint(n - 1).v, 1 - n);
             return copied;
         }},
        {"load", [](int32 n) {
             UPolygon saved(0);
             for (int32 i = 0; i < n; ++i)
                 saved.lineTo(UPoint(i, -i));
             auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
             polygontest::StreamArchive out(stream, true);
             EXPECT_TRUE(saved.save(out));
             stream->rewind();
             UPolygon loaded(0);
             polygontest::StreamArchive in(stream, false);
             // Only the load is measured; filling and saving the source polygon happen outside the
             // lambda and do not count.
             const int64_t copied = cmBytesCopiedBy([&] { EXPECT_TRUE(loaded.load(in)); });
             EXPECT_EQ(polygontest::coordsOf(loaded), polygontest::coordsOf(saved));
             return copied;
         }},
    };
    for (const Case& c : cases) {
        std::string shown;
        // From 5000 to 50000 points n log n grows about 12.7 times, while quadratic copying would
        // grow 100 times.
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(c.bytesCopied, 5000, 10, shown)) << c.road << ": " << shown;
    }
}

TEST(UPolygon, AddRectIsAClosedOutlineOfFivePoints)
{
    UPolygon polygon;
    // A point set beforehand shows that addRect starts the outline afresh instead of appending to
    // it.
    polygon.lineTo(UPoint(99, 99));
    polygon.addRect(URect(0, 0, 10, 20));
    // The corners run left top, right top, right bottom, left bottom, and the first is repeated to
    // close the outline.
    EXPECT_EQ(coordsOf(polygon), (std::vector<int32>{0, 0, 10, 0, 10, 20, 0, 20, 0, 0}));
}

TEST(UPolygon, CopiesKeepPointsCapacityAndBounds)
{
    UPolygon polygon(10);
    polygon.moveTo(UPoint(3, 4));
    polygon.lineTo(UPoint(8, 1));
    // Shifting the points sets them apart from the bounds. The points are now (4, 5) and (9, 2),
    // from which fresh bounds would be 4, 2, 9, 5; the copy has to carry over the stored 3, 1, 8,
    // 4 instead.
    polygon.offset(1, 1);
    UPolygon copy(polygon);
    EXPECT_EQ(coordsOf(copy), coordsOf(polygon));
    EXPECT_EQ(copy.getCapacity(), 10);
    expectRect(copy.getBounds(), 3, 1, 8, 4);
    auto cloned = CmRef<CmObject>::adopt(polygon.clone());
    ASSERT_TRUE(cloned);
    EXPECT_EQ(coordsOf(*static_cast<UPolygon*>(cloned.get())), coordsOf(polygon));
}

TEST(UPolygon, SavedPointsLoadIntoASmallerPolygon)
{
    UPolygon polygon;
    polygon.moveTo(UPoint(1, -2));
    // 300000 does not fit into 16 bits, so the stored coordinates must keep their full 32.
    polygon.lineTo(UPoint(300000, 4));
    polygon.lineTo(UPoint(-5, 6));
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
    {
        polygontest::StreamArchive out(stream, true);
        ASSERT_TRUE(polygon.save(out));
    }
    // A four-byte count comes first, then three points of two four-byte coordinates: 4 + 24 = 28
    // bytes.
    EXPECT_EQ(stream->getSize(), 4 + 6 * 4);
    stream->rewind();
    // Room for one point only, and that one is taken, so the load has to grow the polygon and
    // replace what it holds.
    UPolygon loaded(2);
    loaded.moveTo(UPoint(50, 50));
    polygontest::StreamArchive in(stream, false);
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(coordsOf(loaded), coordsOf(polygon));
    expectRect(loaded.getBounds(), 50, 50, 50, 50); // the bounds are not stored
}

TEST(UPolygon, LoadRefusesCountsTheStreamCannotHold)
{
    // Each row breaks the stored form in its own way. The count of 3 has all its words present, so
    // only its oddness can refuse it, and -2 is even, so only its sign can.
    struct Case
    {
        const char* what;
        std::vector<int32> words; // the stored count, then the coordinates present
    } cases[] = {
        {"more coordinates than bytes", {6, 1, 2, 3, 4}},
        {"a huge count", {0x7FFFFFFF, 1, 2}},
        {"a negative count", {-2, 1, 2}},
        {"an odd count", {3, 1, 2, 3}},
        {"no count at all", {}},
    };
    for (const Case& c : cases) {
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        for (int32 word : c.words)
            stream->writeInt32(word);
        stream->rewind();
        UPolygon polygon;
        polygon.moveTo(UPoint(7, 8));
        polygontest::StreamArchive in(stream, false);
        EXPECT_FALSE(polygon.load(in)) << c.what;
        // A refused load must change neither points nor capacity, so the count has to be checked
        // before room is made or old points are dropped.
        EXPECT_EQ(coordsOf(polygon), (std::vector<int32>{7, 8})) << c.what;
        EXPECT_EQ(polygon.getCapacity(), 48) << c.what;
    }
}
