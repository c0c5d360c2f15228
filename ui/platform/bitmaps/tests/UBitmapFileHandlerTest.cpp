/*
 * Builds small BMP files in memory, runs them through the bitmap file handler and compares pixels,
 * palettes, formats and error texts with known values. A BmpSpec and rows listed from the top go
 * into makeBmp, which gives the file's bytes; readBmp then reads them with a fresh handler, stream
 * and bitmap. Other tests patch or cut such bytes to reach the refusals, or write a bitmap and
 * read it back. The closing tests use the importer registry and the translator, which outlive a
 * single test, so the one that swaps the translator puts the former one back.
 */
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFileType.h"
#include "ui/platform/bitmaps/UBitmapFileHandler.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDibPalette.h"
#include "ui/platform/bitmaps/UGraphicFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace bmpfiletest {

// Low byte first, as BMP files store numbers: 0x1234 becomes 34 12. Higher bits are dropped.
void put16(std::vector<uint8>& out, uint32 v)
{
    out.push_back(uint8(v));
    out.push_back(uint8(v >> 8));
}

// The low half goes first, so 0x00010203 becomes 03 02 01 00. Negative sizes pass through as their
// two's complement bits.
void put32(std::vector<uint8>& out, uint32 v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// A BMP file: the pixel value of (x, y) counted from the top is pixelAt(x, y) (bytes of one pixel, as
// stored), the colour table is table (entries of entryBytes), gap bytes lie between table and pixels.
struct BmpSpec
{
    int32 width = 3;
    int32 height = 2; // negative: rows stored top-down
    uint32 depth = 24;
    // A size of 12 selects the short header with 16-bit dimensions and three-byte colour entries;
    // other sizes use the long form.
    uint32 headerSize = 40;
    uint32 compression = 0;
    // Written as given and not taken from the table, so a test can state a count of its own. The
    // short header has no such field.
    uint32 colorsUsed = 0;
    std::vector<uint32> table; // 0x00RRGGBB
    uint32 gap = 0;
    int32 resolution = 2835;
};

// Rows are padded to whole 32-bit units. Five 24-bit pixels are 120 bits, (120 + 31) / 32 = 4
// units, so 16 bytes with one of padding.
int32 rowBytes(uint32 depth, int32 width) { return ((width * int32(depth) + 31) / 32) * 4; }

// The bytes of pixel (x, y) from the top in a test picture of the depth.
std::vector<uint8> testPixel(uint32 depth, int32 x, int32 y)
{
    // The bytes depend on both x and y, so swapped rows or columns show up: at 24 bits, pixel (1,
    // 2) is 11, 42, 6. Indexed depths give no bytes, and their tests write the rows out by hand.
    switch (depth) {
    case 32: return {uint8(10 * x), uint8(20 * y), uint8(x + y), uint8(x * 64 + 63)};
    case 24: return {uint8(10 * x + 1), uint8(20 * y + 2), uint8(x + y + 3)};
    case 16: return {uint8(x * 7 + y), uint8(y)};
    default: return {};
    }
}

// Puts the file header, info header, colour table, gap and pixel rows together in that order. The
// caller lists rows from the top for either sign of the height; the order in the file is settled
// here.
std::vector<uint8> makeBmp(const BmpSpec& s, const std::vector<std::vector<uint8>>& rowsFromTop)
{
    int32 rows = s.height < 0 ? -s.height : s.height;
    uint32 entryBytes = s.headerSize == 12 ? 3 : 4;
    uint32 tableBytes = uint32(s.table.size()) * entryBytes;
    // The pixels start after the 14-byte file header and everything before them. A plain 24-bit
    // file gives 14 + 40 = 54; a 4-bit file with the short header and 16 colours gives 14 + 12 +
    // 48 = 74.
    uint32 offset = 14 + s.headerSize + tableBytes + s.gap;
    uint32 image = uint32(rowBytes(s.depth, s.width) * rows);
    std::vector<uint8> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + image);
    put32(out, 0);
    put32(out, offset);
    put32(out, s.headerSize);
    if (s.headerSize == 12) {
        put16(out, uint32(s.width));
        put16(out, uint32(s.height));
        put16(out, 1);
        put16(out, s.depth);
    } else {
        put32(out, uint32(s.width));
        put32(out, uint32(s.height));
        put16(out, 1);
        put16(out, s.depth);
        put32(out, s.compression);
        put32(out, image);
        put32(out, uint32(s.resolution));
        put32(out, uint32(s.resolution));
        put32(out, s.colorsUsed);
        put32(out, 0);
        // The fields above fill 40 bytes, so a 64-byte header gets 24 zero bytes here. Without
        // them the table would start inside the stated header.
        while (out.size() < 14 + s.headerSize)
            out.push_back(0);
    }
    for (uint32 c : s.table) {
        // Entries are stored blue, green, red: 0xFF0000 becomes 00 00 FF, followed by a zero byte
        // in the four-byte form.
        out.push_back(uint8(c));
        out.push_back(uint8(c >> 8));
        out.push_back(uint8(c >> 16));
        if (entryBytes == 4)
            out.push_back(0);
    }
    out.insert(out.end(), s.gap, 0xEE);
    for (int32 i = 0; i < rows; ++i) {
        // A positive height stores the bottom row first: with three rows, i = 0 takes row 2 from
        // the top. A negative height keeps the order given.
        int32 fromTop = s.height < 0 ? i : rows - 1 - i;
        std::vector<uint8> row = rowsFromTop[size_t(fromTop)];
        // Adds the zero padding, fills an empty row with zeros and cuts a row that is too long, so
        // callers may pass any row length.
        row.resize(size_t(rowBytes(s.depth, s.width)), 0);
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

// Rows of the test picture of a true-colour depth.
std::vector<std::vector<uint8>> testRows(uint32 depth, int32 width, int32 rows)
{
    std::vector<std::vector<uint8>> out;
    for (int32 y = 0; y < rows; ++y) {
        std::vector<uint8> row;
        for (int32 x = 0; x < width; ++x) {
            std::vector<uint8> p = testPixel(depth, x, y);
            row.insert(row.end(), p.begin(), p.end());
        }
        out.push_back(row);
    }
    return out;
}

// Holds the error as a string of its own, because the handler that produced the text is released
// when readBmp returns. The bitmap is present after a failed read too, so tests can check that it
// has no pixels.
struct ReadResult
{
    bool ok;
    std::string error;
    CmRef<UDIBitmap> bitmap;
};

// The stream works on the bytes parameter, which lives until the read is over. Each call makes new
// objects, so no error text or picture carries over from an earlier read.
ReadResult readBmp(std::vector<uint8> bytes, int32 options = 0, FAttributeSet* info = nullptr)
{
    auto handler = CmRef<UBitmapFileHandler>::adopt(new UBitmapFileHandler);
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream(bytes.data(), int32(bytes.size())));
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap);
    bool ok = handler->read(bitmap.get(), stream.get(), options, info, 0);
    return {ok, handler->getErrorText(), bitmap};
}

} // namespace bmpfiletest

using namespace bmpfiletest;

// True-colour files of every header form and row order come in with their pixels where they belong.
TEST(UBitmapFileHandler, ReadsTrueColourFiles)
{
    // The height is signed as in the file: -3 means three rows stored top-down, and the bitmap
    // must still report 3. The gap of 37 bytes proves that the reader follows the stated pixel
    // offset rather than the end of the headers.
    struct Case
    {
        const char* name;
        uint32 depth;
        uint32 headerSize;
        int32 height;
        uint32 gap;
    } cases[] = {
        {"24-bit bottom-up", 24, 40, 3, 0},
        {"24-bit top-down", 24, 40, -3, 0},
        {"24-bit core header", 24, 12, 3, 0},
        {"24-bit 64-byte header", 24, 64, 3, 0},
        {"16-bit", 16, 40, 3, 0},
        {"24-bit with a gap before the pixels", 24, 40, 3, 37},
    };
    for (const Case& c : cases) {
        BmpSpec s;
        // Width 5 makes the padding matter: a 24-bit row has 15 pixel bytes and one of padding, a
        // 16-bit row 10 and two. A reader that skipped no padding would go wrong from the second
        // row on.
        s.width = 5;
        s.height = c.height;
        s.depth = c.depth;
        s.headerSize = c.headerSize;
        s.gap = c.gap;
        ReadResult r = readBmp(makeBmp(s, testRows(c.depth, 5, 3)));
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(r.bitmap->getWidth(), 5) << c.name;
        EXPECT_EQ(r.bitmap->getHeight(), 3) << c.name;
        EXPECT_EQ(r.bitmap->getDepth(), int32(c.depth)) << c.name;
        // The coordinates count from the top for all cases, so both row orders must give the same
        // picture.
        for (int32 y = 0; y < 3; ++y)
            for (int32 x = 0; x < 5; ++x)
                EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), x, y), testPixel(c.depth, x, y)) << c.name << " " << x << "," << y;
        EXPECT_STREQ(r.error.c_str(), "") << c.name;
    }
}

// Indexed files get their colour table as the DIB's; a colours-used field of 0 means 2 to the depth.
TEST(UBitmapFileHandler, ReadsIndexedFilesWithTheirColourTable)
{
    // tableSize is the number of colours the reader must find. With colorsUsed 0, or with the
    // short header that has no such field, it follows from the depth: 16 for 4 bits, 256 for 8.
    struct Case
    {
        uint32 depth;
        uint32 headerSize;
        uint32 colorsUsed;
        size_t tableSize;
    } cases[] = {{8, 40, 0, 256}, {8, 40, 3, 3}, {4, 40, 0, 16}, {1, 40, 2, 2}, {8, 12, 0, 256}, {4, 12, 0, 16}};
    for (const Case& c : cases) {
        BmpSpec s;
        s.width = 9;
        s.height = 2;
        s.depth = c.depth;
        s.headerSize = c.headerSize;
        s.colorsUsed = c.colorsUsed;
        // The three colour bytes differ, so a wrong byte order is noticed. Entry 1 is 0x010203 * 2
        // = 0x020406, the value checked below.
        for (size_t i = 0; i < c.tableSize; ++i)
            s.table.push_back(uint32(0x010203 * (i + 1)) & 0xFFFFFF);
        // Nine bytes serve all depths: makeBmp cuts them to 8 at 4 bits and to 4 at 1 bit, and
        // pads them to 12 at 8 bits.
        std::vector<std::vector<uint8>> rows = {{0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01, 0x10, 0x01},
                                                {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00}};
        ReadResult r = readBmp(makeBmp(s, rows));
        ASSERT_TRUE(r.ok) << c.depth << ": " << r.error;
        EXPECT_EQ(r.bitmap->getDepth(), int32(c.depth));
        EXPECT_EQ(r.bitmap->getColorCount(), int32(c.tableSize));
        CmRef<UDibPalette> palette = CmRef<UDibPalette>::adopt(r.bitmap->createPalette());
        ASSERT_TRUE(palette);
        EXPECT_EQ(palette->getCount(), int32(c.tableSize));
        EXPECT_EQ(palette->getEntry(1), 0x020406u);
        int32 bytes = rowBytes(c.depth, 9);
        // Compares no more than the nine bytes given and no more than a row holds: 9 bytes at 8
        // bits, 8 at 4 bits and 4 at 1 bit.
        EXPECT_EQ(memcmp(r.bitmap->getRowFromTop(0), rows[0].data(), size_t(bytes < 9 ? bytes : 9)), 0);
        EXPECT_EQ(memcmp(r.bitmap->getRowFromTop(1), rows[1].data(), size_t(bytes < 9 ? bytes : 9)), 0);
    }
}

// 32-bit files hold straight colours with alpha: kept premultiplied; a file whose alpha bytes are all 0
// has no alpha at all and is opaque.
TEST(UBitmapFileHandler, ThirtyTwoBitFilesArePremultipliedOrOpaque)
{
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.depth = 32;
    // One alpha byte other than 0 is enough for the file to count as having alpha. Each colour is
    // then scaled by alpha / 255: 200 * 128 / 255 gives 100, 100 gives 50 and 50 gives 25. The
    // second pixel has alpha 0 and loses its colour.
    ReadResult r = readBmp(makeBmp(s, {{200, 100, 50, 128, 10, 20, 30, 0}}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 0, 0), (std::vector<uint8>{100, 50, 25, 128}));
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 1, 0), (std::vector<uint8>{0, 0, 0, 0}));

    // Now both alpha bytes are 0, so the same colours must stay unscaled and get alpha 255.
    r = readBmp(makeBmp(s, {{200, 100, 50, 0, 10, 20, 30, 0}}));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 0, 0), (std::vector<uint8>{200, 100, 50, 255}));
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 1, 0), (std::vector<uint8>{10, 20, 30, 255}));
}

TEST(UBitmapFileHandler, FormatOnlyDeliversTheFormatWithoutPixels)
{
    BmpSpec s;
    s.width = 7;
    s.height = -4;
    s.depth = 8;
    s.table = {0, 0xFFFFFF};
    s.colorsUsed = 2;
    s.resolution = 3780;
    FAttributeSet info;
    // The four empty rows become 8 zero bytes each, so the file is complete although its pixels
    // are not asked for.
    ReadResult r = readBmp(makeBmp(s, std::vector<std::vector<uint8>>(4)), UGraphicFileHandler::kFormatOnly, &info);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bitmap->getBits(), nullptr);
    auto format = static_cast<UGraphicFormat*>(info.getObject(UGraphicFormat::infoKey(), nullptr));
    ASSERT_NE(format, nullptr);
    // The stored height of -4 is reported as 4; the format does not carry the row order in its
    // size.
    EXPECT_EQ(format->size, UPoint(7, 4));
    EXPECT_EQ(format->depth, 8);
    EXPECT_EQ(format->kind, UGraphicFormat::kIndexed);
    EXPECT_EQ(format->resolutionX, 3780);
}

// Damaged or unsupported files are refused with a reason, before anything is allocated.
TEST(UBitmapFileHandler, RefusesDamagedAndUnsupportedFiles)
{
    auto base = [] {
        BmpSpec s;
        s.width = 4;
        s.height = 2;
        return s;
    };
    // This file is 78 bytes long: 54 of headers and two rows of 12. The cases below differ from it
    // in one place, so each refusal has a single cause.
    std::vector<uint8> good = makeBmp(base(), testRows(24, 4, 2));
    struct Case
    {
        const char* name;
        std::vector<uint8> bytes;
        const char* error;
    };
    std::vector<Case> cases;
    // Overwrites bytes of the good file from offset at. In the long header form the pixel offset
    // is at 10, the header size at 14, the width at 18, the height at 22, the depth at 28 and the
    // compression at 30. A single byte is enough for small values, since the bytes above it are
    // already 0.
    auto with = [&](const char* name, size_t at, std::vector<uint8> bytes, const char* error) {
        std::vector<uint8> file = good;
        for (size_t i = 0; i < bytes.size(); ++i)
            file[at + i] = bytes[i];
        cases.push_back({name, file, error});
    };
    with("second byte not M", 1, {'X'}, "'BM' signature not found!");
    with("run-length encoded", 30, {1}, "Bitmap decompression not supported!");
    with("bit fields", 30, {3}, "Bitmap decompression not supported!");
    with("108-byte header", 14, {108}, "Invalid info header size!");
    with("124-byte header", 14, {124}, "Invalid info header size!");
    with("depth 0", 28, {0}, "Bit depth not supported!");
    with("depth 2", 28, {2}, "Bit depth not supported!");
    with("depth 48", 28, {48}, "Bit depth not supported!");
    with("width 0", 18, {0, 0, 0, 0}, "Invalid bitmap size!");
    with("negative width", 18, {0xFF, 0xFF, 0xFF, 0xFF}, "Invalid bitmap size!");
    with("height 0", 22, {0, 0, 0, 0}, "Invalid bitmap size!");
    // This is 0x80000000, the lowest 32-bit number. Its positive counterpart does not fit in 32
    // bits, so it cannot be turned into a row count like other negative heights.
    with("smallest height", 22, {0, 0, 0, 0x80}, "Invalid bitmap size!");
    // A width of 0x40000000 at 24 bits makes the row size overflow 32-bit arithmetic, so it has to
    // be refused before that product is used.
    with("huge width", 18, {0, 0, 0, 0x40}, "Invalid bitmap size!");
    // Offset 20 lies before byte 54, where the headers end.
    with("offset inside the headers", 10, {20, 0, 0, 0}, "Invalid pixel data offset!");
    with("offset past the end", 10, {0, 0, 0, 1}, "Invalid pixel data offset!");
    cases.push_back({"empty file", {}, "'BM' signature not found!"});
    cases.push_back({"signature only", {'B', 'M'}, "Bitmap file truncated!"});
    // Keeps the file header and 16 of the 40 info header bytes.
    cases.push_back({"cut in the info header", std::vector<uint8>(good.begin(), good.begin() + 30),
                     "Bitmap file truncated!"});
    // Only one byte is missing, but 54 + 24 = 78 is more than the 77 bytes left. The stream's size
    // is known here, so the offset check refuses the file before a row is read.
    cases.push_back({"cut in the pixels", std::vector<uint8>(good.begin(), good.end() - 1),
                     "Invalid pixel data offset!"});
    {
        // Four bits can name 16 colours, so a count of 17 must be refused even though the table
        // really holds 17 entries.
        BmpSpec s = base();
        s.depth = 4;
        s.colorsUsed = 17;
        s.table.assign(17, 0);
        cases.push_back({"more colours than the depth has", makeBmp(s, std::vector<std::vector<uint8>>(2)),
                         "Invalid color table!"});
    }
    for (const Case& c : cases) {
        ReadResult r = readBmp(c.bytes);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.bitmap->getBits(), nullptr) << c.name;
    }
}

// A stream that cannot tell its size: a short file fails with the rows read so far in the target.
TEST(UBitmapFileHandler, TruncatedStreamOfUnknownSizeKeepsTheRowsRead)
{
    // Answers seek mode 2 with -1 and passes the other modes on. The reader then cannot compare
    // the pixel data with the file's size beforehand and finds the end only while reading rows.
    class UnsizedStream : public FMemoryStream
    {
    public:
        UnsizedStream(void* block, int32 length) : FMemoryStream(block, length) {}
        int64 seek(int64 offset, int32 mode) override { return mode == 2 ? -1 : FMemoryStream::seek(offset, mode); }
    };
    BmpSpec s;
    s.width = 2;
    s.height = 3;
    std::vector<uint8> file = makeBmp(s, testRows(24, 2, 3));
    // A row is 6 pixel bytes and 2 of padding. Taking 10 bytes off the end removes the whole top
    // row and the padding of the middle one, whose pixels are still complete and are expected
    // below.
    file.resize(file.size() - 10); // the top row is cut
    auto stream = CmRef<UnsizedStream>::adopt(new UnsizedStream(file.data(), int32(file.size())));
    auto handler = CmRef<UBitmapFileHandler>::adopt(new UBitmapFileHandler);
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap);
    EXPECT_FALSE(handler->read(bitmap.get(), stream.get(), 0, nullptr, 0));
    EXPECT_STREQ(handler->getErrorText(), "Bitmap file truncated!");
    // Unlike the refusals above, this failure comes after the pixels were allocated.
    ASSERT_NE(bitmap->getBits(), nullptr);
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 1, 2), testPixel(24, 1, 2)); // bottom row
    EXPECT_EQ(drawtest::pixelBytes(bitmap.get(), 1, 1), testPixel(24, 1, 1));
}

// What the writer writes, the reader reads back: depths up to 24 unchanged, 32 bits as 24 bits with the
// colours divided back by their alpha.
TEST(UBitmapFileHandler, WrittenFilesReadBack)
{
    auto handler = CmRef<UBitmapFileHandler>::adopt(new UBitmapFileHandler);
    struct Case
    {
        int32 depth;
        int32 width;
    } cases[] = {{1, 33}, {4, 5}, {8, 3}, {16, 3}, {24, 5}};
    for (const Case& c : cases) {
        // Depths up to 8 get a full palette, 2, 16 or 256 entries; deeper ones get an empty one.
        CmRef<UDibPalette> palette = CmRef<UDibPalette>::adopt(new UDibPalette(c.depth <= 8 ? 1 << c.depth : 0));
        for (int32 i = 0; i < palette->getCount(); ++i)
            palette->setEntry(i, uint32(i * 0x010101));
        auto source = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(c.width, 3), c.depth, palette.get()));
        ASSERT_NE(source->getBits(), nullptr) << c.depth;
        // Fills the padding bytes too, with a pattern that changes from byte to byte: 11, 48, 85
        // and so on, wrapping at 256.
        for (int32 i = 0; i < source->getRowBytes() * 3; ++i)
            source->getBits()[i] = uint8(i * 37 + 11);
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream);
        // Sets a byte order before writing so that the check below can tell whether write puts the
        // caller's value back.
        stream->byteOrder = 1;
        ASSERT_TRUE(handler->write(source.get(), stream.get(), 0)) << c.depth;
        EXPECT_EQ(stream->byteOrder, 1); // restored
        std::vector<uint8> bytes(stream->getData(), stream->getData() + stream->getSize());
        ReadResult r = readBmp(bytes);
        ASSERT_TRUE(r.ok) << c.depth << ": " << r.error;
        EXPECT_EQ(r.bitmap->getDepth(), c.depth);
        EXPECT_EQ(r.bitmap->getColorCount(), source->getColorCount());
        for (int32 y = 0; y < 3; ++y) {
            // Compare the bits of the pixels only, not the row padding.
            int32 bits = c.width * c.depth;
            // Whole bytes first. Width 33 at 1 bit has 33 / 8 = 4 of them and one bit left over;
            // width 5 at 4 bits has 2 and four bits left.
            EXPECT_EQ(memcmp(r.bitmap->getRowFromTop(y), source->getRowFromTop(y), size_t(bits / 8)), 0) << c.depth;
            if (bits % 8) {
                // The leftmost pixel sits in the highest bits, so the mask keeps the top of the
                // last byte: 0x80 for one remaining bit, 0xF0 for four.
                uint8 keep = uint8(0xFF << (8 - bits % 8));
                EXPECT_EQ(r.bitmap->getRowFromTop(y)[bits / 8] & keep, source->getRowFromTop(y)[bits / 8] & keep);
            }
        }
    }

    auto deep = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(3, 1), 32));
    // The first pixel is divided back by its alpha: 50 * 255 / 128 rounds to 100, 25 to 50 and 12
    // to 24. Alpha 255 changes nothing, and the last pixel with alpha 0 has to come out black
    // without a division by 0.
    const uint8 premultiplied[12] = {50, 25, 12, 128, 10, 20, 30, 255, 0, 0, 0, 0};
    memcpy(deep->getRowFromTop(0), premultiplied, sizeof(premultiplied));
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream);
    ASSERT_TRUE(handler->write(deep.get(), stream.get(), 0));
    std::vector<uint8> bytes(stream->getData(), stream->getData() + stream->getSize());
    ReadResult r = readBmp(bytes);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.bitmap->getDepth(), 24);
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 0, 0), (std::vector<uint8>{100, 50, 24}));
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 1, 0), (std::vector<uint8>{10, 20, 30}));
    EXPECT_EQ(drawtest::pixelBytes(r.bitmap.get(), 2, 0), (std::vector<uint8>{0, 0, 0}));
}

// A fixed-seed suite of damaged files through the real reader: truncations, changed header fields,
// huge dimensions and offsets past the end. Each read ends in a clean failure with a reason, or in a
// picture of the size and depth the headers state; the reader never reads outside the file's bytes.
TEST(UBitmapFileHandler, DamagedFilesFailCleanlyOrReadWhole)
{
    // The five seeds cover 24 bits bottom-up, 32 bits top-down, 8 bits with a gap, 4 bits with the
    // short header and 1 bit with the 64-byte header. One spec is changed from seed to seed, so
    // fields that are not set again keep their former value.
    std::vector<std::vector<uint8>> seeds;
    {
        BmpSpec s;
        s.width = 6;
        s.height = 3;
        seeds.push_back(makeBmp(s, testRows(24, 6, 3)));
        s.depth = 32;
        s.height = -2;
        seeds.push_back(makeBmp(s, testRows(32, 6, 2)));
        s.depth = 8;
        s.height = 2;
        s.colorsUsed = 4;
        s.table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
        s.gap = 6;
        seeds.push_back(makeBmp(s, {{0, 1, 2, 3, 200, 255}, {3, 2, 1, 0, 9, 9}}));
        s.depth = 4;
        s.headerSize = 12;
        s.colorsUsed = 0;
        s.table.assign(16, 0x123456);
        s.gap = 0;
        seeds.push_back(makeBmp(s, {{0x12, 0x34, 0x56}, {0xFE, 0xDC, 0xBA}}));
        s.depth = 1;
        s.headerSize = 64;
        s.table = {0, 0xFFFFFF};
        seeds.push_back(makeBmp(s, {{0xA5}, {0x5A}}));
    }
    // Header fields worth damaging: sizes, offsets, dimensions, depth, compression, colour count.
    const size_t fields[] = {2, 10, 14, 18, 20, 22, 24, 26, 28, 30, 34, 46};
    const uint32 values[] = {0, 1, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0x10000, 0x8001, 12, 40, 64, 255, 256};
    // The fixed seed makes each run build the same files, so the n printed with a failure finds
    // the same file again.
    std::mt19937 random(20261214u);
    int32 read = 0, refused = 0;
    for (int32 n = 0; n < 3000; ++n) {
        // Goes round the seeds, so each of the five is damaged 600 times.
        std::vector<uint8> file = seeds[size_t(n) % seeds.size()];
        switch (random() % 4) {
        case 0: // truncation
            // The remainder is below the size, so the file gets shorter by at least one byte and
            // may become empty.
            file.resize(random() % file.size());
            break;
        case 1: { // a header field set to an edge value
            size_t at = fields[random() % (sizeof(fields) / sizeof(fields[0]))];
            uint32 v = values[random() % (sizeof(values) / sizeof(values[0]))];
            // Writes the value low byte first. Four bytes can reach past a 16-bit field into its
            // neighbour, as with the depth at 28 and the compression at 30.
            for (int32 b = 0; b < 4 && at + size_t(b) < file.size(); ++b)
                file[at + size_t(b)] = uint8(v >> (8 * b));
            break;
        }
        case 2: // random bytes of the headers changed
            // Changes one to four bytes among the first 80, which also takes in the colour table
            // or the first pixels of a seed.
            for (uint32 k = random() % 4 + 1; k > 0; --k)
                file[random() % (file.size() < 80 ? file.size() : 80)] = uint8(random());
            break;
        default: // flipped bits anywhere
            // One to six flips may hit pixels only, or undo each other, so a successful read is a
            // valid outcome here.
            for (uint32 k = random() % 6 + 1; k > 0; --k)
                file[random() % file.size()] ^= uint8(1u << (random() % 8));
            break;
        }
        // The reader gets exactly the file's bytes in a block of their own, so that an over-read would
        // touch memory outside it (and the memory stream never hands out more than the block holds).
        std::vector<uint8> exact(file);
        ReadResult r = readBmp(exact);
        if (r.ok) {
            ++read;
            ASSERT_NE(r.bitmap->getBits(), nullptr) << n;
            EXPECT_GT(r.bitmap->getWidth(), 0) << n;
            EXPECT_LE(r.bitmap->getWidth(), UDIBitmap::kMaxSide) << n;
            // The pixels are stored uncompressed, so the rows of a picture that was read cannot
            // take more bytes than the file has. The product is taken in 64 bits so that large
            // sides cannot wrap round and pass.
            EXPECT_LE(int64(r.bitmap->getRowBytes()) * r.bitmap->getHeight(), int64(file.size())) << n;
        } else {
            ++refused;
            EXPECT_FALSE(r.error.empty()) << n;
        }
    }
    // Both outcomes occur: the suite reaches the reading of pixels and the checks.
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 100);
}

TEST(UBitmapFileHandler, DetectorAndRegistryKnowTheBitmapFileType)
{
    const FFileType& type = getBitmapFileType();
    EXPECT_STREQ(type.getDescription().getText(), "Bitmap File");
    EXPECT_STREQ(type.getExtension().getText(), "bmp");
    EXPECT_STREQ(type.getMimeType().getText(), "image/bitmap");
    EXPECT_EQ(type.getTypeCode(), FFileType::codeOf("BMP"));

    // Registers the handler itself, so the test does not depend on another one having run first.
    registerBitmapFileHandler();
    UGraphicFileHandler* handler = UDIBitmap::findImporter(type);
    ASSERT_NE(handler, nullptr);
    EXPECT_TRUE(handler->isTypeOf("UBitmapFileHandler"));
    EXPECT_TRUE(handler->canWrite());
    EXPECT_EQ(handler->getOptionsView(), nullptr);

    char bm[] = "BMxx", other[] = "MBxx";
    auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream(bm, 4));
    // Compares addresses: the detector must return the very object that getBitmapFileType refers
    // to.
    EXPECT_EQ(detectFileType(stream.get()), &type);
    auto notBmp = CmRef<FMemoryStream>::adopt(new FMemoryStream(other, 4));
    const FFileType* found = detectFileType(notBmp.get());
    // Other registered types may claim these bytes, so the test only rules out the bitmap type.
    EXPECT_TRUE(found == nullptr || found != &type);
}

// The type's description is the translated text once the handler is registered, and follows the
// translator of the run that registers it.
TEST(UBitmapFileHandler, TheTypeTakesItsTranslatedDescriptionWhenRegistered)
{
    // Translates one key and returns others unchanged. It is static, so the table stays valid for
    // as long as it is installed.
    static const CmTranslationFunctions german = {
        [](const char* key) { return std::strcmp(key, "Bitmap File") == 0 ? "Bitmap-Datei" : key; }, nullptr, nullptr,
        nullptr};
    const CmTranslationFunctions* previous = CmTranslation::install(&german);
    // Dropping the importers makes the next lookup register the handler again, this time with the
    // German translator in place.
    UDIBitmap::releaseImporters();
    // EXPECT goes on after a failure, so the former translator is put back below in either case.
    EXPECT_NE(nullptr, UDIBitmap::findImporter(getBitmapFileType()));
    EXPECT_STREQ("Bitmap-Datei", getBitmapFileType().getDescription().getText());
    CmTranslation::install(previous);
    // A second release is needed, or the type would keep the German text for the tests that
    // follow.
    UDIBitmap::releaseImporters();
    EXPECT_NE(nullptr, UDIBitmap::findImporter(getBitmapFileType()));
    EXPECT_STREQ(CmTranslation::translate("Bitmap File"), getBitmapFileType().getDescription().getText());
}
