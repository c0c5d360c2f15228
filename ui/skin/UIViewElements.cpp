/*
 * Resolves view elements, finds the template around them, and reads and checks the attributes of
 * control and extensible elements. Resolving runs the element's own size step and then the general
 * pass of UIElement. Validity rests on attributes, so both isValid() methods answer false until
 * readAttributes() has found what they need.
 */
#include "ui/skin/UIViewElements.h"

#include "persistence/xml/FXmlAttributeList.h"
#include "ui/skin/UIAttributeValues.h"

void UIViewElement::resolve()
{
    resolveSize(0);
    UIElement::resolve();
}

UIElement* UIViewElement::getTemplate()
{
    // Starts at the parent, so the element itself is not tested; outside a template the walk ends
    // in null.
    for (UIElement* element = parent; element; element = element->getParent())
        if (element->getType() == UITemplateElement::kType)
            return element;
    return nullptr;
}

void UIViewElement::resolveSize(int32) {}

UIControlElement::~UIControlElement()
{
    if (attributes)
        attributes->release();
}

void UIControlElement::readAttributes(const FXmlAttributeList& source)
{
    UIViewElement::readAttributes(source);
    if (attributes)
        attributes->release();
    // A copy of its own, so the caller's list may go away after the read.
    attributes = new FXmlAttributeList(source);
}

bool UIControlElement::isValid() const { return attributes && attributes->getValue("class") != nullptr; }

namespace {

const UIWordRow kUIExtensibleSides[] = {{"left", 0x20}, {"right", 0x40}, {"top", 0x8}, {"bottom", 0x10}};
const UIWordRow kUIExtensibleFlags[] = {{"separator", 0x1}, {"inv", 0x2},        {"resize", 0x4},
                                        {"full-sep", 0x80}, {"reset-sep", 0x100}, {"remember-ext", 0x200}};

} // namespace

void UIExtensibleElement::readAttributes(const FXmlAttributeList& attributes)
{
    UIViewElement::readAttributes(attributes);
    const char* text = attributes.getValue("style");
    // Side bits and flag bits do not overlap, so the OR loses nothing: "left" with "resize" gives
    // 0x20 | 0x4 = 0x24.
    style = uivalues::parseOneWord(text, kUIExtensibleSides, 4) | uivalues::parseFlagWords(text, kUIExtensibleFlags, 6);
    base = attributes.getValue("base");
    extension = attributes.getValue("extension");
}

bool UIExtensibleElement::isValid() const { return !base.isEmpty() && !extension.isEmpty() && style != 0; }
