/*
 * Copies pixels from one DIB bitmap into another at turned positions, without blending or changing
 * them. The free turn walks the destination and looks up a source pixel for each position, so
 * enlarging or slanting leaves no holes inside the picture. The quarter and half turns walk the
 * source instead and share one routine, since there each pixel has exactly one place to go. Size,
 * depth and pixel access are checked before the first write, so a false result leaves the
 * destination's pixels unwritten.
 */
#include "ui/platform/bitmaps/UDIBitmapRotation.h"

#include "ui/platform/bitmaps/UDIBitmap.h"

#include <cmath>
#include <cstring>

namespace {

// Reading the source does not change it; its pixel access finishes pending drawing first.
UDIBitmap& readable(const UDIBitmap& bitmap) { return const_cast<UDIBitmap&>(bitmap); }

// Zero marks a depth that cannot be copied bytewise; rotateDIBitmap refuses on it.
int32 pixelBytes(int32 depth) { return depth == 8 ? 1 : depth == 24 ? 3 : depth == 32 ? 4 : 0; }

enum class Turn { kLeft, kHalf, kRight };

bool turn(UDIBitmap& destination, const UDIBitmap& sourceBitmap, Turn kind)
{
    UDIBitmap& source = readable(sourceBitmap);
    const int32 width = source.getWidth();
    const int32 height = source.getHeight();
    // A quarter turn swaps the sides, so a 4 by 3 source needs a 3 by 4 destination.
    const bool quarter = kind != Turn::kHalf;
    if (source.getDepth() != 32 || destination.getDepth() != 32 || !source.getBits() || !destination.getBits() ||
        destination.getWidth() != (quarter ? height : width) || destination.getHeight() != (quarter ? width : height))
        return false;
    for (int32 y = 0; y < height; ++y) {
        const uint8* from = source.getRowFromTop(y);
        for (int32 x = 0; x < width; ++x) {
            int32 tx = 0, ty = 0;
            switch (kind) {
            case Turn::kLeft:
                // With a width of 4, the top right pixel (3, 0) lands at (0, 0) and the top left
                // one at (0, 3).
                tx = y;
                ty = width - 1 - x;
                break;
            case Turn::kHalf:
                tx = width - 1 - x;
                ty = height - 1 - y;
                break;
            case Turn::kRight:
                // With a height of 3, the top left pixel (0, 0) lands at (2, 0), the top right
                // corner.
                tx = height - 1 - y;
                ty = x;
                break;
            }
            std::memcpy(destination.getRowFromTop(ty) + size_t(tx) * 4, from + size_t(x) * 4, 4);
        }
    }
    return true;
}

} // namespace

bool rotateDIBitmap(UDIBitmap& destination, const UDIBitmap& sourceBitmap, float angle)
{
    UDIBitmap& source = readable(sourceBitmap);
    const int32 bytes = pixelBytes(source.getDepth());
    if (!bytes || destination.getDepth() != source.getDepth() || !source.getBits() || !destination.getBits())
        return false;
    const double c = std::cos(double(angle));
    const double s = std::sin(double(angle));
    const int32 dcx = destination.getWidth() / 2, dcy = destination.getHeight() / 2;
    const int32 scx = source.getWidth() / 2, scy = source.getHeight() / 2;
    for (int32 y = 0; y < destination.getHeight(); ++y) {
        uint8* to = destination.getRowFromTop(y);
        // Offsets are taken from the destination's centre and added to the source's centre below,
        // so bitmaps of different sizes stay centred on each other.
        const double dy = y - dcy;
        for (int32 x = 0; x < destination.getWidth(); ++x) {
            const double dx = x - dcx;
            // Rounded down after adding a half: truncating toward zero would take positions down to -1 as
            // the edge column and smear the edge one pixel outward.
            const int32 sx = int32(std::floor(dx * c + dy * s + scx + 0.5));
            // This is the inverse turn. At a quarter turn (c = 0, s = 1) the pixel right of the
            // centre reads the one above it, so positive angles turn clockwise on screen.
            const int32 sy = int32(std::floor(dy * c - dx * s + scy + 0.5));
            if (sx < 0 || sy < 0 || sx >= source.getWidth() || sy >= source.getHeight())
                continue;
            std::memcpy(to + size_t(x) * size_t(bytes), source.getRowFromTop(sy) + size_t(sx) * size_t(bytes),
                        size_t(bytes));
        }
    }
    return true;
}

bool rotateDIBitmapLeft(UDIBitmap& destination, const UDIBitmap& source)
{
    return turn(destination, source, Turn::kLeft);
}

bool rotateDIBitmapHalf(UDIBitmap& destination, const UDIBitmap& source)
{
    return turn(destination, source, Turn::kHalf);
}

bool rotateDIBitmapRight(UDIBitmap& destination, const UDIBitmap& source)
{
    return turn(destination, source, Turn::kRight);
}
