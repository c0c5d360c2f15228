/*
 * Maps action names to modifier masks in named sets and keeps the sets in pools, one of them
 * global. Code adds its sets with their default masks, and queries go by set name and action name
 * to a mask that is compared with the keys held. Storing writes masks as text, and restoring
 * changes only actions that are already registered, so sets must be added before settings are
 * read. The preference page edits a deep copy and brings its values back through the same two
 * steps.
 */
#include "edit/modifiers/GEditModifiers.h"

#include "app/preferences/GPreferenceManager.h"
#include "core/CmClassRecord.h"
#include "core/CmTranslation.h"
#include "edit/modifiers/GEditModifierPreference.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/platform/input/UController.h"

#include <vector>

CM_REGISTER_CLASS(GEditModifiers, 0);
CM_REGISTER_CLASS(GEditModifierPool, 0);

namespace edit_modifiers {

// Off by default. add() looks at the flag only when the global pool is empty, so the page must be
// enabled before the first set is added.
bool& preferencePageEnabled()
{
    static bool enabled = false;
    return enabled;
}

int32 heldModifiers()
{
    UController* controller = UController::getInstance();
    return controller ? controller->getModifiers() : 0;
}

} // namespace edit_modifiers

//------------------------------------------------------------------------------------------------------------
// GEditModifiers
//------------------------------------------------------------------------------------------------------------

GEditModifiers::GEditModifiers(const char* setName) : name(setName ? setName : "") {}

GEditModifiers::GEditModifiers(const GEditModifiers& other) : CmObject(other), name(other.name), actions(other.actions)
{
}

// A null action name counts as the empty name, here and in getModifiers().
void GEditModifiers::setModifiers(const char* action, int32 mask) { actions.setInt(action ? action : "", mask); }

// An unknown action gives 0, the same as a known one without keys.
int32 GEditModifiers::getModifiers(const char* action) const
{
    int64 mask = 0;
    return actions.getInt(action ? action : "", mask) ? int32(mask) : 0;
}

int32 GEditModifiers::getCount() const { return actions.countEntries(); }

// Null means the index is out of range, which setModifiersAt() relies on; an entry without a name
// gives an empty string instead.
const char* GEditModifiers::getActionName(int32 index) const
{
    if (index < 0 || index >= getCount())
        return nullptr;
    FStringIDAttribute* entry = actions.entryAt(index);
    return entry && entry->getID() ? entry->getID() : "";
}

int32 GEditModifiers::getModifiersAt(int32 index) const
{
    if (index < 0 || index >= getCount())
        return 0;
    FStringIDAttribute* entry = actions.entryAt(index);
    return entry ? int32(entry->getInt()) : 0;
}

bool GEditModifiers::setModifiersAt(int32 index, int32 mask)
{
    const char* action = getActionName(index);
    if (!action)
        return false;
    // The name belongs to the entry about to be written, so a copy of it is passed on.
    CmCString copy(action);
    setModifiers(copy.text(), mask);
    return true;
}

bool GEditModifiers::isHeld(const char* action, int32 heldMask) const
{
    const int32 mask = getModifiers(action);
    // The match is exact: an action on Ctrl is not held while Ctrl and Shift are down. The test
    // for zero keeps actions without keys from matching whenever no key is pressed.
    return mask != 0 && mask == heldMask;
}

CmCString GEditModifiers::maskToText(int32 mask) { return CmCString(UController::getModifierText(mask)); }

int32 GEditModifiers::textToMask(const char* text) { return UController::parseModifiers(text); }

bool GEditModifiers::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < getCount(); ++i) {
        const int32 mask = getModifiersAt(i);
        // A mask of zero is written as a word, so an action without keys still has an entry and
        // can override a default on restore.
        attributes.setCString(getActionName(i), mask ? maskToText(mask).text() : "none", true);
    }
    return true;
}

bool GEditModifiers::restoreAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < getCount(); ++i) {
        CmCString text;
        // The set's own actions lead the search. One that is missing from the attributes keeps its
        // mask, and stored names the set does not know are ignored.
        if (attributes.getString(getActionName(i), text))
            actions.entryAt(i)->setInt(textToMask(text.text()));
    }
    return true;
}

//------------------------------------------------------------------------------------------------------------
// GEditModifierPool
//------------------------------------------------------------------------------------------------------------

GEditModifierPool::GEditModifierPool() : sets(0, 10) { sets.setOwnership(CmContainer::kOwnsElements); }

// Each set is copied as well, so edits in the new pool do not reach the other one and both can own
// their sets.
GEditModifierPool::GEditModifierPool(const GEditModifierPool& other) : CmObject(other), sets(0, 10)
{
    sets.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.getCount(); ++i)
        if (GEditModifiers* set = other.getAt(i))
            sets.add(new GEditModifiers(*set));
}

GEditModifierPool* GEditModifierPool::getGlobal()
{
    static GEditModifierPool global;
    return &global;
}

void GEditModifierPool::registerPreferencePage()
{
    GPreferenceManager* manager = GPreferenceManager::getInstance();
    if (!manager)
        return;
    // The path is a list of names ended by null.
    const char* page[] = {CmTranslation::translate("Editing"), nullptr};
    manager->addPreference(new GEditModifierPreference(), page);
}

void GEditModifierPool::enablePreferencePage() { edit_modifiers::preferencePageEnabled() = true; }

bool GEditModifierPool::isPreferencePageEnabled() { return edit_modifiers::preferencePageEnabled(); }

// The pool takes over the set and deletes it with itself; null is ignored.
void GEditModifierPool::add(GEditModifiers* set)
{
    if (!set)
        return;
    // Only the first set entering the empty global pool brings the page with it; working copies
    // and other pools never register one.
    if (this == getGlobal() && sets.isEmpty() && edit_modifiers::preferencePageEnabled())
        registerPreferencePage();
    sets.add(set);
}

// Exchanges the set pointers without copying, so pointers to the sets stay valid but belong to the
// other pool afterwards.
void GEditModifierPool::swapSets(GEditModifierPool& other)
{
    std::vector<CmObject*> mine, theirs;
    for (int32 i = 0; i < sets.getCount(); ++i)
        mine.push_back(sets.at(i));
    for (int32 i = 0; i < other.sets.getCount(); ++i)
        theirs.push_back(other.sets.at(i));
    // Ownership is off while the lists are emptied, since removeAll() would otherwise destroy the
    // sets held in the two vectors.
    sets.setOwnership(CmContainer::kReferOnly);
    other.sets.setOwnership(CmContainer::kReferOnly);
    sets.removeAll();
    other.sets.removeAll();
    for (CmObject* set : theirs)
        sets.add(set);
    for (CmObject* set : mine)
        other.sets.add(set);
    // Both pools own again only after each has its new sets.
    sets.setOwnership(CmContainer::kOwnsElements);
    other.sets.setOwnership(CmContainer::kOwnsElements);
}

// The first set with the name wins, and a null name is looked up as the empty one.
GEditModifiers* GEditModifierPool::find(const char* setName) const
{
    for (int32 i = 0; i < getCount(); ++i) {
        GEditModifiers* set = getAt(i);
        if (set && set->getName().compare(setName ? setName : "", kCaseDefault) == 0)
            return set;
    }
    return nullptr;
}

GEditModifiers* GEditModifierPool::getAt(int32 index) const { return static_cast<GEditModifiers*>(sets.at(index)); }

bool GEditModifierPool::storeAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < getCount(); ++i) {
        GEditModifiers* set = getAt(i);
        FAttributes* list = new FAttributes();
        if (set->storeAttributes(*list))
            attributes.setObject(set->getName().text(), list, true);
        else
            list->release();
    }
    return true;
}

bool GEditModifierPool::restoreAttributes(FAttributes& attributes)
{
    for (int32 i = 0; i < getCount(); ++i) {
        GEditModifiers* set = getAt(i);
        if (FAttributes* list = attributes.getAttributes(set->getName().text()))
            set->restoreAttributes(*list);
    }
    return true;
}

int32 GEditModifierPool::getGlobalModifiers(const char* setName, const char* action)
{
    GEditModifiers* set = getGlobal()->find(setName);
    return set ? set->getModifiers(action) : 0;
}

bool GEditModifierPool::isGlobalModifierHeld(const char* setName, const char* action)
{
    GEditModifiers* set = getGlobal()->find(setName);
    return set && set->isHeld(action, edit_modifiers::heldModifiers());
}
