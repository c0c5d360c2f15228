/*
 * Registers the stack class, whose push and pop are inline in the header.
 */
#include "core/containers/CmStack.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmStack, 0);
