// The elements of the resources section: file resources (bitmaps and their kinds, cursors, presets),
// collections, animations, bitmap fonts, shapes and their areas.
#pragma once

#include "ui/skin/UIElement.h"

class UIResourcesElement : public UIElement
{
    UI_ELEMENT(UIResourcesElement, UIElement, 6)
};

// A resource stored in a file; valid with a path.
class UIResElement : public UIElement
{
    UI_ELEMENT(UIResElement, UIElement, 7)
public:
    UIResElement(const char* name = nullptr, const char* path = nullptr) : UIElement(name), path(path) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
    bool isValid() const override;
    const CmCString& getPath() const { return path; }

protected:
    CmCString path;
};

class UIBitmapElement : public UIResElement
{
    UI_ELEMENT(UIBitmapElement, UIResElement, 8)
public:
    UIBitmapElement(const char* name = nullptr, const char* path = nullptr) : UIResElement(name, path) {}
};

// Valid with a path and at least one frame.
class UIFilmstripElement : public UIBitmapElement
{
    UI_ELEMENT(UIFilmstripElement, UIBitmapElement, 9)
public:
    UIFilmstripElement() : frameCount(0), defaultFrame(0), interval(0) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    bool isValid() const override;
    int32 getFrameCount() const { return frameCount; }
    int32 getInterval() const { return interval; }

private:
    int32 frameCount;
    int32 defaultFrame;
    int32 interval;
};

class UIDBitmapElement : public UIBitmapElement
{
    UI_ELEMENT(UIDBitmapElement, UIBitmapElement, 10)
};

class UIThemeBitmapElement : public UIBitmapElement
{
    UI_ELEMENT(UIThemeBitmapElement, UIBitmapElement, 11)
};

class UICollectionElement : public UIElement
{
    UI_ELEMENT(UICollectionElement, UIElement, 12)
};

// A rectangle of a bitmap; valid with a path and a rectangle that is not empty.
class UISectionElement : public UIBitmapElement
{
    UI_ELEMENT(UISectionElement, UIBitmapElement, 13)
public:
    UISectionElement() : rect{0, 0, 0, 0} {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    bool isValid() const override;
    // Left, top, right, bottom.
    const int32* getRect() const { return rect; }

private:
    int32 rect[4];
};

class UICursorElement : public UIResElement
{
    UI_ELEMENT(UICursorElement, UIResElement, 14)
public:
    UICursorElement(const char* name = nullptr, const char* path = nullptr) : UIResElement(name, path) {}
};

class UIAnimationElement : public UIElement
{
    UI_ELEMENT(UIAnimationElement, UIElement, 15)
};

class UIBitmapFontElement : public UIElement
{
    UI_ELEMENT(UIBitmapFontElement, UIElement, 17)
};

class UIShapeElement : public UIElement
{
    UI_ELEMENT(UIShapeElement, UIElement, 18)
};

// One part of a shape; valid with a bitmap name.
class UIAreaElement : public UIElement
{
    UI_ELEMENT(UIAreaElement, UIElement, 19)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    bool isValid() const override;
    const CmCString& getBitmap() const { return bitmap; }

private:
    CmCString bitmap;
};

class UIPresetElement : public UIResElement
{
    UI_ELEMENT(UIPresetElement, UIResElement, 20)
};
