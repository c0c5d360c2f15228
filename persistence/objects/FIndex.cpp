/*
 * Registers FIndex, so that archives can recreate it by class name.
 */
#include "persistence/objects/FIndex.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(FIndex, 0);
