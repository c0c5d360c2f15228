/*
 * Checks window shapes down to the pixel: regions made from bitmaps or rectangles, their
 * combination, and the outline the system ends up with for a real window. Expected shapes are rows
 * of characters, and helpers turn bitmaps, region handles and native windows to or from that form.
 * A shape reaches a window through setWindowShape, which keeps a reference to the shape while the
 * system holds its own copy of the outline. A composite is worked out anew when the window reports
 * a change of size. Shapes are counted by hand with addRef and release, and handles made for the
 * caller have to be deleted.
 */
#include "core/CmAtomic.h"
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UCompositeRegion.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/windows/UWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace regiontest {

const COLORREF kKey = RGB(255, 0, 255);
const COLORREF kInk = RGB(10, 20, 30);

// A bitmap of the size whose pixels come from the rows ('k' key colour, anything else ink).
HBITMAP paintedBitmap(const std::vector<std::string>& rows)
{
    int32 height = int32(rows.size());
    // The first row sets the width, so all rows must be equally long.
    int32 width = height ? int32(rows[0].size()) : 0;
    // The bitmap is made to match the screen because a fresh memory context holds a monochrome
    // bitmap, and one compatible with that would lose the colours.
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width ? width : 1, height ? height : 0);
    ReleaseDC(nullptr, screen);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x)
            SetPixel(dc, x, y, rows[y][x] == 'k' ? kKey : kInk);
    // The bitmap must be out of the context before the context goes; the caller then owns the
    // bitmap.
    SelectObject(dc, old);
    DeleteDC(dc);
    return bitmap;
}

// The rows of the region's pixels within the rectangle: '#' inside, '.' outside.
std::vector<std::string> pixelsOf(HRGN region, int32 width, int32 height)
{
    std::vector<std::string> rows;
    for (int32 y = 0; y < height; ++y) {
        std::string row;
        // A null region counts as containing nothing and gives only dots.
        for (int32 x = 0; x < width; ++x)
            row += region && PtInRegion(region, x, y) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

std::vector<std::string> pixelsOf(const URegion& region, int32 width, int32 height)
{
    // Asks for the region's own handle, not a copy, so there is nothing to delete here.
    return pixelsOf(region.getHandle(false), width, height);
}

// The outline the system holds for the native window, as rows of pixels.
std::vector<std::string> windowOutline(HWND handle, int32 width, int32 height)
{
    // GetWindowRgn copies into a region that must already exist.
    HRGN held = CreateRectRgn(0, 0, 0, 0);
    int kind = GetWindowRgn(handle, held);
    // ERROR means the window has no region at all. It is returned as no rows, which differs from
    // an empty region, whose rows would be all dots.
    std::vector<std::string> rows = kind == ERROR ? std::vector<std::string>() : pixelsOf(held, width, height);
    DeleteObject(held);
    return rows;
}

struct ShapeWindow
{
    ShapeWindow(int32 width, int32 height)
    {
        // Created without WS_VISIBLE, so it does not appear on the screen.
        handle = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
        window = new UWindow(URect(0, 0, width, height), 0, "shape");
        // The window object is tied to the native window first; syncSize then has a native window
        // to take the size from.
        window->setWindowHandle(handle);
        window->syncSize();
    }
    ~ShapeWindow() { window->decRef(); }
    HWND handle;
    UWindow* window;
};

} // namespace regiontest

using namespace regiontest;

TEST(URegion, BitmapsGiveTheirPixelsWithoutOrOfTheKeyColour)
{
    HBITMAP centre = paintedBitmap({"iii", "iki", "iii"});
    HRGN without = regionFromBitmap(centre, kKey);
    // Looked at one pixel wider and higher than the bitmap, to show that the region ends with it.
    EXPECT_EQ(pixelsOf(without, 4, 4), (std::vector<std::string>{"###.", "#.#.", "###.", "...."}));
    HRGN only = regionOfColor(centre, kKey);
    EXPECT_EQ(pixelsOf(only, 3, 3), (std::vector<std::string>{"...", ".#.", "..."}));
    HRGN none = regionOfColor(centre, RGB(1, 2, 3));
    RECT box;
    // A colour that does not occur gives a real but empty region, which still has to be deleted.
    EXPECT_EQ(GetRgnBox(none, &box), NULLREGION);
    DeleteObject(without);
    DeleteObject(only);
    DeleteObject(none);

    auto bitmap = CmRef<UBitmap>::adopt(new UBitmap(paintedBitmap({"kiik", "iiii"})));
    auto shape = new URegion(bitmap.get(), UColor(uint32(0xFF00FF)));
    EXPECT_EQ(pixelsOf(*shape, 4, 2), (std::vector<std::string>{".##.", "####"}));
    URect bounds;
    shape->getBounds(bounds);
    // The bounds cover the full width although the first row lacks both ends, because the second
    // row reaches them.
    EXPECT_EQ(bounds, URect(0, 0, 4, 2));
    shape->release();
    DeleteObject(centre);
}

TEST(URegion, NoBitmapGivesAnEmptyRegion)
{
    HRGN region = regionFromBitmap(nullptr, kKey);
    ASSERT_NE(region, nullptr);
    RECT box;
    EXPECT_EQ(GetRgnBox(region, &box), NULLREGION);
    DeleteObject(region);
}

TEST(URegion, CombinesInPlaceByMode)
{
    struct Case
    {
        int32 mode;
        std::vector<std::string> pixels;
    } cases[] = {
        {URegion::kUnion, {"##..", "###.", ".##.", "...."}},
        {URegion::kIntersection, {"....", ".#..", "....", "...."}},
        {URegion::kExclusiveOr, {"##..", "#.#.", ".##.", "...."}},
        {URegion::kDifference, {"##..", "#...", "....", "...."}},
        {4, {"##..", "##..", "....", "...."}}, // unknown: unchanged
        {-1, {"##..", "##..", "....", "...."}},
    };
    // Covers pixels 1 and 2 each way and the other region pixels 0 and 1, so the two share just
    // (1, 1). That single pixel tells the modes apart.
    auto other = new URegion(URect(1, 1, 3, 3));
    for (const Case& c : cases) {
        // Made anew for each case, since combine changes the region it is called on.
        auto region = new URegion(URect(0, 0, 2, 2));
        region->combine(*other, c.mode);
        EXPECT_EQ(pixelsOf(*region, 4, 4), c.pixels) << c.mode;
        region->release();
    }
    other->release();

    auto moved = new URegion(URect(0, 0, 2, 1));
    moved->offset(1, 2);
    // The 2 by 1 rectangle now spans 1 to 3 across and 2 to 3 down, so (2, 2) is inside.
    EXPECT_TRUE(moved->containsPoint(UPoint(2, 2)));
    EXPECT_FALSE(moved->containsPoint(UPoint(0, 0)));
    // With true the caller gets a separate handle of equal shape and has to delete it.
    HRGN copy = moved->getHandle(true);
    EXPECT_NE(copy, moved->getHandle(false));
    EXPECT_TRUE(EqualRgn(copy, moved->getHandle(false)));
    DeleteObject(copy);
    moved->release();

    auto empty = new URegion();
    // A region made without a shape has no handle, and asking for a copy gives null too.
    EXPECT_EQ(empty->getHandle(false), nullptr);
    EXPECT_EQ(empty->getHandle(true), nullptr);
    EXPECT_FALSE(empty->containsPoint(UPoint(0, 0)));
    empty->release();
}

TEST(URegion, AnswersTheShapeInterfacesAndCountsItselfAlive)
{
    // The count is taken relative to its start, so objects alive elsewhere do not disturb the
    // test.
    int32 before = getObjectCount();
    auto region = new URegion(URect(0, 0, 4, 4));
    auto composite = new UCompositeRegion();
    EXPECT_EQ(getObjectCount(), before + 2);
    UWindowShape* shapes[] = {region, composite};
    for (UWindowShape* shape : shapes) {
        void* got = nullptr;
        EXPECT_EQ(shape->queryInterface(UWindowShape::iid.bytes(), &got), kResultOk);
        EXPECT_EQ(got, shape);
        // A successful query adds a reference, which is given back here.
        shape->release();
        EXPECT_EQ(shape->queryInterface(FInterface::iid.bytes(), &got), kResultOk);
        EXPECT_EQ(got, shape);
        shape->release();
        FUID unknown(1, 2, 3, 4);
        // A failed query sets the pointer to null and adds no reference, so no release follows.
        EXPECT_EQ(shape->queryInterface(unknown.bytes(), &got), kNoInterface);
        EXPECT_EQ(got, nullptr);
        // A count of 2 shows that the queries and releases above balanced out.
        EXPECT_EQ(shape->addRef(), 2u);
        EXPECT_EQ(shape->release(), 1u);
    }
    region->release();
    composite->release();
    EXPECT_EQ(getObjectCount(), before);
}

TEST(URegion, WindowsTakeACopyAndBecomeRectangularWithoutShape)
{
    ShapeWindow host(6, 4);
    auto region = new URegion(URect(1, 1, 3, 3));
    host.window->setWindowShape(region);
    EXPECT_EQ(windowOutline(host.handle, 4, 4), (std::vector<std::string>{"....", ".##.", ".##.", "...."}));
    region->offset(1, 0); // the system's copy stays
    EXPECT_EQ(windowOutline(host.handle, 4, 4), (std::vector<std::string>{"....", ".##.", ".##.", "...."}));
    host.window->setWindowShape(nullptr);
    EXPECT_TRUE(windowOutline(host.handle, 4, 4).empty()); // no outline: rectangular
    // One reference is the test's own and one is added here, so 2 means the window holds none.
    EXPECT_EQ(region->addRef(), 2u); // the window gave its reference back
    region->release();
    region->release();

    // A window without native window is left alone.
    auto alone = new UWindow(URect(0, 0, 10, 10), 0, "alone");
    auto shape = new URegion(URect(0, 0, 1, 1));
    // Without a native window there is nothing to apply the shape to, and the call says so.
    EXPECT_EQ(shape->applyToWindow(alone), kResultFalse);
    alone->setWindowShape(shape);
    // The references are the creator's, the window's and the one just added. Once the window is
    // gone the last release reaches 0.
    EXPECT_EQ(shape->addRef(), 3u); // held by the window
    shape->release();
    alone->decRef();
    EXPECT_EQ(shape->release(), 0u);
}

TEST(UCompositeRegion, CornerPiecesFollowTheirCornersWhenTheWindowGrows)
{
    ShapeWindow host(6, 5);
    auto composite = new UCompositeRegion();
    // A rounded corner: the piece's region leaves out the corner pixel of its 2 x 2 box.
    auto bottomRight = new URegion(URect(0, 0, 2, 2));
    auto cut = new URegion(URect(1, 1, 2, 2));
    bottomRight->combine(*cut, URegion::kDifference);
    composite->addRegion(bottomRight, UView::kAttachRight | UView::kAttachBottom, nullptr);
    // A piece whose box lies away from the origin counts from its own corner; the offset places it.
    auto topLeft = new URegion(URect(5, 5, 7, 7));
    auto notch = new URegion(URect(5, 5, 6, 6));
    topLeft->combine(*notch, URegion::kDifference);
    // Moves the box from (5, 5) back to the origin, which gives the frame 0, 0, 2, 2 checked
    // below.
    UPoint back(-5, -5);
    composite->addRegion(topLeft, UView::kAttachLeft | UView::kAttachTop, &back);
    cut->release();
    notch->release();
    ASSERT_EQ(composite->getContainer()->countChildren(), 2);
    // Attached right and bottom without an offset, the 2 by 2 piece sits in the far corner, ending
    // at 100.
    EXPECT_EQ(composite->getContainer()->getChild(0)->getFrame(), URect(98, 98, 100, 100));
    EXPECT_EQ(composite->getContainer()->getChild(1)->getFrame(), URect(0, 0, 2, 2));

    host.window->setWindowShape(composite);
    // Only the two cut pixels are missing: pixels that no piece covers belong to the outline.
    EXPECT_EQ(windowOutline(host.handle, 6, 5),
              (std::vector<std::string>{".#####", "######", "######", "######", "#####."}));

    // The old size has to be taken before syncSize replaces it, because sizeChanged is told what
    // the size was.
    URect oldSize = host.window->getSize();
    SetWindowPos(host.handle, nullptr, 0, 0, 8, 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    host.window->syncSize();
    host.window->sizeChanged(oldSize); // the window tells its shape
    // The lower cut has moved with its corner from (5, 4) to (7, 5), while the upper one stays at
    // (0, 0).
    EXPECT_EQ(windowOutline(host.handle, 8, 6),
              (std::vector<std::string>{".#######", "########", "########", "########", "########",
                                        "#######."}));
    host.window->setWindowShape(nullptr);
    composite->release();
}
