/*
 * Moves the attributes of structural elements between XML and their fields. Several kinds keep
 * their identifying text, such as a comment, a file or a condition, in the inherited name field,
 * and do not call the base class's reader or writer. Info, size, define and font elements call the
 * base first and then add their own values. Numbers are written in decimal.
 */
#include "ui/skin/UIStructureElements.h"

#include "persistence/xml/FXmlAttributeList.h"
#include "ui/skin/UIAttributeValues.h"
#include "ui/skin/UScheme.h"

#include <cstdio>

void UICommentElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("comment"); }

void UICommentElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("comment", name.getText());
}

void UIInfoElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    value = attributes.getValue("value");
}

void UIInfoElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("value", value.getText());
}

void UIIncludeElement::readAttributes(const FXmlAttributeList& attributes)
{
    // pathText turns slashes into backslashes, so writing the element back gives the path in that
    // form.
    name = uivalues::pathText(attributes.getValue("file"));
    condition = attributes.getValue("condition");
}

void UIIncludeElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("file", name.getText());
    attributes.setValue("condition", condition.getText());
}

void UISizeElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    const char* text = attributes.getValue("value");
    if (text) {
        // A text that gives no number leaves value as it was; the scheme is asked only when the
        // attribute is absent.
        uivalues::parseNumber(text, value);
    } else {
        int32 metric = UScheme::metricIndexOf(name.getText());
        UScheme* scheme = UScheme::getCurrent();
        if (metric >= 0 && scheme)
            value = scheme->getMetric(metric);
    }
}

// A value taken from the scheme is written as a plain number, so reading it back no longer asks
// the scheme.
void UISizeElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    // The longest int32 text, "-2147483648", takes 12 bytes with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    attributes.setValue("value", text);
}

void UIScriptElement::setText(const char* newText) { text = newText; }

const char* UIScriptElement::getText() const { return text.getText(); }

void UIScriptElement::appendText(const char* more, int32 length)
{
    // Adds to the text already there, while setText replaces it; null or a length below 1 adds
    // nothing.
    if (more && length > 0)
        text.append(more, length);
}

void UIDefineElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    // Zero stands when the attribute is missing or unreadable. "#10" is read as 16 and written
    // back as "16".
    value = 0;
    uivalues::parseInteger(attributes.getValue("value"), value);
}

void UIDefineElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    char text[16];
    std::snprintf(text, sizeof text, "%d", int(value));
    attributes.setValue("value", text);
}

void UIFontElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    face = attributes.getValue("face");
    // A missing size keeps the earlier one, as parseNumber writes only on success.
    uivalues::parseNumber(attributes.getValue("size"), size);
}

bool UIFontElement::isValid() const { return !face.isEmpty() || !name.isEmpty(); }

void UIVariantElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("condition"); }

void UIVariantElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("condition", name.getText());
}

void UIPropertyElement::readAttributes(const FXmlAttributeList& attributes)
{
    name = attributes.getValue("name");
    data = attributes.getValue("value");
}

void UIPropertyElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("name", name.getText());
    attributes.setValue("value", data.getText());
}

void UIForElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("variable"); }

void UISetElement::readAttributes(const FXmlAttributeList& attributes) { name = attributes.getValue("condition"); }

void UISetElement::writeAttributes(FXmlAttributeList& attributes) const
{
    attributes.setValue("condition", name.getText());
}

void UIMutableElement::readAttributes(const FXmlAttributeList& attributes)
{
    variable = attributes.getValue("variable");
    setting = attributes.getValue("setting");
}
