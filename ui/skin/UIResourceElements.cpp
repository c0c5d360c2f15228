/*
 * Reads and checks the attributes of resource elements. Each reader calls its base class first, so
 * a bitmap kind has its path before its own values, and the bitmap kinds' validity tests add to
 * the path test. No file is opened here; the path is only text, with backslashes as separators.
 */
#include "ui/skin/UIResourceElements.h"

#include "persistence/xml/FXmlAttributeList.h"
#include "ui/skin/UIAttributeValues.h"

void UIResElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    path = uivalues::pathText(attributes.getValue("path"));
}

void UIResElement::writeAttributes(FXmlAttributeList& attributes) const
{
    UIElement::writeAttributes(attributes);
    attributes.setValue("path", path.getText());
}

bool UIResElement::isValid() const { return !path.isEmpty(); }

void UIFilmstripElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIBitmapElement::readAttributes(attributes);
    // parseInteger leaves its output alone on failure, so a missing attribute gives this zero, and
    // isValid then refuses the strip.
    frameCount = 0;
    uivalues::parseInteger(attributes.getValue("framecount"), frameCount);
    defaultFrame = 0;
    uivalues::parseInteger(attributes.getValue("defaultframe"), defaultFrame);
    int32 value = 0;
    interval = (uivalues::parseInteger(attributes.getValue("interval"), value) && value >= 1) ? value : 100;
}

bool UIFilmstripElement::isValid() const { return UIBitmapElement::isValid() && frameCount > 0; }

void UISectionElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIBitmapElement::readAttributes(attributes);
    int32 values[4];
    if (uivalues::parseQuad(attributes.getValue("rect"), values)) {
        for (int32 i = 0; i < 4; ++i)
            rect[i] = values[i];
    } else if (uivalues::parseQuad(attributes.getValue("size"), values)) {
        // Here the last two numbers are width and height: "10,20,30,40" becomes the edges 10, 20,
        // 40, 60.
        rect[0] = values[0];
        rect[1] = values[1];
        rect[2] = values[0] + values[2];
        rect[3] = values[1] + values[3];
    }
}

bool UISectionElement::isValid() const { return UIBitmapElement::isValid() && rect[2] > rect[0] && rect[3] > rect[1]; }

void UIAreaElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIElement::readAttributes(attributes);
    bitmap = attributes.getValue("bitmap");
}

bool UIAreaElement::isValid() const { return !bitmap.isEmpty(); }
