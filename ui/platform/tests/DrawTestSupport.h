// A canvas for drawing tests: a 32-bit device-independent bitmap behind an offscreen device, filled
// white, whose pixels the tests read back.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UOffscreen.h"

#include <windows.h>

#include <string>
#include <vector>

namespace drawtest {

const uint32 kWhite = 0xFFFFFF;
const uint32 kBlack = 0x000000;

class Canvas
{
public:
    Canvas(int32 width = 64, int32 height = 64)
        : bitmap(CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), 32))),
          device(CmRef<UOffscreen>::adopt(new UOffscreen(bitmap.get())))
    {
        clear(kWhite);
    }

    void clear(uint32 rgb)
    {
        for (int32 y = 0; y < height(); ++y)
            for (int32 x = 0; x < width(); ++x)
                set(x, y, rgb);
    }

    int32 width() { return bitmap->getWidth(); }
    int32 height() { return bitmap->getHeight(); }

    // 0xRRGGBB; white outside the bitmap.
    uint32 pixel(int32 x, int32 y)
    {
        if (x < 0 || y < 0 || x >= width() || y >= height())
            return kWhite;
        const uint8* p = bitmap->getRowFromTop(y) + x * 4;
        return uint32(p[2]) << 16 | uint32(p[1]) << 8 | p[0];
    }

    void set(int32 x, int32 y, uint32 rgb)
    {
        uint8* p = bitmap->getRowFromTop(y) + x * 4;
        p[0] = uint8(rgb);
        p[1] = uint8(rgb >> 8);
        p[2] = uint8(rgb >> 16);
        p[3] = 0;
    }

    // The pixels of a row as a text: '#' not white, '.' white.
    std::string row(int32 y, int32 from, int32 to)
    {
        std::string out;
        for (int32 x = from; x <= to; ++x)
            out += pixel(x, y) == kWhite ? '.' : '#';
        return out;
    }

    std::string column(int32 x, int32 from, int32 to)
    {
        std::string out;
        for (int32 y = from; y <= to; ++y)
            out += pixel(x, y) == kWhite ? '.' : '#';
        return out;
    }

    // The bounds of every pixel that is not white; empty when there is none.
    URect inked()
    {
        URect bounds;
        bool any = false;
        for (int32 y = 0; y < height(); ++y)
            for (int32 x = 0; x < width(); ++x)
                if (pixel(x, y) != kWhite) {
                    if (!any)
                        bounds.set(x, y, x + 1, y + 1);
                    bounds.join(URect(x, y, x + 1, y + 1));
                    any = true;
                }
        return bounds;
    }

    int32 countInked()
    {
        int32 n = 0;
        for (int32 y = 0; y < height(); ++y)
            for (int32 x = 0; x < width(); ++x)
                n += pixel(x, y) != kWhite;
        return n;
    }

    CmRef<UDIBitmap> bitmap;
    CmRef<UOffscreen> device;
};

// A 32-bit bitmap of one colour that no device holds (a bitmap can be selected into one context only).
inline CmRef<UDIBitmap> solidBitmap(int32 width, int32 height, uint32 rgb)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), 32));
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x) {
            uint8* p = bitmap->getRowFromTop(y) + x * 4;
            p[0] = uint8(rgb);
            p[1] = uint8(rgb >> 8);
            p[2] = uint8(rgb >> 16);
            p[3] = 255; // opaque
        }
    return bitmap;
}

// A 24-bit bitmap whose pixel (x, y) is colorAt(x, y) (0xRRGGBB), drawn by plain copies (no alpha).
template <class ColorAt> CmRef<UDIBitmap> patternBitmap(int32 width, int32 height, ColorAt colorAt)
{
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(width, height), 24));
    bitmap->setAlpha(-1);
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x) {
            uint8* p = bitmap->getRowFromTop(y) + x * 3;
            uint32 rgb = colorAt(x, y);
            p[0] = uint8(rgb);
            p[1] = uint8(rgb >> 8);
            p[2] = uint8(rgb >> 16);
        }
    return bitmap;
}

// A colour that tells the pixel's place: red x * 4, green y * 4, blue 0x80.
inline uint32 placeColor(int32 x, int32 y) { return uint32(x * 4) << 16 | uint32(y * 4) << 8 | 0x80; }

// A file of this process's own in the temporary folder: "<tag>-<process id>-<name>".
inline std::string tempFilePath(const char* tag, const char* name)
{
    char folder[MAX_PATH + 1] = {};
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// The stored bytes of pixel (x, y) from the top of a DIB bitmap of 8 bits or more.
inline std::vector<uint8> pixelBytes(UDIBitmap* bitmap, int32 x, int32 y)
{
    int32 bytes = bitmap->getDepth() / 8;
    const uint8* p = bitmap->getRowFromTop(y) + x * bytes;
    return std::vector<uint8>(p, p + bytes);
}

} // namespace drawtest
