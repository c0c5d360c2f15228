/*
 * Registers CmIDLink, the self-linking element of doubly linked lists, as a class.
 */
#include "core/containers/CmIDLink.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmIDLink, 0);
