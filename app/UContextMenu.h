// The context menu that views fill while a "ContextMenu" message passes: its items in order, each with
// a title, a tag, the object told when it is chosen, a key, flags and whether it can be chosen. This is
// the part that views rely on; showing it as a native menu joins it with the application shell.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/CmRef.h"

#include <vector>

class UMenuItem : public CmObject
{
    CM_CLASS_UNREGISTERED(UMenuItem, CmObject)
public:
    UMenuItem(const char* itemTitle, int32 itemTag, CmObject* itemTarget, const char* itemKey, int32 itemFlags)
        : title(itemTitle), key(itemKey), tag(itemTag), flags(itemFlags), target(itemTarget), enabled(true)
    {
    }

    const CmCString& getTitle() const { return title; }
    const CmCString& getKey() const { return key; }
    int32 getTag() const { return tag; }
    int32 getFlags() const { return flags; }
    // Not owned: the target outlives the menu that is built for it.
    CmObject* getTarget() const { return target; }
    bool isEnabled() const { return enabled; }
    void setEnabled(bool state) { enabled = state; }

private:
    CmCString title;
    CmCString key;
    int32 tag;
    int32 flags;
    CmObject* target;
    bool enabled;
};

class UContextMenu : public CmObject
{
    CM_CLASS_UNREGISTERED(UContextMenu, CmObject)
public:
    UContextMenu() {}

    // Appends an item (enabled) and answers it; the menu holds it.
    UMenuItem* addItem(const char* title, int32 tag, CmObject* target, const char* key = nullptr,
                       int32 flags = 0)
    {
        items.push_back(CmRef<UMenuItem>::adopt(new UMenuItem(title, tag, target, key, flags)));
        return items.back().get();
    }
    int32 getItemCount() const { return int32(items.size()); }
    // Null outside 0 .. count - 1.
    UMenuItem* getItem(int32 index) const
    {
        return index >= 0 && index < getItemCount() ? items[size_t(index)].get() : nullptr;
    }

private:
    std::vector<CmRef<UMenuItem>> items;
};
