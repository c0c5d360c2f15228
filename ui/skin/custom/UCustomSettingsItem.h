// The parts of a user-customisable view's settings: an item names the skin template that shows it, its
// title, the condition under which it is offered and its marks; the extended item adds its group, its
// command with a default key, its current view and the value that reads 1 while it is shown; a group
// arranges the items of the extended form in nested rows and columns.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UKeyCode.h"

class UView;

class UCustomSettingsItem : public CmObject
{
    CM_CLASS_UNREGISTERED(UCustomSettingsItem, CmObject)
public:
    enum Flags : uint16 {
        kFixed = 0x1,    // always shown: offered nowhere, stored state never hides it
        kHidden = 0x2,   // the current hidden mark
        kVariant = 0x8,  // an alternative whole-view template
        kSizable = 0x10,
        kFloating = 0x20
    };

    UCustomSettingsItem(const char* name, const char* title, const char* condition, uint16 flags);
    UCustomSettingsItem(const UCustomSettingsItem& other);
    ~UCustomSettingsItem() {}

    const CmCString& getName() const { return name; }
    const CmCString& getAlternative() const { return alternative; }
    void setAlternative(const char* text) { alternative = text ? text : ""; }
    const CmCString& getTitle() const { return title; }
    const CmCString& getCondition() const { return condition; }
    uint16 getGroupIndex() const { return groupIndex; }
    void setGroupIndex(uint16 index) { groupIndex = index; }
    // The position among the items when it was added; -1 before.
    int16 getOrder() const { return order; }
    void setOrder(int16 position) { order = position; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }

    bool isFixed() const { return (flags & kFixed) != 0; }
    bool isHidden() const { return (flags & kHidden) != 0; }
    void setHidden(bool hidden) { flags = hidden ? uint16(flags | kHidden) : uint16(flags & ~kHidden); }
    bool isVariant() const { return (flags & kVariant) != 0; }
    bool isFloating() const { return (flags & kFloating) != 0; }

private:
    UCustomSettingsItem& operator=(const UCustomSettingsItem&) = delete;

    CmCString name;
    CmCString alternative;
    CmCString title;
    CmCString condition;
    uint16 groupIndex;
    int16 order;
    uint16 flags;
};

class UExtCustomSettingsItem : public UCustomSettingsItem
{
    CM_CLASS_UNREGISTERED(UExtCustomSettingsItem, UCustomSettingsItem)
public:
    // The tag of visibility values, by which the settings know them in `update`.
    enum : int32 { kVisibilityTag = 10000 };

    UExtCustomSettingsItem(const char* name, const char* title, uint16 flags, const char* condition);
    UExtCustomSettingsItem(const UExtCustomSettingsItem& other);
    ~UExtCustomSettingsItem() {}

    // The group that holds the item; empty: the top group.
    const CmCString& getGroupName() const { return groupName; }
    void setGroupName(const char* text) { groupName = text ? text : ""; }
    const CmCString& getCommand() const { return command; }
    void setCommand(const char* text) { command = text ? text : ""; }
    const UKeyCode& getShortcut() const { return shortcut; }
    void setShortcut(const UKeyCode& key) { shortcut = key; }
    // The item's view while it is shown (not owned).
    UView* getView() const { return view; }
    void setView(UView* itemView) { view = itemView; }
    // The value embedded in the item: it lives as long as the item.
    UValue& getVisibilityValue() { return visibility; }

private:
    CmCString groupName;
    UView* view;
    CmCString command;
    UKeyCode shortcut;
    UValue visibility;
};

class UCustomSettingsGroup : public CmObject
{
    CM_CLASS_UNREGISTERED(UCustomSettingsGroup, CmObject)
public:
    enum : uint16 { kVertical = 0x1 };
    // The view attach bits of all four sides.
    enum : uint32 { kAttachAll = 0xF00 };

    UCustomSettingsGroup(const char* name, const char* parentName, uint16 style, uint32 attach);
    UCustomSettingsGroup(const UCustomSettingsGroup& other);
    ~UCustomSettingsGroup() {}

    const CmCString& getName() const { return name; }
    // Empty: a top-level group.
    const CmCString& getParentName() const { return parentName; }
    uint32 getAttach() const { return attach; }
    uint16 getStyle() const { return style; }
    // The group's view (not owned).
    UView* getView() const { return view; }
    void setView(UView* groupView) { view = groupView; }

private:
    UCustomSettingsGroup& operator=(const UCustomSettingsGroup&) = delete;

    CmCString name;
    CmCString parentName;
    uint32 attach;
    UView* view;
    uint16 style;
};
