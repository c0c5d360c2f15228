// The tree model of a file archive: a tree over the archive's root node whose entries are the archive's
// nodes, filled folder by folder from the nodes' children (deleted entries left out), folders before
// files and names without regard to case. The archive keeps the informer, which keeps the tree, until
// it closes.
#pragma once

#include "edit/trees/GTreeInformer.h"

class FFileArchive;
class FFileArchiveNode;

class GFileArchiveInformer : public GTreeInformer
{
    CM_CLASS(GFileArchiveInformer, GTreeInformer)
public:
    // A new tree over the node with this informer; the caller holds the informer.
    explicit GFileArchiveInformer(FFileArchiveNode* root);
    GFileArchiveInformer(const GFileArchiveInformer& other) : GTreeInformer(other) {}
    ~GFileArchiveInformer() {}

    // The archive's tree model, made over its root on first need; null while the archive has no entries.
    static GTree* treeModelOf(FFileArchive& archive);

    const char* getEntryName(CmObject* data) override;
    bool hasSubEntries(CmObject* data, GTreeEntry* parent) override;
    bool fillSubEntries(CmObject* data, CmContainer& list, uint8* outFlags) override;
    int32 countSubEntries(CmObject* data, bool foldersOnly) override;
    int32 compareEntries(GTreeEntry* a, GTreeEntry* b) override;
};
