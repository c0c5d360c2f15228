/*
 * Finds the six sections of a skin among the element's own children and remembers each in a
 * pointer slot. The getters go through getSection, which fills the slot that sectionSlot hands out
 * by reference, so a later call skips the search. The slots only point at children, so a slot has
 * to change together with the child list.
 */
#include "ui/skin/model/UISkinElement.h"

#include "ui/skin/model/UIDescription.h"

UISkinElement::UISkinElement(UIDescription* ownerDescription)
    : owner(ownerDescription), header(nullptr), resources(nullptr), scheme(nullptr), templates(nullptr),
      scripts(nullptr), definitions(nullptr), none(nullptr)
{
}

UIElement*& UISkinElement::sectionSlot(int32 type)
{
    switch (type) {
    case 3: return header;
    case 6: return resources;
    case 21: return scheme;
    case 27: return scripts;
    case 29: return definitions;
    case 34: return templates;
    // An unknown type gets this spare slot, whose address getSection compares to tell it from a
    // real section that is merely not cached yet.
    default: none = nullptr; return none;
    }
}

UIElement* UISkinElement::getSection(int32 type)
{
    UIElement*& slot = sectionSlot(type);
    if (&slot == &none)
        return nullptr;
    if (slot)
        return slot;
    for (int32 i = 0; i < children.getCount(); ++i) {
        if (children[i]->getType() == type) {
            slot = children[i];
            return slot;
        }
    }
    UIElement* section = UIDescription::createElement(type);
    addChild(section);
    slot = section;
    return slot;
}

UIElement* UISkinElement::getHeader() { return getSection(3); }
UIElement* UISkinElement::getResources() { return getSection(6); }
UIElement* UISkinElement::getScheme() { return getSection(21); }
UIElement* UISkinElement::getTemplates() { return getSection(34); }
UIElement* UISkinElement::getScripts() { return getSection(27); }
UIElement* UISkinElement::getDefinitions() { return getSection(29); }

void UISkinElement::replaceSection(UIElement*& slot, UIElement* section)
{
    // The old section leaves the child list before it is deleted, so the list never holds a
    // dangling pointer.
    if (slot) {
        removeChild(slot);
        delete slot;
        slot = nullptr;
    }
    if (section) {
        addChild(section);
        slot = section;
    }
}

void UISkinElement::setHeader(UIElement* section) { replaceSection(header, section); }

void UISkinElement::setScheme(UIElement* section) { replaceSection(scheme, section); }
