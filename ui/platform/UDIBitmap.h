// A device-independent bitmap (a DIB section) whose pixel rows the program reads and writes directly.
// Rows are stored bottom-up: row 0 of the bits is the bitmap's lowest line.
#pragma once

#include "ui/platform/UBitmap.h"

class UDIBitmap : public UBitmap
{
    CM_CLASS_UNREGISTERED(UDIBitmap, UBitmap)
public:
    // Depth in bits per pixel (32 for blend buffers; 24 and 32 are the depths read directly).
    UDIBitmap(const UPoint& size, int32 depth);
    ~UDIBitmap() {}

    // The row stride in bytes (rows padded to 4 bytes).
    int32 getRowBytes() const;
    // The pixel bits (null when the bitmap could not be made).
    uint8* getBits();
    // The first byte of a row counted from the top.
    uint8* getRowFromTop(int32 y);
    int32 getDIBDepth() const { return depth; }

protected:
    HBITMAP__* createHandle() override;

private:
    int32 depth;
    uint8* bits;
};
