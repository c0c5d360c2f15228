#include "app/preferences/GPathPreference.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FNPath.h"
#include "ui/controls/menus/UPathSelectorView.h"

CM_REGISTER_CLASS(GPathPreference, 0);

GPathPreference::GPathPreference(const char* name, FNPath* livePath)
    : GPreference(name), path(livePath), selector(nullptr), storedUnreadable(false)
{
    if (path)
        defaultPath = CmRef<FNPath>::adopt(new FNPath(*path));
}

GPathPreference::GPathPreference(const GPathPreference& other)
    : GPreference(other), path(other.path), selector(nullptr), storedUnreadable(other.storedUnreadable)
{
    if (other.defaultPath)
        defaultPath = CmRef<FNPath>::adopt(new FNPath(*other.defaultPath));
}

GPathPreference::~GPathPreference() {}

FNPath* GPathPreference::selectorPath() const
{
    return selector ? cmCast<FNPath>(selector->getPath()) : nullptr;
}

void GPathPreference::refreshSelector()
{
    if (selector)
        selector->setPath(selector->getPath());
}

void GPathPreference::attachSelector(UPathSelectorView* view)
{
    selector = view;
    if (!selector || !path)
        return;
    auto copy = CmRef<FNPath>::adopt(new FNPath(*path));
    selector->setPath(copy);
}

void GPathPreference::updateValues()
{
    if (!path || !defaultPath)
        return;
    *path = *defaultPath;
    storedUnreadable = false;
    if (FNPath* edited = selectorPath()) {
        *edited = *defaultPath;
        refreshSelector();
    }
}

void GPathPreference::applyValues()
{
    FNPath* edited = selectorPath();
    if (!edited || !path)
        return;
    *path = *edited;
    storedUnreadable = false;
}

void GPathPreference::setLocation(const char* groupName, const char* entryName)
{
    GPreference::setLocation(groupName, entryName);
    FDefaults* defaults = getSettingsGroup();
    if (!defaults || !path || defaults->getValues().find(entry.text()))
        return;
    defaults->setObject(entry.text(), new FNPath(*path));
}

bool GPathPreference::saveSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (defaults && path && !storedUnreadable)
        defaults->setObject(entry.text(), new FNPath(*path));
    return true;
}

void GPathPreference::loadSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (!defaults || !path)
        return;
    if (FNPath* stored = cmCast<FNPath>(defaults->getObject(entry.text(), "FNPath"))) {
        *path = *stored;
        storedUnreadable = false;
    } else {
        storedUnreadable = defaults->getValues().find(entry.text()) != nullptr;
    }
}

bool GPathPreference::storeAttributes(FAttributes& attributes)
{
    if (FNPath* edited = selectorPath())
        edited->storeAttributes(attributes);
    else if (path)
        path->storeAttributes(attributes);
    return true;
}

bool GPathPreference::restoreAttributes(FAttributes& attributes)
{
    if (FNPath* edited = selectorPath()) {
        edited->restoreAttributes(attributes);
        refreshSelector();
    } else if (path && path->restoreAttributes(attributes)) {
        storedUnreadable = false;
    }
    return true;
}
