// The scroll view: shows part of a larger content view through a client area, with optional scroll bars,
// a header above the client, accessory views at the ends of the bars and a frame. Two scroll values (one
// per axis) drive it: bars, the wheel, page keys, middle-button dragging, scrollIntoView and drag
// auto-scrolling change a value, and the content moves whenever a value reports a change.
#pragma once

#include "ui/views/layout/UView.h"

class UBrush;
class UScrollBar;
class UScrollClient;
class UScrollValue;

class UScrollView : public UView
{
    CM_CLASS_UNREGISTERED(UScrollView, UView)
public:
    enum Style : uint64 {
        kHorizontalBar = 0x1,
        kVerticalBar = 0x2,
        kHasHeader = 0x8,
        kFieldFrame = 0x10,
        kGroupFrame = 0x20,
        kHeaderScrolls = 0x40,
        kNoBackground = 0x80,
        kFillUncovered = 0x100,
        kFixedVerticalRange = 0x200,
        kFixedHorizontalRange = 0x400,
        kNoBlit = 0x800,
        kWheelHorizontal = 0x1000,
        kAccessoryViews = 0x2000,
        kKeepEditFocus = 0x4000,
        kAutoHorizontalBar = 0x8000,
        kAutoVerticalBar = 0x10000
    };
    // Scroll directions of scrollByPage and scrollByLine: -1/1 horizontal, -2/2 vertical.
    enum { kLeft = -1, kRight = 1, kUp = -2, kDown = 2 };
    // Below this many pixels an automatic bar is not added (so a content just larger does not flicker).
    enum { kAutoBarSlack = 16, kAccessoryMinimum = 44 };

    // No client, content, header, bars or values.
    UScrollView();
    // The content (the caller's reference goes to the client) may be null; a header height of -1 takes
    // the scheme's "columnheaderheight".
    UScrollView(const URect& frame, uint64 style, uint32 options, UView* content, int32 headerHeight);
    // The settings, with a client, values and bars of the copy's own and no content or header.
    UScrollView(const UScrollView& other);
    ~UScrollView();

    UView* getContentView() const { return content; }
    // The old content goes back to the caller (not released); the new one's reference is taken over.
    void setContentView(UView* view);
    UView* getHeaderView() const { return header; }
    // Needs kHasHeader; the old header is removed and released; the new one's reference is taken over.
    bool setHeaderView(UView* view);
    void setHeaderHeight(int32 height);
    int32 getHeaderHeight() const { return headerHeight; }
    UScrollClient* getClient() const { return client; }

    UScrollValue* getHorizontalValue() const { return hValue; }
    UScrollValue* getVerticalValue() const { return vValue; }
    // Retained; the old one is released.
    void setHorizontalValue(UScrollValue* value);
    void setVerticalValue(UScrollValue* value);
    int32 getHorizontalPosition() const;
    int32 getVerticalPosition() const;
    void setHorizontalPosition(int32 position);
    void setVerticalPosition(int32 position);
    // Pixels per value unit; 0 or less: values count pixels.
    void setScrollUnits(int32 h, int32 v);
    int32 getHorizontalUnit() const { return hUnit; }
    int32 getVerticalUnit() const { return vUnit; }
    // Pixels per wheel notch; 0 or less: a fifth of the visible extent.
    void setWheelSteps(int32 h, int32 v);
    // Room for accessory views at the bar ends; -2 keeps a side, -1 is none.
    void setHorizontalInsets(int32 left, int32 right);
    void setVerticalInsets(int32 top, int32 bottom);
    UScrollBar* getHorizontalBar() const { return hBar; }
    UScrollBar* getVerticalBar() const { return vBar; }

    // Creates the bars of the style bits (0x1, 0x2) that are missing; true when one was made. Exactly
    // kAccessoryViews alone lays both bars out again.
    bool addScrollBars(uint64 styleBits, uint32 optionBits);
    bool removeScrollBars(uint64 styleBits, uint32 optionBits);
    // Automatic bars, then the ranges.
    void updateScrollBars();
    // Ranges, steps and page sizes from the client and the content.
    void updateScrollRanges();
    bool scrollByPage(int32 direction);
    bool scrollByLine(int32 direction);
    int32 getVisibleWidth() const;
    int32 getVisibleHeight() const;
    URect& getClientRect(URect& out) const;
    URect& getHorizontalBarRect(URect& out);
    URect& getVerticalBarRect(URect& out);
    // The point (local) carried down to the content, then the content's hit test.
    bool hitTestContent(const UPoint& where) const;
    void setClientBackground(const UBrush& brush);
    const UBrush& getClientBackground() const;

    uint64 getStyle() const { return style; }
    bool hasStyle(uint64 bits) const { return (style & bits) != 0; }
    void setStyle(uint64 bits, bool on) { style = on ? (style | bits) : (style & ~bits); }
    uint32 getOptions() const { return options; }
    bool isGripCorner() const { return gripCorner; }

    // Scrolls the nearest scroll view above the view so that the rectangle (the view's local
    // coordinates) shows; true when a value changed.
    static bool scrollViewIntoView(UView* view, const URect& rect);

    //--- UView
    // A scroll value changed: the content moves and the client repaints.
    void update(CmObject* subject, int32 changeCode) override;
    // "Wheel"; every other message but "ContextMenu" goes to the content.
    int32 handleMessage(FMessage& message) override;
    bool drawBackground(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    // The middle button drags the content.
    bool onMouseDown(const UPoint& where) override;
    // Page up and page down without modifiers scroll a page.
    bool onKeyDown(UKeyCode key) override;
    bool sizeChanged(const URect& oldSize) override;
    // Inset by the frame border.
    void syncSize() override;

protected:
    void build(UView* contentView);
    void createHorizontalBar();
    void createVerticalBar();
    void layoutHorizontalBar(bool redraw);
    void layoutVerticalBar(bool redraw);
    // Hides or shows the accessory views at the ends of a bar; answers the bar's rectangle.
    URect& layoutAccessories(URect& barRect, bool horizontal);
    void applyScroll();
    void repaintClient(int32 dx, int32 dy);
    void moveHeader(int32 dx);
    int32 borderWidth() const;
    int32 barWidth() const;
    void observe(UScrollValue* value);

    uint64 style = 0;
    uint32 options = 0;
    bool gripCorner = false;
    UView* content = nullptr;
    UScrollClient* client = nullptr;
    UView* header = nullptr;
    int32 headerHeight = 0;
    URect insets{-1, -1, -1, -1};
    UScrollBar* hBar = nullptr;
    UScrollBar* vBar = nullptr;
    UScrollValue* hValue = nullptr;
    UScrollValue* vValue = nullptr;
    int32 hPos = 0;
    int32 vPos = 0;
    int32 hUnit = -1;
    int32 vUnit = -1;
    int32 hWheel = -1;
    int32 vWheel = -1;
};
