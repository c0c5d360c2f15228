/*
 * Answers a component's questions about one skin element by forwarding them to that element.
 * Attribute lookups go through a list built on the first request and kept until the destructor, so
 * later lookups and the texts they return share it. Without an element, the answers are empty
 * texts, zero, null or the caller's default.
 */
#include "ui/views/plugins/UPlugElementView.h"

#include "persistence/xml/FXmlAttributeList.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/views/plugins/UPlugCall.h"

#include <cstdlib>

UPlugElementView::~UPlugElementView()
{
    if (attributes)
        attributes->release();
}

tresult CM_COMCALL UPlugElementView::queryInterface(const FUIDBytes iid, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    // Hands out this object without counting a reference, since its lifetime is that of its scope
    // and not of its callers.
    if (FUID::equal(iid, FInterface::iid.bytes()) || FUID::equal(iid, plugIid<UPlugElementInterface>().bytes())) {
        *obj = static_cast<UPlugElementInterface*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

const char* CM_COMCALL UPlugElementView::getName() { return element ? element->getName().text() : ""; }

const char* CM_COMCALL UPlugElementView::getTitle()
{
    if (element && element->isType(UIViewElement::kType))
        return static_cast<UIViewElement*>(element)->getTitle().text();
    return "";
}

const char* CM_COMCALL UPlugElementView::getTip()
{
    if (element && element->isType(UIViewElement::kType))
        return static_cast<UIViewElement*>(element)->getTip().text();
    return "";
}

// The list is built at most once, and null comes back only when there is no element. A control's
// own list is copied, so that the destructor can release the result whichever way it was made.
const FXmlAttributeList* UPlugElementView::readAttributes()
{
    if (attributes || !element)
        return attributes;
    const FXmlAttributeList* own = nullptr;
    // A control without a list of its own still ends up in the branch that writes the attributes
    // out.
    if (element->isType(UIControlElement::kType))
        own = static_cast<UIControlElement*>(element)->getAttributes();
    if (own) {
        attributes = new FXmlAttributeList(*own);
    } else {
        attributes = new FXmlAttributeList();
        element->writeAttributes(*attributes);
    }
    return attributes;
}

const char* CM_COMCALL UPlugElementView::getAttribute(const char* name)
{
    const FXmlAttributeList* list = name ? readAttributes() : nullptr;
    // Null means the attribute is absent; one that is present without a value gives an empty text
    // instead.
    if (!list || !list->find(name))
        return nullptr;
    const char* text = list->getValue(name);
    return text ? text : "";
}

int32 CM_COMCALL UPlugElementView::getIntAttribute(const char* name, int32 defaultValue)
{
    const char* text = getAttribute(name);
    if (!text)
        return defaultValue;
    // A leading '#' marks hexadecimal: "#FF8000" gives 16744448. Otherwise parsing is decimal and
    // stops at the first character that does not fit, so "12px" gives 12, and a text without
    // digits gives 0, not the default.
    if (text[0] == '#')
        return int32(std::strtoul(text + 1, nullptr, 16));
    return int32(std::strtol(text, nullptr, 10));
}

int32 CM_COMCALL UPlugElementView::countProperties() { return element ? element->countProperties() : 0; }

const char* CM_COMCALL UPlugElementView::getPropertyName(int32 index)
{
    return element ? element->getPropertyName(index) : nullptr;
}

const char* CM_COMCALL UPlugElementView::getPropertyData(int32 index)
{
    return element ? element->getPropertyValue(index) : nullptr;
}

const char* CM_COMCALL UPlugElementView::findPropertyData(const char* name)
{
    return element && name ? element->getProperty(name) : nullptr;
}
