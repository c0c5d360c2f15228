// The root of every skin description (tag "skin"): it knows its description and caches its six
// sections, each one of its children, found or created on first use.
#pragma once

#include "ui/skin/model/UIElement.h"

class UISkinElement : public UIElement
{
    UI_ELEMENT(UISkinElement, UIElement, 2)
public:
    explicit UISkinElement(UIDescription* owner = nullptr);

    UIDescription* getDescription() const override { return owner; }

    // Never null: the cached section, else the first child of its type, else a new empty one appended.
    UIElement* getHeader();
    UIElement* getResources();
    UIElement* getScheme();
    UIElement* getTemplates();
    UIElement* getScripts();
    UIElement* getDefinitions();
    // The same by the section's tag index (3, 6, 21, 34, 27 or 29); null for another type.
    UIElement* getSection(int32 type);

    // Whether the header or scheme section has been found or created; read-only lookups test these.
    bool hasHeader() const { return header != nullptr; }
    bool hasScheme() const { return scheme != nullptr; }

    // Replace a section: the old one is removed and destroyed, the new one appended.
    void setHeader(UIElement* section);
    void setScheme(UIElement* section);

private:
    UIElement*& sectionSlot(int32 type);
    void replaceSection(UIElement*& slot, UIElement* section);

    UIDescription* owner;
    UIElement* header;
    UIElement* resources;
    UIElement* scheme;
    UIElement* templates;
    UIElement* scripts;
    UIElement* definitions;
    UIElement* none;
};
