// The elements that structure a skin and carry definitions and template logic: sections, header entries,
// scripts, defines, scheme entries, custom view settings, and the logic elements of templates.
#pragma once

#include "ui/skin/model/UIElement.h"

class CmObject;
class UColor;
class UFont;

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
    UI_ELEMENT_STORED
    const CmCString& getValue() const { return value; }
    void setValue(const char* text) { value = text; }

private:
    CmCString value;
};

// A further skin file; the file name (relative to the skin, "/" read as "\\") is held as the name.
class UIIncludeElement : public UIElement
{
    UI_ELEMENT(UIIncludeElement, UIElement, 5)
public:
    UI_ELEMENT_STORED
    const CmCString& getCondition() const { return condition; }

private:
    CmCString condition;
};

class UISchemeElement : public UIElement
{
    UI_ELEMENT(UISchemeElement, UIElement, 21)
};

// A named colour of the scheme (black until read).
class UIColorElement : public UIElement
{
    UI_ELEMENT(UIColorElement, UIElement, 22)
public:
    explicit UIColorElement(const char* name = nullptr);
    ~UIColorElement();
    UI_ELEMENT_STORED
    const UColor& getColor() const { return *color; }
    void setColor(const UColor& value);

private:
    UColor* color;
};

// A named metric; without "value" it takes the current scheme's metric of that name.
class UISizeElement : public UIElement
{
    UI_ELEMENT(UISizeElement, UIElement, 23)
public:
    explicit UISizeElement(const char* name = nullptr) : UIElement(name), value(0) {}
    UI_ELEMENT_STORED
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
    UIScriptElement() : compiled(nullptr) {}
    ~UIScriptElement();
    void readAttributes(const FXmlAttributeList& attributes) override;
    [[nodiscard]] bool readBinary(FStream& stream) override;
    [[nodiscard]] bool writeBinary(FStream& stream) const override;
    void setText(const char* text) override;
    const char* getText() const override;
    // Appends `length` characters (the reader's character data).
    void appendText(const char* text, int32 length);
    // The compiled script, held with a reference; forgotten whenever the text or the record changes.
    CmObject* getCompiled() const { return compiled; }
    void setCompiled(CmObject* script);

private:
    CmCString text;
    CmObject* compiled;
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
    UI_ELEMENT_STORED
    int32 getValue() const { return value; }

private:
    int32 value;
};

// The definition of a user-customisable view: its items and groups are its children.
class UICustomSettingsElement : public UIElement
{
    UI_ELEMENT(UICustomSettingsElement, UIElement, 31)
public:
    explicit UICustomSettingsElement(const char* name = nullptr) : UIElement(name), style(0) {}
    UI_ELEMENT_STORED
    int32 getStyle() const { return style; }
    const CmCString& getTitle() const { return title; }
    const CmCString& getCategory() const { return category; }

private:
    int32 style;
    CmCString title; // never translated
    CmCString category;
};

class UICustomItemElement : public UIElement
{
    UI_ELEMENT(UICustomItemElement, UIElement, 32)
public:
    explicit UICustomItemElement(const char* name = nullptr) : UIElement(name), style(0) {}
    UI_ELEMENT_STORED
    const CmCString& getTitle() const { return title; }
    const CmCString& getAlternative() const { return alternative; }
    const CmCString& getGroup() const { return group; }
    int32 getStyle() const { return style; }
    const CmCString& getCondition() const { return condition; }
    const CmCString& getCommand() const { return command; }
    // The key text as the skin gives it.
    const CmCString& getShortcut() const { return shortcut; }

private:
    CmCString title;
    CmCString alternative;
    CmCString group;
    int32 style;
    CmCString condition;
    CmCString command;
    CmCString shortcut;
};

class UICustomGroupElement : public UIElement
{
    UI_ELEMENT(UICustomGroupElement, UIElement, 33)
public:
    UICustomGroupElement() : style(0), attach(0) {}
    UI_ELEMENT_STORED
    const CmCString& getParentName() const { return parentName; }
    int32 getStyle() const { return style; }
    int32 getAttach() const { return attach; }

private:
    CmCString parentName;
    int32 style;
    int32 attach;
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
    explicit UIFontElement(const char* name = nullptr);
    ~UIFontElement();
    UI_ELEMENT_STORED
    bool isValid() const override;
    const CmCString& getFace() const { return face; }
    int32 getSize() const { return size; }
    int32 getStyle() const { return style; }
    // 1 for "opaque", else 0.
    int32 getMode() const { return mode; }
    const UColor& getColor() const { return *color; }

    // The font makers, tried in this order by UIElement::getFont; false leaves out as it is.
    // The first of the comma-separated faces that the font table knows, with this size, style, mode, colour.
    bool createFontFromTable(UFont& out) const;
    // The first face that is a portable family name.
    bool createFontFromFamily(UFont& out) const;
    // The current scheme's font of this element's name; a colour other than black, a style other than 0
    // and the mode of the element replace the scheme font's.
    bool createFontFromScheme(UFont& out) const;
    // Face, size, style, mode and colour from a font.
    void setFromFont(const UFont& font);

private:
    CmCString face;
    int32 size;
    int16 style;
    int32 mode;
    UColor* color;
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
    UIForElement() : range{0, 0}, offset{0, 0}, step(1), style(0) {}
    UI_ELEMENT_STORED
    const int32* getRange() const { return range; }
    const int32* getOffset() const { return offset; }
    const CmCString& getCondition() const { return condition; }
    int32 getStep() const { return step; }
    int32 getStyle() const { return style; }

private:
    int32 range[2];
    int32 offset[2];
    CmCString condition;
    int32 step;
    int32 style;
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
    UI_ELEMENT_STORED
    const CmCString& getVariable() const { return variable; }
    const CmCString& getSetting() const { return setting; }

private:
    CmCString variable;
    CmCString setting;
};
