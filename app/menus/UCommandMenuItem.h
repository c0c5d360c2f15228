// A menu item that reports its choice to a target: "MenuSelect" when chosen, "MenuCanSelect" before its
// menu opens, both with "MenuItem" (the item) and "Tag". The title "~-~" makes it a separator.
#pragma once

#include "app/menus/UMenuItem.h"
#include "ui/platform/input/UKeyCode.h"

// The key as menus show it: a lower-case letter upper-cased.
UKeyCode menuKeyOf(const UKeyCode& key);

class UCommandMenuItem : public UMenuItem
{
    CM_CLASS_UNREGISTERED(UCommandMenuItem, UMenuItem)
public:
    enum : int32 { kCanSelectUnchanged = 100 };
    // The title of a separator.
    static constexpr const char* kSeparatorTitle = "~-~";

    // The target is stored without a reference (see setTarget).
    UCommandMenuItem(const char* title, int32 tag, CmObject* target, CmObject* icon = nullptr, uint32 flags = 0);
    UCommandMenuItem(const UCommandMenuItem& other);
    ~UCommandMenuItem();

    bool isSeparator() const override;
    void setChecked(bool check) override;
    // owned: the caller's reference passes to the item (released with the item or the next target).
    bool setTarget(CmObject* target, bool owned) override;
    CmObject* getTarget() const override { return target; }
    void setKey(const UKeyCode& newKey) override;
    // False when the item has no key (character and key code 0).
    bool getKey(UKeyCode& out) const override;
    bool canSelect() override;
    bool select() override;
    void createNative() override {}
    void destroyNative() override {}
    int32 getTag() const override { return tag; }

    void setTag(int32 value) { tag = value; }

    // The host class: a new empty item's interface (the caller has the initial reference).
    static FInterface* createHostInstance();

private:
    CmObject* target;
    int32 tag;
    UKeyCode key;
};
