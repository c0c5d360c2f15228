/*
 * Registers CmILink, the self-linking element of singly linked lists, as a class.
 */
#include "core/containers/CmILink.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(CmILink, 0);
