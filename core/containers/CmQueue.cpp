/*
 * Registers the queue class; its operations are inline in the header.
 */
#include "core/containers/CmQueue.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmQueue, 0);
