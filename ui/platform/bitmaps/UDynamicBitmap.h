// The nine-slice bitmap: a source picture cut by margins into corners, edges and a centre. Drawn into a
// larger rectangle, the corners keep their size while the edges and the centre are stretched, or
// repeated along x (top, bottom, centre) and y (left, right, centre) as the flags ask. The free
// functions draw a bitmap over a larger area with repeated border and middle pieces, the margins there
// being border widths.
#pragma once

#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/drawing/URect.h"

class UDrawDevice;

class UDynamicBitmap : public UDelegatedBitmap
{
    CM_CLASS_UNREGISTERED(UDynamicBitmap, UDelegatedBitmap)
public:
    enum Flags : int32 { kTileVertically = 1, kTileHorizontally = 2 };

    // Margins are positions in the source: left and top where the middle column and row begin, right
    // and bottom where the right column and the bottom row begin. The size is the source's.
    UDynamicBitmap(UBitmap* source, int32 flags, const URect& margins);
    UDynamicBitmap(const UDynamicBitmap& other);
    ~UDynamicBitmap() {}

    const URect& getMargins() const { return margins; }
    int32 getFlags() const { return flags; }

    // The source part drawn in nine pieces into the destination; false without source.
    bool draw(UPhysicalDrawDevice* device, const URect& source, const URect& destination, int32 mode) override;

private:
    URect margins;
    int32 flags;
    bool tileH;
    bool tileV;
};

// Copies of the piece over the area along x, the first one starting offset pixels into the piece; with
// stretch each copy takes the area's height. The vertical form works along y; the two-way form fills
// columns along x with vertical copies.
void tileBitmapPieceHorizontally(UPhysicalDrawDevice* device, UBitmap* bitmap, const URect& piece, const URect& area,
                                 int32 offset, int32 mode, bool stretch);
void tileBitmapPieceVertically(UPhysicalDrawDevice* device, UBitmap* bitmap, const URect& piece, const URect& area,
                               int32 offset, int32 mode, bool stretch);
void tileBitmapPiece(UPhysicalDrawDevice* device, UBitmap* bitmap, const URect& piece, const URect& area,
                     int32 offsetH, int32 offsetV, int32 mode);

// Margins are border widths (left, top, right, bottom) in source pixels; every piece is drawn
// transparently (mode 3). A null bitmap draws nothing.
// Corners unscaled, edges and centre repeated.
void drawTiledMarginBitmap(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins);
// The same without the centre.
void drawTiledBorderBitmap(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins);
// One row of the bitmap's height: left part, repeated middle, right part.
void drawTiledRowBitmap(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins);
