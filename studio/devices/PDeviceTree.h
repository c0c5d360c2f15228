// The tree of the studio's devices: its root node "Device Root" holds the devices as children.
#pragma once

#include "core/CmCString.h"
#include "persistence/objects/FTree.h"

class PDeviceNode;

class PDeviceTree : public FTree
{
    CM_CLASS (PDeviceTree, FTree)
public:
    // The tree "Devices" with a new root.
    PDeviceTree();
    // The same name and the same root, counted once more.
    PDeviceTree(const PDeviceTree& other);
    // Releases the root.
    ~PDeviceTree();

    FNode* getRoot() override;
    PDeviceNode* getRootNode() const { return root; }
    // The root's addChild and removeChild.
    bool addNode(PDeviceNode* node);
    bool removeNode(PDeviceNode* node);
    const CmCString& getTreeName() const { return name; }

private:
    PDeviceNode* root;
    CmCString name;
};
