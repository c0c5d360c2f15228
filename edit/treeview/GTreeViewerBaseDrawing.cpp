// The tree viewers' entry icons: the informer's, a folder bitmap of the style, or a drawn folder.
#include "edit/treeview/GTreeViewerBase.h"

#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeInformer.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/UPolygon.h"

// Picks and paints the icon of an entry. drawIcon asks the informer first, then falls back to the
// style's folder bitmaps if the entry has no data object, and finally to a folder drawn by
// drawFolderGlyph. kNoIcons makes both the width and the painting vanish, so the two stay in step.
// The informer must be set before anything is painted, because it is used untested.
int32 GTreeViewerBase::getIconWidth(GTreeEntry*) { return hasViewerOption(kNoIcons) ? 0 : kIconWidth; }

void GTreeViewerBase::drawIcon(UDrawPort& port, const UPoint& where, GTreeEntry* entry)
{
    if (hasViewerOption(kNoIcons))
        return;
    // When all entries are always expanded, the open state tells nothing, so the closed icon is
    // used.
    const bool open = entry->hasFlag(GTreeEntry::kOpen) && !hasViewerOption(kAllExpanded);
    const int32 state = open ? 1 : 0;
    UBitmap* bitmap = nullptr;
    int32 answer = GTreeInformer::kUndecided;
    if (CmObject* data = entry->getDataObject()) {
        answer = informer->getIcon(data, state, bitmap);
        // kNoIcon is final and also rules out the drawn folder below. kUndecided passes the
        // question on to getEntryIcon, and after any other answer the informer's bitmap stands.
        if (answer == GTreeInformer::kNoIcon)
            bitmap = nullptr;
        else if (answer == GTreeInformer::kUndecided && !informer->getEntryIcon(entry, state, bitmap))
            bitmap = nullptr;
    } else {
        if (!informer->getEntryIcon(entry, state, bitmap))
            bitmap = nullptr;
        if (!bitmap) {
            const GTreeInformerStyle& style = informer->getStyle();
            // An open entry takes the closed bitmap if the style has no open one.
            bitmap = open && style.getOpenFolderBitmap() ? style.getOpenFolderBitmap() : style.getClosedFolderBitmap();
        }
    }
    if (bitmap) {
        drawBitmapFitted(&port, bitmap, URect(where.h, where.v, where.h + kIconWidth, where.v + kRowHeight), false);
        return;
    }
    if ((entry->hasSubEntries() || entry->hasFlag(GTreeEntry::kFolder)) && answer != GTreeInformer::kNoIcon)
        drawFolderGlyph(port, where, open);
}

void GTreeViewerBase::drawFolderGlyph(UDrawPort& port, const UPoint& where, bool open)
{
    const int32 x = where.h, y = where.v;
    const GTreeInformerStyle& style = informer->getStyle();
    UPolygon folder;
    // The body runs from (x + 3, y + 5) to (x + 17, y + 14), and a tab rises to y + 2 at its left
    // end. The last point repeats the first to close the outline.
    folder.moveTo(UPoint(x + 3, y + 14));
    folder.lineTo(UPoint(x + 17, y + 14));
    folder.lineTo(UPoint(x + 17, y + 5));
    folder.lineTo(UPoint(x + 8, y + 5));
    folder.lineTo(UPoint(x + 8, y + 2));
    folder.lineTo(UPoint(x + 3, y + 2));
    folder.lineTo(UPoint(x + 3, y + 14));
    // Each part filled with the style's folder colour and framed in grey.
    auto paintPart = [&](const UPolygon& part) {
        port.setBrush(UBrush(style.getColor(GTreeInformerStyle::kFolderFill)));
        port.fillPolygon(part);
        port.setPen(UPen(int32(UColor::kGray80)));
        port.framePolygon(part);
    };
    paintPart(folder);
    // White along the top and left and black along the bottom and right, just inside the frame,
    // make the closed folder look raised.
    if (!open) {
        port.setPen(UPen(int32(UColor::kWhite)));
        port.moveTo(UPoint(x + 17, y + 6));
        port.lineTo(UPoint(x + 4, y + 6));
        port.lineTo(UPoint(x + 4, y + 12));
        port.setPen(UPen(int32(UColor::kBlack)));
        port.moveTo(UPoint(x + 3, y + 13));
        port.lineTo(UPoint(x + 16, y + 13));
        port.lineTo(UPoint(x + 16, y + 6));
    } else {
        UPolygon flap;
        flap.moveTo(UPoint(x + 3, y + 14));
        // The front leans to the left: its top edge starts 3 pixels further left than its bottom
        // edge. It is painted last so that it covers the lower part of the folder.
        flap.lineTo(UPoint(x, y + 8));
        flap.lineTo(UPoint(x + 14, y + 8));
        flap.lineTo(UPoint(x + 17, y + 14));
        flap.lineTo(UPoint(x + 3, y + 14));
        paintPart(flap);
    }
}
