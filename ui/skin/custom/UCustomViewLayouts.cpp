/*
 * Keeps a list of layouts, creates the settings of the one to show and swaps them in the view on
 * request. A choice in the layout menu comes back as MenuSelect with the entry's position, which
 * selectLayout turns into a change of settings. Controls that ask for visibility values get
 * proxies, and bindValues points these at the items of whichever settings are current. Other names
 * go to the view's controller. Layouts can be switched only once setView has supplied a view.
 */
#include "ui/skin/custom/UCustomViewLayouts.h"

#include "app/menus/UCommandMenuItem.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UValueProxy.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UCustomView.h"
#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/custom/UExtCustomViewSettings.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/model/UIStructureElements.h"

#include <cstring>

const char* const UCustomViewLayouts::kLayoutKey = "Layout";

//------------------------------------------------------------------------------------------------------------
// UCustomLayoutItem
//------------------------------------------------------------------------------------------------------------

UCustomLayoutItem::UCustomLayoutItem(const char* layoutName, const char* layoutTitle)
    : name(layoutName ? layoutName : ""), title(layoutTitle ? layoutTitle : ""), flags(0)
{
}

UCustomLayoutItem::UCustomLayoutItem(const UCustomLayoutItem& other)
    : CmObject(other), name(other.name), title(other.title), flags(other.flags)
{
}

//------------------------------------------------------------------------------------------------------------
// UCustomViewLayouts
//------------------------------------------------------------------------------------------------------------

UCustomViewLayouts::UCustomViewLayouts(const char* layoutsName)
    : name(layoutsName ? layoutsName : ""), view(nullptr), handler(nullptr), description(nullptr)
{
    layouts.setOwnership(CmContainer::kOwnsElements);
}

UCustomViewLayouts::~UCustomViewLayouts()
{
    // The proxies let go of the values embedded in the settings' items before the list drops them.
    bindValues(nullptr);
    values.removeAll();
    setView(nullptr, nullptr);
    setDescription(nullptr);
    layouts.removeAll();
}

void UCustomViewLayouts::addLayout(UCustomLayoutItem* item)
{
    // The order of adding counts: the index serves as the menu tag, and the first layout is the
    // last resort when none is remembered or default.
    if (item)
        layouts.append(item);
}

UCustomLayoutItem* UCustomViewLayouts::getLayout(int32 index) const
{
    return index >= 0 && index < layouts.getCount() ? static_cast<UCustomLayoutItem*>(layouts.at(index)) : nullptr;
}

UCustomLayoutItem* UCustomViewLayouts::findLayout(const char* layoutName) const
{
    const char* wanted = layoutName ? layoutName : "";
    CmLinkedListIterator it(&layouts);
    while (!it.done()) {
        auto item = static_cast<UCustomLayoutItem*>(it.next());
        if (item->getName().compare(wanted, kCaseDefault) == 0)
            return item;
    }
    return nullptr;
}

void UCustomViewLayouts::setDescription(UIDescription* source)
{
    // Taking the new reference first keeps the object alive when the same description is set
    // again.
    if (source)
        source->incRef();
    if (description)
        description->decRef();
    description = source;
}

UIDescription* UCustomViewLayouts::descriptionOf() const
{
    if (description)
        return description;
    UIWizard* wizard = UIWizard::peekInstance();
    return wizard ? wizard->peekDescription() : nullptr;
}

UCustomViewSettings* UCustomViewLayouts::createCurrentSettings()
{
    // With layouts A, B (default) and C, a remembered C gives C, and a remembered name that is not
    // in the list gives B; if B were not the default, it would give A.
    UCustomLayoutItem* chosen = nullptr;
    if (FDefaults* defaults = FDefaultPool::instance()->getDefaults(name.text(), 0, false)) {
        if (const char* remembered = defaults->getString(kLayoutKey))
            chosen = findLayout(remembered);
    }
    CmLinkedListIterator it(&layouts);
    while (!chosen && !it.done()) {
        auto item = static_cast<UCustomLayoutItem*>(it.next());
        if (item->isDefault())
            chosen = item;
    }
    if (!chosen)
        chosen = getLayout(0);
    UIDescription* source = descriptionOf();
    UCustomViewSettings* settings = chosen && source ? source->getCustomSettings(chosen->getName().text()) : nullptr;
    if (settings)
        settings->setLayoutsOwner(this);
    bindValues(settings);
    return settings;
}

UCustomViewSettings* UCustomViewLayouts::getCurrentSettings() const { return view ? view->getSettings() : nullptr; }

void UCustomViewLayouts::selectLayout(UCustomLayoutItem* layout)
{
    if (!layout || !view)
        return;
    // Releasing the old settings or changing the view may drop other references to the layouts, so
    // one is held until the method returns.
    CmRef<UCustomViewLayouts> alive(this);
    UCustomViewSettings* current = view->getSettings();
    if (current && current->getName().compare(layout->getName(), kCaseDefault) == 0)
        return;
    if (current) {
        // The state is stored while the item views still exist, and the proxies are unbound before
        // the release, because the values they follow live inside the items of these settings.
        current->storeState();
        current->clearItemViews();
        current->detachView();
        bindValues(nullptr);
        current->decRef();
    }
    UIDescription* source = descriptionOf();
    UCustomViewSettings* next = source ? source->getCustomSettings(layout->getName().text()) : nullptr;
    if (next)
        next->setLayoutsOwner(this);
    view->replaceSettings(next, handler);
    bindValues(next);
    if (next && view->isAttached()) {
        // replaceSettings marked the state as pending, but a view that is already attached would
        // act on that only at another attachment, so the mark is cleared and the work done here. A
        // detached view keeps the mark.
        view->setRestorePending(false);
        next->restoreState();
        next->rebuild();
    }
}

UMenu* UCustomViewLayouts::buildLayoutMenu()
{
    auto menu = new UMenu(CmTranslation::translate("Layout"), UMenuItem::kFixedMnemonic);
    UCustomViewSettings* current = getCurrentSettings();
    int32 position = 0;
    CmLinkedListIterator it(&layouts);
    while (!it.done()) {
        auto item = static_cast<UCustomLayoutItem*>(it.next());
        if (UCommandMenuItem* entry = menu->addItem(item->getTitle().text(), position, this)) {
            entry->setFlag(UMenuItem::kFixedState, true);
            entry->setChecked(current && current->getName().compare(item->getName(), kCaseDefault) == 0);
        }
        // The position advances even when no entry was made, so a tag still matches the list
        // index: the third layout has tag 2, and getLayout(2) finds it.
        ++position;
    }
    return menu;
}

void UCustomViewLayouts::rememberLayout(const char* layoutName, FDefaultPool* pool)
{
    if (name.isEmpty())
        return;
    FDefaults* defaults = (pool ? pool : FDefaultPool::instance())->getDefaults(name.text(), 0, true);
    if (defaults)
        defaults->setString(kLayoutKey, layoutName ? layoutName : "");
}

void UCustomViewLayouts::setView(UExtCustomView* extView, UHandler* viewHandler)
{
    // The view is not retained and has to pass null here before it goes, as its destructor does.
    // The new handler is retained before the old one is released, so setting the same handler
    // again cannot destroy it.
    view = extView;
    if (viewHandler)
        viewHandler->retain();
    UHandler* old = handler;
    handler = viewHandler;
    if (old)
        old->releaseRef();
}

int32 UCustomViewLayouts::handleMessage(FMessage& message)
{
    if (!message.isNamed("MenuSelect"))
        return 0;
    // A tag outside the list makes getLayout return null, and selectLayout then does nothing; the
    // message still counts as handled.
    selectLayout(getLayout(int32(message.getInt("Tag"))));
    return 1;
}

bool UCustomViewLayouts::declaresItem(const char* itemName) const
{
    UIDescription* source = descriptionOf();
    UISkinElement* root = source ? source->getRoot() : nullptr;
    if (!root)
        return false;
    // The search covers the whole list, not just the current layout, so a value can be handed out
    // before the layout that has its item is shown.
    CmLinkedListIterator it(&layouts);
    while (!it.done()) {
        auto layout = static_cast<UCustomLayoutItem*>(it.next());
        UIElement* element =
            UIElement::findChild(root->getResources(), layout->getName().text(), UICustomSettingsElement::kType, false);
        if (element && UIElement::findChild(element, itemName, UICustomItemElement::kType, false))
            return true;
    }
    return false;
}

void UCustomViewLayouts::bindValues(UCustomViewSettings* settings)
{
    // Names in the list start with the prefix, since getObjectByName adds no others, so skipping
    // its length leaves the item name: customview.visible.mixer gives mixer.
    const size_t prefix = strlen(UExtCustomViewSettings::kVisiblePrefix);
    for (int32 i = 0; i < values.getCount(); ++i) {
        UValue* value = values.getValueAt(i);
        const char* valueName = values.getName(i);
        if (!value || !value->isTypeOf("UValueProxy") || !valueName)
            continue;
        // Stays null for null or plain settings, and the proxy then follows nothing.
        UValue* followed = nullptr;
        if (settings && settings->isExtended())
            followed = static_cast<UExtCustomViewSettings*>(settings)->getItemValue(valueName + prefix);
        static_cast<UValueProxy*>(value)->setFollowedValue(followed);
    }
}

CmObject* UCustomViewLayouts::getObjectByName(const char* objectName)
{
    if (CmObject* found = values.getObjectByName(objectName))
        return found;
    const char* prefix = UExtCustomViewSettings::kVisiblePrefix;
    const size_t length = strlen(prefix);
    if (objectName && strncmp(objectName, prefix, length) == 0 && declaresItem(objectName + length)) {
        // The proxy is made on the first request and found in the list afterwards, so its holders
        // keep one object while the followed value changes with the layout.
        UValueProxy* proxy = new UValueProxy();
        values.addNamed(proxy, objectName);
        UCustomViewSettings* settings = getCurrentSettings();
        if (settings && settings->isExtended())
            proxy->setFollowedValue(static_cast<UExtCustomViewSettings*>(settings)->getItemValue(objectName + length));
        return proxy;
    }
    return handler ? handler->getObjectByName(objectName) : nullptr;
}

bool UCustomViewLayouts::testCondition(const char* conditionName)
{
    // Without a controller, as before setView or after the view has gone, a condition counts as
    // false.
    return handler && handler->testCondition(conditionName);
}

UHandler* UCustomViewLayouts::getSubHandler(const char* subName)
{
    return handler ? handler->getSubHandler(subName) : nullptr;
}
