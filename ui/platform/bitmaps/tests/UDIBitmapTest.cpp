/*
 * Checks UDIBitmap from its row layout and alpha arithmetic up to loading and saving through
 * registered file handlers and the host component built on it. Most tests write pixel bytes
 * straight into the rows, run one operation and compare the bytes or the drawn result. Colours are
 * given as 0xRRGGBB but lie in memory as blue, green, red and, at 32 bits, alpha. The importer
 * registry, the TransparentBlt switch and the alert hook are shared by the whole program, so tests
 * that change them reset them afterwards.
 */
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFileType.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "ui/platform/bitmaps/UBitmapFileHandler.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDibPalette.h"
#include "ui/platform/bitmaps/UGraphicFileHandler.h"
#include "ui/platform/bitmaps/UHostBitmap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using drawtest::Canvas;

namespace dibtest {

// The pixel size is taken from the number of bytes passed, so callers must give exactly 3 for a
// 24-bit and 4 for a 32-bit bitmap; another count would also shift the column that is written.
void setPixel(UDIBitmap* bitmap, int32 x, int32 y, std::vector<uint8> bytes)
{
    memcpy(bitmap->getRowFromTop(y) + x * int32(bytes.size()), bytes.data(), bytes.size());
}

// A handler of a test type that reads a 2 x 1 picture of one colour and counts its calls.
class TestHandler : public UGraphicFileHandler
{
public:
    explicit TestHandler(bool writes) : writes(writes) {}
    bool read(UDIBitmap* target, FStream*, int32 options, FAttributeSet*, int32) override
    {
        // Counted before anything can fail, so the number tells how often the handler was chosen,
        // not how often it succeeded.
        ++reads;
        lastOptions = options;
        // The target arrives without usable pixels; they have to be created before fill can write
        // to them.
        if (!target->createDib(UPoint(2, 1), 24, nullptr))
            return false;
        target->fill(UColor(0x336699u));
        return true;
    }
    // The registry's list of writable types depends on this answer, which each test picks through
    // the constructor.
    bool canWrite() override { return writes; }
    // Writing always fails, and the text given to fail is what an interactive save later shows to
    // the user.
    bool write(UDIBitmap*, FStream*, int32) override { return fail("Disk full"); }
    bool writes;
    int32 reads = 0;
    // Starts at -1 so that a read with options 0 can be told from no read.
    int32 lastOptions = -1;
};

// The registry made afresh, and dropped again at the end.
struct ImporterRegistryFixture : public ::testing::Test
{
    // Clearing before the test as well drops whatever an earlier test outside this fixture left
    // registered.
    void SetUp() override { UDIBitmap::releaseImporters(); }
    // GoogleTest calls this even when an ASSERT ends the test early, so the test handlers never
    // reach the next test.
    void TearDown() override { UDIBitmap::releaseImporters(); }
};

} // namespace dibtest

using namespace dibtest;

TEST(UDIBitmap, RowsArePaddedToWholeWords)
{
    // The bits of a row are rounded up to a multiple of 32. One bit by 33 pixels needs two words,
    // so 8 bytes; 24 bits by 5 pixels are 15 bytes, padded to 16.
    struct Case
    {
        int32 depth, width, bytes;
    } cases[] = {{1, 33, 8}, {1, 32, 4}, {4, 9, 8}, {8, 5, 8}, {16, 3, 8}, {24, 5, 16}, {32, 3, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(UDIBitmap::rowBytesOf(c.depth, c.width), c.bytes) << c.depth << " " << c.width;
    EXPECT_EQ(UDIBitmap::rowBytesOf(32, 0x7FFFFFFF), int64(0x7FFFFFFF) * 4); // no 32-bit overflow
}

TEST(UDIBitmap, CreatesSectionsOfDepthsWithPalettes)
{
    auto palette = CmRef<UDibPalette>::adopt(new UDibPalette(3));
    palette->setEntry(2, 0x102030);
    auto indexed = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(5, 2), 8, palette.get()));
    ASSERT_NE(indexed->getBits(), nullptr);
    EXPECT_EQ(indexed->getDepth(), 8);
    // The count is that of the palette passed in, not the 256 entries an 8-bit picture could have.
    EXPECT_EQ(indexed->getColorCount(), 3);
    EXPECT_EQ(indexed->getAlpha(), 255);
    // createPalette hands the caller a new reference, so it is adopted here; for a picture without
    // a colour table it returns null, as the end of this test shows.
    CmRef<UDibPalette> table = CmRef<UDibPalette>::adopt(indexed->createPalette());
    EXPECT_EQ(table->getEntry(2), 0x102030u);

    // Depths below 16 without palette, depths no section has, and oversized pictures get no pixels.
    struct Refused
    {
        UPoint size;
        // A width of zero is refused too. In the last case each side is within the limit by
        // itself, but the two together make the picture too large.
        int32 depth;
    } refused[] = {{UPoint(4, 4), 4}, {UPoint(4, 4), 12}, {UPoint(0, 4), 24}, {UPoint(UDIBitmap::kMaxSide + 1, 1), 24},
                   {UPoint(UDIBitmap::kMaxSide, UDIBitmap::kMaxSide), 32}};
    for (const Refused& r : refused) {
        // The constructor cannot report failure, so null bits together with depth 0 are how a
        // caller recognises a refused picture.
        auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(r.size, r.depth, nullptr));
        EXPECT_EQ(bitmap->getBits(), nullptr) << r.depth;
        EXPECT_EQ(bitmap->getDepth(), 0);
        EXPECT_EQ(bitmap->getColorCount(), 0);
    }

    auto deep = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(2, 2), 32));
    // A 32-bit picture counts as transparent without any key colour, so code that needs the key
    // has to test getTransparentColor for null.
    EXPECT_TRUE(deep->hasTransparentColor()); // 32 bits: per-pixel alpha
    EXPECT_EQ(deep->getTransparentColor(), nullptr);
    EXPECT_EQ(deep->getColorCount(), 0);
    EXPECT_EQ(deep->createPalette(), nullptr);
}

// Premultiplying scales colours by alpha / 256 (0 clears, 255 keeps); unpremultiplying divides back,
// keeping alpha 0 and 255 and never wrapping above 255.
TEST(UDIBitmap, PremultipliesAndDividesBack)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(4, 1), 32));
    setPixel(bitmap.get(), 0, 0, {200, 100, 50, 128});
    setPixel(bitmap.get(), 1, 0, {200, 100, 50, 0});
    setPixel(bitmap.get(), 2, 0, {255, 255, 255, 255});
    // Chosen to lose a fraction: 255 * 64 / 256 is 63.75 and is stored as 63.
    setPixel(bitmap.get(), 3, 0, {255, 200, 100, 64});
    bitmap->premultiplyAlpha();
    // Each colour is halved, since 128 / 256 is one half: 200, 100, 50 become 100, 50, 25, while
    // alpha itself stays.
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 0, 0), (std::vector<uint8>{100, 50, 25, 128}));
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 1, 0), (std::vector<uint8>{0, 0, 0, 0}));
    // Alpha 255 is treated as a special case; plain scaling by 255 / 256 would darken white to
    // 254.
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 2, 0), (std::vector<uint8>{255, 255, 255, 255}));
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 3, 0), (std::vector<uint8>{63, 50, 25, 64}));
    bitmap->unpremultiplyAlpha();
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 0, 0), (std::vector<uint8>{200, 100, 50, 128}));
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 2, 0), (std::vector<uint8>{255, 255, 255, 255}));
    // The way back gives 63 * 256 / 64 = 252 and not 255, because the fraction dropped earlier
    // cannot be recovered.
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 3, 0), (std::vector<uint8>{252, 200, 100, 64}));
    setPixel(bitmap.get(), 1, 0, {200, 100, 50, 100}); // not premultiplied: would exceed 255
    // This second call divides the other pixels again as well, although they are no longer
    // premultiplied, so only pixel 1 is compared afterwards.
    bitmap->unpremultiplyAlpha();
    // 200 * 256 / 100 = 512 and 100 * 256 / 100 = 256 are both held at 255, while 50 gives 128.
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 1, 0), (std::vector<uint8>{255, 255, 128, 100}));
}

// A key colour on a 32-bit bitmap makes exactly the key pixels transparent; clearing it makes all opaque.
TEST(UDIBitmap, KeyColourOnThirtyTwoBitsSetsAlpha)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(2, 1), 32));
    // The alpha of 77 differs from both 0 and 255, so the results show that the old alpha is
    // replaced and plays no part in matching the key.
    setPixel(bitmap.get(), 0, 0, {0, 255, 0, 77});
    setPixel(bitmap.get(), 1, 0, {1, 2, 3, 77});
    bitmap->setTransparentColor(UColor(UColor::kGreen));
    // The colour bytes are cleared along with alpha, which keeps the pixel valid in premultiplied
    // form.
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 0, 0), (std::vector<uint8>{0, 0, 0, 0}));
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 1, 0), (std::vector<uint8>{1, 2, 3, 255}));
    ASSERT_NE(bitmap->getTransparentColor(), nullptr);
    bitmap->clearTransparentColor();
    EXPECT_EQ(bitmap->getTransparentColor(), nullptr);
    // Only alpha is compared here: the key pixel's green was overwritten with 0 when the key was
    // set.
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 0, 0)[3], 255);
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 1, 0)[3], 255);
}

TEST(UDIBitmap, FillsAndCopiesRectangles)
{
    auto deep = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(3, 2), 32));
    deep->fill(UColor(0x112233u));
    // At 32 bits fill also sets alpha to 255, so the filled area is opaque.
    EXPECT_EQ(drawtest::pixelBytes(deep.get(), 2, 1), (std::vector<uint8>{0x33, 0x22, 0x11, 255}));
    auto rgb = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(4, 3), 24));
    rgb->fill(UColor(0x445566u));
    EXPECT_EQ(drawtest::pixelBytes(rgb.get(), 3, 2), (std::vector<uint8>{0x66, 0x55, 0x44}));

    // This marked pixel is the top left corner of the rectangle copied below and must turn up at
    // (0, 0) of the copy.
    setPixel(rgb.get(), 2, 1, {1, 2, 3});
    rgb->setAlpha(77);
    rgb->setTransparentColor(UColor(0x445566u));
    // Cut to the bounds; rows copied byte for byte, alpha and key colour taken along.
    auto copy = CmRef<UBitmap>::adopt(rgb->copyRect(URect(2, 1, 9, 9)));
    ASSERT_TRUE(copy);
    // copyRect returns a UBitmap pointer, so the type is checked before the cast below relies on
    // it.
    ASSERT_TRUE(copy->isTypeOf("UDIBitmap"));
    auto dib = static_cast<UDIBitmap*>(copy.get());
    // The rectangle from (2, 1) to (9, 9) is cut to the 4 x 3 picture, which leaves 2 columns and
    // 2 rows.
    EXPECT_EQ(dib->getWidth(), 2);
    EXPECT_EQ(dib->getHeight(), 2);
    EXPECT_EQ(dib->getDepth(), 24);
    EXPECT_EQ(dib->getAlpha(), 77);
    EXPECT_EQ(drawtest::pixelBytes(dib, 0, 0), (std::vector<uint8>{1, 2, 3}));
    EXPECT_EQ(drawtest::pixelBytes(dib, 1, 1), (std::vector<uint8>{0x66, 0x55, 0x44}));
    ASSERT_NE(dib->getTransparentColor(), nullptr);
    EXPECT_EQ(dib->getTransparentColor()->getRGB(), 0x445566u);
    // A rectangle wholly outside the picture gives null instead of an empty bitmap.
    EXPECT_EQ(rgb->copyRect(URect(5, 5, 9, 9)), nullptr);

    // Below 8 bits the copy goes through the GDI copy of the base.
    auto palette = CmRef<UDibPalette>::adopt(new UDibPalette(16));
    palette->setEntry(1, 0xFF0000);
    auto nibbles = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(4, 1), 4, palette.get()));
    // One byte holds two 4-bit pixels with the left one in the high half, so pixel 0 has index 0
    // and pixel 1 has index 1.
    nibbles->getBits()[0] = 0x01;
    auto small = CmRef<UBitmap>::adopt(nibbles->copyRect(URect(1, 0, 3, 1)));
    ASSERT_TRUE(small);
    // The copy is a plain UBitmap, so callers of copyRect cannot count on getting rows they can
    // address.
    EXPECT_FALSE(small->isTypeOf("UDIBitmap"));
    EXPECT_EQ(small->getWidth(), 2);
}

// A picture in plain pixel memory draws straight from it (any part, the right way up) and becomes a section
// holding the same rows only when its handle is asked for; a key colour or the transparent mode takes the
// section path at once.
TEST(UDIBitmap, PixelMemoryDrawsDirectlyAndBecomesASectionOnDemand)
{
    using dibtest::setPixel;
    // Constructed without arguments, the bitmap has no pixels until createPixelMemory succeeds; a
    // refused call leaves it usable for another try.
    auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap());
    EXPECT_FALSE(picture->createPixelMemory(UPoint(3, 2), 8, nullptr)) << "indexed pictures need a palette";
    ASSERT_TRUE(picture->createPixelMemory(UPoint(3, 2), 24, nullptr));
    setPixel(picture.get(), 0, 0, {0x00, 0x00, 0xFF}); // top row: red, green, blue
    setPixel(picture.get(), 1, 0, {0x00, 0xFF, 0x00});
    setPixel(picture.get(), 2, 0, {0xFF, 0x00, 0x00});
    setPixel(picture.get(), 0, 1, {0x40, 0x40, 0x40}); // bottom row: greys
    setPixel(picture.get(), 1, 1, {0x80, 0x80, 0x80});
    setPixel(picture.get(), 2, 1, {0xC0, 0xC0, 0xC0});
    // Kept only to compare addresses: once the rows have moved into a section, this pointer must
    // not be read through.
    uint8* memory = picture->getBits();

    // Draws columns 1 and 2 of the top row at (2, 2) and returns those two pixels plus the ones
    // below and to the left. A picture taken upside down would show greys, and one drawn too large
    // would ink the neighbours.
    auto drawRightOfTopRow = [&](Canvas& canvas, int32 mode) {
        canvas.clear(drawtest::kWhite);
        EXPECT_TRUE(picture->draw(canvas.device.get(), URect(1, 0, 3, 1), URect(2, 2, 4, 3), mode));
        return std::vector<uint32>{canvas.pixel(2, 2), canvas.pixel(3, 2), canvas.pixel(2, 3), canvas.pixel(1, 2)};
    };
    const std::vector<uint32> expected = {0x00FF00, 0x0000FF, drawtest::kWhite, drawtest::kWhite};
    Canvas canvas(8, 8);
    EXPECT_EQ(expected, drawRightOfTopRow(canvas, 0));
    EXPECT_EQ(memory, picture->getBits()) << "drawing made no section";

    // Asking for the handle is what triggers the move, since GDI can only select a real bitmap
    // object.
    ASSERT_NE(nullptr, picture->getHandle());
    EXPECT_NE(memory, picture->getBits()) << "the rows moved into a section";
    // One pixel from each row is checked, so swapped rows would be noticed.
    EXPECT_EQ((std::vector<uint8>{0x00, 0xFF, 0x00}), drawtest::pixelBytes(picture.get(), 1, 0));
    EXPECT_EQ((std::vector<uint8>{0xC0, 0xC0, 0xC0}), drawtest::pixelBytes(picture.get(), 2, 1));
    EXPECT_EQ(expected, drawRightOfTopRow(canvas, 0)) << "the section draws the same";

    for (bool keyed : {false, true}) {
        SCOPED_TRACE(keyed ? "key colour" : "transparent mode");
        auto other = CmRef<UDIBitmap>::adopt(new UDIBitmap());
        ASSERT_TRUE(other->createPixelMemory(UPoint(2, 1), 24, nullptr));
        uint8* plain = other->getBits();
        if (keyed)
            other->setTransparentColor(UColor(0x123456u));
        Canvas target(4, 4);
        // Each run has a single trigger: either the key colour with plain mode, or the transparent
        // mode without a key. The drawn colours are not compared, only whether the pixel address
        // changed.
        other->draw(target.device.get(), URect(0, 0, 2, 1), URect(0, 0, 2, 1), keyed ? 0 : UBitmap::kTransparentMode);
        EXPECT_NE(plain, other->getBits());
    }
}

// Drawing at a constant alpha blends with it (mode 6); alpha outside 0..255 draws plainly.
TEST(UDIBitmap, DrawsWithItsConstantAlpha)
{
    for (bool hidden : {false, true}) {
        bool was = UBitmap::setMsimg32Hidden(hidden);
        Canvas canvas(8, 8);
        auto picture = drawtest::solidBitmap(2, 2, 0x000000);
        picture->setAlpha(128);
        // Mode 0 is passed on purpose: the blending must come from the alpha stored in the
        // picture.
        canvas.device->drawBitmap(picture.get(), UPoint(1, 1), 0);
        uint32 blended = canvas.pixel(1, 1);
        // Black at alpha 128 over white leaves 255 - 128 = 127 (0x7F); the range allows for
        // rounding differences between the two blending paths.
        EXPECT_GE(blended & 0xFF, 0x7Cu) << hidden;
        EXPECT_LE(blended & 0xFF, 0x81u) << hidden;
        picture->setAlpha(-1);
        // The second drawing starts at (4, 4), clear of the first, which covers 1 to 3, so the
        // black seen there is not blended over earlier ink.
        canvas.device->drawBitmap(picture.get(), UPoint(4, 4), 0);
        EXPECT_EQ(canvas.pixel(4, 4), 0x000000u) << hidden;
        UBitmap::setMsimg32Hidden(was);
    }
    UPhysicalDrawDevice::releaseBlendBuffers();
}

TEST_F(ImporterRegistryFixture, RegistersOneHandlerPerTypeAndListsTypes)
{
    FFileType test("Test Image", "TIMG", "timg", "timg", "image/test");
    FFileType readOnly("Read Only Image", "ROIM", "roim", "roim", "image/readonly");
    // The registry takes over the handler passed to it, so the test never deletes it; the pointer
    // is kept only for the comparison with findImporter.
    auto writer = new TestHandler(true);
    EXPECT_TRUE(UDIBitmap::registerImporter(test, writer));
    EXPECT_TRUE(UDIBitmap::registerImporter(readOnly, new TestHandler(false)));
    // A second handler for the same type is refused and the first stays in place, as the
    // findImporter check confirms.
    EXPECT_FALSE(UDIBitmap::registerImporter(test, new TestHandler(true))); // present: released
    // The default importer is registered under a type of its own, yet neither expected list below
    // contains it.
    EXPECT_TRUE(UDIBitmap::registerImporter(*UDIBitmap::getDefaultImporterType(), new TestHandler(true)));
    EXPECT_EQ(UDIBitmap::findImporter(test), writer);

    struct Case
    {
        bool onlyWriters;
        // The bmp entry appears although the test registers none, so the registry supplies that
        // handler itself.
        std::vector<std::string> expected;
    } cases[] = {{false, {"bmp", "roim", "timg"}}, {true, {"bmp", "timg"}}};
    for (const Case& c : cases) {
        CmArray types;
        types.setOwnership(1);
        UDIBitmap::getImporterTypes(&types, c.onlyWriters);
        std::vector<std::string> found;
        for (int32 i = 0; i < types.getCount(); ++i)
            found.push_back(static_cast<FFileType*>(types.at(i))->getExtension().getText());
        // Sorted because the order in which the registry lists its types is not part of what is
        // tested.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.expected) << c.onlyWriters;
    }
}

// Streams are read by the handler of their detected type; anything else by the default importer.
TEST_F(ImporterRegistryFixture, LoadsStreamsThroughTheDetectedOrDefaultHandler)
{
    auto source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(3, 2), 24));
    source->fill(UColor(0xABCDEFu));
    auto written = CmRef<FMemoryStream>::adopt(new FMemoryStream);
    // When saving, the type set on the stream selects the handler, so it has to be set before
    // saveToStream.
    written->setFileType(getBitmapFileType());
    ASSERT_TRUE(source->saveToStream(written.get(), false, 0));
    // Writing leaves the position at the end, so the stream is rewound before the same bytes are
    // read.
    written->seek(0, 0);
    auto loaded = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FStream*>(written.get()), 0));
    ASSERT_NE(loaded->getBits(), nullptr);
    // A loaded picture carries alpha -1 and so draws plainly, unlike one created by size, which
    // starts at 255.
    EXPECT_EQ(loaded->getAlpha(), -1);
    EXPECT_EQ(loaded->getWidth(), 3);
    EXPECT_EQ(drawtest::pixelBytes(loaded.get(), 2, 1), (std::vector<uint8>{0xEF, 0xCD, 0xAB}));

    char text[] = "not an image";
    auto other = CmRef<FMemoryStream>::adopt(new FMemoryStream(text, int32(sizeof text)));
    auto empty = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FStream*>(other.get()), 0));
    EXPECT_EQ(empty->getBits(), nullptr); // no default importer yet

    auto fallback = new TestHandler(false);
    UDIBitmap::registerImporter(*UDIBitmap::getDefaultImporterType(), fallback);
    // The failed attempt may already have read part of the stream, so it goes back to the start
    // for the second one.
    other->seek(0, 0);
    auto read = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FStream*>(other.get()), 24));
    EXPECT_EQ(fallback->reads, 1);
    // The 24 given to the constructor reaches the handler unchanged as its options.
    EXPECT_EQ(fallback->lastOptions, 24);
    ASSERT_NE(read->getBits(), nullptr);
    // The colour the handler filled in, 0x336699, proves that its picture was used and not the
    // text.
    EXPECT_EQ(drawtest::pixelBytes(read.get(), 0, 0), (std::vector<uint8>{0x99, 0x66, 0x33}));
}

// Files are saved through the handler of their type and load back; a failing interactive save shows
// the handler's text.
TEST_F(ImporterRegistryFixture, SavesAndLoadsFiles)
{
    std::string name = drawtest::tempFilePath("dibtest", "picture.bmp");
    auto path = CmRef<FNPath>::adopt(new FNPath(name.c_str(), FPath::kFile));
    auto source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(5, 4), 24));
    source->fill(UColor(0x102030u));
    ASSERT_TRUE(source->saveToFile(path.get(), false, 0));
    // The cast selects the constructor that takes a path and not the one that takes a stream.
    auto loaded = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FPath*>(path.get()), 0));
    ASSERT_NE(loaded->getBits(), nullptr);
    EXPECT_EQ(loaded->getHeight(), 4);
    // The last column of the last row is read, so a picture cut short would be noticed.
    EXPECT_EQ(drawtest::pixelBytes(loaded.get(), 4, 3), (std::vector<uint8>{0x30, 0x20, 0x10}));
    DeleteFileA(name.c_str());

    FFileType test("Test Image", "TIMG", "timg", "timg", "image/test");
    UDIBitmap::registerImporter(test, new TestHandler(true));
    // Static because the hook is a lambda without captures, which could not reach an ordinary
    // local variable.
    static std::string shown;
    UAlert::ShowHook old = UAlert::setShowHook([](const char* message) { shown = message; });
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream);
    stream->setFileType(test);
    // The second argument is false, so the save fails silently; the same failure with true calls
    // the alert hook.
    EXPECT_FALSE(source->saveToStream(stream.get(), false, 0));
    EXPECT_EQ(shown, "");
    EXPECT_FALSE(source->saveToStream(stream.get(), true, 0));
    EXPECT_EQ(shown, "Disk full");
    // The hook points to code that writes this test's string, so the previous one is put back
    // before other tests can raise an alert.
    UAlert::setShowHook(old);

    auto missing =
        CmRef<FNPath>::adopt(new FNPath(drawtest::tempFilePath("dibtest", "missing.bmp").c_str(), FPath::kFile));
    // A file that cannot be opened ends like unreadable data: a bitmap without pixels and no
    // message.
    auto none = CmRef<UDIBitmap>::adopt(new UDIBitmap(static_cast<FPath*>(missing.get()), 0));
    EXPECT_EQ(none->getBits(), nullptr);
}

// The component bitmap object: created through both host classes, it loads a picture from a path
// object and hands out its size, rows and the bitmap itself.
TEST_F(ImporterRegistryFixture, HostBitmapLoadsAndDescribesItsPicture)
{
    // The host classes can be created by id only after their registrations have run.
    runHostClassRegistrations();
    const FUID second(0x69D88FB6, 0xBF9E4275, 0xBDEDF5FC, 0x15555752);
    for (const FUID* id : {&UHostBitmapInterface::iid, &second}) {
        FInterface* made = getHostClassInstance(id->bytes());
        ASSERT_NE(made, nullptr);
        void* asked = nullptr;
        EXPECT_EQ(made->queryInterface(UHostBitmapInterface::iid.bytes(), &asked), kResultOk);
        // The interface asked for is the very object that was created, so both pointers share one
        // reference count.
        EXPECT_EQ(asked, made);
        // Two releases are needed, one for the reference from creation and one for the reference
        // queryInterface added.
        made->release();
        made->release();
    }

    auto host = CmRef<UHostBitmap>::adopt(new UHostBitmap);
    UHostBitmapInterface* bitmap = host->getInterface();
    UHostBitmapInfo info;
    // Filled with a non-zero pattern so that the zero width and null pixels below must have been
    // written by getInfo.
    memset(&info, 0x55, sizeof info);
    EXPECT_EQ(bitmap->getInfo(&info), kResultOk);
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(info.pixels, nullptr);
    EXPECT_EQ(bitmap->getInfo(nullptr), kInvalidArgument);
    // Starts as a non-null dummy address, never followed, to prove that getBitmap sets it to null
    // when nothing is loaded.
    UDIBitmap* out = reinterpret_cast<UDIBitmap*>(1);
    EXPECT_EQ(bitmap->getBitmap(&out), kResultFalse);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(bitmap->getRowAddress(0), nullptr);
    EXPECT_EQ(bitmap->load(nullptr, 0), kInvalidArgument);
    EXPECT_EQ(bitmap->reserved(), kNotImplemented);

    std::string name = drawtest::tempFilePath("dibtest", "host.bmp");
    auto path = CmRef<FNPath>::adopt(new FNPath(name.c_str(), FPath::kFile));
    auto source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(6, 2), 24));
    source->fill(UColor(0x010203u));
    ASSERT_TRUE(source->saveToFile(path.get(), false, 0));
    EXPECT_EQ(bitmap->load(path->getPathInterface(), 0), kResultOk);
    EXPECT_EQ(bitmap->getInfo(&info), kResultOk);
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 2);
    EXPECT_EQ(info.depth, 24);
    // Six pixels of 3 bytes are 18, padded to 20.
    EXPECT_EQ(info.rowBytes, 20);
    ASSERT_NE(info.pixels, nullptr);
    uint8* row = static_cast<uint8*>(bitmap->getRowAddress(1));
    ASSERT_NE(row, nullptr);
    // Row 1 counts from the top and is the last of the two rows, so it lies at the very start of
    // the pixel memory.
    EXPECT_EQ(row, static_cast<uint8*>(info.pixels)); // the bottom row comes first in memory
    // The first byte is the blue part of 0x010203.
    EXPECT_EQ(row[0], 3);
    EXPECT_EQ(bitmap->getBitmap(&out), kResultOk);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getWidth(), 6);
    // getBitmap passes a reference to the caller, who has to give it back; the host keeps its own,
    // as the later getInfo call shows.
    out->decRef();

    // A path that holds no picture leaves the loaded bitmap in place.
    auto missing =
        CmRef<FNPath>::adopt(new FNPath(drawtest::tempFilePath("dibtest", "none.bmp").c_str(), FPath::kFile));
    EXPECT_EQ(bitmap->load(missing->getPathInterface(), 0), kResultFalse);
    EXPECT_EQ(bitmap->getInfo(&info), kResultOk);
    EXPECT_EQ(info.width, 6);
    DeleteFileA(name.c_str());
}
