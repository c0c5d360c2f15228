/*
 * Checks rectangles, and points where they meet them: construction, moving, containment, set
 * operations, clipping and the stored forms. Most cases are tables of plain edge values that are
 * turned into rectangles, put through one operation and compared by a helper that prints both
 * sides on failure. Edges count differently by operation: a point on the right or bottom edge is
 * not inside, yet clipping may end there and touching rectangles intersect. The storage tests
 * write first, rewind the stream and then read in the same order.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <ostream>

namespace {

// The least archive that hands a value object its stream.
class GeometryArchive : public FArchive
{
public:
    GeometryArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    // The overrides report failure or null, which is enough here: rectangles and points write
    // their numbers to the stream themselves.
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

// Four edges as plain numbers in the order left, top, right, bottom. Being an aggregate it can be
// written as {1, 2, 3, 4} in tables and calls.
struct R
{
    int32 l, t, r, b;
};

URect rectOf(const R& r) { return URect(r.l, r.t, r.r, r.b); }

::testing::AssertionResult rectIs(const URect& rect, const R& want)
{
    // Compares whole rectangles, so one failure message shows all four edges, both those found and
    // those wanted.
    if (rect == rectOf(want))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", "
                                         << rect.bottom << ") instead of (" << want.l << ", " << want.t << ", "
                                         << want.r << ", " << want.b << ")";
}

} // namespace

TEST(URect, ConstructorsAndSetters)
{
    EXPECT_TRUE(rectIs(URect(), {0, 0, 0, 0}));
    EXPECT_TRUE(rectIs(URect(30, 20), {0, 0, 30, 20}));
    EXPECT_TRUE(rectIs(URect(UPoint(1, 2), UPoint(5, 7)), {1, 2, 5, 7}));
    // A point with two numbers means corner and size: 1 + 10 = 11 and 2 + 20 = 22. With two
    // points, as above, the second is the far corner itself.
    EXPECT_TRUE(rectIs(URect(UPoint(1, 2), 10, 20), {1, 2, 11, 22}));
    URectCoords coords = {4, 3, 2, 1};
    // The edges are taken as they come: left 4 stays greater than right 2, nothing is swapped into
    // order.
    EXPECT_TRUE(rectIs(URect(coords), {4, 3, 2, 1}));
    RECT native = {-1, -2, 3, 4};
    EXPECT_TRUE(rectIs(URect(native), {-1, -2, 3, 4}));

    URect r(5, 6, 7, 8);
    // Setting a size also moves the rectangle to the origin; the former corner (5, 6) is lost.
    EXPECT_TRUE(rectIs(r.setSize(10, 11), {0, 0, 10, 11}));
    EXPECT_TRUE(rectIs(r.set(UPoint(3, 4), UPoint(9, 9)), {3, 4, 9, 9}));
    EXPECT_TRUE(rectIs(r.set(UPoint(3, 4), 2, 1), {3, 4, 5, 5}));
    EXPECT_TRUE(rectIs(r.setCoords(coords), {4, 3, 2, 1}));
    URectCoords out = {};
    // Four different values, so that an edge written to the wrong field is noticed.
    URect(9, 8, 7, 6).getCoords(out);
    EXPECT_EQ(out.left, 9);
    EXPECT_EQ(out.bottom, 6);
    RECT nativeOut = {};
    URect(9, 8, 7, 6).getRECT(nativeOut);
    EXPECT_EQ(nativeOut.left, 9);
    EXPECT_EQ(nativeOut.top, 8);
    EXPECT_EQ(nativeOut.right, 7);
    EXPECT_EQ(nativeOut.bottom, 6);
    r.setFromRECT(native);
    EXPECT_TRUE(rectIs(r, {-1, -2, 3, 4}));
    r.setEmpty();
    EXPECT_TRUE(rectIs(r, {0, 0, 0, 0}));
}

TEST(URect, CopiesLeaveTheReferenceCountAlone)
{
    URect a(1, 2, 3, 4);
    URect b;
    // Raises the count to 2 so that the assignment has something it could wrongly overwrite: the
    // edges are copied, the count belongs to the object.
    b.incRef();
    b = a;
    EXPECT_EQ(b.getRefCount(), 2);
    EXPECT_TRUE(rectIs(b, {1, 2, 3, 4}));
    // Takes back the extra reference, so the local object ends with the count it started with.
    b.decRef();
    a.incRef();
    URect c(a);
    EXPECT_EQ(c.getRefCount(), 1);
    CmRef<CmObject> cloned = CmRef<CmObject>::adopt(a.clone());
    ASSERT_TRUE(cloned);
    // The clone starts with a count of one although its source stands at 2, and adopt takes that
    // one over without adding another.
    EXPECT_EQ(cloned->getRefCount(), 1);
    EXPECT_TRUE(rectIs(*cmCast<URect>(cloned.get()), {1, 2, 3, 4}));
    a.decRef();
}

TEST(URect, MoveOffsetInset)
{
    URect r(10, 20, 30, 50);
    // These operations change the rectangle they are called on, so each works on a temporary copy.
    // The width and height checked at the end show that r itself kept its edges.
    EXPECT_TRUE(rectIs(URect(r).moveTo(UPoint(0, 0)), {0, 0, 20, 30}));
    EXPECT_TRUE(rectIs(URect(r).offset(-5, 5), {5, 25, 25, 55}));
    EXPECT_TRUE(rectIs(URect(r).offset(UPoint(1, 2)), {11, 22, 31, 52}));
    EXPECT_TRUE(rectIs(URect(r).inset(2), {12, 22, 28, 48}));
    EXPECT_TRUE(rectIs(URect(r).inset(1, 3), {11, 23, 29, 47}));
    // The four insets go to left, top, right and bottom: 10 + 1, 20 + 2, 30 - 3 and 50 - 4.
    EXPECT_TRUE(rectIs(URect(r).inset(1, 2, 3, 4), {11, 22, 27, 46}));
    EXPECT_EQ(r.getWidth(), 20);
    EXPECT_EQ(r.getHeight(), 30);
}

TEST(URect, InsideTests)
{
    URect r(0, 0, 10, 10);
    const struct
    {
        int32 h, v;
        bool inside;
        // One bit for each side the point lies beyond: 8 left, 4 right, 2 above, 1 below. They add
        // up at corners, so (-1, -1) gives 8 + 2 = 10. The far edges still count as within, so
        // (10, 5) has code 0 although it is not inside.
        int32 outcode;
    } points[] = {
        {0, 0, true, 0},    {9, 9, true, 0},   {10, 5, false, 0}, {5, 10, false, 0}, {10, 10, false, 0},
        {-1, 5, false, 8},  {11, 5, false, 4}, {5, -1, false, 2}, {5, 11, false, 1}, {-1, -1, false, 10},
        {11, 11, false, 5},
    };
    for (auto& p : points) {
        EXPECT_EQ(r.pointInside(UPoint(p.h, p.v)), p.inside) << p.h << "," << p.v;
        EXPECT_EQ(UPoint(p.h, p.v).isInRect(r), p.inside) << p.h << "," << p.v;
        EXPECT_EQ(r.outcode(UPoint(p.h, p.v)), p.outcode) << p.h << "," << p.v;
    }
    EXPECT_TRUE(r.pointsInside(UPoint(0, 0), UPoint(9, 9)));
    EXPECT_FALSE(r.pointsInside(UPoint(0, 0), UPoint(10, 9)));
    // A rectangle may share all edges with the outer one. Its far corner (10, 10) is the end of
    // its area, so it is not held to the stricter test for points.
    EXPECT_TRUE(r.rectInside(URect(0, 0, 10, 10)));
    EXPECT_TRUE(r.rectInside(URect(2, 2, 3, 3)));
    EXPECT_FALSE(r.rectInside(URect(2, 2, 11, 3)));
    // Zero width is enough to be empty, and so is a bottom above the top, as in the next line.
    EXPECT_TRUE(URect(5, 5, 5, 9).isEmpty());
    EXPECT_TRUE(URect(5, 5, 9, 4).isEmpty());
    EXPECT_FALSE(URect(5, 5, 6, 6).isEmpty());
    EXPECT_TRUE(URect(1, 2, 3, 4) == URect(1, 2, 3, 4));
    EXPECT_TRUE(URect(1, 2, 3, 4) != URect(1, 2, 3, 5));
}

TEST(URect, IntersectBoundJoin)
{
    const struct
    {
        // The columns follow the calls in the loop: the plain test, then the return value and
        // resulting rectangle of intersect, bound and join. The results differ: for touching
        // rectangles intersect succeeds with a zero-width result, while bound returns false for
        // the same edges.
        R a, b;
        bool intersects;
        bool intersect;
        R intersection;
        bool bound;
        R bounded;
        bool join;
        R joined;
    } cases[] = {
        // Touching rectangles.
        {{0, 0, 10, 10}, {10, 0, 20, 10}, true, true, {10, 0, 10, 10}, false, {10, 0, 10, 10}, true, {0, 0, 20, 10}},
        // Apart.
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, false, {0, 0, 0, 0}, false, {20, 20, 20, 20}, true, {0, 0, 30, 30}},
        // Overlapping.
        {{0, 0, 10, 10}, {5, -5, 15, 5}, true, true, {5, 0, 10, 5}, true, {5, 0, 10, 5}, true, {0, -5, 15, 10}},
        // The empty rectangle is not skipped by join.
        {{0, 0, 0, 0}, {10, 10, 20, 20}, false, false, {0, 0, 0, 0}, false, {10, 10, 10, 10}, true, {0, 0, 20, 20}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, true, true, {0, 0, 0, 0}, false, {0, 0, 0, 0}, false, {0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        URect a = rectOf(c.a), b = rectOf(c.b);
        EXPECT_EQ(a.intersects(b), c.intersects);
        EXPECT_EQ(a.overlapsH(b) && a.overlapsV(b), c.intersects);
        // Starts with values found in no row, so that a failed intersect is seen to set the output
        // to zero rather than leave it alone.
        URect out(1, 1, 1, 1);
        EXPECT_EQ(a.intersect(b, out), c.intersect);
        EXPECT_TRUE(rectIs(out, c.intersection));
        URect bounded(a);
        // bound limits each edge of the rectangle to the other's range. For the two that lie
        // apart, 0 and 10 both move up to 20, which leaves {20, 20, 20, 20} and a false result.
        EXPECT_EQ(bounded.bound(b), c.bound);
        EXPECT_TRUE(rectIs(bounded, c.bounded));
        URect joined(a);
        EXPECT_EQ(joined.join(b), c.join);
        EXPECT_TRUE(rectIs(joined, c.joined));
    }
    // The two directions are judged separately: 5 to 6 lies within 0 to 10, while 50 to 60 lies
    // beyond it.
    EXPECT_TRUE(URect(0, 0, 10, 10).overlapsH(URect(5, 50, 6, 60)));
    EXPECT_FALSE(URect(0, 0, 10, 10).overlapsV(URect(5, 50, 6, 60)));
}

TEST(URect, Subtract)
{
    const struct
    {
        R from, minus, result;
    } cases[] = {
        {{0, 0, 100, 100}, {0, 0, 100, 30}, {0, 30, 100, 100}},       // top strip
        {{0, 0, 100, 100}, {-5, 70, 200, 120}, {0, 0, 100, 70}},      // bottom strip
        {{0, 0, 100, 100}, {-5, 40, 200, 60}, {0, 0, 100, 40}},       // middle strip keeps the upper part
        {{0, 0, 100, 100}, {-10, -10, 200, 200}, {0, 0, 0, 0}},       // covered whole
        {{0, 0, 100, 100}, {0, 0, 100, 100}, {0, 0, 0, 0}},           // exactly covered
        {{0, 0, 100, 100}, {-1, -1, 20, 101}, {20, 0, 100, 100}},     // left strip
        {{0, 0, 100, 100}, {80, -1, 120, 101}, {0, 0, 80, 100}},      // right strip
        {{0, 0, 100, 100}, {40, -1, 60, 101}, {0, 0, 40, 100}},       // vertical middle strip keeps the left
        {{0, 0, 100, 100}, {10, 10, 20, 20}, {0, 0, 100, 100}},       // a hole changes nothing
        {{0, 0, 100, 100}, {200, 200, 300, 300}, {0, 0, 100, 100}},   // apart
        {{0, 0, 100, 100}, {100, 0, 200, 100}, {0, 0, 100, 100}},     // touching
    };
    for (auto& c : cases) {
        URect r = rectOf(c.from);
        // The result is a single rectangle, so something is cut only where the other spans the
        // whole width or height. Taking 40 to 60 out of a height of 100 leaves two equal parts,
        // and the upper one is kept; a hole or a mere touch leaves everything.
        r.subtract(rectOf(c.minus));
        EXPECT_TRUE(rectIs(r, c.result)) << "minus " << c.minus.l << "," << c.minus.t << "," << c.minus.r << ","
                                         << c.minus.b;
    }
}

TEST(URect, MoveInsideAndCenter)
{
    URect r(90, 90, 110, 110);
    // The size is kept and the position shifted just far enough: the right edge at 110 is 10 too
    // far, so 90 to 110 becomes 80 to 100.
    EXPECT_TRUE(r.moveInside(URect(0, 0, 100, 100)));
    EXPECT_TRUE(rectIs(r, {80, 80, 100, 100}));
    r.set(-10, -20, 0, 0);
    EXPECT_TRUE(r.moveInside(URect(0, 0, 100, 100)));
    EXPECT_TRUE(rectIs(r, {0, 0, 10, 20}));
    r.set(0, 0, 120, 10);
    // A width of 120 cannot fit into 100, so the call fails and does not move the rectangle. The
    // next case does the same for the height.
    EXPECT_FALSE(r.moveInside(URect(0, 0, 100, 100)));
    EXPECT_TRUE(rectIs(r, {0, 0, 120, 10}));
    r.set(0, 0, 10, 120);
    EXPECT_FALSE(r.moveInside(URect(0, 0, 100, 100)));

    // Centring moves one direction only here: (10 - 5) / 2 = 2.5 is cut to 2, and the vertical
    // edges stay.
    EXPECT_TRUE(rectIs(URect(0, 0, 5, 5).centerH(URect(0, 0, 10, 100)), {2, 0, 7, 5}));
    // The other rectangle's own position is added: 10 + 2 = 12.
    EXPECT_TRUE(rectIs(URect(0, 0, 5, 5).centerV(URect(0, 10, 100, 20)), {0, 12, 5, 17}));
    EXPECT_TRUE(rectIs(URect(0, 0, 4, 4).center(URect(10, 20, 20, 30)), {13, 23, 17, 27}));
    // Larger than the other: the half difference rounds toward zero.
    EXPECT_TRUE(rectIs(URect(0, 0, 15, 15).center(URect(0, 0, 10, 10)), {-2, -2, 13, 13}));
}

TEST(URect, ClipPoint)
{
    URect r(0, 0, 10, 10);
    UPoint p(-5, 20);
    // The point is clipped in place and returned by reference, so result and argument are the same
    // object.
    EXPECT_EQ(&r.clipPoint(p), &p);
    EXPECT_EQ(p, UPoint(0, 10));
    p.set(15, 5);
    EXPECT_EQ(r.clipPoint(p), UPoint(10, 5));
    p.set(3, 4);
    EXPECT_EQ(r.clipPoint(p), UPoint(3, 4));
}

TEST(URect, ClipLine)
{
    URect r(0, 0, 10, 10);
    const struct
    {
        // p1 and p2 are the ends given, q1 and q2 those expected after clipping. The latter are
        // compared for visible lines only, so their values in the other rows do not matter.
        UPoint p1, p2;
        bool visible;
        UPoint q1, q2;
    } cases[] = {
        {UPoint(-10, 5), UPoint(20, 5), true, UPoint(0, 5), UPoint(10, 5)},
        {UPoint(2, 3), UPoint(8, 9), true, UPoint(2, 3), UPoint(8, 9)},
        {UPoint(-10, 0), UPoint(-5, 10), false, UPoint(-10, 0), UPoint(-5, 10)},    // wholly left
        {UPoint(-5, -5), UPoint(15, 15), true, UPoint(0, 0), UPoint(10, 10)},       // the diagonal
        {UPoint(-10, 20), UPoint(20, -10), true, UPoint(0, 10), UPoint(10, 0)},     // the other diagonal
        {UPoint(5, -10), UPoint(5, 20), true, UPoint(5, 0), UPoint(5, 10)},         // vertical
        {UPoint(5, 5), UPoint(5, 50), true, UPoint(5, 5), UPoint(5, 10)},           // vertical, one end inside
        {UPoint(11, -10), UPoint(30, 5), false, UPoint(0, 0), UPoint(0, 0)},        // misses a corner
        {UPoint(-20, 5), UPoint(5, -20), false, UPoint(0, 0), UPoint(0, 0)},        // cuts past the top-left corner
        {UPoint(5, 5), UPoint(25, 15), true, UPoint(5, 5), UPoint(10, 7)},          // slope 1/2 to the right
    };
    for (auto& c : cases) {
        // clipLine moves the ends it is given, so copies go in and the row's own points remain for
        // lineVisible, which has to reach the same verdict. In the last row the line meets h = 10
        // at v = 5 + 10 * 5 / 20 = 7.5, which becomes 7.
        UPoint a(c.p1), b(c.p2);
        bool visible = r.clipLine(a, b);
        EXPECT_EQ(visible, c.visible) << c.p1.h << "," << c.p1.v << " - " << c.p2.h << "," << c.p2.v;
        EXPECT_EQ(r.lineVisible(c.p1, c.p2), c.visible);
        if (visible) {
            EXPECT_EQ(a, c.q1) << a.h << "," << a.v;
            EXPECT_EQ(b, c.q2) << b.h << "," << b.v;
            // Clipped ends may lie on the far edges, which code 0 allows; pointInside would refuse
            // an end such as (10, 5).
            EXPECT_EQ(r.outcode(a), 0);
            EXPECT_EQ(r.outcode(b), 0);
        }
    }
}

TEST(UGeometry, BinaryArchiveForm)
{
    FMemoryStream stream;
    {
        GeometryArchive archive(&stream, true);
        URect rect(1, 2, 3, 4);
        EXPECT_TRUE(rect.save(archive));
        UPoint point(-7, 9);
        EXPECT_TRUE(point.save(archive));
    }
    // Four edges and two coordinates of four bytes each, with no header or name in between.
    ASSERT_EQ(stream.getSize(), 24);
    const int32* values = reinterpret_cast<const int32*>(stream.getData());
    // The stored order is top, left, bottom, right, unlike the constructor's left, top, right,
    // bottom. A point is stored as h, then v. Changing either order would make data already saved
    // read back wrongly.
    const int32 expected[] = {2, 1, 4, 3, -7, 9};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;

    stream.rewind();
    GeometryArchive reader(&stream, false);
    URect rect;
    EXPECT_TRUE(rect.load(reader));
    EXPECT_TRUE(rectIs(rect, {1, 2, 3, 4}));
    UPoint point;
    EXPECT_TRUE(point.load(reader));
    EXPECT_EQ(point, UPoint(-7, 9));
    // At the end of the data: the load fails and the value stays.
    EXPECT_FALSE(point.load(reader));
    EXPECT_EQ(point, UPoint(-7, 9));
}

TEST(UGeometry, ObjectArchiveCreatesByName)
{
    FMemoryStream stream;
    {
        FBinaryArchive writer(&stream, true);
        URect rect(-1, -2, 300, 400);
        UPoint point(5, 6);
        EXPECT_TRUE(writer.writeObject(&rect));
        EXPECT_TRUE(writer.writeObject(&point));
    }
    stream.rewind();
    FBinaryArchive reader(&stream, false);
    // Objects are read in the order they were written, each asked for by its class name. The
    // caller owns what is returned, hence adopt.
    CmRef<CmObject> rect = CmRef<CmObject>::adopt(reader.readObject("URect"));
    CmRef<CmObject> point = CmRef<CmObject>::adopt(reader.readObject("UPoint"));
    ASSERT_TRUE(rect && point);
    EXPECT_TRUE(rectIs(*cmCast<URect>(rect.get()), {-1, -2, 300, 400}));
    EXPECT_EQ(*cmCast<UPoint>(point.get()), UPoint(5, 6));
}

TEST(UGeometry, AttributeForm)
{
    CmRef<FAttributes> attributes = cmNew<FAttributes>();
    URect rect(-1, 2, 3, 4);
    EXPECT_TRUE(rect.storeAttributes(*attributes));
    UPoint point(-100000, 7);
    EXPECT_TRUE(point.storeAttributes(*attributes));
    // Both objects store into the same set, which works because their member names differ. The
    // rectangle was stored first, so its members take positions 0 to 3 and the point's take 4 and
    // 5.
    const char* names[] = {"L", "T", "R", "B", "H", "V"};
    const int64 values[] = {-1, 2, 3, 4, -100000, 7};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(attributes->indexOfMember(names[i]), i);
        int64 value = 0;
        EXPECT_TRUE(attributes->getInt64(names[i], value));
        EXPECT_EQ(value, values[i]);
    }
    URect back;
    EXPECT_TRUE(back.restoreAttributes(*attributes));
    EXPECT_TRUE(rectIs(back, {-1, 2, 3, 4}));
    UPoint pointBack;
    EXPECT_TRUE(pointBack.restoreAttributes(*attributes));
    EXPECT_EQ(pointBack, UPoint(-100000, 7));

    // Missing members leave the values as they were.
    URect kept(9, 9, 9, 9);
    // Restoring from an empty set still succeeds, so success does not mean that a value was found.
    EXPECT_TRUE(kept.restoreAttributes(*cmNew<FAttributes>()));
    EXPECT_TRUE(rectIs(kept, {9, 9, 9, 9}));
}

TEST(UGeometry, ClassRecordsCreateEmptyValues)
{
    // Creating by name works only if the class record is registered; the object returned carries a
    // reference that adopt takes over.
    CmRef<CmObject> rect = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("URect"));
    CmRef<CmObject> point = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("UPoint"));
    ASSERT_TRUE(rect && point);
    EXPECT_TRUE(rectIs(*cmCast<URect>(rect.get()), {0, 0, 0, 0}));
    EXPECT_EQ(*cmCast<UPoint>(point.get()), UPoint(0, 0));
    POINT native = {3, -4};
    UPoint fromNative(native);
    // x becomes h and y becomes v, in both directions.
    EXPECT_EQ(fromNative, UPoint(3, -4));
    POINT out = {};
    UPoint(8, 9).toPOINT(out);
    EXPECT_EQ(out.x, 8);
    EXPECT_EQ(out.y, 9);
}
