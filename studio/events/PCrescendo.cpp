/*
 * Enters the crescendo event in the class registry and checks at compile time that it fits a pool
 * block.
 */
#include "studio/events/PCrescendo.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PCrescendo, 0);

static_assert(sizeof(PCrescendo) <= kMidiEventBlockSize, "a pooled event must fit its block");
