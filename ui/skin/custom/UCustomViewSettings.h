// The model behind a user-customisable view: the skin templates ("items") the view may show in their
// display order, which of them the user hid, the alternative whole-view templates ("variants") and which
// of them is active. The state is kept in the settings store (group named like the settings, key "Setup")
// and in presets. The handler part answers the skin builder for the view's controller (the next handler)
// and passes on what it does not answer itself.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/skin/model/UINameIndex.h"

class FAttributes;
class FDefaultPool;
class UCustomSettingsItem;
class UKeyCode;
class UMenu;
class UMenuItem;
class UPoint;
class UView;
struct URowColumnLayout;

class UCustomViewSettings : public CmObject
{
    CM_CLASS_UNREGISTERED(UCustomViewSettings, CmObject)
public:
    // The style words of a "customsettings" element.
    enum Flags : uint16 {
        kGrouping = 0x1,   // kept, read by nothing
        kReorder = 0x2,    // kept, read by nothing
        kSizeWindow = 0x4, // after a rebuild the view's window fits its content
        kExtended = 0x8,
        kNoMenu = 0x10,
        kVertical = 0x20,
        kCommands = 0x80,
        kDefault = 0x100,
        kSeparators = 0x200
    };
    static const char* const kStateKey;  // "Setup"
    static const char* const kResetState; // the message "Reset State"

    UCustomViewSettings(const char* name, const char* title);
    // Items, variants and every field; views and handlers are shared as they are.
    UCustomViewSettings(const UCustomViewSettings& other);
    ~UCustomViewSettings();

    //--- Slots after those of CmObject
    // After the skin filled the settings; true.
    virtual bool finishLoading();
    // An empty condition holds; else the condition evaluated by the skin manager with the handler part.
    virtual bool isItemAvailable(UCustomSettingsItem* item);
    // Tells the next handler "Reset State" (the view as "Parent", the names of the items not hidden as
    // "Visible Items") and empties the view; only with a skin manager, a view and a next handler.
    virtual void clearItemViews();
    // The "Setup" state of the settings store's group named like the settings (the process-wide store when
    // none is given). A state that cannot be read changes nothing and is never overwritten by storeState.
    virtual void restoreState(FDefaultPool* pool = nullptr);
    // A new "Setup" state (the items' state and "Variant"); false, storing nothing, without a name, while
    // the stored state is one that could not be read, or when the state cannot be made or kept.
    [[nodiscard]] virtual bool storeState(FDefaultPool* pool = nullptr);
    // Adds the view of each shown and available item to the view, the next to the right of (with
    // "vertical": below) the views placed so far.
    virtual void buildItemViews();
    // Sets or clears the hidden mark, then rebuilds.
    virtual void setItemVisible(UCustomSettingsItem* item, bool show);
    // The key the menus show beside an item; none here.
    virtual bool getItemKey(UCustomSettingsItem* item, UKeyCode& out);
    // The skin template named like the item built with the handler as controller, else its alternative;
    // null for neither. One reference for the caller.
    virtual UView* createItemView(UCustomSettingsItem* item, UHandler* handler);
    virtual void updateItemValues();

    //--- Filling
    // The settings take over the caller's reference. An item's order is the number of items before it.
    void addItem(UCustomSettingsItem* item);
    void addVariant(UCustomSettingsItem* item);

    //--- Items and state
    // The first item, then the first variant, of the name (default case mode).
    UCustomSettingsItem* findItem(const char* itemName) const;
    // Clears every hidden mark, then rebuilds.
    void showAll();
    // Each listed item other than the anchor moves right before (after) the anchor, in list order. The
    // items listed must be items of these settings.
    void moveItemsBefore(UCustomSettingsItem* anchor, const CmContainer& list);
    void moveItemsAfter(UCustomSettingsItem* anchor, const CmContainer& list);
    // Empties the view and builds the items or the active variant anew; nothing without a view.
    void rebuild();
    // One member per item (not per variant) named like it: "Hidden" 1 for a hidden item, "Order" its
    // position. True.
    bool storeItems(FAttributes& attributes);
    // The hidden marks of the items the attributes name (fixed items are never hidden); the stored order
    // only when it places every item in a slot of its own. The variant index becomes -1. False, changing
    // nothing, for an item member that is no attribute set or a number of the wrong kind.
    bool restoreItems(FAttributes& attributes);

    //--- Presets
    // A new attribute set with the items' state (the caller owns it); null when storing fails.
    FAttributes* makePresetData(CmObject* object);
    // The items take the preset's state; then rebuild and signal 1. False for data that is no attribute
    // set or is refused.
    bool applyPresetData(CmObject* object, CmObject* data);

    //--- The "Customize View" menu
    // Tags of its entries: item i has tag i + 1 (counted over all items); then these.
    enum MenuTag : int32 {
        kLastItemTag = 1000,
        kShowAllTag = 1001,
        kFirstVariantTag = 1002,
        kLastVariantTag = 2000,
        kDefaultTag = 2001,
        kFirstPresetTag = 2002,
        kLastPresetTag = 2022,
        kSetupTag = 2023
    };
    static const char* const kSetupTemplate; // "CustomViewSetup"
    // A new menu (the caller's): the items that are not fixed (checked while shown and no variant is
    // active, enabled while available, with their keys), "Show All" (enabled while something is hidden or
    // a variant is active) and "Default", the variants (the active one checked), the presets of the list
    // named like the settings (at most 21) and "Setup..." when the skin has the setup template.
    UMenu* buildContextMenu();
    // Pops the menu up at the screen point and acts on the chosen entry; only with a view and a next
    // handler.
    bool showContextMenu(const UPoint& screen);
    // Acts on a chosen entry by its tag.
    void onMenuItem(UMenuItem* item);

    //--- The view
    // The view that shows the settings records itself, its layout record and its controller (which the
    // settings retain as their next handler, releasing the one before).
    void attachView(UView* view, UHandler* handler, URowColumnLayout* layout);
    // The view goes: the settings forget it and its layout record.
    virtual void detachView();
    UView* getView() const { return view; }
    URowColumnLayout* getLayoutRecord() const { return layoutRecord; }
    UHandler* getNextHandler() const { return nextHandler; }
    // The settings as a controller: their own answers first, then the next handler.
    UHandler* getHandler() { return &handlerPart; }

    const CmCString& getName() const { return name; }
    const CmCString& getTitle() const { return title; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool isExtended() const { return (flags & kExtended) != 0; }
    // -1: no variant, the items are shown.
    int16 getVariantIndex() const { return variantIndex; }
    void setVariantIndex(int16 index) { variantIndex = index; }
    int32 countItems() const { return items.getCount(); }
    UCustomSettingsItem* getItem(int32 index) const;
    int32 countVariants() const { return variants.getCount(); }
    UCustomSettingsItem* getVariant(int32 index) const;
    const CmLinkedList& getItems() const { return items; }
    const CmLinkedList& getVariants() const { return variants; }
    // The layouts object that made the settings (not owned).
    CmObject* getLayoutsOwner() const { return layoutsOwner; }
    void setLayoutsOwner(CmObject* owner) { layoutsOwner = owner; }
    // The stored state could not be read: storeState leaves it alone.
    bool isStoredStateUnreadable() const { return storedUnreadable; }

protected:
    // What the handler part answers before it asks the next handler.
    virtual CmObject* handlerObjectByName(const char* objectName);
    virtual bool handlerCondition(const char* conditionName);
    virtual int32 handlerMessage(FMessage& message);

    FDefaultPool* poolOf(FDefaultPool* pool) const;
    // The plain arrangement of buildItemViews with the views made for the handler; with recordViews each
    // extended item learns its view.
    void layOutItems(UHandler* handler, bool recordViews);
    // Takes the items out of the list without destroying them.
    void moveItems(UCustomSettingsItem* anchor, const CmContainer& list, bool after);

    class HandlerPart : public UHandlerForwarder
    {
    public:
        explicit HandlerPart(UCustomViewSettings* owner) : owner(owner) {}
        // The settings' own reference count.
        void retain() override;
        void releaseRef() override;
        CmObject* asObject() override;
        int32 handleMessage(FMessage& message) override;
        CmObject* getObjectByName(const char* name) override;
        bool testCondition(const char* name) override;

    private:
        UCustomViewSettings* owner;
    };

    HandlerPart handlerPart;
    UHandler* nextHandler; // retained
    CmObject* layoutsOwner;
    CmLinkedList items;    // owning, in display order
    CmLinkedList variants; // owning
    CmCString name;
    CmCString title;
    uint16 flags;
    int16 variantIndex;
    UView* view;                     // not owned
    URowColumnLayout* layoutRecord;  // not owned
    bool storedUnreadable;
    // The items, then the variants, by name as they stand in the lists: made at the first lookup after a
    // change of the lists, so each lookup of a build is one step of an index, not a walk.
    mutable UINameIndex itemsByName;
    mutable bool itemsIndexed = false;

private:
    UCustomViewSettings& operator=(const UCustomViewSettings&) = delete;
};
