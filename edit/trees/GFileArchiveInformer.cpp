/*
 * Answers a tree's questions about its entries by asking the archive node behind each one. An
 * archive gets its informer on first request and keeps it for later ones; the tree then asks for a
 * folder's children when it fills that folder, and can learn their number without filling it. Data
 * that is not an archive node gets a null, false or -1 answer, or the base class's order.
 */
#include "edit/trees/GFileArchiveInformer.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "platform/files/FFileArchive.h"
#include "platform/files/FFileArchiveNode.h"

CM_REGISTER_CLASS(GFileArchiveInformer, 0);

namespace {

FFileArchiveNode* nodeOf(CmObject* data)
{
    // The type test has to come before the cast, as a tree may hand in null or other data.
    return data && data->isTypeOf("FFileArchiveNode") ? static_cast<FFileArchiveNode*>(data) : nullptr;
}

GTree* newArchiveTree(FFileArchiveNode* root)
{
    // kSortEntries makes the tree order each filled folder through compareEntries.
    return new GTree(nullptr, root, GTree::kRetainData | GTree::kSortEntries);
}

} // namespace

GFileArchiveInformer::GFileArchiveInformer(FFileArchiveNode* root)
    : GTreeInformer(CmRef<GTree>::adopt(newArchiveTree(root)), 0)
{
}

GTree* GFileArchiveInformer::treeModelOf(FFileArchive& archive)
{
    // A model of another kind does not count and is replaced below.
    if (auto informer = cmCast<GFileArchiveInformer>(archive.getTreeModel()))
        return informer->getTree();
    if (!archive.getRoot())
        return nullptr;
    auto informer = CmRef<GFileArchiveInformer>::adopt(new GFileArchiveInformer(archive.getRoot()));
    archive.setTreeModel(informer);
    return informer->getTree();
}

const char* GFileArchiveInformer::getEntryName(CmObject* data)
{
    FFileArchiveNode* node = nodeOf(data);
    return node ? node->getNameText() : nullptr;
}

bool GFileArchiveInformer::hasSubEntries(CmObject* data, GTreeEntry*)
{
    FFileArchiveNode* node = nodeOf(data);
    return node && node->isFolder();
}

bool GFileArchiveInformer::fillSubEntries(CmObject* data, CmContainer& list, uint8*)
{
    FFileArchiveNode* node = nodeOf(data);
    if (!node || !node->isFolder())
        return false;
    for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling())
        if (!child->isDeleted()) {
            child->incRef(); // the list's reference
            if (!list.add(child))
                child->decRef();
        }
    // An empty folder also answers true: the tree then marks it as filled and does not ask again.
    return true;
}

int32 GFileArchiveInformer::countSubEntries(CmObject* data, bool foldersOnly)
{
    FFileArchiveNode* node = nodeOf(data);
    // A negative count means unknown, on which GTree::hasSubEntries tries to fill the entry; 0
    // would mean that there are none.
    if (!node)
        return -1;
    int32 count = 0;
    for (FFileArchiveNode* child = node->getFirstChild(); child; child = child->nextSibling())
        if (!child->isDeleted() && (!foldersOnly || child->isFolder()))
            ++count;
    return count;
}

int32 GFileArchiveInformer::compareEntries(GTreeEntry* a, GTreeEntry* b)
{
    FFileArchiveNode* first = nodeOf(a->getDataObject());
    FFileArchiveNode* second = nodeOf(b->getDataObject());
    if (!first || !second)
        return GTreeInformer::compareEntries(a, b);
    int32 result = first->compare(second);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}
