// A control that shows one colour as a swatch, optionally framed, bevelled or marked as selected. Its
// value is a colour value; the cell does not edit it: a press sends "ColorCell Selected" to the value's
// target, which decides what to do. The cell array shows the 33 named colours in two rows of framed
// cells and sets its integer value to the index of the colour pressed.
#pragma once

#include "ui/controls/handlers/UControl.h"

class UColor;
class UColorValue;
class UDrawPort;
class UHandler;
class UIElement;

class UColorCell : public UControl
{
    CM_CLASS_UNREGISTERED (UColorCell, UControl)
public:
    // Style flags (the words of the skin attribute "style").
    enum Style : int32 {
        kOffscreen = 1,    // "offscreen": redraws go through a double-buffered port
        kBorder = 2,       // "border": a sunken bevel two pixels wide
        kOutline = 4,      // "outline": a black one-pixel frame
        kSelection = 8,    // "selection": a margin in the dialog background, framed black while selected
        kClick = 16,       // "click": accepted, no effect of its own
        kDoubleClick = 32, // "dblclick": the press message tells whether it became a double click
        kClickThrough = 64 // "clickthrough": presses are not taken
    };

    UColorCell();
    // A colour value of its own, set to the colour.
    UColorCell(const URect& frame, const UColor& color, int32 style, int32 radius);
    // The given value (a colour value), with a reference of the cell's own.
    UColorCell(const URect& frame, UValue* value, int32 style, int32 radius);
    UColorCell(const UColorCell& other);
    ~UColorCell() {}

    // Sets the value's colour; the value signals and the cell redraws.
    void setColor(const UColor& color);
    // The value's colour, in one shared object that the next call overwrites.
    const UColor& getColor() const;
    // Redraws at once when the flag changed.
    void setSelected(bool selected);
    bool isSelected() const { return selected; }
    int32 getStyle() const { return style; }
    int32 getRadius() const { return radius; }

    bool offersValue() const override { return false; }
    void draw(const URect& updateRect) override;
    bool redrawRect(const URect& rect) override;
    // "ColorCell Selected" to the value's target; false with "clickthrough".
    bool onMouseDown(const UPoint& where) override;
    // "Wheel" is refused (-1), so no enclosing view scrolls either.
    int32 handleMessage(FMessage& message) override;

    // The colour of the "selection" margin: the skin's "dialogback", black until it is set.
    static const UColor& getDialogBackColor();
    static void setDialogBackColor(const UColor& color);

    // The skin's colour cell: with "schemelookup" in the style a new colour value of the default scheme's
    // colour of that name, else the controller's object of that name when it is a colour value; null when
    // there is none. The style words give the flags.
    static UColorCell* createForSkin(const char* name, const char* styleText, const URect& frame, int32 radius,
                                     UHandler* controller);
    // The "colorcell" control element's cell: createForSkin with the element's name, "style", frame and
    // "radius" (0 when absent).
    static UView* createFromElement(UIElement* element, UHandler* controller);
    // The flags of the style words ("offscreen", "selection", "border", "outline", "click", "dblclick",
    // "clickthrough") that stand in the text.
    static int32 parseStyle(const char* styleText);

private:
    UColorValue* colorValue() const;
    void drawOn(UDrawPort& port);

    bool selected;
    int32 style;
    int32 radius;
};

class UColorCellArray : public UControl
{
    CM_CLASS_UNREGISTERED (UColorCellArray, UControl)
public:
    enum : int32 { kUpperRowCount = 16 };

    UColorCellArray() : cellWidth(0) {}
    // Framed cells of the 33 named colours: 16 in the upper row, 17 in the lower, the last one reaching
    // past the right edge.
    UColorCellArray(const URect& frame, UValue* value);
    UColorCellArray(const UColorCellArray& other);
    ~UColorCellArray() {}

    bool offersValue() const override { return false; }
    // The index of the colour under the point becomes the value (the target is told). A cell width of 0
    // (an array narrower than 17 pixels) takes the press and changes nothing.
    bool onMouseDown(const UPoint& where) override;

    int32 getCellWidth() const { return cellWidth; }

private:
    int32 cellWidth;
};
