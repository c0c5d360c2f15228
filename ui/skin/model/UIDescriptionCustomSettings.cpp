// Custom view settings made from the skin's "customsettings" elements.
#include "ui/skin/model/UIDescription.h"

#include "core/CmTranslation.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomViewLayouts.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"
#include "ui/skin/model/UIAttributeValues.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"

#include <cstdio>

// Hands the lookup result on untested, since createCustomSettings answers null for null. Nothing
// is cached on the element, so two calls with the same name give two separate objects, each the
// caller's to release.
UCustomViewSettings* UIDescription::getCustomSettings(const char* name)
{
    if (!name || !root)
        return nullptr;
    return createCustomSettings(resourceIndex.find(root->getResources(), name, UICustomSettingsElement::kType));
}

UCustomViewLayouts* UIDescription::getCustomLayouts(const char* prefix)
{
    if (!prefix || !root)
        return nullptr;
    UIElementArray found;
    UIElement::collectChildren(found, root->getResources(), prefix, UICustomSettingsElement::kType);
    // Tested before the layouts are made, so a caller gets either null or layouts with at least
    // one item, not an empty list.
    if (found.getCount() == 0)
        return nullptr;
    auto layouts = new UCustomViewLayouts(prefix);
    for (int32 i = 0; i < found.getCount(); ++i) {
        auto definition = static_cast<UICustomSettingsElement*>(*found.at(i));
        const char* title = definition->getTitle().text();
        if (UIDescriptionOptions & kUITranslateTitles)
            title = CmTranslation::translate(title);
        auto item = new UCustomLayoutItem(definition->getName().text(), title);
        // The default mark changes vocabulary here: a style bit of the settings definition becomes
        // a flag bit of the layout item. It is or-ed in so that flags the item already has stay
        // set.
        if (definition->getStyle() & UCustomViewSettings::kDefault)
            item->setFlags(item->getFlags() | UCustomLayoutItem::kDefault);
        layouts->addLayout(item);
    }
    return layouts;
}

UCustomViewSettings* UIDescription::createCustomSettings(UIElement* element)
{
    if (!element || element->getType() != UICustomSettingsElement::kType)
        return nullptr;
    auto definition = static_cast<UICustomSettingsElement*>(element);
    const char* title = definition->getTitle().text();
    if (UIDescriptionOptions & kUITranslateTitles)
        title = CmTranslation::translate(title);
    // This one style bit chooses the class of the settings and, in the loop below, the class of
    // their items, so the two kinds are not mixed in one object.
    const bool extended = (definition->getStyle() & UCustomViewSettings::kExtended) != 0;
    UExtCustomViewSettings* extendedSettings =
        extended ? new UExtCustomViewSettings(element->getName().text(), title, definition->getCategory().text())
                 : nullptr;
    // For extended settings both pointers name the same object. extendedSettings keeps the derived
    // type that addGroup needs and, being null for plain settings, later serves as the test for
    // reading groups.
    UCustomViewSettings* settings =
        extended ? extendedSettings : new UCustomViewSettings(element->getName().text(), title);
    settings->setFlags(uint16(definition->getStyle()));

    for (int32 i = 0; i < element->countChildren(); ++i) {
        UIElement* child = element->getChild(i);
        if (child->getType() != UICustomItemElement::kType)
            continue;
        auto itemElement = static_cast<UICustomItemElement*>(child);
        const uint16 itemFlags = uint16(itemElement->getStyle());
        UCustomSettingsItem* item = nullptr;
        if (extended) {
            // The two item constructors take the condition and the flags in opposite order: flags
            // then condition here, condition then flags for the plain item below.
            auto extendedItem = new UExtCustomSettingsItem(child->getName().text(), itemElement->getTitle().text(),
                                                           itemFlags, itemElement->getCondition().text());
            extendedItem->setGroupName(itemElement->getGroup().text());
            extendedItem->setCommand(itemElement->getCommand().text());
            UKeyCode shortcut;
            shortcut.fromString(itemElement->getShortcut().text());
            extendedItem->setShortcut(shortcut);
            item = extendedItem;
        } else {
            item = new UCustomSettingsItem(child->getName().text(), itemElement->getTitle().text(),
                                           itemElement->getCondition().text(), itemFlags);
            int32 groupIndex = 0;
            // A plain item has its group as a number that must fit 16 bits: 65535 is taken, while
            // -1, 65536 or text that is no number leaves the item's group index as constructed. An
            // extended item takes the same attribute as a group name.
            if (uivalues::parseNumber(itemElement->getGroup().text(), groupIndex) && groupIndex >= 0 &&
                groupIndex <= 0xFFFF)
                item->setGroupIndex(uint16(groupIndex));
            item->setAlternative(itemElement->getAlternative().text());
        }
        // Asked after the item is filled in; the item goes to exactly one of the two lists.
        if (item->isVariant())
            settings->addVariant(item);
        else
            settings->addItem(item);
    }
    // A second pass over the same children, so groups are added after the items wherever they
    // stand in the element. Plain settings skip their group elements.
    if (extendedSettings) {
        for (int32 i = 0; i < element->countChildren(); ++i) {
            UIElement* child = element->getChild(i);
            if (child->getType() != UICustomGroupElement::kType)
                continue;
            auto groupElement = static_cast<UICustomGroupElement*>(child);
            const uint32 attach = uint32(groupElement->getAttach());
            // An attach value of 0 counts as not given and becomes kAttachAll; other values go
            // through unchanged.
            extendedSettings->addGroup(new UCustomSettingsGroup(child->getName().text(),
                                                                groupElement->getParentName().text(),
                                                                uint16(groupElement->getStyle()),
                                                                attach ? attach : UCustomSettingsGroup::kAttachAll));
        }
    }
    // Comes last, once items, variants and groups are in place.
    settings->finishLoading();
    return settings;
}
