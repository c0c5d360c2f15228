/*
 * Registers the class that holds a host preset's data.
 */
#include "studio/presets/FAttribPreset.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(FAttribPreset, 0);
