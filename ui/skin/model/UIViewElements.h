// The view elements of templates (every tag from "view" on, and "separated"), the frame elements "frame",
// "row" and "col", and the column definitions of lists. Each class answers its tag index.
#pragma once

#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIElement.h"

class FXmlAttributeList;
class UWindowShape;
struct UIWordRow;

// A row or column of views; "frame" itself is only their base. The direction comes from the tag.
class UIFrameElement : public UIElement
{
    UI_ELEMENT(UIFrameElement, UIElement, 35)
public:
    UIFrameElement() : width(0), height(0), margin(0), spacing(0), attach(0), style(0) {}
    // "width", "height" (kept when absent), "margin" and "spacing" (the scheme's margin when absent),
    // "attach", "style" (without the direction words) and the translated "title".
    // Name, data, width, height, margin, spacing, style.
    UI_ELEMENT_STORED

    int32 getWidth() const { return width; }
    int32 getHeight() const { return height; }
    int32 getMargin() const { return margin; }
    int32 getSpacing() const { return spacing; }
    int32 getAttach() const { return attach; }
    int32 getStyle() const { return style; }
    const CmCString& getTitle() const { return title; }

private:
    int32 width;
    int32 height;
    int32 margin;
    int32 spacing;
    int32 attach;
    int32 style;
    CmCString title;
};

class UIRowElement : public UIFrameElement
{
    UI_ELEMENT(UIRowElement, UIFrameElement, 36)
};

class UIColElement : public UIFrameElement
{
    UI_ELEMENT(UIColElement, UIFrameElement, 37)
};

// The base of every view element: name, frame (or a pending size expression), attachment, title, tool
// tip, cursor and focus rule.
class UIViewElement : public UIElement
{
    UI_ELEMENT(UIViewElement, UIElement, 46)
public:
    enum : int32 { kMaxSizeDepth = 10 };

    UIViewElement();
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
    // The pending size first, then the children.
    void resolve() override;
    // Name, data, x, y, width, height, attach, title, tip, cursor, the size expression and whether it is
    // still pending, and the focus rule.
    [[nodiscard]] bool readBinary(FStream& stream) override;
    [[nodiscard]] bool writeBinary(FStream& stream) const override;

    // The nearest enclosing template; a template answers itself.
    virtual UIElement* getTemplate();
    // Evaluates a pending size; false only for a depth above 10 (a failed evaluation stays pending).
    virtual bool resolveSize(int32 depth);

    URect& getRect(URect& out) const;
    void setRect(const URect& rect);
    // "left", "top", "right", "bottom", "width" or "height" of the frame; 0 for any other name.
    int32 getCoordinate(const char* name) const;
    // A size expression for this element: up to four comma-separated pieces (x, y, width, height), each a
    // chain of numbers and references joined by + - * / from left to right.
    bool evaluateSize(const CmCString& text, URect& out, int32 depth);
    // The frame, or when it is empty the union of the bounds of the views below.
    URect& getBounds(URect& out);
    // Every child view, and the views below every other child; true when any was found.
    bool collectViews(UIElementArray& list);

    const CmCString& getPendingSize() const { return pendingSize; }
    // The size as the skin gave it when it was an expression (kept once evaluated); empty otherwise.
    const CmCString& getSizeExpression() const { return sizeExpression; }
    int32 getAttach() const { return attach; }
    const CmCString& getTitle() const { return title; }
    const CmCString& getTip() const { return tip; }
    const CmCString& getCursor() const { return cursor; }
    bool hasNoFocus() const { return noFocus != 0; }

private:
    int32 evaluatePiece(const char* piece, int32 length, int32 depth, bool& ok);
    int32 evaluateOperand(const CmCString& operand, int32 depth, bool& ok);

    int32 x;
    int32 y;
    int32 width;
    int32 height;
    CmCString pendingSize;
    CmCString sizeExpression;
    int32 attach;
    CmCString title;
    CmCString tip;
    CmCString cursor;
    int32 noFocus;
};

// One named template of views.
class UITemplateElement : public UIViewElement
{
    UI_ELEMENT(UITemplateElement, UIViewElement, 47)
public:
    UITemplateElement() : buttons(0), style(0), windowKind(0), backgroundStyle(0), windowShape(nullptr) {}
    ~UITemplateElement();
    UIElement* getTemplate() override { return this; }
    // The view attributes, "background", "shape", "scheme", "buttons", "style" (one window kind word and
    // window flag words), "background-style", "sizelimit" and "help". "shape" is written only when the
    // template names one.
    UI_ELEMENT_STORED
    // The name of the shape resource that outlines the template's window; empty for none.
    const CmCString& getShape() const { return shape; }
    // The name of the bitmap behind the template's views and its image style words.
    const CmCString& getBackground() const { return background; }
    int32 getBackgroundStyle() const { return backgroundStyle; }
    // A registered scheme's name.
    const CmCString& getScheme() const { return scheme; }
    // The OK and Cancel buttons of the template's dialog ("buttons" "ok", "cancel").
    enum : int32 { kButtonOk = 0x1, kButtonCancel = 0x2 };
    int32 getButtons() const { return buttons; }
    // The window flags combined with the window kind.
    int32 getStyle() const { return style; }
    int32 getWindowKind() const { return windowKind; }
    const CmCString& getHelp() const { return help; }
    const URect& getSizeLimits() const { return sizeLimits; }
    bool hasSizeLimits() const { return !sizeLimits.isEmpty(); }
    // The outline the skin manager made from the background bitmap's transparent colour for a template
    // without a shape resource, kept for the template's windows; null for none. Set retains.
    UWindowShape* getWindowShape() const { return windowShape; }
    void setWindowShape(UWindowShape* made);

private:
    CmCString background;
    CmCString shape;
    CmCString scheme;
    int32 buttons;
    int32 style;
    int32 windowKind;
    int32 backgroundStyle;
    UWindowShape* windowShape;
    CmCString help;
    URect sizeLimits;
};

// A control of a registered control class; valid when it has a "class" attribute.
class UIControlElement : public UIViewElement
{
    UI_ELEMENT(UIControlElement, UIViewElement, 48)
public:
    enum : int32 { kMaxKeptAttributes = 1000 };
    UIControlElement() : attributes(nullptr) {}
    ~UIControlElement();
    // The view attributes, then every other kept attribute in the order read.
    // The view record, the count of kept attributes and their names and values.
    UI_ELEMENT_STORED
    bool isValid() const override;
    // All attributes of the element as read; null before reading.
    const FXmlAttributeList* getAttributes() const { return attributes; }

    // Readers of the kept attributes; an element without them answers as one with none.
    // The text of "class".
    const char* getClass() const { return getAttribute("class"); }
    // The text, the empty text when absent.
    const char* getAttribute(const char* name) const;
    // Copies the text; true when it is not empty.
    bool getAttributeText(const char* name, CmCString& out) const;
    // False when absent or empty, else the decimal number ("%d"; 0 when the text starts with none).
    bool getIntAttribute(const char* name, int32& out) const;
    // False when "just" is absent or empty, else its justification with the default 0.
    bool getJustification(int32& out) const;
    // False (out 0) when "style" is absent or empty, else the text style words.
    bool getStyle(int32& out) const;
    // As getStyle, with the edit field's own words.
    bool getEditStyle(int32& out) const;
    // False when "style" is absent or empty, else one switch kind word with the switch flag words.
    bool getSwitchStyle(int32& out) const;

private:
    FXmlAttributeList* attributes;
};

// A view that a further template extends; valid with "base", "extension" and a style.
class UIExtensibleElement : public UIViewElement
{
    UI_ELEMENT(UIExtensibleElement, UIViewElement, 90)
public:
    UIExtensibleElement() : style(0) {}
    UI_ELEMENT_STORED
    bool isValid() const override;
    uint32 getStyle() const { return style; }
    const CmCString& getBase() const { return base; }
    const CmCString& getExtension() const { return extension; }

private:
    uint32 style;
    CmCString base;
    CmCString extension;
};

// The column set of a list or matrix view: option flags ("move", "size", "translate", "sort",
// "hideable") and the name its layout is saved under.
class UIColumnsElement : public UIElement
{
    UI_ELEMENT(UIColumnsElement, UIElement, 88)
public:
    UIColumnsElement() : style(0) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    const CmCString& getAutosave() const { return autosave; }

private:
    int32 style;
    CmCString autosave;
};

// One column: title, widths, tool tip, the cell kind and flags, justification and the options it
// cannot be changed by. A bitmap column takes its data from "bitmap".
class UIColumnElement : public UIElement
{
    UI_ELEMENT(UIColumnElement, UIElement, 89)
public:
    enum : int32 { kBitmapKind = 0x10 };
    UIColumnElement() : width(0), minWidth(0), style(0), just(1), disable(0) {}
    UI_ELEMENT_STORED
    const CmCString& getTitle() const { return title; }
    int32 getWidth() const { return width; }
    int32 getMinWidth() const { return minWidth; }
    const CmCString& getTip() const { return tip; }
    int32 getStyle() const { return style; }
    int32 getJustification() const { return just; }
    int32 getDisable() const { return disable; }

private:
    CmCString title;
    int32 width;
    int32 minWidth;
    CmCString tip;
    int32 style;
    int32 just;
    int32 disable;
};

// Views with movable separators between them: "style" (separator style words), "bitmap", "min-topleft"
// and "min-bottomright" (35 when absent).
class UISeparatedElement : public UIViewElement
{
    UI_ELEMENT(UISeparatedElement, UIViewElement, 41)
public:
    UISeparatedElement() : style(0), minimumBefore(35), minimumAfter(35) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    int32 getMinimumBefore() const { return minimumBefore; }
    int32 getMinimumAfter() const { return minimumAfter; }
    const CmCString& getBitmap() const { return bitmap; }

private:
    int32 style;
    int32 minimumBefore;
    int32 minimumAfter;
    CmCString bitmap;
};

// The view element kinds that carry one style word of their own table ("align", "alternative",
// "multipane", "hoverpad", "image" with its bitmap name, "label" and "textview" with their justification).
class UIStyledViewElement : public UIViewElement
{
public:
    explicit UIStyledViewElement(const UIWordRow* words, int32 style = 0) : style(style), words(words) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }

protected:
    int32 style;

private:
    const UIWordRow* words;
};

// Its style 0 (absent included) reads as 3 (centred both ways).
class UIAlignElement : public UIStyledViewElement
{
    UI_ELEMENT(UIAlignElement, UIViewElement, 49)
public:
    UIAlignElement();
    void readAttributes(const FXmlAttributeList& attributes) override;
};

class UIAlternativeElement : public UIStyledViewElement
{
    UI_ELEMENT(UIAlternativeElement, UIViewElement, 50)
public:
    UIAlternativeElement();
};

class UIImageElement : public UIStyledViewElement
{
    UI_ELEMENT(UIImageElement, UIViewElement, 68)
public:
    UIImageElement();
    UI_ELEMENT_STORED
    const CmCString& getBitmap() const { return bitmap; }

private:
    CmCString bitmap;
};

// "just" (default 1) and "style" ("autowidth").
class UILabelElement : public UIStyledViewElement
{
    UI_ELEMENT(UILabelElement, UIViewElement, 69)
public:
    UILabelElement();
    UI_ELEMENT_STORED
    int32 getJustification() const { return justification; }

private:
    int32 justification;
};

class UITextViewElement : public UIViewElement
{
    UI_ELEMENT(UITextViewElement, UIViewElement, 70)
public:
    UITextViewElement() : justification(1) {}
    UI_ELEMENT_STORED
    int32 getJustification() const { return justification; }

private:
    int32 justification;
};

// A view that expands to show a further template: "style" ("title", "exchange", "start-expand",
// "static-expand", "title-expand"), "expandtemplate" and "id".
class UIExpandableElement : public UIStyledViewElement
{
    UI_ELEMENT(UIExpandableElement, UIViewElement, 71)
public:
    UIExpandableElement();
    // Style, expand template, id.
    UI_ELEMENT_STORED

    const CmCString& getExpandTemplate() const { return expandTemplate; }
    const CmCString& getIdentifier() const { return identifier; }

private:
    CmCString expandTemplate;
    CmCString identifier;
};

// "style" (row and column words), "spacing" (horizontal and vertical margin, horizontal and vertical
// spacing) and, for a vertical one "rowheight", else "colwidth" (-1 when absent).
class UIRowColElement : public UIViewElement
{
    UI_ELEMENT(UIRowColElement, UIViewElement, 72)
public:
    UIRowColElement() : style(0), spacing{0, 0, 0, 0}, cellSize(-1) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    const int32* getSpacing() const { return spacing; }
    int32 getCellSize() const { return cellSize; }

private:
    int32 style;
    int32 spacing[4];
    int32 cellSize;
};

class UIRackElement : public UIRowColElement
{
    UI_ELEMENT(UIRackElement, UIRowColElement, 73)
};

// A scale drawn from "bitmap" over "background": "maximum" (a value name), "style" ("vertical",
// "manipulate"), "segmentsize" (1 when absent) and "offset".
class UIBitmapScaleElement : public UIViewElement
{
    UI_ELEMENT(UIBitmapScaleElement, UIViewElement, 74)
public:
    UIBitmapScaleElement() : style(0), segmentSize(1) {}
    // Style, segment size, maximum, bitmap, background, offset.
    UI_ELEMENT_STORED
    // Bitmap and background are named.
    bool isValid() const override;

    const CmCString& getMaximum() const { return maximum; }
    int32 getStyle() const { return style; }
    const CmCString& getBitmap() const { return bitmap; }
    const CmCString& getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }
    int32 getSegmentSize() const { return segmentSize; }

private:
    CmCString maximum;
    int32 style;
    CmCString bitmap;
    CmCString background;
    UPoint offset;
    int32 segmentSize;
};

// A bitmap that reflects a value: "bitmap" and "style" ("inactive-dimmed", "inactive-nodraw").
class UIBitmapDisplayElement : public UIViewElement
{
    UI_ELEMENT(UIBitmapDisplayElement, UIViewElement, 75)
public:
    UIBitmapDisplayElement() : style(0) {}
    // Bitmap, style.
    UI_ELEMENT_STORED
    // A bitmap is named.
    bool isValid() const override;

    const CmCString& getBitmap() const { return bitmap; }
    int32 getStyle() const { return style; }

private:
    CmCString bitmap;
    int32 style;
};

// A decoration: "style" (one decoration kind word), "bgcolor" (kept as text) and "mode" ("refresh-color").
class UIDecorElement : public UIViewElement
{
    UI_ELEMENT(UIDecorElement, UIViewElement, 76)
public:
    enum : int32 { kRefreshColor = 1 };
    UIDecorElement() : kind(0), mode(0) {}
    UI_ELEMENT_STORED
    int32 getKind() const { return kind; }
    int32 getMode() const { return mode; }
    const CmCString& getBackgroundColor() const { return backgroundColor; }

private:
    int32 kind;
    int32 mode;
    CmCString backgroundColor;
};

// "style" (pane words) and "tabwidth" (-1 when absent).
class UIMultiPaneElement : public UIStyledViewElement
{
    UI_ELEMENT(UIMultiPaneElement, UIViewElement, 77)
public:
    UIMultiPaneElement();
    UI_ELEMENT_STORED
    int32 getTabWidth() const { return tabWidth; }

private:
    int32 tabWidth;
};

// A list (and, as its subclass, a matrix) with list and selection style words.
class UIListBoxElement : public UIViewElement
{
    UI_ELEMENT(UIListBoxElement, UIViewElement, 78)
public:
    UIListBoxElement() : style(0) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }

private:
    int32 style;
};

// "style" ("border", "nodigits", "animated"); the compiled record keeps only the view's part.
class UIProgressBarElement : public UIStyledViewElement
{
    UI_ELEMENT(UIProgressBarElement, UIViewElement, 79)
public:
    UIProgressBarElement();
};

// A view that a script of the skin draws: "script" names the script.
class UIGraphicsElement : public UIViewElement
{
    UI_ELEMENT(UIGraphicsElement, UIViewElement, 81)
public:
    UI_ELEMENT_STORED
    // A script is named.
    bool isValid() const override;
    const CmCString& getScript() const { return script; }

private:
    CmCString script;
};

// A link that opens its target ("href", translated) when clicked.
class UILinkElement : public UIViewElement
{
    UI_ELEMENT(UILinkElement, UIViewElement, 82)
public:
    UI_ELEMENT_STORED
    // An address or a name.
    bool isValid() const override { return !href.isEmpty() || !name.isEmpty(); }
    const CmCString& getHref() const { return href; }

private:
    CmCString href;
};

// The place of a user-customisable view: its name names the "customsettings" (or the controller's
// sub-controller that holds them); "spacing" gives the row's margins and spacing as "rowcol" does.
class UICustomViewElement : public UIViewElement
{
    UI_ELEMENT(UICustomViewElement, UIViewElement, 83)
public:
    UICustomViewElement() : spacing{0, 0, 0, 0} {}
    UI_ELEMENT_STORED
    const int32* getSpacing() const { return spacing; }

private:
    int32 spacing[4];
};

// A text scrolling in a bitmap font: "bitmapfont", "step" (1 when absent), "distance", "modeval" (a value
// name) and "rate" (0 when absent).
class UIScrollDisplayElement : public UIViewElement
{
    UI_ELEMENT(UIScrollDisplayElement, UIViewElement, 84)
public:
    UIScrollDisplayElement() : step(1), distance(0), rate(150) {}
    // Step, distance, rate, mode value; the bitmap font is not compiled.
    UI_ELEMENT_STORED

    const CmCString& getBitmapFont() const { return bitmapFont; }
    int32 getStep() const { return step; }
    int32 getDistance() const { return distance; }
    const CmCString& getModeValue() const { return modeValue; }
    int32 getRate() const { return rate; }

private:
    CmCString bitmapFont;
    int32 step;
    int32 distance;
    CmCString modeValue;
    int32 rate;
};

// "style" of its own words and "bgcolor", a background colour only when the text is a colour.
class UIStyledColorElement : public UIStyledViewElement
{
public:
    explicit UIStyledColorElement(const UIWordRow* words) : UIStyledViewElement(words), hasColor(false) {}
    // Style, a colour flag and the colour with the flag 1.
    UI_ELEMENT_STORED
    // False without a background colour.
    bool getBackgroundColor(UColor& out) const;

private:
    bool hasColor;
    UColor color;
};

class UITextEditorElement : public UIStyledColorElement
{
    UI_ELEMENT(UITextEditorElement, UIViewElement, 85)
public:
    UITextEditorElement();
};

class UIPathSelectorElement : public UIStyledColorElement
{
    UI_ELEMENT(UIPathSelectorElement, UIViewElement, 86)
public:
    UIPathSelectorElement();
};

class UIMatrixElement : public UIListBoxElement
{
    UI_ELEMENT(UIMatrixElement, UIListBoxElement, 87)
};

class UIHoverPadElement : public UIStyledViewElement
{
    UI_ELEMENT(UIHoverPadElement, UIViewElement, 91)
public:
    UIHoverPadElement();
};

class UISizeHandleElement : public UIViewElement
{
    UI_ELEMENT(UISizeHandleElement, UIViewElement, 92)
};
