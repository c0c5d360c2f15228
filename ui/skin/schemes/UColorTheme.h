// Colour themes: named sets of colours, each under a text id. Items whose id is "scheme." and a colour key
// recolour the default scheme; other ids tint the skin's theme bitmaps. A theme keeps its state in the
// settings store under the group "UColorTheme\<name>", key "State", and its presets in the preset list
// "<name>ColorTheme".
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmNameIndex.h"

class FDefaultPool;
class FPresetList;
class UColor;

class UColorTheme;

// One theme colour: an id and three channels, 0 (none) to 1 (full); a new item is black.
class UColorThemeItem : public CmObject
{
    CM_CLASS_UNREGISTERED(UColorThemeItem, CmObject)
public:
    explicit UColorThemeItem(const char* id = nullptr);
    UColorThemeItem(const UColorThemeItem& other);
    ~UColorThemeItem() {}

    const CmCString& getID() const { return id; }
    // The theme that holds the item finds it under the new id from now on.
    void setID(const char* text);
    float getRed() const { return red; }
    float getGreen() const { return green; }
    float getBlue() const { return blue; }
    void setChannels(float r, float g, float b);

    // An RGB colour whose 16-bit channels are the channel bytes times 256.
    void getColor(UColor& out) const;
    // Each channel becomes the high byte of the colour's channel divided by 255.
    void setColor(const UColor& color);

    // A channel as a byte: below 0 or not a number 0, above 1 255, else trunc(value * 255).
    static uint8 channelByte(float value);

    // "id", "red", "green", "blue".
    bool storeAttributes(FAttributes& attributes) override;
    // Takes the id when it is a text and each channel that reads as a finite number; what is missing or
    // unreadable stays as it was.
    bool restoreAttributes(FAttributes& attributes) override;

private:
    friend class UColorTheme;

    CmCString id;
    float red;
    float green;
    float blue;
    UColorTheme* theme = nullptr; // the theme that holds it, which files it under its id
    uint32 order = 0;             // its place among the theme's items: later items have larger ones
};

class UColorTheme : public CmObject
{
    CM_CLASS_UNREGISTERED(UColorTheme, CmObject)
public:
    explicit UColorTheme(const char* name = nullptr);
    // The name and copies of the items.
    UColorTheme(const UColorTheme& other);
    ~UColorTheme();

    const CmCString& getName() const { return name; }
    int32 countItems() const { return items.getCount(); }
    // The items in creation order, for walks over all of them.
    const CmArray& getItems() const { return items; }
    // Null outside 0 .. count - 1.
    UColorThemeItem* getItem(int32 index) const;
    // The first item of the id (default case mode); none: with create a new black item is appended, else null.
    // Only the items whose ids equal it without regard to ASCII case are compared.
    UColorThemeItem* findItem(const char* id, bool create);
    // Removes and releases the item; false when it is not one of the theme's.
    bool removeItem(UColorThemeItem* item);

    // The settings group of the theme's state: "UColorTheme\" and the name.
    void getSettingsGroup(CmCString& out) const;
    // Reads the stored state of the settings store (the process-wide one when none is given). A stored
    // state that cannot be read leaves the items as they are and is kept: saveState then leaves it alone.
    void loadState(FDefaultPool* pool = nullptr);
    // Stores the state; false, storing nothing, while the stored state is one that could not be read.
    [[nodiscard]] bool saveState(FDefaultPool* pool = nullptr);
    bool isStoredStateUnreadable() const { return storedUnreadable; }
    // The preset list "<name>ColorTheme", a list of the preset pool kept in a file of its own.
    FPresetList* getPresetList() const;

    // "Items": one attribute set per item, in item order.
    bool storeAttributes(FAttributes& attributes) override;
    // Each set under "Items" with a non-empty "id" updates findItem(id, true); sets without an id are
    // skipped and items the data does not mention stay as they are. False, changing nothing, when
    // "Items" is there but is not a list of sets.
    bool restoreAttributes(FAttributes& attributes) override;

    static const char* const kDefaultName; // "UColorTheme"

private:
    friend class UColorThemeItem;
    UColorTheme& operator=(const UColorTheme&) = delete;
    // Takes over the item (the caller's reference) at the end and files it under its id.
    void appendItem(UColorThemeItem* item);
    // Files the item under its new id, among the others of that id by item order.
    void renameItem(UColorThemeItem* item, const char* text);

    CmCString name;
    CmArray items;      // owning, in creation order
    CmNameIndex byId;   // the items by id, each id's in item order
    uint32 nextOrder = 0;
    bool storedUnreadable;
};
