#include "ui/skin/custom/UExtCustomViewSettings.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/UValue.h"
#include "ui/platform/UPoint.h"
#include "ui/platform/UWindow.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/views/UView.h"

#include <cctype>
#include <cstring>

namespace uextcustomviewsettings_detail {

// Visits the extended items of the list in order until the visitor answers true; answers the item it
// stopped at, or null.
template <class Visit> UExtCustomSettingsItem* eachItem(const CmLinkedList& list, Visit visit)
{
    CmLinkedListIterator it(&list);
    while (!it.done()) {
        CmObject* element = it.next();
        if (element->isTypeOf("UExtCustomSettingsItem") && visit(static_cast<UExtCustomSettingsItem*>(element)))
            return static_cast<UExtCustomSettingsItem*>(element);
    }
    return nullptr;
}

} // namespace uextcustomviewsettings_detail

namespace uecvs = uextcustomviewsettings_detail;

const char* const UExtCustomViewSettings::kVisiblePrefix = "customview.visible.";
const char* const UExtCustomViewSettings::kWindowPosKey = "WindowPos";

UExtCustomViewSettings::UExtCustomViewSettings(const char* name, const char* title, const char* category)
    : UCustomViewSettings(name, title), category(category ? category : ""), handlesCommands(false)
{
    groups.setOwnership(CmContainer::kOwnsElements);
}

UExtCustomViewSettings::UExtCustomViewSettings(const UExtCustomViewSettings& other)
    : UCustomViewSettings(other), category(other.category), handlesCommands(false)
{
    groups.setOwnership(CmContainer::kOwnsElements);
    CmLinkedListIterator it(&other.groups);
    while (!it.done())
        if (CmObject* copy = it.next()->clone())
            groups.append(copy);
}

UExtCustomViewSettings::~UExtCustomViewSettings()
{
    CmObject::signal(2);
    if (handlesCommands)
        if (GCommandManager* manager = GCommandManager::getInstance())
            manager->removeHandler(this);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (FDependencies* manager = FDependencies::instance())
        manager->removeDependent(this, nullptr);
    groups.removeAll();
}

void UExtCustomViewSettings::post(FMessage* message)
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, message, false);
    else
        message->decRef();
}

UExtCustomSettingsItem* UExtCustomViewSettings::findByValue(const CmObject* value, bool inVariants, int32& index) const
{
    index = -1;
    return uecvs::eachItem(inVariants ? variants : items, [&](UExtCustomSettingsItem* item) {
        ++index;
        return static_cast<const CmObject*>(&item->getVisibilityValue()) == value;
    });
}

void UExtCustomViewSettings::update(CmObject* subject, int32 changeCode)
{
    if (!subject || !subject->isTypeOf("UValue"))
        return;
    UValue* value = static_cast<UValue*>(subject);
    if (value->getTag() != UExtCustomSettingsItem::kVisibilityTag)
        return;
    int32 index = 0;
    if (UExtCustomSettingsItem* item = findByValue(value, false, index)) {
        if (value->getValue() == 0 || isItemAvailable(item)) {
            FMessage* message = new FMessage("ShowItem");
            message->setObject("Item", item, false);
            post(message);
        }
        return;
    }
    if (findByValue(value, true, index)) {
        if (value->getValue() == 0)
            value->setValue(1); // a variant is left only by choosing another
        else if (index == variantIndex)
            updateItemValues();
        else {
            FMessage* message = new FMessage("SetVariant");
            message->setInt("Variant", index);
            post(message);
        }
        return;
    }
    UCustomViewSettings::update(subject, changeCode);
}

int32 UExtCustomViewSettings::handleMessage(FMessage& message)
{
    if (message.isNamed("Interpret") || message.isNamed("CanInterpret")) {
        CmObject* object = message.getObject("Action");
        if (!object || !object->isTypeOf("GAction"))
            return -1;
        GAction* action = static_cast<GAction*>(object);
        if (action->getCategory().compare(category, kCaseDefault) != 0)
            return 0;
        UExtCustomSettingsItem* item = uecvs::eachItem(items, [&](UExtCustomSettingsItem* candidate) {
            return !candidate->getCommand().isEmpty() &&
                   candidate->getCommand().compare(action->getName(), kCaseDefault) == 0;
        });
        if (!item)
            return 0;
        const bool shown = item->getVisibilityValue().getValue() == 1;
        const bool usable = shown || isItemAvailable(item);
        if (message.isNamed("CanInterpret"))
            return usable ? 1 : 0;
        if (usable)
            setItemVisible(item, !shown);
        return 1;
    }
    if (message.isNamed("ShowItem")) {
        CmObject* object = message.getObject("Item");
        if (!object || !object->isTypeOf("UExtCustomSettingsItem"))
            return -1;
        auto item = static_cast<UExtCustomSettingsItem*>(object);
        setItemVisible(item, item->getVisibilityValue().getValue() != 0);
        return 1;
    }
    if (message.isNamed("SetVariant")) {
        variantIndex = int16(message.getInt("Variant"));
        rebuild();
        return 0;
    }
    return 0;
}

bool UExtCustomViewSettings::finishLoading()
{
    GCommandManager* manager = GCommandManager::getInstance();
    if (!(flags & kCommands) || category.isEmpty() || !manager)
        return true;
    bool anyCommand = false;
    uecvs::eachItem(items, [&](UExtCustomSettingsItem* item) {
        if (item->getCommand().isEmpty())
            return false;
        anyCommand = true;
        const char* command = item->getCommand().text();
        GCommand* registered = manager->addCommand(category.text(), command, CmTranslation::translate(command));
        if (!registered || item->getShortcut().isEmpty())
            return false;
        bool known = false;
        for (int32 i = 0; i < registered->getDefaultKeyCount() && !known; ++i)
            known = registered->getDefaultKey(i).isEqual(item->getShortcut());
        if (!known) {
            registered->addDefaultKey(item->getShortcut());
            manager->addKeyCommand(category.text(), command, item->getShortcut());
        }
        return false;
    });
    if (anyCommand && !handlesCommands) {
        manager->addHandler(this);
        handlesCommands = true;
    }
    return true;
}

void UExtCustomViewSettings::clearItemViews()
{
    UCustomViewSettings::clearItemViews();
    if (view && view->countChildren() > 0)
        return; // the views stayed
    forgetItemViews();
}

void UExtCustomViewSettings::forgetItemViews()
{
    uecvs::eachItem(items, [](UExtCustomSettingsItem* item) {
        item->setView(nullptr);
        return false;
    });
}

void UExtCustomViewSettings::restoreState(FDefaultPool* pool)
{
    UCustomViewSettings::restoreState(pool);
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window || name.isEmpty())
        return;
    FDefaults* defaults = poolOf(pool)->getDefaults(name.text(), 0, false);
    if (auto position = defaults ? static_cast<UPoint*>(defaults->getObject(kWindowPosKey, "UPoint")) : nullptr)
        window->setPosition(*position);
}

bool UExtCustomViewSettings::storeState(FDefaultPool* pool)
{
    const bool stored = UCustomViewSettings::storeState(pool);
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window || name.isEmpty())
        return stored;
    // A position kept in another form than a point is left as it is.
    FDefaults* defaults = poolOf(pool)->getDefaults(name.text(), 0, true);
    if (!defaults || (defaults->getValues().find(kWindowPosKey) && !defaults->getObject(kWindowPosKey, "UPoint")))
        return false;
    UPoint* position = new UPoint();
    window->getPosition(*position);
    if (!defaults->setObject(kWindowPosKey, position)) {
        position->decRef();
        return false;
    }
    return stored;
}

void UExtCustomViewSettings::buildItemViews()
{
    forgetItemViews();
    layOutItems(&handlerPart, true);
    updateItemValues();
}

void UExtCustomViewSettings::setItemVisible(UCustomSettingsItem* item, bool show)
{
    if (!item || item->isHidden() == !show)
        return;
    item->setHidden(!show);
    rebuild();
    updateItemValues();
}

bool UExtCustomViewSettings::getItemKey(UCustomSettingsItem* item, UKeyCode& out)
{
    if (!(flags & kCommands) || category.isEmpty() || !item || !item->isTypeOf("UExtCustomSettingsItem"))
        return false;
    const CmCString& command = static_cast<UExtCustomSettingsItem*>(item)->getCommand();
    GCommandManager* manager = GCommandManager::getInstance();
    if (command.isEmpty() || !manager)
        return false;
    CmLinkedList bindings;
    bindings.setOwnership(CmContainer::kReferOnly);
    if (!manager->getKeyCommands(category.text(), command.text(), bindings) || !bindings.getFirst())
        return false;
    out = static_cast<GKeyCommand*>(bindings.getFirst())->getKey();
    out.character = char(toupper(static_cast<unsigned char>(out.character)));
    return true;
}

void UExtCustomViewSettings::updateItemValues()
{
    uecvs::eachItem(items, [this](UExtCustomSettingsItem* item) {
        UValue& value = item->getVisibilityValue();
        value.setValue(!item->isHidden() && item->getView() ? 1 : 0);
        value.setEnabled(!item->isFixed() && isItemAvailable(item));
        return false;
    });
    int32 index = 0;
    uecvs::eachItem(variants, [&](UExtCustomSettingsItem* variant) {
        variant->getVisibilityValue().setValue(index++ == variantIndex ? 1 : 0);
        return false;
    });
}

void UExtCustomViewSettings::addGroup(UCustomSettingsGroup* group)
{
    if (group)
        groups.append(group);
}

UCustomSettingsGroup* UExtCustomViewSettings::findGroup(const char* groupName) const
{
    const char* wanted = groupName ? groupName : "";
    CmLinkedListIterator it(&groups);
    while (!it.done()) {
        auto group = static_cast<UCustomSettingsGroup*>(it.next());
        if (group->getName().compare(wanted, kCaseDefault) == 0)
            return group;
    }
    return nullptr;
}

UValue* UExtCustomViewSettings::getItemValue(const char* itemName)
{
    UCustomSettingsItem* item = findItem(itemName);
    if (!item || !item->isTypeOf("UExtCustomSettingsItem"))
        return nullptr;
    UValue& value = static_cast<UExtCustomSettingsItem*>(item)->getVisibilityValue();
    value.setTarget(this, UExtCustomSettingsItem::kVisibilityTag, false);
    return &value;
}

CmObject* UExtCustomViewSettings::handlerObjectByName(const char* objectName)
{
    const size_t prefix = strlen(kVisiblePrefix);
    if (objectName && strncmp(objectName, kVisiblePrefix, prefix) == 0)
        if (UValue* value = getItemValue(objectName + prefix))
            return value;
    return UCustomViewSettings::handlerObjectByName(objectName);
}

bool UExtCustomViewSettings::handlerCondition(const char* conditionName)
{
    if (UCustomSettingsItem* item = findItem(conditionName))
        return !item->isHidden();
    return UCustomViewSettings::handlerCondition(conditionName);
}
