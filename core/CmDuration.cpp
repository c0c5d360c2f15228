/*
 * Splits a number of seconds into units and joins the non-zero ones into a text with translated
 * unit words.
 */
#include "core/CmDuration.h"

#include "core/CmCString.h"
#include "core/CmTranslation.h"

namespace cmduration_detail {

// The unit words, singular and plural.
const char* const kUnitWords[3][2] = {{"hour", "hours"}, {"minute", "minutes"}, {"second", "seconds"}};

void appendPart(CmCString& out, uint32 count, int32 unit)
{
    if (count == 0)
        return;
    if (!out.isEmpty())
        out.append(", ", -1);
    CmCString part;
    part.format("%d %s", int(count), getTimeUnitName(unit, count == 1));
    out.append(part, -1);
}

} // namespace cmduration_detail

const char* getTimeUnitName(int32 unit, bool singular)
{
    if (unit < 0 || unit > 2)
        return "";
    return CmTranslation::translate(cmduration_detail::kUnitWords[unit][singular ? 0 : 1]);
}

void formatDuration(CmCString& out, uint32 seconds, bool dropSeconds)
{
    // Zero must be handled here, since appendPart leaves out zero counts and would give an empty
    // text.
    if (seconds <= 60) {
        out.format("%d %s", int(seconds), getTimeUnitName(2, seconds == 1));
        return;
    }
    // 7325 gives 2 hours, 125 / 60 = 2 minutes and 5 seconds; dropSeconds removes those 5, while
    // 90 keeps its 30 seconds.
    uint32 hours = seconds / 3600;
    uint32 minutes = seconds % 3600 / 60;
    uint32 secs = seconds % 60;
    if (dropSeconds && hours != 0)
        secs = 0;
    // appendPart takes a non-empty text as the sign that a comma is due, so old content must go
    // first.
    out.assign("", -1);
    cmduration_detail::appendPart(out, hours, 0);
    cmduration_detail::appendPart(out, minutes, 1);
    cmduration_detail::appendPart(out, secs, 2);
}
