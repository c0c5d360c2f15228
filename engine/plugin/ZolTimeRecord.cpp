/*
 * Keeps one ZolTimeInfo in a function-local static and forwards rate, tempo and time signature to
 * it.
 */
#include "engine/plugin/ZolTimeRecord.h"

#include "engine/plugin/ZolInterface.h"

ZolTimeInfo* zolTimeRecord()
{
    static ZolTimeInfo record = ZolTimeInfo::initial();
    return &record;
}

void setTimeInfo(double sampleRate, double tempo, int32 numerator, int32 denominator)
{
    zolTimeRecord()->setTempo(sampleRate, tempo, numerator, denominator);
}
