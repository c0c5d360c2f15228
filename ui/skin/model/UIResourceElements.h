// The elements of the resources section: file resources (bitmaps and their kinds, cursors, presets),
// collections, animations, bitmap fonts, shapes and their areas. They hold definitions and the objects
// built from them, which they release when they go.
#pragma once

#include "ui/skin/model/UIElement.h"

class CmObject;
class UColor;

class UIResourcesElement : public UIElement
{
    UI_ELEMENT(UIResourcesElement, UIElement, 6)
};

// A resource stored in a file, named relative to the skin; valid with a path.
class UIResElement : public UIElement
{
    UI_ELEMENT(UIResElement, UIElement, 7)
public:
    UIResElement(const char* name = nullptr, const char* path = nullptr) : UIElement(name), path(path) {}
    UI_ELEMENT_STORED
    bool isValid() const override;
    const CmCString& getPath() const { return path; }

protected:
    CmCString path;
};

// A bitmap file with an optional mask colour and alpha; it caches the bitmap built from it.
class UIBitmapElement : public UIResElement
{
    UI_ELEMENT(UIBitmapElement, UIResElement, 8)
public:
    enum : uint16 { kNoAlpha = 0xFFFF };

    UIBitmapElement(const char* name = nullptr, const char* path = nullptr);
    ~UIBitmapElement();
    // The "res" record, the mask flag and colour, the alpha; no cached pixels (tag 0).
    UI_ELEMENT_STORED

    const UColor* getMask() const { return mask; }
    uint16 getAlpha() const { return alpha; }
    // The options of the data text: it contains "reference" (a section shares its source's pixels) or
    // "temporary".
    bool isReference() const;
    bool isTemporary() const;
    CmObject* getBitmap() const { return bitmap; }
    // Holds the bitmap with a reference (null forgets it).
    void setBitmap(CmObject* object);
    // Forgets the cached bitmap without releasing it: the caller takes over the element's reference.
    CmObject* takeBitmap();

private:
    void forgetCache();

    UColor* mask;
    uint16 alpha;
    CmObject* bitmap;
};

class UIFilmstripElement : public UIBitmapElement
{
    UI_ELEMENT(UIFilmstripElement, UIBitmapElement, 9)
public:
    UIFilmstripElement() : frameCount(0), defaultFrame(0), frameAlign(0), interval(0) {}
    UI_ELEMENT_STORED
    // Valid with a path and at least one frame.
    bool isValid() const override;
    int32 getFrameCount() const { return frameCount; }
    int32 getDefaultFrame() const { return defaultFrame; }
    int32 getFrameAlign() const { return frameAlign; }
    int32 getInterval() const { return interval; }

private:
    int32 frameCount;
    int32 defaultFrame;
    int32 frameAlign;
    int32 interval;
};

// A bitmap stretched or tiled around a fixed centre.
class UIDBitmapElement : public UIBitmapElement
{
    UI_ELEMENT(UIDBitmapElement, UIBitmapElement, 10)
public:
    UIDBitmapElement() : style(0), center{0, 0, 0, 0} {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    // Left, top, right, bottom.
    const int32* getCenter() const { return center; }

private:
    int32 style;
    int32 center[4];
};

// A bitmap that follows a colour theme group.
class UIThemeBitmapElement : public UIBitmapElement
{
    UI_ELEMENT(UIThemeBitmapElement, UIBitmapElement, 11)
public:
    UI_ELEMENT_STORED
    const CmCString& getGroup() const { return group; }

private:
    CmCString group;
};

// A bitmap collection of the bitmap elements below it.
class UICollectionElement : public UIElement
{
    UI_ELEMENT(UICollectionElement, UIElement, 12)
public:
    UICollectionElement() : collection(nullptr) {}
    ~UICollectionElement();
    CmObject* getCollection() const { return collection; }
    void setCollection(CmObject* object);

private:
    CmObject* collection;
};

// A rectangle of a bitmap; valid with a path and a rectangle that is not empty.
class UISectionElement : public UIBitmapElement
{
    UI_ELEMENT(UISectionElement, UIBitmapElement, 13)
public:
    UISectionElement() : rect{0, 0, 0, 0} {}
    UI_ELEMENT_STORED
    bool isValid() const override;
    // Left, top, right, bottom.
    const int32* getRect() const { return rect; }

private:
    int32 rect[4];
};

// A cursor file; the cached cursor is kept while the path stays the same.
class UICursorElement : public UIResElement
{
    UI_ELEMENT(UICursorElement, UIResElement, 14)
public:
    UICursorElement(const char* name = nullptr, const char* path = nullptr)
        : UIResElement(name, path), cursor(nullptr)
    {
    }
    ~UICursorElement();
    void readAttributes(const FXmlAttributeList& attributes) override;
    CmObject* getCursor() const { return cursor; }
    void setCursor(CmObject* object);

private:
    CmObject* cursor;
};

// A frame animation: it keeps a copy of all its attributes.
class UIAnimationElement : public UIElement
{
    UI_ELEMENT(UIAnimationElement, UIElement, 15)
public:
    enum : int32 { kMaxKeptAttributes = 1000 }; // in the stored record
    UIAnimationElement() : mode(0), attributes(nullptr) {}
    ~UIAnimationElement();
    // Base record, mode (16 bits), the count of kept attributes and their names and values.
    UI_ELEMENT_STORED
    int32 getMode() const { return mode; }
    const FXmlAttributeList* getAttributes() const { return attributes; }
    // The kept "bitmap"; true when not empty.
    bool getBitmapName(CmCString& out) const;
    // The kept "class", "filmstrip" without a kept list; always true.
    bool getAnimationClass(CmCString& out) const;

private:
    int16 mode;
    FXmlAttributeList* attributes;
};

class UBitmapFont;
class UFont;

// A font drawn from a bitmap of character cells.
class UIBitmapFontElement : public UIElement
{
    UI_ELEMENT(UIBitmapFontElement, UIElement, 17)
public:
    UIBitmapFontElement() : columns(1), givenWidth(0), font(nullptr), secondFont(nullptr) {}
    ~UIBitmapFontElement();
    UI_ELEMENT_STORED
    const CmCString& getBitmap() const { return bitmap; }
    const CmCString& getChars() const { return chars; }
    const CmCString& getCharWidth() const { return charWidth; }
    int16 getColumns() const { return columns; }
    int16 getGivenWidth() const { return givenWidth; }
    const CmCString& getFallback() const { return fallback; }
    CmObject* getFont() const { return font; }
    CmObject* getSecondFont() const { return secondFont; }
    void setFonts(CmObject* first, CmObject* second);
    // The charwidth text ("A=5,i=0.5;" ...) applied to the font: whole widths, or factors of the cell
    // width for values of at most 1 written with a point. A value not ended by ',' or ';' is not applied.
    void applyCharWidths(UBitmapFont& target) const;
    // The font of the fallback text ("face:Arial|size:12" ...), else the system font at size 12; a new
    // font the caller owns.
    UFont* loadFallbackFont() const;

private:
    CmCString bitmap;
    CmCString chars;
    CmCString charWidth;
    int16 columns;
    int16 givenWidth;
    CmCString fallback;
    CmObject* font;
    CmObject* secondFont;
};

class UWindowShape;

// A window shape composed of the areas below it.
class UIShapeElement : public UIElement
{
    UI_ELEMENT(UIShapeElement, UIElement, 18)
public:
    UIShapeElement() : region(nullptr) {}
    ~UIShapeElement();
    UWindowShape* getRegion() const { return region; }
    // Holds the shape with a reference (null forgets it).
    void setRegion(UWindowShape* shape);

private:
    UWindowShape* region;
};

// One part of a shape: a bitmap's outline at an offset; valid with a bitmap name.
class UIAreaElement : public UIElement
{
    UI_ELEMENT(UIAreaElement, UIElement, 19)
public:
    UIAreaElement() : offset{0, 0}, attach(0) {}
    UI_ELEMENT_STORED
    bool isValid() const override;
    const CmCString& getBitmap() const { return bitmap; }
    const int32* getOffset() const { return offset; }
    int32 getAttach() const { return attach; }

private:
    CmCString bitmap;
    int32 offset[2];
    int32 attach;
};

// A preset file of the skin.
class UIPresetElement : public UIResElement
{
    UI_ELEMENT(UIPresetElement, UIResElement, 20)
public:
    UIPresetElement() : flags(0) {}
    UI_ELEMENT_STORED
    int32 getFlags() const { return flags; }

private:
    int32 flags;
};
