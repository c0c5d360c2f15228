/*
 * Turns an uncompressed BMP stream into a DIB and a DIB back into such a stream. Reading goes
 * strictly forward: file header, info header, colour table, gap, pixel rows. Sizes and offsets are
 * checked before the palette or the picture is created. Writing emits a 40-byte info header, the
 * colour table and the rows in their stored order. Both directions report a failure through fail
 * with one of the texts below, after clearing the text of the previous call.
 */
#include "ui/platform/bitmaps/UBitmapFileHandler.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileType.h"
#include "platform/startup/FPreInitializer.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UDibPalette.h"
#include "ui/platform/bitmaps/UGraphicFormat.h"

#include <windows.h>

#include <cstring>
#include <vector>

namespace {

const char* const kNoSignature = "'BM' signature not found!";
const char* const kCompressed = "Bitmap decompression not supported!";
const char* const kBadHeaderSize = "Invalid info header size!";
const char* const kBadDepth = "Bit depth not supported!";
const char* const kBadSize = "Invalid bitmap size!";
const char* const kBadColorTable = "Invalid color table!";
const char* const kBadOffset = "Invalid pixel data offset!";
const char* const kTruncated = "Bitmap file truncated!";
const char* const kNoMemory = "Not enough memory for the bitmap!";
const char* const kNothingToWrite = "No bitmap to write!";
const char* const kWriteFailed = "The bitmap could not be written!";

bool gTypeRegistered = false;
bool gHandlerRegistered = false;

// Built byte by byte, so neither the alignment of the buffer nor the byte order of the machine
// matters: the bytes 36 04 (hex) give 0x0436.
uint32 le16(const uint8* p) { return uint32(p[0]) | uint32(p[1]) << 8; }
uint32 le32(const uint8* p) { return le16(p) | le16(p + 2) << 16; }

// Reads exactly count bytes; false on a short read.
bool readExactly(FStream* input, void* buffer, int64 count)
{
    uint8* out = static_cast<uint8*>(buffer);
    // A stream may deliver less than was asked for, so reading goes on until the count is used up;
    // a count of 0 succeeds without touching the stream.
    while (count > 0) {
        int64 got = input->read(out, count);
        if (got <= 0)
            return false;
        out += got;
        count -= got;
    }
    return true;
}

// Skips count bytes forward, by seeking where the stream can, else by reading.
bool skipBytes(FStream* input, int64 count)
{
    if (count <= 0)
        return true;
    int64 position = input->tell();
    // The seek counts only when it lands exactly at the expected position; otherwise the bytes are
    // read into a scrap buffer and dropped.
    if (position >= 0 && input->seek(count, 1) == position + count)
        return true;
    uint8 scrap[512];
    while (count > 0) {
        int64 step = count < int64(sizeof(scrap)) ? count : int64(sizeof(scrap));
        if (!readExactly(input, scrap, step))
            return false;
        count -= step;
    }
    return true;
}

bool isSupportedDepth(uint32 depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

const FFileType* detectBitmapFile(const char* data, int32 count)
{
    return count >= 2 && data[0] == 'B' && data[1] == 'M' ? &getBitmapFileType() : nullptr;
}

bool registerHook()
{
    registerBitmapFileHandler();
    return true;
}

FPreInitializer gBitmapFileHandlerHook(&registerHook, "UBitmapFileHandler", 0);

// What the headers of one file say.
struct BitmapHeaders
{
    int32 width = 0;
    int32 rows = 0;
    bool topDown = false;
    uint32 depth = 0;
    // These resolutions stay in force for the 12-byte header, which has no fields for them.
    int32 resolutionX = 72;
    int32 resolutionY = 72;
    uint32 colors = 0;
    uint32 rowBytes = 0;
    UDibPalette* palette = nullptr;
};

// The stream's typed writer in little-endian order while it exists.
class LittleEndian
{
public:
    // The destructor puts the saved byte order back on whichever path the function is left, so the
    // caller's stream setting survives a failed write too.
    explicit LittleEndian(FStream* stream) : stream(stream), saved(stream->byteOrder) { stream->byteOrder = 0; }
    ~LittleEndian() { stream->byteOrder = saved; }

private:
    LittleEndian(const LittleEndian&) = delete;
    LittleEndian& operator=(const LittleEndian&) = delete;
    FStream* stream;
    uint16 saved;
};

} // namespace

namespace {

FFileType& bitmapFileType()
{
    // A function-local static is built on first use, so the type exists even when a start-up hook
    // asks for it before other statics are constructed.
    static FFileType type("Bitmap File", "BMP", "bmp", "bmp", "image/bitmap");
    return type;
}

} // namespace

const FFileType& getBitmapFileType() { return bitmapFileType(); }

void registerBitmapFileHandler()
{
    if (!gTypeRegistered) {
        gTypeRegistered = true;
        registerFileType(&getBitmapFileType());
        registerFileTypeDetector(&detectBitmapFile);
    }
    // Has its own flag because resetBitmapFileHandlerRegistration clears only this one: the
    // handler can be registered again while the type and its detector stay registered once.
    if (!gHandlerRegistered) {
        gHandlerRegistered = true;
        bitmapFileType().setDescription(CmTranslation::translate("Bitmap File"));
        UDIBitmap::registerImporter(getBitmapFileType(), new UBitmapFileHandler());
    }
}

void resetBitmapFileHandlerRegistration() { gHandlerRegistered = false; }

bool UBitmapFileHandler::read(UDIBitmap* target, FStream* input, int32 options, FAttributeSet* info, int32)
{
    errorText = "";
    if (!target || !input)
        return fail(kNoSignature);
    // Bytes the stream holds from here, or -1 when it cannot tell.
    int64 available = input->getRemaining();

    uint8 fileHeader[14];
    // The signature is read apart from the rest, so that a stream of another kind is reported as
    // having no signature and not as truncated.
    if (!readExactly(input, fileHeader, 2) || fileHeader[0] != 'B' || fileHeader[1] != 'M')
        return fail(kNoSignature);
    if (!readExactly(input, fileHeader + 2, 12))
        return fail(kTruncated);
    uint32 dataOffset = le32(fileHeader + 10);

    uint8 infoHeader[64];
    if (!readExactly(input, infoHeader, 4))
        return fail(kTruncated);
    uint32 headerSize = le32(infoHeader);
    // Accepting only these sizes also keeps the next read inside the 64-byte buffer and its count
    // from going negative.
    if (headerSize != 12 && headerSize != 40 && headerSize != 64)
        return fail(kBadHeaderSize);
    if (!readExactly(input, infoHeader + 4, headerSize - 4))
        return fail(kTruncated);

    BitmapHeaders h;
    uint32 entryBytes = 0;
    int64 width = 0, height = 0;
    // The 12-byte header has unsigned 16-bit sides, so it can't describe a top-down picture. Its
    // table entries take 3 bytes and the table is always full: 16 entries at 4 bits.
    if (headerSize == 12) {
        width = le16(infoHeader + 4);
        height = le16(infoHeader + 6);
        h.depth = le16(infoHeader + 10);
        entryBytes = 3;
        if (h.depth <= 8 && isSupportedDepth(h.depth))
            h.colors = 1u << h.depth;
    } else {
        if (le32(infoHeader + 16) != 0)
            return fail(kCompressed);
        // The cast to a signed 32-bit value comes before widening, so a stored negative height
        // stays negative in 64 bits, where it can be negated below without overflow.
        width = int32(le32(infoHeader + 4));
        height = int32(le32(infoHeader + 8));
        h.depth = le16(infoHeader + 14);
        h.resolutionX = int32(le32(infoHeader + 24));
        h.resolutionY = int32(le32(infoHeader + 28));
        entryBytes = 4;
        uint32 used = le32(infoHeader + 32);
        if (h.depth <= 8 && isSupportedDepth(h.depth)) {
            // Bounds the table to 256 entries, the size of the local buffer that takes it. A count
            // of 0 means a full table: 256 entries at 8 bits. Deeper pictures keep 0 colours, and
            // a table they might carry falls into the skipped gap.
            if (used > (1u << h.depth))
                return fail(kBadColorTable);
            h.colors = used ? used : 1u << h.depth;
        }
    }
    if (!isSupportedDepth(h.depth))
        return fail(kBadDepth);
    h.topDown = height < 0;
    int64 rows = height < 0 ? -height : height;
    if (width <= 0 || rows <= 0 || width > UDIBitmap::kMaxSide || rows > UDIBitmap::kMaxSide)
        return fail(kBadSize);
    h.width = int32(width);
    h.rows = int32(rows);
    int64 rowBytes = UDIBitmap::rowBytesOf(int32(h.depth), h.width);
    // Computed in 64 bits and compared with the limit before it is narrowed or used for an
    // allocation.
    int64 imageBytes = rowBytes * rows;
    if (rowBytes <= 0 || imageBytes > UDIBitmap::kMaxPixelBytes)
        return fail(kBadSize);
    h.rowBytes = uint32(rowBytes);

    // The pixels start at the offset, never inside the headers, and end inside the file.
    int64 tableBytes = int64(h.colors) * entryBytes;
    // An 8-bit picture with a 40-byte header and a full table gives 14 + 40 + 1024 = 1078, the
    // lowest data offset accepted for it.
    int64 dataStart = 14 + int64(headerSize) + tableBytes;
    if (int64(dataOffset) < dataStart)
        return fail(kBadOffset);
    if (available >= 0 && int64(dataOffset) + imageBytes > available)
        return fail(available < dataStart ? kTruncated : kBadOffset);

    if (h.colors > 0) {
        uint8 table[256 * 4];
        if (!readExactly(input, table, tableBytes))
            return fail(kTruncated);
        h.palette = new UDibPalette(int32(h.colors));
        for (uint32 i = 0; i < h.colors; ++i) {
            const uint8* e = table + i * entryBytes;
            // Entries are stored blue, green, red, and are packed with red in the high byte: 10 20
            // 30 (hex) becomes 0x302010. A fourth byte is ignored.
            h.palette->setEntry(int32(i), uint32(e[2]) << 16 | uint32(e[1]) << 8 | e[0]);
        }
    }
    // Takes over the reference from the creation, so each return from here on releases the
    // palette. It holds null for pictures deeper than 8 bits.
    CmRef<UDibPalette> palette = CmRef<UDibPalette>::adopt(h.palette);
    // With a lowest offset of 1078 and a stated offset of 1100, 22 bytes are passed over.
    if (!skipBytes(input, int64(dataOffset) - dataStart))
        return fail(kTruncated);

    // Filled in before any pixel is read, so a format-only call gets its answer and leaves the
    // target untouched.
    if (info) {
        auto format = new UGraphicFormat();
        format->size.set(h.width, h.rows);
        format->resolutionX = h.resolutionX;
        format->resolutionY = h.resolutionY;
        format->depth = int32(h.depth);
        format->kind = h.depth >= 24 ? UGraphicFormat::kTrueColor : UGraphicFormat::kIndexed;
        info->setObject(UGraphicFormat::infoKey(), format, 1);
    }
    if (options & kFormatOnly)
        return true;

    if (!target->createDib(UPoint(h.width, h.rows), int32(h.depth), palette.get()) || !target->getBits())
        return fail(kNoMemory);
    uint8* bits = target->getBits();
    for (int32 i = 0; i < h.rows; ++i) {
        // Rows are kept bottom-up. In a top-down file of 3 rows the first row read goes to stored
        // row 2, the last to row 0.
        int32 stored = h.topDown ? h.rows - 1 - i : i;
        if (!readExactly(input, bits + size_t(stored) * h.rowBytes, h.rowBytes)) {
            // The target already holds the new picture and some rows, so its change is announced
            // although the read fails.
            target->changed();
            return fail(kTruncated);
        }
    }
    if (h.depth == 32) {
        // A file without alpha (every alpha byte 0) is an opaque picture.
        if (target->hasAlphaValues())
            target->premultiplyAlpha();
        else
            target->setAlphaChannel(255);
    }
    target->changed();
    return true;
}

bool UBitmapFileHandler::write(UDIBitmap* source, FStream* output, int32)
{
    errorText = "";
    if (!source || !output || !source->getBits() || source->getDepth() <= 0)
        return fail(kNothingToWrite);
    int32 sourceDepth = source->getDepth();
    // 32-bit pictures lose their alpha channel here; lower depths are written unchanged.
    int32 depth = sourceDepth > 24 ? 24 : sourceDepth;
    int32 width = source->getWidth(), height = source->getHeight();
    uint32 rowBytes = uint32(UDIBitmap::rowBytesOf(depth, width));
    uint32 imageBytes = rowBytes * uint32(height);
    uint32 colors = uint32(source->getColorCount());
    // 54 is the 14-byte file header plus the 40-byte info header; with 256 colours the pixels
    // start at 1024 + 54 = 1078.
    uint32 dataOffset = 4 * colors + 54;

    LittleEndian order(output);
    // The chain stops at the first failed write, and ok then holds back all later steps, so
    // nothing is written after a gap.
    bool ok = output->writeUInt8('B') && output->writeUInt8('M') && output->writeUInt32(imageBytes + dataOffset) &&
              output->writeUInt16(0) && output->writeUInt16(0) && output->writeUInt32(dataOffset);
    // The height is written as a positive number, which marks the rows as bottom-up, so they can
    // go out in the order they have in memory.
    ok = ok && output->writeUInt32(40) && output->writeInt32(width) && output->writeInt32(height) &&
         output->writeUInt16(1) && output->writeUInt16(uint16(depth)) && output->writeUInt32(0) &&
         output->writeUInt32(imageBytes) && output->writeInt32(0) && output->writeInt32(0) &&
         output->writeUInt32(colors) && output->writeUInt32(0);
    if (ok && colors > 0) {
        CmRef<UDibPalette> palette = CmRef<UDibPalette>::adopt(source->createPalette());
        for (uint32 i = 0; ok && i < colors; ++i) {
            // Without a palette the entries are written as black, as the data offset already
            // counts them.
            uint32 c = palette ? palette->getEntry(int32(i)) : 0;
            uint8 quad[4] = {uint8(c), uint8(c >> 8), uint8(c >> 16), 0};
            ok = output->write(quad, 4) == 4;
        }
    }
    // Zeroed once and filled only up to width * 3 bytes per row, so bytes left at the end of a
    // 32-bit picture's converted row go out as 0.
    std::vector<uint8> row(rowBytes, 0);
    int32 sourceRowBytes = source->getRowBytes();
    const uint8* bits = source->getBits();
    for (int32 y = 0; ok && y < height; ++y) {
        // Steps by the source's own row length, which differs from the written one when 32 bits
        // are reduced to 24.
        const uint8* from = bits + size_t(y) * size_t(sourceRowBytes);
        if (sourceDepth == 32) {
            // Stored colours are premultiplied by their alpha: divided back, as the file holds none.
            uint8* to = row.data();
            for (int32 x = 0; x < width; ++x, from += 4, to += 3) {
                for (int32 c = 0; c < 3; ++c)
                    to[c] = UDIBitmap::unpremultiplied(from[c], from[3]);
            }
            ok = output->write(row.data(), rowBytes) == int64(rowBytes);
        } else {
            ok = output->write(from, rowBytes) == int64(rowBytes);
        }
    }
    return ok ? true : fail(kWriteFailed);
}
