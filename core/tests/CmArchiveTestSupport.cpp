/*
 * Registers the counted object so that archives create it by name.
 */
#include "core/tests/CmArchiveTestSupport.h"

CM_REGISTER_CLASS(ArchTestCounted, 0);
