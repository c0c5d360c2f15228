/*
 * Registers USubView, whose written methods are all inline in the header.
 */
#include "ui/views/layout/USubView.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(USubView, 0);
