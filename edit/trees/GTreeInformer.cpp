#include "edit/trees/GTreeInformer.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/GModel.h"
#include "core/containers/CmArray.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"

CM_REGISTER_CLASS(GTreeInformer, 0);

GTreeInformer::GTreeInformer(GTree* tree, uint32 flags) : tree(tree), informerFlags(flags)
{
    if (tree) {
        tree->addRef();
        if (!tree->getInformer())
            tree->setInformer(this);
    }
}

GTreeInformer::GTreeInformer(const GTreeInformer& other)
    : CmObject(other), tree(other.tree), informerFlags(other.informerFlags)
{
    if (tree)
        tree->addRef();
}

GTreeInformer::~GTreeInformer()
{
    if (tree) {
        if (tree->getInformer() == this)
            tree->setInformer(nullptr);
        tree->release();
    }
}

// No viewer is shown over a tree of this system, so none has a selection to add.
bool GTreeInformer::entriesChanged(CmContainer&, int32, int32) { return false; }

void GTreeInformer::entryChanged(CmObject* entryOrData, bool refill, bool)
{
    if (!tree || !entryOrData)
        return;
    CmArray entries(0, 10); // refers only; the tree keeps the entries
    if (entryOrData->isTypeOf("GTreeEntry")) {
        entries.add(entryOrData);
    } else {
        GTreeIterator it(tree, GTreeIterator::kAll);
        while (GTreeEntry* entry = it.next())
            if (entry->getDataObject() == entryOrData)
                entries.add(entry);
    }
    for (int32 i = 0; i < entries.getCount(); ++i) {
        CmRef<GTreeEntry> entry(static_cast<GTreeEntry*>(entries.at(i)));
        if (entry->getTree() != tree)
            continue;
        if (refill) {
            tree->refreshEntry(entry);
        } else if (GTreeEntry* parent = entry->getParentEntry()) {
            parent->resort(entry);
        }
    }
}

const char* GTreeInformer::getEntryName(CmObject* data)
{
    return data && data->isTypeOf("GModel") ? static_cast<GModel*>(data)->getName() : nullptr;
}

bool GTreeInformer::hasSubEntries(CmObject*, GTreeEntry*) { return true; }
bool GTreeInformer::isEntryShown(GTreeEntry*) { return true; }
bool GTreeInformer::fillSubEntries(CmObject*, CmContainer&, uint8*) { return false; }
bool GTreeInformer::reservedQueryA(GTreeEntry*, CmContainer&, uint8*) { return false; }
int32 GTreeInformer::countSubEntries(CmObject*, bool) { return -1; }
bool GTreeInformer::reservedQueryB(CmContainer&, GTreeEntry*) { return false; }
bool GTreeInformer::reservedQueryC(CmContainer&, CmObject*) { return true; }
bool GTreeInformer::reservedQueryD(CmContainer&, CmObject*, CmObject*) { return true; }
bool GTreeInformer::reservedQueryE(CmObject*, CmObject*) { return true; }
bool GTreeInformer::reservedQueryF(CmObject*, bool) { return true; }

int32 GTreeInformer::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    const bool aFolder = a->isFolder();
    if (aFolder != b->isFolder())
        return aFolder ? -1 : 1;
    const char* aName = a->getDataObject() ? getEntryName(a->getDataObject()) : a->getName();
    const char* bName = b->getDataObject() ? getEntryName(b->getDataObject()) : b->getName();
    CmCString first(aName ? aName : "");
    int32 result = first.compare(bName ? bName : "", kCaseInsensitive);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

CmObject* GTreeInformer::findDataOfClass(GTreeEntry* entry, const char* className) const
{
    for (GTreeEntry* e = entry; e; e = e->getParentEntry())
        if (CmObject* data = e->getDataObject())
            if (data->isTypeOf(className))
                return data;
    return nullptr;
}
