/*
 * Holds the texts of a preference item and resolves its group to the settings store, which needs
 * both group and entry.
 */
#include "app/preferences/GPreference.h"

#include "core/CmClassRecord.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"

CM_REGISTER_CLASS(GPreference, 0);

GPreference::GPreference(const char* name) : GModel(name), touched(false) {}

// The touched mark is not copied, as it belongs to the editor session of the other item.
GPreference::GPreference(const GPreference& other)
    : GModel(other), title(other.title), group(other.group), entry(other.entry), touched(false)
{
}

UView* GPreference::createView(const URect&) { return nullptr; }

void GPreference::setLocation(const char* groupName, const char* entryName)
{
    group = groupName;
    entry = entryName;
}

bool GPreference::getPagePath(CmCString& out) const
{
    if (entry.isEmpty())
        return false;
    // No separator is added: group "Editor-" and entry "Colors" give "Editor-Colors".
    out = group;
    out.append(entry);
    return true;
}

void GPreference::setPagePath(const char* text)
{
    // The empty group makes getSettingsGroup return null, while getPagePath still yields the text.
    group = "";
    entry = text;
}

FDefaults* GPreference::getSettingsGroup() const
{
    if (group.isEmpty() || entry.isEmpty())
        return nullptr;
    return FDefaultPool::instance()->getDefaults(group.text(), 0, true);
}
