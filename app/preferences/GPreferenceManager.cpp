#include "app/preferences/GPreferenceManager.h"

#include "app/preferences/GPreference.h"
#include "core/CmCString.h"
#include "core/CmClassRecord.h"
#include "core/containers/CmContainer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"

#include <cstring>

CM_REGISTER_CLASS(GPreferenceManager, 0);

namespace {

GPreferenceManager* gManager = nullptr;

struct PreferenceCallbacks
{
    PreferenceCallbacks()
    {
        FDefaultPool::addRestorer(&GPreferenceManager::preferencesRestorer);
        FDefaultPool::addAutoSaver(&GPreferenceManager::preferencesAutoSaver);
    }
};

PreferenceCallbacks gPreferenceCallbacks;

} // namespace

GPreferenceManager::GPreferenceManager()
    : tree(CmRef<GTree>::adopt(new GTree("Preferences", nullptr, GTree::kAdoptData))), configurationsEnabled(false),
      storeMarkedOnly(false), commandsEnabled(false)
{
}

GPreferenceManager::~GPreferenceManager() {}

GPreferenceManager* GPreferenceManager::getInstance() { return gManager; }

void GPreferenceManager::setInstance(GPreferenceManager* manager) { gManager = manager; }

void GPreferenceManager::preferencesRestorer()
{
    if (gManager)
        gManager->loadAll();
}

void GPreferenceManager::preferencesAutoSaver()
{
    if (gManager)
        gManager->saveAll();
}

GPreference* GPreferenceManager::itemOf(GTreeEntry* entry)
{
    return entry ? cmCast<GPreference>(entry->getDataObject()) : nullptr;
}

const char* GPreferenceManager::nameOf(GTreeEntry* entry)
{
    if (GPreference* item = itemOf(entry))
        return item->getName();
    return entry->getDataObject() ? nullptr : entry->getName();
}

GTreeEntry* GPreferenceManager::findPage(const char** names, bool create)
{
    GTreeEntry* current = tree->getRoot();
    for (int32 level = 0; names && names[level] && current; ++level) {
        const char* wanted = names[level];
        GTreeEntry* match = nullptr;
        for (GTreeEntry* sub = current->getFirstSubEntry(); sub && !match; sub = sub->nextSibling()) {
            const char* name = nameOf(sub);
            if (name && std::strcmp(name, wanted) == 0)
                match = sub;
        }
        if (!match && create)
            match = tree->addNamedEntry(current, wanted, -1);
        current = match;
    }
    return current;
}

bool GPreferenceManager::addPreference(GPreference* item, const char** pagePath, const char* title)
{
    if (!item)
        return false;
    GTreeEntry* page = findPage(pagePath, true);
    GTreeEntry* entry = page ? tree->addObject(page, item, item->getName(), -1) : nullptr;
    if (!entry) {
        item->release();
        return false;
    }
    if (item->isPageRow())
        entry->setFlag(GTreeEntry::kFolder, false);
    if (title)
        item->setTitle(title);
    return true;
}

GPreference* GPreferenceManager::findPreference(const char** path)
{
    return itemOf(findPage(path, false));
}

bool GPreferenceManager::collectPreferences(const char** pagePath, CmContainer* out)
{
    GTreeEntry* page = findPage(pagePath, false);
    if (!out)
        return false;
    for (GTreeEntry* sub = page ? page->getFirstSubEntry() : nullptr; sub; sub = sub->nextSibling())
        if (GPreference* item = itemOf(sub))
            out->add(item);
    return out->getCount() > 0;
}

void GPreferenceManager::loadAll()
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();)
        if (GPreference* item = itemOf(it.next()))
            item->loadSettings();
}

void GPreferenceManager::saveAll()
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();)
        if (GPreference* item = itemOf(it.next()))
            item->saveSettings();
}

void GPreferenceManager::storeItem(FAttributes& attributes, GPreference* item)
{
    CmCString path;
    if (item && item->getPagePath(path))
        attributes.storeObject(path.text(), item);
}

bool GPreferenceManager::storeAttributes(FAttributes& attributes)
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();) {
        GTreeEntry* entry = it.next();
        if (!storeMarkedOnly) {
            storeItem(attributes, itemOf(entry));
            continue;
        }
        if (!entry->hasFlag(GTreeEntry::kFolder) || !entry->hasFlag(GTreeEntry::kMarked))
            continue;
        if (GPreference* item = itemOf(entry)) {
            storeItem(attributes, item);
            continue;
        }
        for (GTreeEntry* sub = entry->getFirstSubEntry(); sub; sub = sub->nextSibling())
            storeItem(attributes, itemOf(sub));
    }
    return true;
}

bool GPreferenceManager::restoreAttributes(FAttributes& attributes)
{
    for (GTreeIterator it(tree, GTreeIterator::kDescend); !it.isDone();) {
        GPreference* item = itemOf(it.next());
        CmCString path;
        if (item && item->getPagePath(path) && attributes.restoreObject(path.text(), item))
            item->setTouched(true);
    }
    return true;
}
