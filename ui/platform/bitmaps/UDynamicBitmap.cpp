/*
 * Draws bitmaps into areas of another size by cutting them into corners, edges and a middle.
 * UDynamicBitmap works out the inner borders of the destination, cuts each piece to the requested
 * source part, and then stretches it or hands it to the tilers, which share tileAlong for the
 * arithmetic of one axis. The tiled margin, border and row functions are a separate path on
 * UDrawDevice, built from drawPiece and repeatAlong. The two paths read margins differently:
 * positions in the source for the class, border widths for the free functions.
 */
#include "ui/platform/bitmaps/UDynamicBitmap.h"

#include "ui/platform/drawing/UDrawDevice.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"

#include <algorithm>

namespace {

// The piece cut to the source part; empty when they do not meet.
URect within(const URect& piece, const URect& part)
{
    URect cut;
    // Sets the result explicitly when the two do not meet, so callers can rely on testing it for
    // emptiness or size.
    if (!piece.intersect(part, cut))
        cut.set(0, 0, 0, 0);
    return cut;
}

// A corner cut to the source part, unscaled with its top-left at the point.
void drawCorner(UPhysicalDrawDevice* device, UBitmap* source, const URect& piece, const URect& part,
                const UPoint& at, int32 mode)
{
    URect cut = within(piece, part);
    if (cut.isEmpty())
        return;
    // The destination takes its size from the cut piece, so a corner that is only partly requested
    // is shortened, not squeezed.
    source->draw(device, cut, URect(at, cut.getWidth(), cut.getHeight()), mode);
}

// One axis of the tilers: copies of length `step` from `start` to `end`, the first one `offset` into the
// piece. Calls draw(piece start shift, copy start, copy length) for each copy.
template <class Draw> void tileAlong(int32 start, int32 end, int32 step, int32 offset, Draw draw)
{
    // The loop below would never advance with a step of zero.
    if (step <= 0)
        return;
    int32 at = start;
    // Example: start 0, end 25, step 10, offset 3 gives a first copy of 7 pixels from shift 3, a
    // full one at 7, and a last one of 8 pixels at 17.
    if (offset != 0) {
        int32 r = offset % step;
        // The remainder keeps the sign of the offset in C++. An offset of -3 with step 10 becomes
        // 7, which continues the same pattern to the left.
        if (r < 0)
            r += step;
        if (r != 0) {
            // The area may end before the first copy does. Then the position moves past the end
            // and neither the loop nor the final copy runs.
            int32 length = std::min(step - r, end - at);
            if (length > 0)
                draw(r, at, length);
            at += step - r;
        }
    }
    for (; at + step <= end; at += step)
        draw(0, at, step);
    // The rest is a shortened copy, not a squeezed one, because the callers cut the source by the
    // same length.
    if (at < end)
        draw(0, at, end - at);
}

} // namespace

void tileBitmapPieceHorizontally(UPhysicalDrawDevice* device, UBitmap* bitmap, const URect& piece, const URect& area,
                                 int32 offset, int32 mode, bool stretch)
{
    if (!device || !bitmap || piece.isEmpty())
        return;
    // Without stretch the copies keep the piece's height, and the bottom of the area is ignored.
    int32 bottom = stretch ? area.bottom : area.top + piece.getHeight();
    tileAlong(area.left, area.right, piece.getWidth(), offset, [&](int32 shift, int32 at, int32 length) {
        URect part(piece.left + shift, piece.top, piece.left + shift + length, piece.bottom);
        bitmap->draw(device, part, URect(at, area.top, at + length, bottom), mode);
    });
}

void tileBitmapPieceVertically(UPhysicalDrawDevice* device, UBitmap* bitmap, const URect& piece, const URect& area,
                               int32 offset, int32 mode, bool stretch)
{
    if (!device || !bitmap || piece.isEmpty())
        return;
    int32 right = stretch ? area.right : area.left + piece.getWidth();
    tileAlong(area.top, area.bottom, piece.getHeight(), offset, [&](int32 shift, int32 at, int32 length) {
        URect part(piece.left, piece.top + shift, piece.right, piece.top + shift + length);
        bitmap->draw(device, part, URect(area.left, at, right, at + length), mode);
    });
}

void tileBitmapPiece(UPhysicalDrawDevice* device, UBitmap* bitmap, const URect& piece, const URect& area,
                     int32 offsetH, int32 offsetV, int32 mode)
{
    if (!device || !bitmap || piece.isEmpty())
        return;
    // Each column may be narrower than the piece at either end. The vertical tiler then takes its
    // width from the cut column, so stretch is not needed.
    tileAlong(area.left, area.right, piece.getWidth(), offsetH, [&](int32 shift, int32 at, int32 length) {
        URect column(piece.left + shift, piece.top, piece.left + shift + length, piece.bottom);
        tileBitmapPieceVertically(device, bitmap, column, URect(at, area.top, at + length, area.bottom), offsetV,
                                  mode, false);
    });
}

// The size is read once here, and draw measures the right and bottom margins against it. Without a
// source it is not set, but draw then returns before using it.
UDynamicBitmap::UDynamicBitmap(UBitmap* source, int32 flags, const URect& margins)
    : UDelegatedBitmap(source), margins(margins), flags(flags), tileH((flags & kTileHorizontally) != 0),
      tileV((flags & kTileVertically) != 0)
{
    if (source)
        size.set(source->getWidth(), source->getHeight());
}

UDynamicBitmap::UDynamicBitmap(const UDynamicBitmap& other)
    : UDelegatedBitmap(other), margins(other.margins), flags(other.flags), tileH(other.tileH), tileV(other.tileV)
{
    size = other.size;
}

bool UDynamicBitmap::draw(UPhysicalDrawDevice* device, const URect& S, const URect& D, int32 mode)
{
    UBitmap* source = target.get();
    if (!source || !device)
        return false;
    const int32 W = size.h, H = size.v;
    const int32 ml = margins.left, mt = margins.top, mr = margins.right, mb = margins.bottom;
    // X1, X2, Y1 and Y2 bound the middle of the destination. For a whole source 30 wide with
    // margins at 10 and 20, drawn from 0 to 100, the middle column runs from 10 to 90.
    const int32 X1 = D.left + std::max(S.left, ml);
    const int32 X2 = D.right - (W - std::min(S.right, mr));
    const int32 Y1 = D.top + std::max(S.top, mt);
    const int32 Y2 = D.bottom - (H - std::min(S.bottom, mb));
    // Height left for the middle row once the top and bottom rows have theirs; it is negative when
    // these two do not fit.
    const int32 room = D.getHeight() - mt - (H - std::min(S.bottom, mb));

    if (S.top <= mt) {
        // The top row gives way and the bottom row keeps its height. With a source 30 high,
        // margins at 10 and 20 and a destination 15 high, room is -5, so the top row shows 5 of
        // its 10 lines.
        int32 height = room < 0 ? mt + room : mt;
        drawCorner(device, source, URect(0, 0, ml, height), S, UPoint(D.left, D.top), mode);
        URect q = within(URect(ml, 0, mr, height), S);
        if (q.getWidth() >= 1) {
            // The offset is zero unless the source part begins right of the left margin. The
            // height stays that of the piece in both branches, so only x is tiled or stretched.
            if (tileH)
                tileBitmapPieceHorizontally(device, source, q, URect(X1, D.top, X2, D.top + q.getHeight()),
                                            q.left - ml, mode, false);
            else
                device->drawBitmapRect(source, q, URect(X1, D.top, X2, D.top + q.getHeight()), mode);
        }
        drawCorner(device, source, URect(mr, 0, W, height), S, UPoint(X2, D.top), mode);
    }
    // With no room left the middle row is skipped as a whole, its side edges included.
    if (S.top <= mb && S.bottom >= mt && room > 0) {
        URect q = within(URect(0, mt, ml, mb), S);
        if (q.getHeight() >= 1) {
            if (tileV)
                tileBitmapPieceVertically(device, source, q, URect(D.left, Y1, D.left + q.getWidth(), Y2), q.top - mt,
                                          mode, false);
            else
                device->drawBitmapRect(source, q, URect(D.left, Y1, X1, Y2), mode);
        }
        q = within(URect(ml, mt, mr, mb), S);
        if (!q.isEmpty()) {
            URect area(X1, Y1, X2, Y2);
            // With one flag set the centre repeats along that axis and is stretched across the
            // other; with both it forms a grid, with neither it is one stretched copy.
            if (tileH && tileV)
                tileBitmapPiece(device, source, q, area, q.left - ml, q.top - mt, mode);
            else if (tileH)
                tileBitmapPieceHorizontally(device, source, q, area, q.left - ml, mode, true);
            else if (tileV)
                tileBitmapPieceVertically(device, source, q, area, q.top - mt, mode, true);
            else
                device->drawBitmapRect(source, q, area, mode);
        }
        q = within(URect(mr, mt, W, mb), S);
        if (q.getHeight() >= 1) {
            if (tileV)
                tileBitmapPieceVertically(device, source, q, URect(X2, Y1, X2 + q.getWidth(), Y2), q.top - mt, mode,
                                          false);
            else
                device->drawBitmapRect(source, q, URect(X2, Y1, D.right, Y2), mode);
        }
    }
    // The bottom row hangs from Y2, which was measured up from the destination's bottom.
    if (S.bottom >= mb) {
        drawCorner(device, source, URect(0, mb, ml, H), S, UPoint(D.left, Y2), mode);
        URect q = within(URect(ml, mb, mr, H), S);
        if (q.getWidth() >= 1) {
            if (tileH)
                tileBitmapPieceHorizontally(device, source, q, URect(X1, Y2, X2, Y2 + q.getHeight()), q.left - ml,
                                            mode, false);
            else
                device->drawBitmapRect(source, q, URect(X1, Y2, X2, D.bottom), mode);
        }
        drawCorner(device, source, URect(mr, mb, W, H), S, UPoint(X2, Y2), mode);
    }
    // True says that a source and a device were present; the results of drawing the single pieces
    // are not looked at.
    return true;
}

namespace {

// Copies of the piece from x up to `end` along a row at y, each cut at the end.
void repeatAlong(UDrawDevice* device, UBitmap* bitmap, const URect& piece, int32 x, int32 end, int32 y)
{
    int32 step = piece.getWidth();
    if (step <= 0)
        return;
    for (; x < end; x += step) {
        // The last copy is cut in source and destination alike. A piece 10 wide from 0 to 25 gives
        // copies at 0 and 10 and one of 5 pixels at 20.
        int32 right = std::min(x + step, end);
        int32 width = right - x;
        if (width < 1)
            break;
        device->drawBitmapRect(bitmap, URect(piece.left, piece.top, piece.left + width, piece.bottom),
                               URect(x, y, right, y + piece.getHeight()), UBitmap::kTransparentMode);
    }
}

void drawPiece(UDrawDevice* device, UBitmap* bitmap, const URect& piece, int32 x, int32 y)
{
    if (piece.isEmpty())
        return;
    device->drawBitmapRect(bitmap, piece, URect(UPoint(x, y), piece.getWidth(), piece.getHeight()),
                           UBitmap::kTransparentMode);
}

// Draws the top row, then middle bands downwards, then the bottom row. Pieces that are empty
// because a margin is zero are dropped by the helpers.
void drawTiled(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& m, bool centre)
{
    if (!device || !bitmap)
        return;
    const int32 W = bitmap->getWidth(), H = bitmap->getHeight();
    const int32 L = m.left, T = m.top, R = m.right, B = m.bottom;
    const int32 midH = H - T - B;
    // Top row.
    drawPiece(device, bitmap, URect(0, 0, L, T), area.left, area.top);
    repeatAlong(device, bitmap, URect(L, 0, W - R, T), area.left + L, area.right - R, area.top);
    drawPiece(device, bitmap, URect(W - R, 0, W, T), area.right - R, area.top);
    // Middle bands.
    if (midH > 0) {
        for (int32 y = area.top + T; y < area.bottom - B; y += midH) {
            // The last band is cut at the bottom border. With midH 10 and a middle from 10 to 35,
            // the bands at 10 and 20 are full and the one at 30 is 5 high.
            int32 band = std::min(y + midH, area.bottom - B) - y;
            drawPiece(device, bitmap, URect(0, T, L, T + band), area.left, y);
            // Without the centre nothing is drawn there, and what the device already shows stays
            // visible.
            if (centre)
                repeatAlong(device, bitmap, URect(L, T, W - R, T + band), area.left + L, area.right - R, y);
            drawPiece(device, bitmap, URect(W - R, T, W, T + band), area.right - R, y);
        }
    }
    // Bottom row.
    int32 y = area.bottom - B;
    drawPiece(device, bitmap, URect(0, H - B, L, H), area.left, y);
    repeatAlong(device, bitmap, URect(L, H - B, W - R, H), area.left + L, area.right - R, y);
    drawPiece(device, bitmap, URect(W - R, H - B, W, H), area.right - R, y);
}

} // namespace

void drawTiledMarginBitmap(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins)
{
    drawTiled(device, area, bitmap, margins, true);
}

void drawTiledBorderBitmap(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins)
{
    drawTiled(device, area, bitmap, margins, false);
}

// Only the left and right margins count here. The height comes from the bitmap, so the area's
// bottom has no effect.
void drawTiledRowBitmap(UDrawDevice* device, const URect& area, UBitmap* bitmap, const URect& margins)
{
    if (!device || !bitmap)
        return;
    const int32 W = bitmap->getWidth(), H = bitmap->getHeight();
    drawPiece(device, bitmap, URect(0, 0, margins.left, H), area.left, area.top);
    repeatAlong(device, bitmap, URect(margins.left, 0, W - margins.right, H), area.left + margins.left,
                area.right - margins.right, area.top);
    drawPiece(device, bitmap, URect(W - margins.right, 0, W, H), area.right - margins.right, area.top);
}
