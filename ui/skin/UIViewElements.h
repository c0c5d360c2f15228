// The view elements of templates (every tag from "view" on, and "separated"), the frame elements "frame",
// "row" and "col", and the column definitions of lists. Each class answers its tag index.
#pragma once

#include "ui/skin/UIElement.h"

class FXmlAttributeList;

// A row or column of views; "frame" itself is only their base.
class UIFrameElement : public UIElement
{
    // The last argument is the tag index. Indexes do not follow the order of declaration (90 comes
    // before 88 and 41), so check that a number is free before giving it to a new class.
    UI_ELEMENT(UIFrameElement, UIElement, 35)
};

// Rows and columns are plain elements, not views: they have no size step and no getTemplate(). A
// view inside one still finds its template, because that search walks through UIElement parents.
class UIRowElement : public UIFrameElement
{
    UI_ELEMENT(UIRowElement, UIFrameElement, 36)
};

class UIColElement : public UIFrameElement
{
    UI_ELEMENT(UIColElement, UIFrameElement, 37)
};

// Base of the view tags. It adds two things to UIElement: a size step that runs before the general
// resolving, and the search for the enclosing template.
class UIViewElement : public UIElement
{
    UI_ELEMENT(UIViewElement, UIElement, 46)
public:
    // The size expressions first, then the children.
    void resolve() override;
    // The nearest enclosing template; a template answers itself.
    virtual UIElement* getTemplate();
    // Hook that resolve() calls with depth 0. The base version does nothing, so an element without
    // size expressions needs no override.
    virtual void resolveSize(int32 depth);
};

// One named template of views.
class UITemplateElement : public UIViewElement
{
    UI_ELEMENT(UITemplateElement, UIViewElement, 47)
public:
    // The inherited search starts at the parent and would pass over this element, ending at an
    // outer template or null.
    UIElement* getTemplate() override { return this; }
};

// A control of a registered control class; valid when it has a "class" attribute.
class UIControlElement : public UIViewElement
{
    UI_ELEMENT(UIControlElement, UIViewElement, 48)
public:
    // Null marks an element that has not been read; isValid(), readAttributes() and the destructor
    // test for it.
    UIControlElement() : attributes(nullptr) {}
    // Gives back the reference to the attribute list, if one was read.
    ~UIControlElement();
    // May be called again: the earlier list is released and replaced by a copy of the new one.
    void readAttributes(const FXmlAttributeList& attributes) override;
    bool isValid() const override;
    // All attributes of the element as read; null before reading.
    const FXmlAttributeList* getAttributes() const { return attributes; }

private:
    // Owned by the element. getAttributes() only lends the pointer, so do not keep it across
    // another readAttributes() or beyond the element's life.
    FXmlAttributeList* attributes;
};

// A view that a further template extends; valid with "base", "extension" and a style.
class UIExtensibleElement : public UIViewElement
{
    UI_ELEMENT(UIExtensibleElement, UIViewElement, 90)
public:
    // Zero keeps an unread element invalid, as isValid() asks for a nonzero style.
    UIExtensibleElement() : style(0) {}
    void readAttributes(const FXmlAttributeList& attributes) override;
    bool isValid() const override;
    uint32 getStyle() const { return style; }

private:
    // One side bit combined with flag bits, both parsed from the "style" attribute: "bottom" with
    // "separator" is 0x10 | 0x1 = 0x11.
    uint32 style;
    // While this or the extension is empty, isValid() rejects the element.
    CmCString base;
    CmCString extension;
};

// Column definitions derive from UIElement and not from UIViewElement, so resolving them involves
// no size step.
class UIColumnsElement : public UIElement
{
    UI_ELEMENT(UIColumnsElement, UIElement, 88)
};

class UIColumnElement : public UIElement
{
    UI_ELEMENT(UIColumnElement, UIElement, 89)
};

// Its index 41 lies below that of UIViewElement (46), yet it is a view with size step and template
// search. A test for views by index range would miss it.
class UISeparatedElement : public UIViewElement
{
    UI_ELEMENT(UISeparatedElement, UIViewElement, 41)
};

// From here on each class adds only its own type; resolving, validity and the template search are
// inherited.
class UIAlignElement : public UIViewElement
{
    UI_ELEMENT(UIAlignElement, UIViewElement, 49)
};

class UIAlternativeElement : public UIViewElement
{
    UI_ELEMENT(UIAlternativeElement, UIViewElement, 50)
};

class UIButtonElement : public UIViewElement
{
    UI_ELEMENT(UIButtonElement, UIViewElement, 51)
};

class UIHelpButtonElement : public UIViewElement
{
    UI_ELEMENT(UIHelpButtonElement, UIViewElement, 52)
};

class UISwitchElement : public UIViewElement
{
    UI_ELEMENT(UISwitchElement, UIViewElement, 53)
};

class UICheckBoxElement : public UIViewElement
{
    UI_ELEMENT(UICheckBoxElement, UIViewElement, 54)
};

class UIRadioButtonElement : public UIViewElement
{
    UI_ELEMENT(UIRadioButtonElement, UIViewElement, 55)
};

class UIRadioGroupElement : public UIViewElement
{
    UI_ELEMENT(UIRadioGroupElement, UIViewElement, 56)
};

class UIScrollBarElement : public UIViewElement
{
    UI_ELEMENT(UIScrollBarElement, UIViewElement, 57)
};

class UISliderElement : public UIViewElement
{
    UI_ELEMENT(UISliderElement, UIViewElement, 58)
};

class UIKnobElement : public UIViewElement
{
    UI_ELEMENT(UIKnobElement, UIViewElement, 59)
};

// Base of the edit, value box, rational box, menu, toggle and bitmap text elements, so a change
// here reaches them too. Comparing getType() with this class's kType matches plain text elements
// only.
class UITextElement : public UIViewElement
{
    UI_ELEMENT(UITextElement, UIViewElement, 60)
};

class UIEditElement : public UITextElement
{
    UI_ELEMENT(UIEditElement, UITextElement, 61)
};

class UIValueBoxElement : public UITextElement
{
    UI_ELEMENT(UIValueBoxElement, UITextElement, 62)
};

class UIRationalBoxElement : public UITextElement
{
    UI_ELEMENT(UIRationalBoxElement, UITextElement, 63)
};

// Not part of the text family, although it stands among its classes.
class UIUpDownBoxElement : public UIViewElement
{
    UI_ELEMENT(UIUpDownBoxElement, UIViewElement, 64)
};

class UIOptMenuElement : public UITextElement
{
    UI_ELEMENT(UIOptMenuElement, UITextElement, 65)
};

class UIOptToggleElement : public UITextElement
{
    UI_ELEMENT(UIOptToggleElement, UITextElement, 66)
};

class UIBitmapTextElement : public UITextElement
{
    UI_ELEMENT(UIBitmapTextElement, UITextElement, 67)
};

class UIImageElement : public UIViewElement
{
    UI_ELEMENT(UIImageElement, UIViewElement, 68)
};

class UILabelElement : public UIViewElement
{
    UI_ELEMENT(UILabelElement, UIViewElement, 69)
};

// Derives from the view directly, so code written for UITextElement does not apply to it.
class UITextViewElement : public UIViewElement
{
    UI_ELEMENT(UITextViewElement, UIViewElement, 70)
};

class UIExpandableElement : public UIViewElement
{
    UI_ELEMENT(UIExpandableElement, UIViewElement, 71)
};

// Unlike the "row" and "col" frames this is a view, and so takes part in size resolving.
class UIRowColElement : public UIViewElement
{
    UI_ELEMENT(UIRowColElement, UIViewElement, 72)
};

class UIRackElement : public UIRowColElement
{
    UI_ELEMENT(UIRackElement, UIRowColElement, 73)
};

class UIBitmapScaleElement : public UIViewElement
{
    UI_ELEMENT(UIBitmapScaleElement, UIViewElement, 74)
};

class UIBitmapDisplayElement : public UIViewElement
{
    UI_ELEMENT(UIBitmapDisplayElement, UIViewElement, 75)
};

class UIDecorElement : public UIViewElement
{
    UI_ELEMENT(UIDecorElement, UIViewElement, 76)
};

class UIMultiPaneElement : public UIViewElement
{
    UI_ELEMENT(UIMultiPaneElement, UIViewElement, 77)
};

// Also the base of UIMatrixElement, which inherits whatever is added here.
class UIListBoxElement : public UIViewElement
{
    UI_ELEMENT(UIListBoxElement, UIViewElement, 78)
};

class UIProgressBarElement : public UIViewElement
{
    UI_ELEMENT(UIProgressBarElement, UIViewElement, 79)
};

// Unrelated to UIRadioButtonElement by type; a cast between the two is not valid.
class UIBitmapRadioButtonElement : public UIViewElement
{
    UI_ELEMENT(UIBitmapRadioButtonElement, UIViewElement, 80)
};

class UIGraphicsElement : public UIViewElement
{
    UI_ELEMENT(UIGraphicsElement, UIViewElement, 81)
};

class UILinkElement : public UIViewElement
{
    UI_ELEMENT(UILinkElement, UIViewElement, 82)
};

class UICustomViewElement : public UIViewElement
{
    UI_ELEMENT(UICustomViewElement, UIViewElement, 83)
};

class UIScrollDisplayElement : public UIViewElement
{
    UI_ELEMENT(UIScrollDisplayElement, UIViewElement, 84)
};

class UITextEditorElement : public UIViewElement
{
    UI_ELEMENT(UITextEditorElement, UIViewElement, 85)
};

class UIPathSelectorElement : public UIViewElement
{
    UI_ELEMENT(UIPathSelectorElement, UIViewElement, 86)
};

class UIMatrixElement : public UIListBoxElement
{
    UI_ELEMENT(UIMatrixElement, UIListBoxElement, 87)
};

class UIHoverPadElement : public UIViewElement
{
    UI_ELEMENT(UIHoverPadElement, UIViewElement, 91)
};

class UISizeHandleElement : public UIViewElement
{
    UI_ELEMENT(UISizeHandleElement, UIViewElement, 92)
};
