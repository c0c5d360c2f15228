// A scroll bar painted from a skin's bitmap collection: two arrow buttons, a track and a thumb whose
// length shows the visible part of the content. Bound to a scroll position value (as a rule a scroll
// value, whose page size sets the thumb's length and whose steps set how far arrows and track move it).
// Arrows step by lines and track presses by pages, repeating while held; the thumb drags; the wheel
// scrolls. The window hears "VerticalScroll" or "HorizontalScroll" when a press starts and "ScrollDone"
// when it ends.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UBitmap;
class UBitmapCollection;
class UDrawPort;

class UBitmapScrollBar : public UControl
{
    CM_CLASS_UNREGISTERED(UBitmapScrollBar, UControl)
public:
    enum Style : int32 {
        kVertical = 0x1,
        kTrackCaps = 0x2,     // the track has end caps (bitmaps 12 to 15)
        kTrackOnePiece = 0x4, // the track is drawn whole under the thumb
        kNoArrows = 0x8
    };
    // The collection's pictures by index.
    enum Picture : int32 {
        kUpArrow = 0,
        kDownArrow = 1,
        kVerticalTrack = 2,
        kVerticalThumb = 3,
        kVerticalThumbTop = 4,
        kVerticalThumbBottom = 5,
        kLeftArrow = 6,
        kRightArrow = 7,
        kHorizontalTrack = 8,
        kHorizontalThumb = 9,
        kHorizontalThumbLeft = 10,
        kHorizontalThumbRight = 11,
        kVerticalTrackTop = 12,
        kVerticalTrackBottom = 13,
        kHorizontalTrackLeft = 14,
        kHorizontalTrackRight = 15
    };
    enum Tracking : int32 {
        kIdle = 0,
        kFirstArrow = 1,
        kSecondArrow = 2,
        kPagingBack = 3,
        kPagingForward = 4,
        kDragging = 5
    };

    UBitmapScrollBar();
    // A null value binds a new scroll value. The collection is held with a reference; with more than 12
    // pictures the track has caps. The bar's thickness is that of its arrow pictures.
    UBitmapScrollBar(const URect& frame, UBitmapCollection* bitmaps, int32 style, UValue* value, bool stretch,
                     int32 minimumThumbMiddle, int32 bitmapMode);
    // Holds the same collection again.
    UBitmapScrollBar(const UBitmapScrollBar& other);
    ~UBitmapScrollBar();

    //--- Slots after those of UControl.
    // The value's maximum minus its minimum.
    virtual int64 getRange() const;
    virtual int32 getStyle() const { return style; }

    // The thumb's rectangle in local coordinates; the whole bar when there is no thumb. Sets the range,
    // the thumb length and the no-thumb flag.
    URect computeThumb();
    // Tracking state idle, a thumb again, a line step of at least 1 and a page step of at least 5 lines
    // when it was below 5.
    void resetTracking();

    bool isVertical() const { return vertical; }
    bool hasThumb() const { return !noThumb; }
    bool hasHalfArrows() const { return halfArrows; }
    int32 getTrackLength() const { return trackLength; }
    int32 getThumbLength() const { return thumbLength; }
    int32 getArrowLength() const { return arrowLength; }
    int32 getThickness() const { return thickness; }
    int32 getLineStep() const { return lineStep; }
    int32 getPageStep() const { return pageStep; }
    int32 getTrackingState() const { return trackingState; }
    UBitmapCollection* getBitmaps() const { return bitmaps; }

    void syncSize() override;
    bool sizeChanged(const URect& oldSize) override;
    // The steps follow a bound scroll value's at every notice.
    void update(CmObject* subject, int32 changeCode) override;
    // "Wheel" scrolls; other messages go to the control.
    int32 handleMessage(FMessage& message) override;
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    bool onMouseDown(const UPoint& where) override;

protected:
    // The wheel sets a wide range's value to its integer place.
    void wheelMove(int64 distance) override;

private:
    UBitmapScrollBar& operator=(const UBitmapScrollBar&) = delete;

    UBitmap* picture(int32 index) const;
    int32 pictureWidth(int32 index) const;
    int32 pictureHeight(int32 index) const;
    int32 barLength() const { return vertical ? getHeight() : getWidth(); }
    // The track's length from the bar's length now.
    void measureTrack();
    void drawTrackPart(UDrawPort& port, const URect& thumb, bool beforeThumb);
    void drawThumb(UDrawPort& port, const URect& thumb);
    void drawArrow(UDrawPort& port, const URect& button, bool first);
    // The current picture of the collection over the part: repeated with tile, else stretched.
    void fillWithCurrent(UDrawPort& port, const URect& part);
    void tellWindow(const char* name);
    // The whole bar redrawn at once.
    void redrawWhole();
    // One press pass's value from the mouse while dragging.
    int32 dragTarget(int32 mouse, int32 grab, int32 arrow) const;

    bool tile;
    bool noThumb;
    bool halfArrows;
    bool vertical;
    int32 trackLength;
    int32 minimumThumbMiddle;
    int32 bitmapMode;
    int32 trackingState;
    UBitmapCollection* bitmaps;
    int64 range;
    int32 lineStep;
    int32 pageStep;
    int32 thumbLength;
    int16 arrowLength;
    int16 thickness;
    int32 style;
};
