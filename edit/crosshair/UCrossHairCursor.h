// The cross-hair cursor: a vertical and a horizontal line through a point of a view, across the view's
// whole visible area, each on a wider band of a mask colour so that it shows on any background. Whether it
// is shown at all, the mask width, the colours and the line style are process-wide settings (the group
// "UCrossHairCursor" of the settings store, edited on the page "Cross Hair Cursor").
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UPen.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/UView.h"

class UCrossHairCursor : public CmObject
{
    CM_CLASS_UNREGISTERED(UCrossHairCursor, CmObject)
public:
    enum Style : int32 { kVerticalOnly = 0x1 };
    // refresh: keep the horizontal line, keep the vertical line, do not redraw at once.
    enum RefreshFlags : int32 { kKeepHorizontal = 0x1, kKeepVertical = 0x2, kNoRedraw = 0x4 };

    // Not shown, at (0, 0), default pen and brush, mask width 0: the caller applies the settings.
    UCrossHairCursor(UView* view, int32 style);
    UCrossHairCursor(const UCrossHairCursor& other);
    ~UCrossHairCursor() {}

    //--- Slots after those of CmObject.
    // The pen takes the line colour and style, the brush the mask colour, the mask width its setting.
    virtual void applyPreferences();
    virtual void show();
    virtual void hide();
    // A move repaints only what changed: a line that stays where it was is not redrawn.
    virtual void moveTo(const UPoint& where);
    // Paints the cursor where it meets the update rectangle (null: everywhere); from the view's drawing.
    virtual void draw(const URect* updateRect);
    // [0] the vertical strip, [1] the horizontal strip (empty for a vertical-only cursor), local.
    virtual void getAreas(URect areas[2]) const;
    // Invalidates the strips (not those the flags keep) and has the window redraw after each.
    virtual void refresh(int32 flags);

    bool areasIntersect(const URect& rect) const;

    const UPoint& getPosition() const { return position; }
    bool isShown() const { return (state & 1) != 0; }
    bool isVerticalOnly() const { return (style & kVerticalOnly) != 0; }
    int32 getMaskWidth() const { return maskWidth; }
    const UPen& getPen() const { return pen; }
    const UBrush& getBrush() const { return brush; }
    UView* getView() const { return view; }
    int32 getKeepLines() const { return keepLines; }

    //--- The settings.
    static bool isEnabled();
    static void setEnabled(bool enabled);
    static int32 getMaskWidthSetting();
    static void setMaskWidthSetting(int32 width);
    // 0xRRGGBB.
    static uint32 getMaskColor();
    static void setMaskColor(uint32 rgb);
    static uint32 getLineColor();
    static void setLineColor(uint32 rgb);
    // 0 solid, anything else dotted.
    static int32 getLineStyle();
    static void setLineStyle(int32 style);
    // The values before any settings were read.
    static void resetSettings();

private:
    UPoint position;
    UView* view;
    int32 state;
    int32 keepLines;
    int32 style;
    UPen pen;
    UBrush brush;
    int32 maskWidth;
};

// Holds one cross-hair cursor for a plain view and passes the view's mouse points to it.
class UCrossHairCursorHost
{
public:
    UCrossHairCursorHost() : cursor(nullptr) {}
    virtual ~UCrossHairCursorHost();

    virtual void draw(const URect* updateRect);
    virtual void moveTo(const UPoint& where);
    virtual void show(const UPoint& where);
    virtual void hide();
    virtual UPoint convertPoint(const UPoint& where) { return where; }

    // Takes over the caller's reference (releasing the cursor held before).
    void setCursor(UCrossHairCursor* newCursor);
    UCrossHairCursor* getCursor() const { return cursor; }

private:
    UCrossHairCursorHost(const UCrossHairCursorHost&) = delete;
    UCrossHairCursorHost& operator=(const UCrossHairCursorHost&) = delete;

    UCrossHairCursor* cursor;
};

// A plain view that shows a cross-hair cursor of its own while the mouse is over it.
class UCrossHairView : public UView
{
    CM_CLASS_UNREGISTERED(UCrossHairView, UView)
public:
    explicit UCrossHairView(const URect& frame);
    ~UCrossHairView() {}

    void draw(const URect& updateRect) override;
    bool onMouseMove(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    bool onMouseLeave(const UPoint& where) override;

    UCrossHairCursorHost& getHost() { return host; }

private:
    UCrossHairView(const UCrossHairView&) = delete;

    UCrossHairCursorHost host;
};
