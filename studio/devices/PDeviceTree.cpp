/*
 * Holds one counted reference to a root node and forwards adding and removing to it. A copied tree
 * shares that root, so a device added through one appears in both.
 */
#include "studio/devices/PDeviceTree.h"

#include "core/CmClassRecord.h"
#include "studio/devices/PDeviceNode.h"

CM_REGISTER_CLASS(PDeviceTree, 0);

PDeviceTree::PDeviceTree() : root(new PDeviceNode("Device Root", nullptr, nullptr)), name("Devices") {}

PDeviceTree::PDeviceTree(const PDeviceTree& other) : FTree(other), root(other.root), name(other.name)
{
    root->incRef();
}

PDeviceTree::~PDeviceTree() { root->release(); }

FNode* PDeviceTree::getRoot() { return root; }

bool PDeviceTree::addNode(PDeviceNode* node) { return root->addChild(node); }

bool PDeviceTree::removeNode(PDeviceNode* node) { return root->removeChild(node); }
