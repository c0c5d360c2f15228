/*
 * Turns usage counts into single texts and back, each holding a category, a name and a number
 * divided by separators, and keeps those texts as a string list among the attributes. Restoring
 * appends to the profiles already there; a text that cannot be read is counted as refused and does
 * not stop the rest.
 */
#include "app/model/UsageProfile.h"

#include "app/UApplication.h"
#include "core/CmTypes.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"

#include <climits>
#include <memory>
#include <cstdlib>
#include <cstring>

namespace {

const char* const kCategoryEnd = "-//A//-";
const char* const kNameEnd = "-//B//-";
const char* const kShortSeparator = "///";

// The first separator of the text (the long form, else "///"); its position and length, or -1.
int32 findSeparator(const char* text, const char* separator, int32& length)
{
    // The long form wins even behind an earlier short one: "a///b-//A//-c" is divided at 5, not at
    // 1.
    if (const char* at = std::strstr(text, separator)) {
        length = int32(std::strlen(separator));
        return int32(at - text);
    }
    if (const char* at = std::strstr(text, kShortSeparator)) {
        length = int32(std::strlen(kShortSeparator));
        return int32(at - text);
    }
    return -1;
}

} // namespace

CmCString UsageProfile::toText() const
{
    CmCString text(category);
    text.append(kCategoryEnd);
    text.append(name);
    text.append(kNameEnd);
    CmCString number;
    number.format("%d", int(count));
    text.append(number);
    return text;
}

bool UsageProfile::fromText(const char* text)
{
    if (!text)
        return false;
    int32 length = 0;
    // "Edit///Cut///5" gives first = 4 and the rest "Cut///5", then second = 3 and the digits "5".
    // A position of 0, an empty category or name, is refused like a missing separator.
    const int32 first = findSeparator(text, kCategoryEnd, length);
    if (first <= 0)
        return false;
    const char* rest = text + first + length;
    const int32 second = findSeparator(rest, kNameEnd, length);
    if (second <= 0)
        return false;
    const char* digits = rest + second + length;
    char* end = nullptr;
    long long number = std::strtoll(digits, &end, 10);
    // A text without digits counts as 0, and anything after the digits is ignored. Too large a
    // number is clamped by strtoll and then fails the range test.
    if (end == digits)
        number = 0;
    if (number < 0 || number > INT_MAX)
        return false;
    // The fields are set only after every test, so a refused text leaves the profile unchanged.
    category = CmCString(text, first);
    name = CmCString(rest, second);
    count = int32(number);
    return true;
}

void UsageProfile::add(int32 more)
{
    // The sum is formed in 64 bits; one that does not fit leaves the count as it was.
    const int64 sum = int64(count) + int64(more);
    if (sum <= INT_MAX && sum >= INT_MIN)
        count = int32(sum);
}

bool UsageProfiler::storeAttributes(FAttributes& attributes)
{
    UApplication* application = UApplication::getInstance();
    if (!application)
        return false;
    // Tested before the first write, so a refusal leaves the attributes untouched.
    if (profiles && profiles->getCount() > kMaxProfiles)
        return false; // a read would not take them all
    attributes.setString("Application Name", application->getName(), true);
    attributes.setString("Application Version", application->getVersion(), true);
    int64 total = 0;
    std::unique_ptr<CmIterator> walk(profiles ? profiles->newIterator() : nullptr);
    while (walk && !walk->done())
        if (UsageProfile* profile = cmCast<UsageProfile>(walk->next())) {
            attributes.addToStringList("Profiles", profile->toText().text(), true);
            total += profile->count;
        }
    attributes.setInt("Total Actions", total);
    return true;
}

bool UsageProfiler::restoreAttributes(FAttributes& attributes)
{
    CmCString text;
    // Refused texts use up the allowance too.
    for (int32 read = 0; profiles && read < kMaxProfiles && attributes.getStringListItem("Profiles", text); ++read) {
        UsageProfile* profile = new UsageProfile();
        if (!profile->fromText(text.text())) {
            ++refused;
            profile->release();
        } else if (!profiles->append(profile)) {
            profile->release();
        }
    }
    return true;
}
