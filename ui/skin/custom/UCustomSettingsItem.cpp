/*
 * Builds and copies the records that describe a customisable view's items and groups; the rest of
 * their code is inline in the header. A null string argument becomes an empty one, so readers of
 * the getters need no null check.
 */
#include "ui/skin/custom/UCustomSettingsItem.h"

UCustomSettingsItem::UCustomSettingsItem(const char* name, const char* title, const char* condition, uint16 flags)
    : name(name ? name : ""), title(title ? title : ""), condition(condition ? condition : ""), groupIndex(0),
      order(-1), flags(flags)
{
}

UCustomSettingsItem::UCustomSettingsItem(const UCustomSettingsItem& other)
    : CmObject(other), name(other.name), alternative(other.alternative), title(other.title),
      condition(other.condition), groupIndex(other.groupIndex), order(other.order), flags(other.flags)
{
}

UExtCustomSettingsItem::UExtCustomSettingsItem(const char* name, const char* title, uint16 flags, const char* condition)
    : UCustomSettingsItem(name, title, condition, flags), view(nullptr)
{
}

// The copy refers to the same view without owning it, but its visibility value is a separate
// object embedded in the copy, so whoever follows the original's value does not follow this one.
UExtCustomSettingsItem::UExtCustomSettingsItem(const UExtCustomSettingsItem& other)
    : UCustomSettingsItem(other), groupName(other.groupName), view(other.view), command(other.command),
      shortcut(other.shortcut), visibility(other.visibility)
{
}

UCustomSettingsGroup::UCustomSettingsGroup(const char* name, const char* parentName, uint16 style, uint32 attach)
    : name(name ? name : ""), parentName(parentName ? parentName : ""), attach(attach), view(nullptr), style(style)
{
}

UCustomSettingsGroup::UCustomSettingsGroup(const UCustomSettingsGroup& other)
    : CmObject(other), name(other.name), parentName(other.parentName), attach(other.attach), view(other.view),
      style(other.style)
{
}
