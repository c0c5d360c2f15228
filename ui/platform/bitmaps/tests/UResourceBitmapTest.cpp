#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/drawing/UColorSpace.h"
#include "ui/platform/drawing/UPalette.h"
#include "ui/platform/bitmaps/UResourceBitmap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using drawtest::Canvas;

namespace resourcebitmaptest {

// Bitmap resources of the test program: the about picture (24 bits, 128 x 128) and an 8-bit picture of
// 4 x 2 pixels whose top row is grey 404040, F2120E, 2090C0, F2120E.
const int32 kAboutPicture = 1000, kPalettePicture = 4800, kMissing = 4999;

} // namespace resourcebitmaptest

using namespace resourcebitmaptest;

TEST(UBitmapResource, LoadsOnFirstUse)
{
    auto bitmap = CmRef<UBitmapResource>::adopt(new UBitmapResource(kAboutPicture, nullptr));
    EXPECT_FALSE(bitmap->isLoadTried());
    EXPECT_EQ(bitmap->getWidth(), 128);
    EXPECT_TRUE(bitmap->isLoadTried());
    EXPECT_EQ(bitmap->getHeight(), 128);
    EXPECT_NE(bitmap->getHandle(), nullptr);

    // Drawing loads as well.
    auto drawn = CmRef<UBitmapResource>::adopt(new UBitmapResource(kPalettePicture, GetModuleHandleA(nullptr)));
    Canvas canvas(8, 8);
    EXPECT_TRUE(drawn->draw(canvas.device.get(), URect(0, 0, 4, 2), URect(0, 0, 4, 2), 0));
    EXPECT_TRUE(drawn->isLoadTried());
    EXPECT_EQ(canvas.pixel(0, 0), 0x404040u);
    EXPECT_EQ(canvas.pixel(1, 0), 0xF2120Eu);
    EXPECT_EQ(canvas.pixel(2, 0), 0x2090C0u);
    EXPECT_EQ(canvas.pixel(3, 1), 0x404040u);
}

// A missing resource is tried once; it has no size and drawing frames the destination in black.
TEST(UBitmapResource, MissingResourceIsTriedOnce)
{
    auto bitmap = CmRef<UBitmapResource>::adopt(new UBitmapResource(kMissing, nullptr));
    EXPECT_EQ(bitmap->getWidth(), 0);
    EXPECT_TRUE(bitmap->isLoadTried());
    EXPECT_EQ(bitmap->getHeight(), 0);
    EXPECT_EQ(bitmap->getHandle(), nullptr);
    Canvas canvas(16, 16);
    EXPECT_TRUE(bitmap->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(2, 2, 8, 8), 0));
    EXPECT_EQ(canvas.inked(), URect(2, 2, 8, 8));
    EXPECT_EQ(canvas.pixel(4, 4), drawtest::kWhite);
}

// On a display of 256 colours an 8-bit resource becomes a picture of palette indexes whose colours
// the application palette holds; on a true-colour display the system loads a display picture.
TEST(UBitmapResource, PaletteDisplayShowsEightBitResourcesThroughTheApplicationPalette)
{
    {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
        UColorSpace space(256, 8, entries, 256);
        auto bitmap = CmRef<UBitmapResource>::adopt(new UBitmapResource(kPalettePicture, nullptr));
        EXPECT_EQ(bitmap->getWidth(), 4);
        EXPECT_EQ(bitmap->getHeight(), 2);
        EXPECT_EQ(bitmap->getDepth(), 8);
        EXPECT_GE(space.getPalette()->findEntry(0xF2120E), 0);
        EXPECT_GE(space.getPalette()->findEntry(0x2090C0), 0);

        // Other depths are loaded by the system even on a palette display.
        auto deep = CmRef<UBitmapResource>::adopt(new UBitmapResource(kAboutPicture, nullptr));
        EXPECT_EQ(deep->getWidth(), 128);
        EXPECT_NE(deep->getDepth(), 8);
    }
    auto bitmap = CmRef<UBitmapResource>::adopt(new UBitmapResource(kPalettePicture, nullptr));
    EXPECT_EQ(bitmap->getWidth(), 4);
    EXPECT_NE(bitmap->getDepth(), 8);
}

TEST(UBitmapFile, LoadsAtOnce)
{
    std::string name = drawtest::tempFilePath("rbmtest", "picture.bmp");
    auto path = CmRef<FNPath>::adopt(new FNPath(name.c_str(), FPath::kFile));
    auto source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(6, 3), 24));
    source->fill(UColor(0x102030u));
    ASSERT_TRUE(source->saveToFile(path.get(), false, 0));

    auto file = CmRef<UBitmapFile>::adopt(new UBitmapFile(path.get()));
    EXPECT_NE(file->getHandle(), nullptr);
    EXPECT_EQ(file->getWidth(), 6);
    EXPECT_EQ(file->getHeight(), 3);
    Canvas canvas(8, 8);
    file->draw(canvas.device.get(), URect(0, 0, 6, 3), URect(0, 0, 6, 3), 0);
    EXPECT_EQ(canvas.pixel(5, 2), 0x102030u);
    EXPECT_EQ(canvas.inked(), URect(0, 0, 6, 3));
    DeleteFileA(name.c_str());

    // A file that is not there, and no path, leave no picture; no picture is made on demand either.
    auto missing = CmRef<UBitmapFile>::adopt(new UBitmapFile(path.get()));
    EXPECT_EQ(missing->getHandle(), nullptr);
    EXPECT_EQ(missing->getWidth(), 0);
    auto none = CmRef<UBitmapFile>::adopt(new UBitmapFile(nullptr));
    EXPECT_EQ(none->getHandle(), nullptr);
}

TEST(UBitmapCollection, ResourceMembersByRangeAndList)
{
    UBitmapCollection range(300, 3, nullptr);
    ASSERT_EQ(range.getCount(), 3);
    for (int32 i = 0; i < 3; ++i) {
        ASSERT_TRUE(range.getAt(i)->isTypeOf("UBitmapResource"));
        EXPECT_EQ(static_cast<UBitmapResource*>(range.getAt(i))->getResource().getId(), 300 + i);
    }
    EXPECT_EQ(range.getCurrent(), range.getAt(0));

    const int32 ids[] = {kPalettePicture, kAboutPicture, 0};
    UBitmapCollection listed(ids, nullptr);
    ASSERT_EQ(listed.getCount(), 2);
    EXPECT_EQ(listed.getCurrent(), listed.getAt(0));
    EXPECT_EQ(listed.getAt(1)->getWidth(), 128);

    UBitmapCollection empty(300, 0, nullptr);
    EXPECT_EQ(empty.getCount(), 0);
    EXPECT_EQ(empty.getCurrent(), nullptr);
}

// Selecting an index that names no member is refused and keeps the current member.
TEST(UBitmapCollection, SelectKeepsTheCurrentMemberOnBadIndexes)
{
    auto first = drawtest::solidBitmap(2, 2, 0x111111);
    auto second = drawtest::solidBitmap(3, 3, 0x222222);
    auto collection = CmRef<UBitmapCollection>::adopt(new UBitmapCollection(first.get()));
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_TRUE(collection->add(second.get()));
    EXPECT_FALSE(collection->add(nullptr));
    EXPECT_EQ(collection->getCount(), 2);
    EXPECT_EQ(collection->getCurrent(), first.get());

    EXPECT_TRUE(collection->select(1));
    EXPECT_EQ(collection->getCurrent(), second.get());
    for (int32 bad : {-1, 2, 100}) {
        EXPECT_FALSE(collection->select(bad)) << bad;
        EXPECT_EQ(collection->getCurrent(), second.get()) << bad;
        EXPECT_EQ(collection->getAt(bad), nullptr) << bad;
    }

    auto copy = CmRef<UBitmapCollection>::adopt(static_cast<UBitmapCollection*>(collection->clone()));
    EXPECT_EQ(copy->getCount(), 2);
    EXPECT_EQ(copy->getCurrent(), second.get());
    EXPECT_EQ(second->getRefCount(), 3);
    collection.reset();
    copy.reset();
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 1);
}
