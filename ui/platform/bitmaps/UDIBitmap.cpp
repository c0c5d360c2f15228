/*
 * Makes, edits and draws a picture whose pixel rows live either in a DIB section or in plain heap
 * memory. Each creation path ends in makePicture, which drops the old picture, builds the header
 * and clears the rows; getHandle later turns plain memory into a section when a GDI handle is
 * first asked for. The handle, pixels and header together tell the state, so pixel work first
 * checks the depth and getBits. The editing methods reach rows through getRowFromTop and call
 * noteChanged after writing, while draw picks its route by mode, alpha, key colour and kind of
 * memory.
 */
#include "ui/platform/bitmaps/UDIBitmap.h"

#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDibPalette.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/platform/drawing/URect.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool isDibDepth(int32 depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

} // namespace

UDIBitmap::UDIBitmap() : UBitmap(UPoint(1, 1)), alpha(-1), pixels(nullptr), header(nullptr) {}

UDIBitmap::UDIBitmap(const UPoint& size, int32 depth, UAbstractPalette* palette)
    : UBitmap(size), alpha(255), pixels(nullptr), header(nullptr)
{
    createDib(depth, palette);
}

UDIBitmap::UDIBitmap(const UDIBitmap& other) : UBitmap(), alpha(other.alpha), pixels(nullptr), header(nullptr)
{
    UDIBitmap& from = const_cast<UDIBitmap&>(other);
    size = from.size;
    if (createDib(32, nullptr)) {
        URect whole(0, 0, size.h, size.v);
        copyFromBitmap(&from, whole, whole, 0);
    }
}

UDIBitmap::~UDIBitmap() { freeDib(); }

void UDIBitmap::freeDib()
{
    // A section owns its pixel memory, so deleting the handle releases the rows too and free must
    // not be given them.
    if (handle)
        DeleteObject(handle);
    else
        free(pixels); // plain memory without a section
    handle = nullptr;
    if (mask)
        DeleteObject(mask);
    mask = nullptr;
    pixels = nullptr;
    free(header);
    header = nullptr;
}

int64 UDIBitmap::rowBytesOf(int32 depth, int32 width)
{
    if (depth <= 0 || width <= 0)
        return 0;
    // Rounds the row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) /
    // 32 = 3 words, 12 bytes.
    return ((int64(width) * depth + 31) / 32) * 4;
}

int32 UDIBitmap::getRowBytes() const
{
    int32 depth = header ? header->bmiHeader.biBitCount : 0;
    return int32(rowBytesOf(depth, size.h));
}

bool UDIBitmap::createDib(const UPoint& newSize, int32 depth, UAbstractPalette* palette)
{
    return makePicture(newSize, depth, palette, true);
}

bool UDIBitmap::createPixelMemory(const UPoint& newSize, int32 depth, UAbstractPalette* palette)
{
    return makePicture(newSize, depth, palette, false);
}

bool UDIBitmap::makePicture(const UPoint& newSize, int32 depth, UAbstractPalette* palette, bool section)
{
    // The old picture goes before the new values are checked, so a refused call leaves none, while
    // size already has the new value.
    freeDib();
    size = newSize;
    // The byte count is worked out in 64 bits, as 32768 x 32768 at 32 bits needs 4294967296 bytes;
    // 8192 x 8192 lands exactly on the limit and passes.
    if (size.h <= 0 || size.v <= 0 || size.h > kMaxSide || size.v > kMaxSide || !isDibDepth(depth) ||
        rowBytesOf(depth, size.h) * size.v > kMaxPixelBytes)
        return false;
    int32 colors = 0;
    if (depth < 16) {
        if (!palette)
            return false;
        colors = palette->getCount();
        if (colors <= 0 || colors > (1 << depth))
            return false;
    }
    // The block holds the header and exactly the counted colour entries, so without a table it is
    // smaller than a BITMAPINFO and must not be copied as one.
    header = static_cast<BITMAPINFO*>(calloc(1, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * size_t(colors)));
    if (!header)
        return false;
    BITMAPINFOHEADER& h = header->bmiHeader;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = size.h;
    // A positive height makes the rows bottom-up, which getRowFromTop and the source position in
    // draw rely on.
    h.biHeight = size.v;
    h.biPlanes = 1;
    h.biBitCount = WORD(depth);
    h.biCompression = BI_RGB;
    h.biClrUsed = DWORD(colors);
    for (int32 i = 0; i < colors; ++i) {
        uint32 c = palette->getEntry(i);
        header->bmiColors[i] = RGBQUAD{paletteBlue(c), paletteGreen(c), paletteRed(c), 0};
    }
    const size_t bytes = size_t(getRowBytes()) * size_t(size.v);
    if (!section) {
        pixels = static_cast<uint8*>(calloc(1, bytes));
        if (!pixels)
            return false;
        noteChanged();
        return true;
    }
    void* memory = nullptr;
    handle = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!handle || !memory) {
        if (handle)
            DeleteObject(handle);
        handle = nullptr;
        return false;
    }
    pixels = static_cast<uint8*>(memory);
    memset(pixels, 0, bytes);
    noteChanged();
    return true;
}

bool UDIBitmap::createDib(int32 depth, UAbstractPalette* palette) { return createDib(size, depth, palette); }

HBITMAP UDIBitmap::getHandle()
{
    if (!handle && !header)
        createHandle();
    else if (!handle && pixels) {
        // Plain pixel memory becomes a DIB section holding the same rows.
        void* memory = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, header, DIB_RGB_COLORS, &memory, nullptr, 0);
        // The plain memory is freed only once the section holds its rows; if no section can be
        // made it stays in use and the next call tries again. Pointers from an earlier getBits are
        // stale after the move.
        if (section && memory) {
            memcpy(memory, pixels, size_t(getRowBytes()) * size_t(size.v));
            free(pixels);
            pixels = static_cast<uint8*>(memory);
            handle = section;
        } else if (section) {
            DeleteObject(section);
        }
    }
    return handle;
}

bool UDIBitmap::createHandle()
{
    createDib(32, nullptr);
    return true;
}

void UDIBitmap::getBounds(URect& out) { out.set(0, 0, size.h, size.v); }

int32 UDIBitmap::getDepth() { return header ? header->bmiHeader.biBitCount : 0; }

int32 UDIBitmap::getColorCount() const
{
    if (!header || header->bmiHeader.biBitCount > 8)
        return 0;
    return header->bmiHeader.biClrUsed ? int32(header->bmiHeader.biClrUsed) : 1 << header->bmiHeader.biBitCount;
}

UDibPalette* UDIBitmap::createPalette() const
{
    if (!header || header->bmiHeader.biBitCount > 8)
        return nullptr;
    int32 count = getColorCount();
    auto palette = new UDibPalette(count);
    // The table holds biClrUsed entries; a count of 0 in the header means a table of 2^depth entries.
    for (int32 i = 0; i < count; ++i) {
        const RGBQUAD& q = header->bmiColors[i];
        palette->setEntry(i, paletteColor(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    return palette;
}

uint8* UDIBitmap::getBits()
{
    // GDI may batch its drawing, so it has to be flushed before the program touches section
    // memory; plain memory has no handle GDI could draw through.
    if (handle && pixels)
        GdiFlush();
    return pixels;
}

uint8* UDIBitmap::getRowFromTop(int32 y)
{
    uint8* base = getBits();
    if (!base || y < 0 || y >= size.v)
        return nullptr;
    // In a picture 10 rows high, row 0 from the top is stored row 9, and row 9 is stored row 0.
    return base + size_t(getRowBytes()) * size_t(size.v - 1 - y);
}

void UDIBitmap::setAlphaChannel(uint8 value)
{
    if (getDepth() == 32 && getBits()) {
        for (int32 y = 0; y < size.v; ++y) {
            uint8* p = getRowFromTop(y);
            for (int32 x = 0; x < size.h; ++x, p += 4)
                p[3] = value;
        }
    }
    noteChanged();
}

bool UDIBitmap::hasAlphaValues()
{
    if (getDepth() != 32 || !getBits())
        return false;
    for (int32 y = 0; y < size.v; ++y) {
        const uint8* p = getRowFromTop(y);
        for (int32 x = 0; x < size.h; ++x)
            if (p[x * 4 + 3] != 0)
                return true;
    }
    return false;
}

void UDIBitmap::premultiplyAlpha()
{
    if (getDepth() == 32 && getBits()) {
        for (int32 y = 0; y < size.v; ++y) {
            uint8* p = getRowFromTop(y);
            for (int32 x = 0; x < size.h; ++x, p += 4) {
                uint32 a = p[3];
                if (a == 0) {
                    p[0] = p[1] = p[2] = 0;
                } else if (a != 255) {
                    // 200 at alpha 128 becomes (200 * 128) >> 8 = 100, and unpremultiplied turns
                    // that back into 200; 201 also gives 100, so the way back can lose a little.
                    for (int32 c = 0; c < 3; ++c)
                        p[c] = uint8((p[c] * a) >> 8);
                }
            }
        }
    }
    noteChanged();
}

void UDIBitmap::unpremultiplyAlpha()
{
    if (getDepth() == 32 && getBits()) {
        for (int32 y = 0; y < size.v; ++y) {
            uint8* p = getRowFromTop(y);
            for (int32 x = 0; x < size.h; ++x, p += 4) {
                for (int32 c = 0; c < 3; ++c)
                    p[c] = unpremultiplied(p[c], p[3]);
            }
        }
    }
    noteChanged();
}

void UDIBitmap::setTransparentColor(const UColor& key)
{
    UBitmap::setTransparentColor(key);
    // With an alpha outside 0..255 the key is just recorded by the base class and the pixels keep
    // their values; draw then leaves the key to blit.
    if (getDepth() != 32 || alpha < 0 || alpha > 255 || !getBits())
        return;
    uint32 rgb = key.getRGB();
    for (int32 y = 0; y < size.v; ++y) {
        uint8* p = getRowFromTop(y);
        for (int32 x = 0; x < size.h; ++x, p += 4) {
            bool isKey = p[2] == uint8(rgb >> 16) && p[1] == uint8(rgb >> 8) && p[0] == uint8(rgb);
            p[3] = isKey ? 0 : 255;
        }
    }
    premultiplyAlpha();
}

void UDIBitmap::clearTransparentColor()
{
    UBitmap::clearTransparentColor();
    if (getDepth() == 32 && getBits())
        setAlphaChannel(255);
}

bool UDIBitmap::hasTransparentColor() { return keyColor != nullptr || getDepth() == 32; }

void UDIBitmap::fill(const UColor& color)
{
    int32 depth = getDepth();
    if ((depth != 32 && depth != 24) || !getBits()) {
        UBitmap::fill(color);
        return;
    }
    uint8 r = uint8(color.getRed() >> 8), g = uint8(color.getGreen() >> 8), b = uint8(color.getBlue() >> 8);
    int32 step = depth / 8;
    for (int32 y = 0; y < size.v; ++y) {
        uint8* p = getRowFromTop(y);
        for (int32 x = 0; x < size.h; ++x, p += step) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
            if (step == 4)
                p[3] = 255;
        }
    }
    noteChanged();
}

UBitmap* UDIBitmap::copyRect(const URect& rect)
{
    int32 depth = getDepth();
    // Below 8 bits several pixels share a byte, so a cut cannot be copied by whole bytes; depth 0,
    // without a header, also goes to the base class.
    if (depth < 8)
        return UBitmap::copyRect(rect);
    URect cut(rect);
    if (!cut.bound(URect(0, 0, size.h, size.v)) || !getBits())
        return nullptr;
    UDibPalette* palette = depth <= 8 ? createPalette() : nullptr;
    auto copy = new UDIBitmap(UPoint(cut.getWidth(), cut.getHeight()), depth, palette);
    if (palette)
        palette->decRef();
    if (!copy->getBits()) {
        copy->decRef();
        return nullptr;
    }
    copy->alpha = alpha;
    int32 bytesPerPixel = depth / 8;
    // Rows are copied one by one because a narrower copy has its own row length: 5 pixels at 8
    // bits take 8 bytes, 3 pixels take 4.
    for (int32 y = 0; y < cut.getHeight(); ++y)
        memcpy(copy->getRowFromTop(y), getRowFromTop(cut.top + y) + cut.left * bytesPerPixel,
               size_t(cut.getWidth() * bytesPerPixel));
    // The base version is named explicitly, since the override would rewrite the alpha bytes of
    // the copied 32-bit pixels and premultiply them again.
    if (keyColor)
        copy->UBitmap::setTransparentColor(*keyColor);
    return copy;
}

bool UDIBitmap::draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode)
{
    if (mode == kGrayMode || mode == kGrayMode2)
        return UBitmap::draw(device, source, destination, mode);
    // The constant alpha comes before the transparent mode and the key colour; 255 also goes this
    // way, so only values such as -1 reach the code below.
    if (alpha >= 0 && alpha <= 255)
        return drawAlpha(device, source, destination, alpha, 6);
    // StretchDIBits counts source rows from the bottom here: 20 rows from top 10 of a picture 100
    // high start at 100 - 20 - 10 = 70. A plain SRCCOPY cannot leave out key pixels, so those
    // cases go to blit.
    if (!handle && pixels && !keyColor && mode != kTransparentMode && device && device->getDC()) {
        // Straight from the pixel memory, without making a section.
        StretchDIBits(device->getDC(), destination.left, destination.top, destination.getWidth(),
                      destination.getHeight(), source.left, size.v - source.getHeight() - source.top,
                      source.getWidth(), source.getHeight(), pixels, header, DIB_RGB_COLORS, SRCCOPY);
        return true;
    }
    return blit(device, source, destination, mode);
}
