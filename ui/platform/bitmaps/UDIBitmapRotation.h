// Turning the pixels of DIB bitmaps. Coordinates count rows from the top.
#pragma once

class UDIBitmap;

// Each destination pixel takes the source pixel that the turn by the angle (radians, about both centres)
// brings onto it; pixels whose source lies outside stay as they were. The destination keeps its size.
// Both bitmaps must have 8, 24 or 32 bits per pixel, the same depth; false otherwise.
bool rotateDIBitmap(UDIBitmap& destination, const UDIBitmap& source, float angle);
// Quarter and half turns of 32-bit pixels; the destination must have the turned size (else false).
bool rotateDIBitmapLeft(UDIBitmap& destination, const UDIBitmap& source);
bool rotateDIBitmapHalf(UDIBitmap& destination, const UDIBitmap& source);
bool rotateDIBitmapRight(UDIBitmap& destination, const UDIBitmap& source);
