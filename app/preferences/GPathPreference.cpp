/*
 * Moves a path between the live object shared with the owner, the copy edited in the row's
 * selector, and the settings store. Contents are assigned into the live object instead of
 * replacing its pointer, so the owner sees the change. Row edits get there through applyValues,
 * while defaults and loaded settings are written to it directly.
 */
#include "app/preferences/GPathPreference.h"

#include "core/CmClassRecord.h"
#include "persistence/attributes/FAttributeSet.h"
#include "persistence/settings/FDefaults.h"
#include "platform/files/FNPath.h"
#include "ui/controls/menus/UPathSelectorView.h"

CM_REGISTER_CLASS(GPathPreference, 0);

GPathPreference::GPathPreference(const char* name, FNPath* livePath)
    : GPreference(name), path(livePath), selector(nullptr)
{
    // The default is a snapshot, so the owner's path must hold its initial content before the item
    // is made.
    if (path)
        defaultPath = CmRef<FNPath>::adopt(new FNPath(*path));
}

GPathPreference::GPathPreference(const GPathPreference& other)
    : GPreference(other), path(other.path), selector(nullptr)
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
    // Hands the selector its own path again, because the object was changed in place behind the
    // view.
    if (selector)
        selector->setPath(selector->getPath());
}

void GPathPreference::attachSelector(UPathSelectorView* view)
{
    selector = view;
    if (!selector || !path)
        return;
    // The copy keeps edits in the row away from the live path until applyValues runs.
    auto copy = CmRef<FNPath>::adopt(new FNPath(*path));
    selector->setPath(copy);
}

void GPathPreference::updateValues()
{
    if (!path || !defaultPath)
        return;
    *path = *defaultPath;
    // The edited copy is reset too, or the next Apply would put the old edit back over the
    // default.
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
}

void GPathPreference::setLocation(const char* groupName, const char* entryName)
{
    GPreference::setLocation(groupName, entryName);
    FDefaults* defaults = getSettingsGroup();
    // An existing key is left alone, so a stored path survives until loadSettings reads it.
    if (!defaults || !path || defaults->getValues().find(entry.text()))
        return;
    defaults->setObject(entry.text(), new FNPath(*path));
}

bool GPathPreference::saveSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (defaults && path)
        defaults->setObject(entry.text(), new FNPath(*path));
    return true;
}

void GPathPreference::loadSettings()
{
    FDefaults* defaults = getSettingsGroup();
    if (!defaults || !path)
        return;
    // Something other than a path is refused by the store; the item keeps its path.
    if (FNPath* stored = cmCast<FNPath>(defaults->readObject(entry.text(), "FNPath")))
        *path = *stored;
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
    } else if (path) {
        path->restoreAttributes(attributes);
    }
    return true;
}
