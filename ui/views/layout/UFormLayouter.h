// Builds simple forms by code: places labels, buttons, text fields, frames and separator lines into a
// container row by row, with the scheme's margin as spacing and its field or button height as row height,
// centred, left-aligned, right-aligned or spread.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/URect.h"

class CmIterator;
class CmLinkedList;
class UFrame;
class ULabel;
class UStringList;
class USeparator;
class UTextButton;
class UTextEdit;
class UView;

class UFormLayouter : public CmObject
{
    CM_CLASS_UNREGISTERED(UFormLayouter, CmObject)
public:
    enum Alignment : int16 { kCentre = 0, kLeft = 1, kRight = 2, kSpread = 3 };

    // Fills the container's local rectangle; spacing and row height from the container's scheme.
    explicit UFormLayouter(UView* container);
    // Fills the rectangle (for no container); spacing and row height from the current scheme.
    explicit UFormLayouter(const URect& bounds);
    UFormLayouter(const UFormLayouter& other) = default;

    void setRowHeight(int32 height) { rowHeight = height; }
    int32 getRowHeight() const { return rowHeight; }
    // Moves the position to where the alignment starts; other values change nothing.
    void setAlignment(int16 alignment);
    int16 getAlignment() const { return alignment; }
    int32 getX() const { return x; }
    int32 getY() const { return y; }
    int32 getSpacing() const { return spacing; }

    // The next item's rectangle in the row (left and right alignments move on).
    void nextRect(int32 width, URect& out);
    // The rest of the row (left and right alignments only).
    void takeRest(URect& out);
    // The rectangles (URect objects of the list) side by side in the row.
    void layoutRects(int32 width, CmLinkedList& rects);

    ULabel* addLabel(int32 width, const char* title, uint16 attach);
    ULabel* addLabel(const char* title, uint16 attach);
    UTextButton* addButton(int32 width, const char* title, uint16 attach, int32 kind);
    UTextButton* addButton(const char* title, uint16 attach, int32 kind);
    UTextEdit* addTextEdit(int32 width, int32 margin, const char* title, const char* text, uint16 attach);
    UTextEdit* addTextEdit(int32 margin, const char* title, const char* text, uint16 attach);
    UStringList* addStringList(int32 width, int32 height);
    UStringList* addStringList(int32 height);
    UFrame* addFrame(int32 width, int32 height, int32 style, const char* title);
    UFrame* addFrame(int32 height, int32 style, const char* title);
    void reserveRect(int32 height, URect& out);
    USeparator* addSeparator();

    void nextLine();
    void previousLine();
    void halfLine();
    void previousHalfLine();
    void moveDown(int32 amount);
    void moveUp(int32 amount);
    // The rows after this go to the bottom: height -1 is one row.
    void startBottom(int32 height);
    void toTop();
    // What is left between the rows placed and the bottom (or the bottom section).
    void getRemainingRect(URect& out) const;

    // Makes the iterated views as wide as the widest (at least the minimum) without redraw and adds them to
    // the container when one is given; the largest right edge (0 for none). Deletes the iterator.
    static int32 alignWidths(CmIterator* views, UView* container, int32 minimumWidth);

private:
    void initialise(UView* schemeSource);
    int32 fullWidth() const { return bounds.getWidth() - 2 * spacing; }
    void place(UView* view, uint16 attach);
    void advance(int32 height);

    URect bounds;
    int32 x;
    int32 y;
    int32 rowHeight;
    int32 spacing;
    int32 savedY;
    int16 alignment;
    UView* container;
};
