// The control elements of templates: buttons, switches, check boxes, radio buttons and groups, scroll
// bars, sliders, knobs, the text family and up/down boxes. Each reads and writes its own attributes after
// the view attributes and compiles them after the view record; every one is valid.
#pragma once

#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIViewElements.h"

class UBrush;

namespace uivalues {

extern const UIWordRow kSwitchKindWords[];
extern const UIWordRow kSwitchFlagWords[];
extern const UIWordRow kCheckBoxKindWords[];
extern const UIWordRow kCheckBoxFlagWords[];
extern const UIWordRow kRadioGroupAlignWords[];
extern const UIWordRow kRadioGroupStyleWords[];
extern const UIWordRow kScrollBarWords[];
extern const UIWordRow kSliderDirectionWords[];
extern const UIWordRow kSliderFlagWords[];
extern const UIWordRow kKnobModeWords[];
extern const UIWordRow kKnobStyleWords[];
extern const UIWordRow kTextStyleWords[];
extern const UIWordRow kEditStyleWords[];
extern const UIWordRow kValueBoxStyleWords[];
extern const UIWordRow kOptMenuStyleWords[];
extern const UIWordRow kBitmapTextRotateWords[];
extern const UIWordRow kUpDownBoxStyleWords[];

// The justification syntax: written as the empty text for the default, "center" for 0, else words.
CmCString formatJustification(int32 just, int32 dflt);
// "#" and six hexadecimal digits.
CmCString formatHexColor(const UColor& color);

} // namespace uivalues

class UIButtonElement : public UIViewElement
{
    UI_ELEMENT(UIButtonElement, UIViewElement, 51)
};

class UIRadioButtonElement : public UIViewElement
{
    UI_ELEMENT(UIRadioButtonElement, UIViewElement, 55)
};

class UIBitmapRadioButtonElement : public UIViewElement
{
    UI_ELEMENT(UIBitmapRadioButtonElement, UIViewElement, 80)
};

// A button that opens the help page of its locator.
class UIHelpButtonElement : public UIViewElement
{
    UI_ELEMENT(UIHelpButtonElement, UIViewElement, 52)
public:
    UI_ELEMENT_STORED
    const CmCString& getLocator() const { return locator; }

private:
    CmCString locator;
};

// A button of one of the switch kinds, drawn from bitmaps or with a title, with six event actions.
class UISwitchElement : public UIViewElement
{
    UI_ELEMENT(UISwitchElement, UIViewElement, 53)
public:
    enum : int32 { kEventCount = 6 };
    enum : int32 { kScheme = 0x8000, kAction = 0x10000 };

    UISwitchElement() : style(1), just(0) {}
    UI_ELEMENT_STORED

    // Any of the six event texts is not empty.
    bool hasEventScripts() const;
    int32 getStyle() const { return style; }
    int32 getJustification() const { return just; }
    const CmCString& getBitmap() const { return bitmap; }
    const CmCString& getIcon() const { return icon; }
    const CmCString& getBlink() const { return blink; }
    const UPoint& getOffset() const { return offset; }
    const CmCString& getEvent(int32 index) const { return events[index]; }

    // "onMouseover", "onMouseout", "onMousedown", "onMouseup", "onSwitchon", "onSwitchoff".
    static const char* const kEventNames[kEventCount];

private:
    int32 style;
    int32 just;
    CmCString bitmap;
    CmCString icon;
    CmCString blink;
    UPoint offset;
    CmCString events[kEventCount];
};

class UICheckBoxElement : public UIViewElement
{
    UI_ELEMENT(UICheckBoxElement, UIViewElement, 54)
public:
    enum : int32 { kCross = 0x1, kRadio = 0x2, kUseFont = 0x4, kPush = 0x8 };

    UICheckBoxElement() : style(0) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    const CmCString& getBitmap() const { return bitmap; }

private:
    int32 style;
    CmCString bitmap;
};

class UIRadioGroupElement : public UIViewElement
{
    UI_ELEMENT(UIRadioGroupElement, UIViewElement, 56)
public:
    enum : int32 { kVertical = 1, kHorizontal = 2 };

    UIRadioGroupElement() : alignment(0), style(0), spacing(0) {}
    UI_ELEMENT_STORED
    int32 getAlignment() const { return alignment; }
    int32 getStyle() const { return style; }
    int32 getSpacing() const { return spacing; }
    const CmCString& getBitmaps() const { return bitmaps; }

private:
    int32 alignment;
    int32 style;
    int32 spacing;
    CmCString bitmaps;
};

class UIScrollBarElement : public UIViewElement
{
    UI_ELEMENT(UIScrollBarElement, UIViewElement, 57)
public:
    UIScrollBarElement() : orientation(0) {}
    UI_ELEMENT_STORED
    // 0 horizontal, 1 vertical.
    int32 getOrientation() const { return orientation; }
    const CmCString& getBitmaps() const { return bitmaps; }

private:
    int32 orientation;
    CmCString bitmaps;
};

class UISliderElement : public UIViewElement
{
    UI_ELEMENT(UISliderElement, UIViewElement, 58)
public:
    UISliderElement() : style(8) {}
    // The bitmap (a film strip) is not compiled.
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    const CmCString& getBitmap() const { return bitmap; }
    const CmCString& getHandle() const { return handle; }
    const CmCString& getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }
    const UColor& getStripColor() const { return stripColor; }

private:
    int32 style;
    CmCString bitmap;
    CmCString handle;
    CmCString background;
    UPoint offset;
    UColor stripColor;
};

// A knob from a film strip, or from a handle over a background. Its "knobmode" sets the mode of every
// knob and is not kept.
class UIKnobElement : public UIViewElement
{
    UI_ELEMENT(UIKnobElement, UIViewElement, 59)
public:
    UIKnobElement() : style(0), knobMode(-1) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    const CmCString& getBitmap() const { return bitmap; }
    const CmCString& getHandle() const { return handle; }
    const CmCString& getBackground() const { return background; }
    const UPoint& getOffset() const { return offset; }
    // The knob mode its "knobmode" set (for every knob), or -1 when it named none.
    int32 getKnobMode() const { return knobMode; }

private:
    int32 style;
    CmCString handle;
    CmCString background;
    CmCString bitmap;
    UPoint offset;
    int32 knobMode;
};

// A value shown as text; the base of the text family, whose subclasses add style words of their own to
// the one style member.
class UITextElement : public UIViewElement
{
    UI_ELEMENT(UITextElement, UIViewElement, 60)
public:
    UITextElement() : style(0), just(0), brush(nullptr), displayWidth(-1) {}
    ~UITextElement();
    UI_ELEMENT_STORED

    // The justification that "just" falls back to.
    virtual int32 getDefaultJustification() const { return 0; }

    int32 getStyle() const { return style; }
    int32 getJustification() const { return just; }
    // The brush of "bgcolor", or null.
    UBrush* getBrush() const { return brush; }
    int32 getDisplayWidth() const { return displayWidth; }
    const CmCString& getUnits() const { return units; }

protected:
    // Reads the subclass's words of "style" into the style, and writes them after the text words.
    void readOwnStyle(const FXmlAttributeList& attributes, const UIWordRow* table, bool oneWord);
    void writeOwnStyle(FXmlAttributeList& attributes, const UIWordRow* table, bool oneWord) const;

    int32 style;

private:
    int32 just;
    UBrush* brush;
    int32 displayWidth;
    CmCString units;
};

class UIEditElement : public UITextElement
{
    UI_ELEMENT(UIEditElement, UITextElement, 61)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
};

class UIValueBoxElement : public UITextElement
{
    UI_ELEMENT(UIValueBoxElement, UITextElement, 62)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
};

class UIRationalBoxElement : public UITextElement
{
    UI_ELEMENT(UIRationalBoxElement, UITextElement, 63)
};

class UIOptToggleElement : public UITextElement
{
    UI_ELEMENT(UIOptToggleElement, UITextElement, 66)
};

// A popup menu of the value's entries; "popdown" unless the style names "popdown" or "nopopdown".
class UIOptMenuElement : public UITextElement
{
    UI_ELEMENT(UIOptMenuElement, UITextElement, 65)
public:
    enum : int32 { kPopDown = 0x10000 };

    UI_ELEMENT_STORED
    int32 getDefaultJustification() const override { return 1; }
    // The popup rectangle of "popup-size" (x, y, width, height); empty when none. Not compiled.
    const URect& getPopupSize() const { return popupSize; }

private:
    URect popupSize;
};

// A text drawn in a bitmap font, optionally rotated.
class UIBitmapTextElement : public UITextElement
{
    UI_ELEMENT(UIBitmapTextElement, UITextElement, 67)
public:
    enum : int32 { kRotateMask = 0x78000 };

    UI_ELEMENT_STORED
    const CmCString& getBitmapFont() const { return bitmapFont; }

private:
    CmCString bitmapFont;
};

class UIUpDownBoxElement : public UIViewElement
{
    UI_ELEMENT(UIUpDownBoxElement, UIViewElement, 64)
public:
    UIUpDownBoxElement() : style(0) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }

private:
    int32 style;
};
