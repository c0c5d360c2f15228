#include "studio/events/PEvent.h"

#include "core/CmClassRecord.h"

CM_REGISTER_CLASS(PEvent, 0);
