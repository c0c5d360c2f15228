// The look of the user interface as one object: 39 colour keys (each a pen and a brush of that colour),
// 14 fonts and 16 metrics by index, further named colours a skin adds, the transparent key colour of
// bitmaps, and the drawing of the standard parts of controls. Four process-wide references: the current,
// default, dialog and menu schemes.
#pragma once

#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNameIndex.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPen.h"

class UColorTheme;
class UDrawPort;
class UIElement;
class UMenuItem;
class UPoint;
class URect;
class USkinColorEntry;
class UValue;
class UView;

class UScheme : public CmObject
{
    CM_CLASS_UNREGISTERED(UScheme, CmObject)
public:
    // Colour keys, by index.
    enum ColorKey : int32 {
        kColorButtonFace, kColorButtonHilight, kColorButtonTop, kColorButtonBottom, kColorButtonTop2,
        kColorButtonBottom2, kColorFrame, kColorFrameTop, kColorFrameBottom, kColorFrame2, kColorFrameTop2,
        kColorFrameBottom2, kColorDataFieldBack, kColorDataFieldFore, kColorDataFieldForeInactive,
        kColorDataFieldTop, kColorDataFieldBottom, kColorWindowBack, kColorDialogBack, kColorPanelBack,
        kColorLabelColor, kColorLabelColorInactive, kColorWorkArea, kColorMultiPane, kColorFocus, kColorSelect,
        kColorText, kColorTextSelect, kColorListBack, kColorListFore, kColorListSelect, kColorListSelectText,
        kColorTooltipBack, kColorTooltipFore, kColorMenuBack, kColorHyperlink, kColorPreferenceHeader,
        kColorSortMarker, kColorDataFieldLedBack,
        kColorCount
    };
    // Font keys, by index.
    enum FontKey : int32 {
        kFontMessage, kFontLabel, kFontSmallLabel, kFontTinyLabel, kFontData, kFontSmallData, kFontLargeData,
        kFontMonospaced, kFontSmallMonospaced, kFontList, kFontTab, kFontColumn, kFontSongPos, kFontSmallSongPos,
        kFontCount
    };
    // Metric keys, by index.
    enum MetricKey : int32 {
        kMetricMargin, kMetricButtonHeight, kMetricButtonWidth, kMetricDataFieldHeight, kMetricDataFieldWidth,
        kMetricDataFieldBorder, kMetricScrollBarWidth, kMetricListRowHeight, kMetricRadioButtonHeight,
        kMetricCheckBoxHeight, kMetricTextEditFrame, kMetricListBoxFrame, kMetricTabHeight, kMetricTabWidth,
        kMetricTabOverlap, kMetricColumnHeaderHeight,
        kMetricCount
    };

    // Default pens, brushes and fonts, metrics from the default table, transparent colour white, no named
    // colours. Colours and fonts take their defaults only through initColors and initFonts.
    UScheme();
    // Copies every field; the named colours are cloned.
    UScheme(const UScheme& other);
    ~UScheme();

    // Named colours, searched in the order they were added (default case mode); false leaves out as it is.
    virtual bool findColor(const char* name, UColor& out) const;
    // An index outside the tables is the caller's fault; it answers the entry of index 0.
    virtual const UColor& getColor(int32 index) const;
    virtual const UBrush& getBrush(int32 index) const;
    virtual const UPen& getPen(int32 index) const;
    virtual const UFont& getFont(int32 index) const;
    // A new standard control, owned by the caller, with the arguments passed through: kind 0 a text button
    // (style: the button kind), 4 a scroll bar (style: vertical when not 0). Null for the other kinds.
    virtual UView* createControl(int32 kind, const URect& frame, int32 style, UValue* value, const char* title);
    // One standard part by number (-3 .. 17; others draw nothing); the title is used by parts 2 to 6. True.
    //   -3 frame, -2 round fill, -1 fill (port's pen and brush); 0/1 field (1 corner cut); 2 group box;
    //   3 etched group box; 4 button; 5/6 pressed button (6 highlighted); 7/8 field box enabled/disabled;
    //   9 raised box; 10 flat box; 11/12 group frame; 13/14 top tab front/back; 15/16 bottom tab
    //   front/back; 17 separator.
    virtual bool drawPart(UDrawPort& port, const URect& rect, int32 part, const char* title = nullptr);
    virtual int32 getMetric(int32 index) const;
    virtual void setMetric(int32 index, int32 value);
    // Field frame; with the corner cut a square of "scrollbarwidth" stays free at the bottom right.
    virtual void drawField(UDrawPort& port, const URect& rect, bool cornerCut);
    virtual void drawGroupBox(UDrawPort& port, const URect& rect, const char* title);
    virtual void drawEtchedGroupBox(UDrawPort& port, const URect& rect, const char* title);
    virtual void drawButton(UDrawPort& port, const URect& rect, const char* title);
    virtual void drawPressedButton(UDrawPort& port, const URect& rect, const char* title, bool highlighted);
    virtual void drawBevel(UDrawPort& port, const URect& rect, bool sunken);
    virtual void drawFieldBox(UDrawPort& port, const URect& rect);
    virtual void drawFieldBoxDisabled(UDrawPort& port, const URect& rect);
    virtual void drawRaisedBox(UDrawPort& port, const URect& rect);
    virtual void drawFlatBox(UDrawPort& port, const URect& rect);
    virtual void drawGroupFrame(UDrawPort& port, const URect& rect);
    virtual void drawTab(UDrawPort& port, const URect& rect, bool front);
    virtual void drawBottomTab(UDrawPort& port, const URect& rect, bool front);
    // Horizontal when the rectangle is at least as wide as high.
    virtual void drawSeparator(UDrawPort& port, const URect& rect);
    virtual void drawDataFieldEdges(UDrawPort& port, const URect& rect, bool sidesOnly);
    // A fraction below 0 draws the empty back only.
    virtual void drawProgressBar(UDrawPort& port, const URect& rect, float fraction, const char* text);
    virtual void drawProgressBarStyled(UDrawPort& port, const URect& rect, float fraction, const char* text,
                                       const UBrush& bar, const UFont& font);
    virtual void drawRaisedFrame(UDrawPort& port, const URect& rect, int32 unused);
    // Left-aligned with inset 5 in the port's font and colour.
    virtual void drawLabelText(UDrawPort& port, const URect& rect, const char* text);
    virtual void drawSortMarker(UDrawPort& port, const URect& rect, bool down);
    virtual void drawFrame(UDrawPort& port, const URect& rect, bool raised);
    // Both diagonals of the even-sized square centred in the rectangle, pen width 2.
    virtual void drawCross(UDrawPort& port, const URect& rect, const UColor& color);
    // A size x size box centred in the rectangle, with a cross when checked.
    virtual void drawCrossBox(UDrawPort& port, const URect& rect, bool checked, const UColor& color, int32 size);
    virtual void drawCheckMark(UDrawPort& port, const URect& rect, const UColor& color);

    // The states of a menu item the program draws.
    enum MenuItemState : int32 {
        kMenuItemChecked = 1,
        kMenuItemDefault = 2,
        kMenuItemDisabled = 4,
        kMenuItemGrayed = 8,
        kMenuItemSelected = 16
    };
    // A separator measures (1, 5); other items their title, key text and icon (or check mark space) in
    // the font "label".
    virtual void measureMenuItem(UMenuItem* item, UPoint& size);
    // The item on its back, the check mark or icon, the title left and the key text right.
    virtual void drawMenuItem(UMenuItem* item, UDrawPort& port, const URect& rect, int32 flags);
    // The system's frame control of that type and state, rendered into a picture of the rectangle's size
    // and drawn at its corner with white transparent. Type 2 is the menu, state 1 its check mark.
    static void drawFrameControlImage(UDrawPort& port, const URect& rect, int32 type, int32 state);
    // All colour keys to their defaults (system colours, three named ones); true.
    virtual bool initColors();
    // All fonts to their defaults and "scrollbarwidth" to the system's scroll arrow width; true.
    virtual bool initFonts();

    // Pen and brush of a key together.
    void setColor(int32 index, const UColor& color);
    void setFont(int32 index, const UFont& font);
    UColor& getTransparentColor() { return transparentColor; }
    // The first entry of that name takes the colour; without one a new entry is appended.
    void setNamedColor(const char* name, const UColor& color);
    // findColor, else the named colour of UColor at namedColor.
    void getColorOrNamed(const char* name, int32 namedColor, UColor& out) const;
    int32 countNamedColors() const { return namedColors.getSize(); }

    // Not skin-defined, no named colours, colours and fonts to their defaults; metrics other than
    // "scrollbarwidth" keep their values. True.
    bool reset();
    // Takes over what a skin's scheme element defines, child by child: "color" (a key's pen and brush, any
    // other name a named colour), "size" (a metric key), "font" (a font key, when the element resolves a
    // face from the font table or a portable family), "cursor" (a cursor name whose element holds a
    // cursor); marks the scheme as skin-defined; true.
    virtual bool applyElement(UIElement* schemeElement);
    // Marks the scheme as skin-defined; each theme item whose id is "scheme." and a colour key, in item
    // order, gives that key its colour in pen and brush. Other items are left to bitmaps and views. True.
    bool applyColorTheme(UColorTheme* theme);
    // The 39 colours, 16 metrics or 14 fonts as "color", "size" or "font" children of a scheme element
    // in key order; replace first removes the element's children of that tag. Named colours are not
    // exported.
    void exportColors(UIElement* element, bool replace) const;
    void exportMetrics(UIElement* element, bool replace) const;
    void exportFonts(UIElement* element, bool replace) const;

    bool isSkinDefined() const { return skinDefined; }

    // Index of a key (exact match), -1 for another text; the key of an index, null outside.
    static int32 colorIndexOf(const char* key);
    static int32 metricIndexOf(const char* key);
    static int32 fontIndexOf(const char* key);
    static const char* colorName(int32 index);
    static const char* metricName(int32 index);
    static const char* fontName(int32 index);

    // The process-wide schemes; each pointer holds a reference, null clears it. The current scheme
    // answers the default one when none is set.
    static UScheme* getDefault();
    static void setDefault(UScheme* scheme);
    static UScheme* getCurrent();
    static void setCurrent(UScheme* scheme);
    // The current scheme becomes the application's window scheme, the default one: the slot is cleared,
    // so that it follows the default scheme. Document windows do this as they are built.
    static void useWindowScheme();
    static UScheme* getDialogScheme();
    static void setDialogScheme(UScheme* scheme);
    static UScheme* getMenuScheme();
    static void setMenuScheme(UScheme* scheme);
    // A process-wide scheme of the system's colours and the standard fonts (made on first use), for views
    // drawn while no scheme is set.
    static UScheme& getStandard();
    // The system's colours changed: the default scheme, and the dialog scheme when it is another object,
    // take them again unless a skin or theme set their colours; so does the standard scheme.
    static void systemColorsChanged();
    // Gives back the references of the four process-wide slots (the UI controller's teardown).
    static void releaseSchemes();

private:
    UScheme& operator=(const UScheme&) = delete;
    // A button: the face filled, the title centred, then the outer top-left, outer bottom-right, inner
    // top-left and inner bottom-right edges in the four pens; the outer top edge ends topInset from the right.
    void drawButtonFace(UDrawPort& port, const URect& rect, int32 face, const char* title, const int32 pens[4],
                        int32 topInset);

    UPen pens[kColorCount];
    UBrush brushes[kColorCount];
    UFont fonts[kFontCount];
    int32 metrics[kMetricCount];
    UColor transparentColor;
    bool skinDefined;
    CmLinkedList namedColors;
    // The named colours by name beside the list, so that a skin's many names are not each a walk.
    CmNameIndex colorNames;
    USkinColorEntry* findNamedEntry(const char* name) const;
};

// Makes a scheme the current or the dialog scheme for the length of a scope and puts back the one there
// was (held meanwhile, so that it outlives the switch).
class USchemeSwitch
{
public:
    enum Slot : int32 { kCurrentScheme, kDialogScheme };

    // A null scheme leaves the slot as it is (it is put back all the same).
    USchemeSwitch(Slot slot, UScheme* scheme);
    ~USchemeSwitch();

private:
    USchemeSwitch(const USchemeSwitch&) = delete;
    USchemeSwitch& operator=(const USchemeSwitch&) = delete;

    Slot slot;
    UScheme* saved;
};
