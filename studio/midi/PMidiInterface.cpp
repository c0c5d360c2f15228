#include "studio/midi/PMidiInterface.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PMidiInterface, 0);
