// The holder of a node tree.
#pragma once

#include "core/CmObject.h"

class FNode;

// Hands out its root node (null here; subclasses have one).
class FTree : public CmObject
{
    CM_CLASS(FTree, CmObject)
public:
    FTree() {}
    FTree(const FTree& other) : CmObject(other) {}
    ~FTree() {}

    static CmObject* create() { return new FTree(); }

    virtual FNode* getRoot();
};
