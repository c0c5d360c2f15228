// The control that shows its value as text: a data field in the scheme's look, a title beside it and a
// unit text after the value's text. Setting its display text parses the text into the value. It can
// show its text as tool tip and tells the value's target of a press ("TD Mouse Down"). The base of the
// text edits, value boxes and option menus.
#pragma once

#include "core/CmCString.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UFont.h"

class UDrawPort;

class UTextDisplay : public UControl
{
    CM_CLASS_UNREGISTERED (UTextDisplay, UControl)
public:
    enum Style : int32 {
        kBorder = 0x1,
        kNoTitle = 0x2,
        kTitleRight = 0x4,
        kHideInactive = 0x8,
        kSizeDisplay = 0x10,
        kLed = 0x20,
        kLedMixMap = 0x40,
        kFitString = 0x80,
        kNoNavigation = 0x100,
        kTransparent = 0x200,
        kShowDefault = 0x400,
        kDoubleClick = 0x800,
        kAutoToolTip = 0x1000,
        kNoDraw = 0x2000,
        kAcceptsDrop = 0x4000,
        kImmediate = 0x8000,
        kAlwaysNotify = 0x10000,
        kCloseOnReturn = 0x20000
    };
    // Bits of the own-resources byte.
    enum : uint8 { kOwnBrush = 0x1, kOwnFont = 0x2 };
    // The scheme's parts of the field frame, enabled and disabled.
    enum : int32 { kPartFieldBox = 7, kPartFieldBoxDisabled = 8 };
    // Alignment bits: horizontal in the low nibble, vertical in the high one.
    enum : int8 { kAlignLeft = 0x1, kAlignRight = 0x2, kAlignTop = 0x10, kAlignBottom = 0x20 };

    UTextDisplay();
    // A null value binds a fresh empty string value. A field width of -1 with a title asks for an
    // automatic width.
    UTextDisplay(const URect& frame, int32 style, UValue* value, const char* title, int32 fieldWidth);
    UTextDisplay(const UTextDisplay& other);
    ~UTextDisplay() {}

    //--- Slots after those of UControl.
    // A copy in opaque mode, marked as own; with "ledmixmap" in the text colour of the scheme.
    virtual void setFont(const UFont& newFont);
    virtual void setAlignment(int8 value) { alignment = value; }
    virtual void setBackgroundBrush(const UBrush& newBrush);
    virtual void setStyle(int32 value) { style = value; }
    virtual int32 getStyle() const { return style; }
    // Limited to the frame's width; the field follows.
    virtual void setFieldWidth(int32 width);
    // Empty while the value is disabled with "hide-inactive"; else the value's text.
    virtual CmCString& getDisplayText(CmCString& out) const;
    // Parses the text into an enabled value (the target hears of it); nothing for a disabled value.
    virtual void setDisplayText(const char* text);
    virtual void setUnitText(const char* text) { unitText = text ? text : ""; }
    // The one shared font of all text displays, filled for this display's state; valid until the next call.
    virtual const UFont& getTextFont() const;
    virtual void drawText(UDrawPort& port, const URect& rect);

    bool offersValue() const override { return false; }

    //--- UView
    bool drawBackground(const URect& updateRect) override;
    void draw(const URect& updateRect) override;
    void drawFocus(bool on) override;
    const UBrush& getBackgroundBrush() const override { return brush; }
    bool redrawRect(const URect& rect) override;
    void setTitle(const char* text) override;
    void setEnabled(bool enabled) override;
    bool setFrame(const URect& newFrame, bool redraw = true) override;
    bool sizeChanged(const URect& oldSize) override;
    void sizeToFit(int32 marginH = 0, int32 marginV = 0) override;
    bool onMouseDown(const UPoint& where) override;
    bool onMouseEnter(const UPoint& where) override;
    // With kAcceptsDrop: a drag that can give a text is taken, and its text dropped becomes the display
    // text (copied).
    bool acceptsDrag(const UPoint& where, UDragPack* pack) override;
    bool onDragLeave(const UPoint& where, UDragPack* pack) override;
    bool onDragOver(const UPoint& where, UDragPack* pack) override;
    int32 onDrop(const UPoint& where, UDragPack* pack) override;
    // Takes no message: the wheel goes on to the enclosing views.
    int32 handleMessage(FMessage& message) override;

    // The field rectangle (the view's size rectangle) from the frame, the style and the field width.
    void syncSize() override;
    int8 getAlignment() const { return alignment; }
    int32 getFieldWidth() const { return fieldWidth; }
    const CmCString& getUnitText() const { return unitText; }
    uint8 getOwnResources() const { return ownResources; }
    // The brush of the field: the own one, else the scheme's field brush of the look.
    void getFieldBrush(UBrush& out) const;
    // Left and right distance of the text from the field's edges.
    int32 getTextInset() const;
    // The title's width in the title font of the look.
    int32 getTitleWidth() const;
    // The font and colour the title is drawn in.
    void getTitleFont(UFont& out) const;
    // With "border" draws the field's frame around the outer rectangle (parent coordinates), which grows
    // by the border metric outside the LED look.
    void drawFieldFrame(UDrawPort& port, URect& outer);
    // Draws the title beside an outer field rectangle (parent coordinates).
    void drawTitle(UDrawPort& port, const URect& outer);
    // The focus mark beside the title: as high as the frame and one pixel wider than the title on each
    // side, 3 pixels right of the outer field (the field grown by the border metric, then by growRight
    // and growBottom), or with "title-right" left of it, leftGap pixels further off. It is framed in the
    // parent's background, erasing an old mark, and when on drawn as the system's dotted focus rectangle.
    void drawTitleFocusMark(bool on, int32 growRight, int32 growBottom, int32 leftGap);
    // The colours of values at their default and of the LED-look gadgets.
    static const UColor& getDefaultValueColor();
    static const UColor& getLedGadgetColor();

protected:
    bool isLed() const { return (style & kLed) != 0; }
    bool hasStyle(int32 bits) const { return (style & bits) != 0; }
    // The display text with the unit in the field brush and the text font, with the inset and, with fit,
    // shortened in the middle to the rectangle.
    void drawDisplayText(UDrawPort& port, const URect& rect, int32 inset, bool fit);
    // Brush and font from the scheme, the automatic field width, the field.
    void setUpFromScheme();
    int32 borderMetric() const;

    UFont font;
    UBrush brush;
    int8 alignment;
    uint8 ownResources;
    int32 style;
    int32 fieldWidth;
    CmCString unitText;
};
