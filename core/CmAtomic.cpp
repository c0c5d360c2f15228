/*
 * Keeps one file-local count that two functions move and a third reads.
 */
#include "core/CmAtomic.h"

namespace {
int32 gLiveObjectCount = 0;
}

void incrementObjectCount() { ++gLiveObjectCount; }
void decrementObjectCount() { --gLiveObjectCount; }
int32 getObjectCount() { return gLiveObjectCount; }
