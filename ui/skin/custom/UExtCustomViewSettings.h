// The extended form of custom view settings: every item has a visibility value that skins bind by the
// name "customview.visible." + item name, item names count as conditions (true while the item is shown),
// items may carry commands of the settings' category that menus and keys fire, items belong to groups,
// and the view's window position is kept with the state.
#pragma once

#include "ui/skin/custom/UCustomViewSettings.h"
#include "ui/skin/model/UINameIndex.h"

class UCustomSettingsGroup;
class UExtCustomSettingsItem;
class UValue;

class UExtCustomViewSettings : public UCustomViewSettings
{
    CM_CLASS_UNREGISTERED(UExtCustomViewSettings, UCustomViewSettings)
public:
    static const char* const kVisiblePrefix;  // "customview.visible."
    static const char* const kWindowPosKey;   // "WindowPos"

    UExtCustomViewSettings(const char* name, const char* title, const char* category);
    // Groups copied as well; the copy is not registered with the command manager.
    UExtCustomViewSettings(const UExtCustomViewSettings& other);
    // Tells the dependants code 2, leaves the command manager and cancels the messages posted to it.
    ~UExtCustomViewSettings();

    // A user edit of a visibility value (tag 10000): an item's value posts "ShowItem" to the settings
    // (switched on only for an available item); a variant's value cannot be switched off by itself, and
    // switched to another variant posts "SetVariant".
    void update(CmObject* subject, int32 changeCode) override;
    // "Interpret"/"CanInterpret" of item commands, "ShowItem", "SetVariant", "MenuSelect" of the
    // "Customize View" menu; 1 done, 0 not handled, -1 failed.
    int32 handleMessage(FMessage& message) override;

    // With "commands" and a category: each item command becomes a command of the category with the item's
    // shortcut as a default key (bound unless another binding has it), and the settings handle the
    // commands. True.
    bool finishLoading() override;
    // The floating windows close (their items stay shown), then the views go and the items forget them.
    void clearItemViews() override;
    void detachView() override;
    // The window position is restored and stored with the state.
    void restoreState(FDefaultPool* pool = nullptr) override;
    [[nodiscard]] bool storeState(FDefaultPool* pool = nullptr) override;
    // Without groups the items in one row or column, built with the handler part; each item learns its
    // view. With groups nested group views (the top group's in the custom view), and the shown floating
    // items in their windows.
    void buildItemViews() override;
    // Nothing when the item already is as asked. A floating item opens or closes its window; without
    // groups the view is rebuilt; with groups the item's view goes into or out of its group in place,
    // and hiding an item hides the items whose conditions name it and no longer hold. The values follow.
    void setItemVisible(UCustomSettingsItem* item, bool show) override;
    // The first key bound to the item's command, its character upper-cased; false without commands.
    bool getItemKey(UCustomSettingsItem* item, UKeyCode& out) override;
    // Item values: 1 while shown with a view, enabled unless fixed or unavailable. Variant values: 1 for
    // the active variant.
    void updateItemValues() override;

    const CmCString& getCategory() const { return category; }
    // The settings take over the caller's reference.
    void addGroup(UCustomSettingsGroup* group);
    // The first group of the name (default case mode).
    UCustomSettingsGroup* findGroup(const char* groupName) const;
    int32 countGroups() const { return groups.getCount(); }
    // The item's (or variant's) visibility value targeted at the settings with tag 10000; null for no item
    // of the name. No reference is added.
    UValue* getItemValue(const char* itemName);
    // The group an item belongs to: its group's, the top group for an empty name; null for none.
    UCustomSettingsGroup* groupOf(UExtCustomSettingsItem* item) const;

    //--- Floating items
    // Shows the item in a window of its own (its template built for a floating item controller, under
    // the settings name "<settings>\<item>\Floating") or closes that window.
    void setItemFloating(UExtCustomSettingsItem* item, bool show);
    // Closes the window of every floating item that has one; the items stay shown.
    void closeFloatingWindows();

protected:
    // "customview.visible." + an item name: the item's value. Other names reach the next handler.
    CmObject* handlerObjectByName(const char* objectName) override;
    // An item's name: whether it is shown. Other names reach the next handler.
    bool handlerCondition(const char* conditionName) override;
    // "Before Close" of a floating item's window: the item is hidden and forgets its view; then the next
    // handler.
    int32 handlerMessage(FMessage& message) override;

private:
    UExtCustomViewSettings& operator=(const UExtCustomViewSettings&) = delete;

    // The item whose visibility value is the subject; in the variants when asked.
    UExtCustomSettingsItem* findByValue(const CmObject* value, bool inVariants, int32& index) const;
    void post(FMessage* message);
    // Every item forgets its view.
    void forgetItemViews();
    void buildGroups();
    // The grouped change of setItemVisible.
    void showInGroup(UExtCustomSettingsItem* item);
    void hideInGroup(UExtCustomSettingsItem* item);

    CmCString category;
    // Appends the group and finds it by its name from now on.
    void appendGroup(UCustomSettingsGroup* group);

    CmLinkedList groups; // owning, in declaration order
    UINameIndex groupsByName; // the groups by name beside the list: each item finds its group in one lookup
    bool handlesCommands; // registered with the command manager
    UCustomSettingsGroup* topGroup; // while groups are built, one of groups
    bool closingFloating; // the floating windows close for a rebuild: their items stay shown
};
