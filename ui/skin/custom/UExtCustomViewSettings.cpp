/*
 * Shows, hides, floats and stores the items of a custom view that can be arranged in groups.
 * Changes of visibility values are posted as messages, commands arrive as messages too, and both
 * end in `setItemVisible`, which opens or closes a window, changes one group view or rebuilds
 * everything. An item's hidden mark, its view pointer and its value must agree: marks and views
 * are changed first, then `updateItemValues` derives the values from them. Closing a floating
 * window completes in `handlerMessage`, not where the close was asked for.
 */
#include "ui/skin/custom/UExtCustomViewSettings.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/UApplication.h"
#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowUpdateLock.h"
#include "ui/skin/custom/UCustomGroupView.h"
#include "ui/skin/custom/UCustomSettingsItem.h"
#include "ui/skin/custom/UFloatingItemController.h"
#include "ui/views/layout/UView.h"

#include <cctype>
#include <memory>
#include <cstring>

namespace uextcustomviewsettings_detail {

// Visits the extended items of the list in order until the visitor answers true; answers the item it
// stopped at, or null.
template <class Visit> UExtCustomSettingsItem* eachItem(const CmLinkedList& list, Visit visit)
{
    // A visitor that answers false throughout turns this into a plain loop, which is how many
    // callers use it. Items of other types are skipped before the visitor sees them, so counters
    // kept in a visitor count extended items only.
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
    : UCustomViewSettings(name, title), category(category ? category : ""), handlesCommands(false), topGroup(nullptr),
      closingFloating(false)
{
    groups.setOwnership(CmContainer::kOwnsElements);
}

// The copy gets its own clones of the groups. It is not yet a command handler, and its top group
// stays null until `buildGroups` finds it among the clones.
UExtCustomViewSettings::UExtCustomViewSettings(const UExtCustomViewSettings& other)
    : UCustomViewSettings(other), category(other.category), handlesCommands(false), topGroup(nullptr),
      closingFloating(false)
{
    groups.setOwnership(CmContainer::kOwnsElements);
    CmLinkedListIterator it(&other.groups);
    // Going through `appendGroup` also fills the copy's name index with the clones rather than the
    // groups of the other object.
    while (!it.done())
        if (CmObject* copy = it.next()->clone())
            appendGroup(static_cast<UCustomSettingsGroup*>(copy));
}

UExtCustomViewSettings::~UExtCustomViewSettings()
{
    // Signalled first, while the groups are still there for whoever reacts.
    CmObject::signal(2);
    if (handlesCommands)
        if (GCommandManager* manager = GCommandManager::getInstance())
            manager->removeHandler(this);
    // Posted messages name this object as their receiver, so those still waiting must not be
    // delivered after it is gone.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(this);
    if (FDependencies* manager = FDependencies::instance())
        manager->removeDependent(this, nullptr);
    groups.removeAll();
}

// Takes over the caller's reference to the message. Without a messenger the message is released
// here and the change it carried is dropped.
void UExtCustomViewSettings::post(FMessage* message)
{
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(this, message, false);
    else
        message->decRef();
}

// Finds the item by the address of the value embedded in it. On a match `index` is its place among
// the extended items; without one it is left at the last place counted, such as 2 for three items,
// so callers must test the returned item and not the index.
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
    // Values with another tag end here and do not reach the base class.
    if (value->getTag() != UExtCustomSettingsItem::kVisibilityTag)
        return;
    int32 index = 0;
    if (UExtCustomSettingsItem* item = findByValue(value, false, index)) {
        // Turning an item off is let through without a condition; turning it on needs the item to
        // be available.
        if (value->getValue() == 0 || isItemAvailable(item)) {
            // Posted rather than done at once, because showing or hiding can rebuild the views
            // while the value is still reporting its change.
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
            // Posted for the same reason: a new variant rebuilds the views.
            FMessage* message = new FMessage("SetVariant");
            message->setInt("Variant", index);
            post(message);
        }
        return;
    }
    UCustomViewSettings::update(subject, changeCode);
}

// Answers -1 when the object a message needs is missing or of the wrong type, and 0 when the
// message is not for this object. "SetVariant" answers 0 as well, although it has been carried
// out.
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
            // Items without a command are passed over, so an action with an empty name cannot
            // match them.
            return !candidate->getCommand().isEmpty() &&
                   candidate->getCommand().compare(action->getName(), kCaseDefault) == 0;
        });
        if (!item)
            return 0;
        const bool shown = item->getVisibilityValue().getValue() == 1;
        // A shown item can be hidden even when its condition no longer holds; a hidden one needs
        // to be available.
        const bool usable = shown || isItemAvailable(item);
        if (message.isNamed("CanInterpret"))
            return usable ? 1 : 0;
        if (usable)
            setItemVisible(item, !shown);
        // The command belongs to an item here, so it counts as handled even if the item could not
        // be shown.
        return 1;
    }
    if (message.isNamed("ShowItem")) {
        CmObject* object = message.getObject("Item");
        if (!object || !object->isTypeOf("UExtCustomSettingsItem"))
            return -1;
        auto item = static_cast<UExtCustomSettingsItem*>(object);
        // The wish is read from the value on delivery, not stored in the message. If a value goes
        // on and off again before delivery, both messages read 0 and the item ends hidden.
        setItemVisible(item, item->getVisibilityValue().getValue() != 0);
        return 1;
    }
    if (message.isNamed("SetVariant")) {
        variantIndex = int16(message.getInt("Variant"));
        rebuild();
        return 0;
    }
    if (message.isNamed("MenuSelect")) {
        CmObject* object = message.getObject("MenuItem");
        if (!object || !object->isTypeOf("UMenuItem"))
            return 0;
        onMenuItem(static_cast<UMenuItem*>(object));
        return 1;
    }
    return 0;
}

// Registers the commands of the items and then this object as their handler. Needs the `kCommands`
// flag, a category and a command manager; lacking one of them is no failure, and loading still
// succeeds.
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
        // A shortcut already among the default keys is not added again, so loading settings with
        // the same command twice does not pile up bindings.
        for (int32 i = 0; i < registered->getDefaultKeyCount() && !known; ++i)
            known = registered->getDefaultKey(i).isEqual(item->getShortcut());
        if (!known) {
            registered->addDefaultKey(item->getShortcut());
            manager->addKeyCommand(category.text(), command, item->getShortcut());
        }
        return false;
    });
    // Added as handler once, however often loading finishes; the destructor reads the same flag to
    // decide whether to remove it.
    if (anyCommand && !handlesCommands) {
        manager->addHandler(this);
        handlesCommands = true;
    }
    return true;
}

void UExtCustomViewSettings::clearItemViews()
{
    // Closed before the base class clears the rest, as the windows are found through the view
    // pointers of the items.
    closeFloatingWindows();
    UCustomViewSettings::clearItemViews();
    // Children still in the view mean that the items' view pointers are still in use, so they are
    // kept.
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
    // The window position is stored under the settings' name, so without a name or a window the
    // base class's part is all there is.
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window || name.isEmpty())
        return;
    FDefaults* defaults = poolOf(pool)->getDefaults(name.text(), 0, false);
    // The group holds the point; a place no window can have is refused.
    auto position = static_cast<UPoint*>(defaults ? defaults->readObject(kWindowPosKey, "UPoint") : nullptr);
    if (!position)
        return;
    if (!UDesktop::isPossibleWindowPlace(position->h, position->v)) {
        defaults->refuse(kWindowPosKey);
        return;
    }
    window->setPosition(*position);
    // Done after placing, since a possible position may still lie off the monitors present now.
    UDesktop::moveWindowOntoMonitor(window);
}

bool UExtCustomViewSettings::storeState(FDefaultPool* pool)
{
    const bool stored = UCustomViewSettings::storeState(pool);
    UWindow* window = view ? view->getWindow() : nullptr;
    if (!window || name.isEmpty())
        return stored;
    // A position kept in another form than a point is left as it is.
    FDefaults* defaults = poolOf(pool)->getDefaults(name.text(), 0, true);
    // The first look finds an entry of whatever form, the second only a point; the first without
    // the second means another form.
    if (!defaults || (defaults->getValues().find(kWindowPosKey) && !defaults->getObject(kWindowPosKey, "UPoint")))
        return false;
    UPoint* position = new UPoint();
    window->getPosition(*position);
    // On success the defaults take over the reference to the point; on failure it is still ours to
    // release.
    if (!defaults->setObject(kWindowPosKey, position)) {
        position->decRef();
        return false;
    }
    return stored;
}

void UExtCustomViewSettings::detachView()
{
    forgetItemViews();
    UCustomViewSettings::detachView();
}

void UExtCustomViewSettings::buildItemViews()
{
    // Cleared first, because `updateItemValues` counts an item with a view as shown and a pointer
    // from the last build would pass for one.
    forgetItemViews();
    if (groups.getCount() > 0) {
        buildGroups();
        return;
    }
    layOutItems(&handlerPart, true);
    updateItemValues();
}

// An item without a group name belongs to the top group, which is null until `buildGroups` has
// run. A name that no group has gives null.
UCustomSettingsGroup* UExtCustomViewSettings::groupOf(UExtCustomSettingsItem* item) const
{
    if (!item)
        return nullptr;
    if (item->getGroupName().isEmpty())
        return topGroup;
    return findGroup(item->getGroupName().text());
}

// Works in a fixed order: views for the groups, items into them, groups into each other, and last
// the top group into the custom view. Each step reaches the views through the groups, so the first
// must be complete before the next begins.
void UExtCustomViewSettings::buildGroups()
{
    if (!view)
        return;
    CmRef<UExtCustomViewSettings> alive(this);
    const bool separators = (flags & kSeparators) != 0;
    topGroup = nullptr;
    CmLinkedListIterator groupIt(&groups);
    while (!groupIt.done()) {
        auto group = static_cast<UCustomSettingsGroup*>(groupIt.next());
        auto groupView = new UCustomGroupView(group, separators);
        groupView->setAttach(int32(group->getAttach()));
        if (group->getParentName().isEmpty())
            topGroup = group; // the last group without a parent is the top
    }
    // Reached when every group names a parent. The root made here joins the group list without a
    // parent name, so the next build finds it as the top and makes no second one.
    if (!topGroup) {
        auto root = new UCustomSettingsGroup("root", "", 0, 0);
        appendGroup(root);
        auto rootView = new UCustomGroupView(root, separators);
        rootView->setAttach(UView::kAttachAll);
        topGroup = root;
    }
    // The items of each group in display order; a floating item shows in its window, not in the group.
    uecvs::eachItem(items, [this](UExtCustomSettingsItem* item) {
        UCustomSettingsGroup* group = groupOf(item);
        UCustomGroupView* groupView = group ? static_cast<UCustomGroupView*>(group->getView()) : nullptr;
        // An item naming an unknown group gets no view, and its value therefore reads 0 even when
        // it is not marked hidden.
        if (!groupView) {
            item->setView(nullptr);
            return false;
        }
        if (!item->isHidden() && !item->isFloating())
            item->setView(createItemView(item, &handlerPart));
        // Hidden and floating items are handed over too, though without a view made here, so the
        // group is given its items in their full order.
        groupView->addItemView(item);
        return false;
    });
    auto topView = static_cast<UCustomGroupView*>(topGroup->getView());
    // Nested groups: into their parent's view, else into the top group's.
    CmLinkedListIterator nestIt(&groups);
    // A separate pass, since a group may be listed before its parent. An unknown parent, or a
    // group naming itself, falls back to the top group.
    while (!nestIt.done()) {
        auto group = static_cast<UCustomSettingsGroup*>(nestIt.next());
        UView* groupView = group->getView();
        if (!groupView || group == topGroup)
            continue;
        UCustomSettingsGroup* parentGroup = group->getParentName().isEmpty() ? nullptr : findGroup(group->getParentName().text());
        UView* parentView = parentGroup && parentGroup != group ? parentGroup->getView() : nullptr;
        (parentView ? parentView : topView)->addView(groupView);
    }
    UWindow* window = view->getWindow();
    // Left before the resizing below, which fits the window to the new content.
    if (window && window->isMaximized())
        window->setMaximized(false);
    view->addView(topView);
    const URect& top = topView->getFrame();
    // Passes on the difference in size, which may be negative: a top group 800 wide in a view 600
    // wide asks for 200 more.
    UCustomGroupView::growViewChain(view, top.getWidth() - view->getFrame().getWidth(),
                                    top.getHeight() - view->getFrame().getHeight());
    topView->updateSizeLimits();
    uecvs::eachItem(items, [this](UExtCustomSettingsItem* item) {
        if (item->isFloating() && !item->isHidden()) {
            // `setItemVisible` does nothing for an item already marked shown, so the mark is
            // turned first. If the window cannot be opened, the item stays hidden.
            item->setHidden(true);
            setItemVisible(item, true);
        }
        return false;
    });
    updateItemValues();
}

// Picks one of three ways: a floating item opens or closes its window, an item in a built group
// view is changed in place, and otherwise the mark is set and everything is rebuilt.
void UExtCustomViewSettings::setItemVisible(UCustomSettingsItem* baseItem, bool show)
{
    // Stops when the mark already agrees: with `show` true and the item not hidden, both sides are
    // false. A repeated "ShowItem" message thus ends here.
    if (!baseItem || baseItem->isHidden() == !show || !baseItem->isTypeOf("UExtCustomSettingsItem"))
        return;
    auto item = static_cast<UExtCustomSettingsItem*>(baseItem);
    CmRef<UExtCustomViewSettings> alive(this);
    if (item->isFloating()) {
        setItemFloating(item, show);
        return;
    }
    // The first child tells whether the group views are in place; without them there is nothing to
    // insert into or remove from.
    if (groups.getCount() == 0 || !view || view->countChildren() == 0 ||
        !view->getFirstChild()->isTypeOf("UCustomGroupView")) {
        item->setHidden(!show);
        rebuild();
        updateItemValues();
        return;
    }
    {
        UWindow* window = view->getWindow();
        std::unique_ptr<UWindowUpdateLock> lock(window ? new UWindowUpdateLock(window) : nullptr);
        if (show)
            showInGroup(item);
        else
            hideInGroup(item);
        // Released before the redraw, which the lock would otherwise hold back.
        lock.reset();
        if (window) {
            window->invalidate();
            window->redraw(false);
        }
    }
    updateItemValues();
}

void UExtCustomViewSettings::showInGroup(UExtCustomSettingsItem* item)
{
    UCustomSettingsGroup* group = groupOf(item);
    auto groupView = group ? static_cast<UCustomGroupView*>(group->getView()) : nullptr;
    // With no view for the group the item is merely marked shown, and a later build can place it.
    if (!groupView) {
        item->setHidden(false);
        return;
    }
    // The place is the number of shown items of the same group that come earlier in the list. With
    // A shown, B hidden and C shown before D, D goes to place 2. An item without a group name
    // keeps place 0.
    int32 place = 0;
    if (!item->getGroupName().isEmpty())
        uecvs::eachItem(items, [&](UExtCustomSettingsItem* other) {
            if (other == item)
                return true;
            if (!other->isHidden() && !other->isFloating() && other->getView() &&
                other->getGroupName().compare(item->getGroupName(), kCaseDefault) == 0)
                ++place;
            return false;
        });
    item->setView(createItemView(item, &handlerPart));
    groupView->insertItem(item, place);
    item->setHidden(false);
}

// Hides the item and then, by calling itself, the items that depend on it. Each one is marked
// hidden before its followers are looked at and hidden ones are skipped, so two items naming each
// other do not loop.
void UExtCustomViewSettings::hideInGroup(UExtCustomSettingsItem* item)
{
    UCustomSettingsGroup* group = groupOf(item);
    if (auto groupView = group ? static_cast<UCustomGroupView*>(group->getView()) : nullptr)
        groupView->removeItem(item);
    else if (UView* itemView = item->getView()) {
        // Without a group view the item's view is taken from its parent here, and released only if
        // the parent really gave it up.
        if (UView* parentView = itemView->getParent())
            if (parentView->removeView(itemView))
                itemView->decRef();
        item->setView(nullptr);
    }
    // Must come before the search below: `handlerCondition` answers from this mark, so conditions
    // see the item as gone.
    item->setHidden(true);
    // Items whose conditions name the hidden item and no longer hold follow it.
    const CmCString hiddenName(item->getName());
    // The text search is a rough first sieve: "Mix" is also found in a condition on "Mixer".
    // `isItemAvailable` then decides, so such a chance match does not hide an item whose condition
    // still holds.
    uecvs::eachItem(items, [&](UExtCustomSettingsItem* other) {
        if (other != item && !other->isHidden() && !other->isFloating() &&
            strstr(other->getCondition().text(), hiddenName.text()) && !isItemAvailable(other))
            hideInGroup(other);
        return false;
    });
}

// Opens or closes the window of a floating item. The mark and the view pointer are set here only
// after a successful opening.
void UExtCustomViewSettings::setItemFloating(UExtCustomSettingsItem* item, bool show)
{
    if (!item)
        return;
    CmRef<UExtCustomViewSettings> alive(this);
    if (!show) {
        UView* itemView = item->getView();
        // Closing sends "Before Close" to `handlerMessage`, which marks the item hidden and drops
        // its view pointer. An item without a window is left as it is.
        if (UWindow* window = itemView ? itemView->getWindow() : nullptr)
            window->close();
        return;
    }
    auto controller = CmRef<UFloatingItemController>::adopt(new UFloatingItemController(this));
    auto made = CmRef<UView>::adopt(createItemView(item, controller.get()));
    // Only a `UBaseView` can become a window; with another view, or none, the item stays hidden
    // and both local references are dropped.
    if (!made || !made->isTypeOf("UBaseView"))
        return;
    auto floating = static_cast<UBaseView*>(made.get());
    floating->setController(controller.get());
    // Gives each floating window a settings name of its own: settings "Main" with item "Tuner"
    // give "Main\Tuner\Floating".
    CmCString settingsName(name);
    settingsName.append('\\');
    settingsName.append(item->getName());
    settingsName.append("\\Floating");
    floating->setSettingsName(settingsName.text());
    uint32 style = floating->getWindowStyle();
    // A view without a style gets 0xD2. Bit 0x1 brings 0x1000 with it and 0x2000 is added in
    // either case, so 0xD2 becomes 0x20D2 and 0x1 becomes 0x3001.
    if (style == 0)
        style = 0xD2;
    if (style & 0x1)
        style |= 0x1000;
    floating->setWindowStyle(style | 0x2000);
    if (floating->getTitle().isEmpty()) {
        UApplication* application = UApplication::getInstance();
        CmCString title(application ? application->getName() : CmCString());
        if (!item->getTitle().isEmpty()) {
            title.append(" - ");
            title.append(item->getTitle());
        }
        floating->setTitle(title.text());
    }
    const URect& frame = floating->getFrame();
    // A frame at 0, 0 counts as having no place of its own, and the window is centred instead.
    const bool centred = frame.left == 0 && frame.top == 0;
    if (!centred)
        floating->setPosition(UPoint(frame.left, frame.top));
    // On failure the item keeps its hidden mark and gets no view pointer.
    if (!floating->setWindowState(UBaseView::kStoredKind, centred, true))
        return;
    item->setHidden(false);
    item->setView(floating);
    updateItemValues();
}

// Closes the windows without changing what the user chose: while `closingFloating` is set,
// `handlerMessage` leaves the hidden marks alone, so `buildGroups` can open the same windows
// again.
void UExtCustomViewSettings::closeFloatingWindows()
{
    CmRef<UExtCustomViewSettings> alive(this);
    // The earlier value is put back at the end, so a nested call does not clear the flag for the
    // outer one.
    const bool was = closingFloating;
    closingFloating = true;
    uecvs::eachItem(items, [](UExtCustomSettingsItem* item) {
        UView* itemView = item->isFloating() ? item->getView() : nullptr;
        if (UWindow* window = itemView ? itemView->getWindow() : nullptr)
            window->close();
        return false;
    });
    closingFloating = was;
}

int32 UExtCustomViewSettings::handlerMessage(FMessage& message)
{
    if (message.isNamed("Before Close")) {
        CmObject* object = message.getObject("Window");
        UExtCustomSettingsItem* closing = object ? uecvs::eachItem(items, [object](UExtCustomSettingsItem* item) {
            // Matched by the window itself, as the message names no item.
            return item->isFloating() && item->getView() && item->getView()->getWindow() == object;
        }) : nullptr;
        if (closing) {
            if (!closingFloating)
                closing->setHidden(true);
            // Dropped in both cases, because the view goes away with its window.
            closing->setView(nullptr);
            updateItemValues();
        }
    }
    return UCustomViewSettings::handlerMessage(message);
}

// Gives the first key bound to the item's command. `out` is written only when the answer is true.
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
    // Letters are given in upper case. The cast matters, since `toupper` is undefined for negative
    // values of a signed char.
    out.character = char(toupper(static_cast<unsigned char>(out.character)));
    return true;
}

void UExtCustomViewSettings::updateItemValues()
{
    uecvs::eachItem(items, [this](UExtCustomSettingsItem* item) {
        UValue& value = item->getVisibilityValue();
        // Needs both the mark and a view: an item marked shown that no group could place reads 0.
        value.setValue(!item->isHidden() && item->getView() ? 1 : 0);
        value.setEnabled(!item->isFixed() && isItemAvailable(item));
        return false;
    });
    int32 index = 0;
    uecvs::eachItem(variants, [&](UExtCustomSettingsItem* variant) {
        // At most one variant reads 1: with `variantIndex` 1 and three variants the values become
        // 0, 1, 0, and with -1 they are all 0.
        variant->getVisibilityValue().setValue(index++ == variantIndex ? 1 : 0);
        return false;
    });
}

void UExtCustomViewSettings::addGroup(UCustomSettingsGroup* group)
{
    if (group)
        appendGroup(group);
}

// The one way into the group list, which owns the group from then on. It keeps the list and the
// name index in step; a group appended past it could not be found by `findGroup`.
void UExtCustomViewSettings::appendGroup(UCustomSettingsGroup* group)
{
    groups.append(group);
    groupsByName.add(group->getName().text(), group);
}

UCustomSettingsGroup* UExtCustomViewSettings::findGroup(const char* groupName) const
{
    return static_cast<UCustomSettingsGroup*>(groupsByName.find(groupName));
}

UValue* UExtCustomViewSettings::getItemValue(const char* itemName)
{
    UCustomSettingsItem* item = findItem(itemName);
    if (!item || !item->isTypeOf("UExtCustomSettingsItem"))
        return nullptr;
    UValue& value = static_cast<UExtCustomSettingsItem*>(item)->getVisibilityValue();
    // Sets the target on each request, so changes arrive at `update` with the tag it filters on.
    value.setTarget(this, UExtCustomSettingsItem::kVisibilityTag, false);
    return &value;
}

CmObject* UExtCustomViewSettings::handlerObjectByName(const char* objectName)
{
    // The rest after the prefix is the item's name: "customview.visible.Mixer" gives the value of
    // "Mixer". An unknown item falls through to the base class.
    const size_t prefix = strlen(kVisiblePrefix);
    if (objectName && strncmp(objectName, kVisiblePrefix, prefix) == 0)
        if (UValue* value = getItemValue(objectName + prefix))
            return value;
    return UCustomViewSettings::handlerObjectByName(objectName);
}

// Lets an item's name serve as a condition that holds while the item is not marked hidden, whether
// or not it has a view. Item names win over conditions of the same name in the base class.
bool UExtCustomViewSettings::handlerCondition(const char* conditionName)
{
    if (UCustomSettingsItem* item = findItem(conditionName))
        return !item->isHidden();
    return UCustomViewSettings::handlerCondition(conditionName);
}
