// The elements that structure a skin and carry definitions and template logic: sections, header entries,
// scripts, defines, scheme entries, custom view settings, and the logic elements of templates.
#pragma once

#include "ui/skin/UIElement.h"

class UICommentElement : public UIElement
{
    UI_ELEMENT(UICommentElement, UIElement, 1)
public:
    // The comment text is held as the name.
    explicit UICommentElement(const char* text = nullptr) : UIElement(text) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
};

class UIHeaderElement : public UIElement
{
    UI_ELEMENT(UIHeaderElement, UIElement, 3)
};

class UIInfoElement : public UIElement
{
    UI_ELEMENT(UIInfoElement, UIElement, 4)
public:
    UIInfoElement(const char* name = nullptr, const char* value = nullptr) : UIElement(name), value(value) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
    const CmCString& getValue() const { return value; }
    void setValue(const char* text) { value = text; }

private:
    CmCString value;
};

// A further skin file; the file name is held as the name.
class UIIncludeElement : public UIElement
{
    UI_ELEMENT(UIIncludeElement, UIElement, 5)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
    const CmCString& getCondition() const { return condition; }

private:
    CmCString condition;
};

class UISchemeElement : public UIElement
{
    UI_ELEMENT(UISchemeElement, UIElement, 21)
};

class UIColorElement : public UIElement
{
    UI_ELEMENT(UIColorElement, UIElement, 22)
public:
    explicit UIColorElement(const char* name = nullptr) : UIElement(name) {}
};

// A named metric; without "value" it takes the current scheme's metric of that name.
class UISizeElement : public UIElement
{
    UI_ELEMENT(UISizeElement, UIElement, 23)
public:
    explicit UISizeElement(const char* name = nullptr) : UIElement(name), value(0) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
    int32 getValue() const { return value; }
    void setValue(int32 v) { value = v; }

private:
    int32 value;
};

// A translation file for the translator; the file name is held as the name.
class UITranslationsElement : public UIIncludeElement
{
    UI_ELEMENT(UITranslationsElement, UIIncludeElement, 26)
};

class UIScriptsElement : public UIElement
{
    UI_ELEMENT(UIScriptsElement, UIElement, 27)
};

// A script of the skin: its character content is its text.
class UIScriptElement : public UIElement
{
    UI_ELEMENT(UIScriptElement, UIElement, 28)
public:
    void setText(const char* text) override;
    const char* getText() const override;
    // Appends `length` characters (the reader's character data).
    void appendText(const char* text, int32 length);

private:
    CmCString text;
};

class UIDefinitionsElement : public UIElement
{
    UI_ELEMENT(UIDefinitionsElement, UIElement, 29)
};

class UIDefineElement : public UIElement
{
    UI_ELEMENT(UIDefineElement, UIElement, 30)
public:
    UIDefineElement() : value(0) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
    int32 getValue() const { return value; }

private:
    int32 value;
};

class UICustomSettingsElement : public UIElement
{
    UI_ELEMENT(UICustomSettingsElement, UIElement, 31)
public:
    explicit UICustomSettingsElement(const char* name = nullptr) : UIElement(name) {}
};

class UICustomItemElement : public UIElement
{
    UI_ELEMENT(UICustomItemElement, UIElement, 32)
public:
    explicit UICustomItemElement(const char* name = nullptr) : UIElement(name) {}
};

class UICustomGroupElement : public UIElement
{
    UI_ELEMENT(UICustomGroupElement, UIElement, 33)
};

class UITemplatesElement : public UIElement
{
    UI_ELEMENT(UITemplatesElement, UIElement, 34)
};

// A font; valid when it has a face or a name.
class UIFontElement : public UIElement
{
    UI_ELEMENT(UIFontElement, UIElement, 38)
public:
    explicit UIFontElement(const char* name = nullptr) : UIElement(name), size(12) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    bool isValid() const override;
    const CmCString& getFace() const { return face; }
    int32 getSize() const { return size; }

private:
    CmCString face;
    int32 size;
};

// Conditional content; the condition text is held as the name.
class UIVariantElement : public UIElement
{
    UI_ELEMENT(UIVariantElement, UIElement, 39)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
};

class UIControllerElement : public UIElement
{
    UI_ELEMENT(UIControllerElement, UIElement, 40)
};

// A named text property of its parent; the value is held as the data text.
class UIPropertyElement : public UIElement
{
    UI_ELEMENT(UIPropertyElement, UIElement, 42)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
};

// A loop of the template logic; the loop variable's name is held as the name.
class UIForElement : public UIElement
{
    UI_ELEMENT(UIForElement, UIElement, 43)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
};

// A condition defined for the content below it; the condition text is held as the name.
class UISetElement : public UIElement
{
    UI_ELEMENT(UISetElement, UIElement, 44)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    void writeAttributes(FXmlAttributeList& attributes) const override;
};

class UIMutableElement : public UIElement
{
    UI_ELEMENT(UIMutableElement, UIElement, 45)
public:
    void readAttributes(const FXmlAttributeList& attributes) override;
    const CmCString& getVariable() const { return variable; }
    const CmCString& getSetting() const { return setting; }

private:
    CmCString variable;
    CmCString setting;
};
