// Durations in words: "1 hour, 1 minute, 1 second".
#pragma once

#include "core/CmTypes.h"

class CmCString;

// Replaces `out` by the seconds as a duration: up to 60 seconds "%d second(s)"; above that the hours
// (not wrapped into days), minutes and seconds that are not 0, joined by ", ". With dropSeconds the
// seconds are left out once there are hours.
void formatDuration(CmCString& out, uint32 seconds, bool dropSeconds);
// Unit 0 "hour"/"hours", 1 "minute"/"minutes", 2 "second"/"seconds", translated; the empty text for any
// other unit.
const char* getTimeUnitName(int32 unit, bool singular);
