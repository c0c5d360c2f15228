// The process-wide time information the plug-ins read through host opcode 7. The engine's process step
// and the ReWire slave update it once per block (ZolTimeInfo::update); the application sets rate, tempo
// and time signature (setTimeInfo).
#pragma once

#include "core/CmTypes.h"

struct ZolTimeInfo;

// The one record, with its start values on first use.
ZolTimeInfo* zolTimeRecord();
// Rate only from 16000, tempo only from 10; numerator and denominator always.
void setTimeInfo(double sampleRate, double tempo, int32 numerator, int32 denominator);
