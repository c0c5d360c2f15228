/*
 * Answers a tree's questions about its entries by passing them to a list of owned delegate
 * informers. Questions with one answer stop at the first delegate that says yes, so the order of
 * adding sets the precedence. Filling, counting and the rename check ask all delegates, since
 * several may know something about the same object. The methods check their own arguments before
 * the delegates are asked, except where null is simply passed on.
 */
#include "edit/trees/GTreeObjectsInformer.h"


GTreeObjectsInformer::GTreeObjectsInformer() { delegates.setOwnership(CmContainer::kOwnsElements); }

GTreeObjectsInformer::GTreeObjectsInformer(GTree* tree, uint32 options) : GTreeInformer(tree, options)
{
    delegates.setOwnership(CmContainer::kOwnsElements);
}

// Each copy needs its own clones because both lists own their elements; sharing the pointers would
// have two lists release the same delegate.
GTreeObjectsInformer::GTreeObjectsInformer(const GTreeObjectsInformer& other) : GTreeInformer(other)
{
    delegates.setOwnership(CmContainer::kOwnsElements);
    for (int32 i = 0; i < other.delegates.getCount(); ++i)
        delegates.append(other.delegateAt(i)->clone());
}

GTreeObjectsInformer::~GTreeObjectsInformer() { delegates.removeAll(); }

bool GTreeObjectsInformer::addInformer(GTreeInformer* informer)
{
    if (!informer)
        return false;
    delegates.append(informer);
    return true;
}

const char* GTreeObjectsInformer::getEntryName(CmObject* object)
{
    if (!object)
        return nullptr;
    for (int32 i = 0; i < delegates.getCount(); ++i)
        if (const char* name = delegateAt(i)->getEntryName(object))
            return name;
    // The base class is asked last, so a delegate's name wins over the default one.
    const char* name = GTreeInformer::getEntryName(object);
    return !name && object->isTypeOf("GModel") ? "" : name;
}

bool GTreeObjectsInformer::renameEntry(GTreeEntry* entry, const char* newName)
{
    return entry && newName && anyDelegate([&](GTreeInformer* d) { return d->renameEntry(entry, newName); });
}

int32 GTreeObjectsInformer::getIcon(CmObject* object, int32 state, UBitmap*& out)
{
    out = nullptr;
    if (!object)
        return kUndecided;
    for (int32 i = 0; i < delegates.getCount(); ++i) {
        // Each delegate writes to a local icon, so what a declining delegate leaves there does not
        // reach the caller. The caller's icon is set together with a positive answer.
        UBitmap* icon = nullptr;
        const int32 answer = delegateAt(i)->getIcon(object, state, icon);
        if (answer > 0) {
            out = icon;
            return answer;
        }
    }
    out = modelIcon(object);
    return out ? kIconGiven : kUndecided;
}

bool GTreeObjectsInformer::getEntryIcon(GTreeEntry* entry, int32 state, UBitmap*& out)
{
    out = nullptr;
    if (!entry)
        return false;
    for (int32 i = 0; i < delegates.getCount(); ++i) {
        UBitmap* icon = nullptr;
        if (delegateAt(i)->getEntryIcon(entry, state, icon)) {
            out = icon;
            return true;
        }
    }
    return false;
}

bool GTreeObjectsInformer::drawCell(GTreeEntry* entry, UDrawPort& port, const URect& cell, int32 column, int32 row)
{
    return entry && anyDelegate([&](GTreeInformer* d) { return d->drawCell(entry, port, cell, column, row); });
}

// The object is not checked here: a null object goes to the delegates as it is.
bool GTreeObjectsInformer::setupColumns(CmObject* object, UColumnList* columns, int32 which)
{
    return anyDelegate([&](GTreeInformer* d) { return d->setupColumns(object, columns, which); });
}

bool GTreeObjectsInformer::entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                                        int32 clickFlags)
{
    return entry && viewer &&
           anyDelegate([&](GTreeInformer* d) { return d->entryClicked(entry, cell, column, viewer, clickFlags); });
}

bool GTreeObjectsInformer::editEntry(GTreeEntry* entry, int32 column, UValue* value, const URect& cell)
{
    return entry && anyDelegate([&](GTreeInformer* d) { return d->editEntry(entry, column, value, cell); });
}

bool GTreeObjectsInformer::hasSubEntries(CmObject* object, GTreeEntry* parent)
{
    return object && anyDelegate([&](GTreeInformer* d) { return d->hasSubEntries(object, parent); });
}

bool GTreeObjectsInformer::isEntryShown(GTreeEntry* entry)
{
    anyDelegate([&](GTreeInformer* d) { return d->isEntryShown(entry); });
    return true;
}

bool GTreeObjectsInformer::fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags)
{
    if (!object)
        return false;
    bool filled = false;
    for (int32 i = 0; i < delegates.getCount(); ++i)
        filled = delegateAt(i)->fillSubEntries(object, list, outFlags) || filled;
    return filled;
}

int32 GTreeObjectsInformer::countSubEntries(CmObject* object, bool foldersOnly)
{
    if (!object)
        return 0;
    bool any = false;
    // The result says whether there is anything, not how much: delegates counting 0, 4 and 2 give
    // 1, not 6. As in fillSubEntries(), the call comes first so that no delegate is skipped.
    for (int32 i = 0; i < delegates.getCount(); ++i)
        any = delegateAt(i)->countSubEntries(object, foldersOnly) > 0 || any;
    return any ? 1 : 0;
}

bool GTreeObjectsInformer::canRename(CmObject* object)
{
    if (!object)
        return false;
    bool any = false;
    // One consenting delegate is enough, yet the others are still asked.
    for (int32 i = 0; i < delegates.getCount(); ++i)
        any = delegateAt(i)->canRename(object) || any;
    return any;
}
