/*
 * Registers the tree class and supplies the base getRoot, which returns null.
 */
#include "persistence/objects/FTree.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(FTree, 0);

FNode* FTree::getRoot() { return nullptr; }
