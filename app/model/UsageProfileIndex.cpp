/*
 * Groups entry pointers into buckets by category and name, so that a lookup returns the earliest
 * one added; no reference is taken on the entries.
 */
#include "app/model/UsageProfileIndex.h"

#include "app/model/UsageProfile.h"

#include <algorithm>

std::string UsageProfileIndex::keyOf(const char* category, const char* name)
{
    // The category cannot hold a zero byte, so the pair's key is unambiguous.
    std::string key(category ? category : "");
    key.push_back('\0');
    key.append(name ? name : "");
    return key;
}

UsageProfile* UsageProfileIndex::find(const char* category, const char* name) const
{
    auto found = entries.find(keyOf(category, name));
    return found != entries.end() && !found->second.empty() ? found->second.front() : nullptr;
}

void UsageProfileIndex::add(UsageProfile* profile)
{
    if (profile)
        entries[keyOf(profile->category.text(), profile->name.text())].push_back(profile);
}

void UsageProfileIndex::remove(const UsageProfile* profile)
{
    if (!profile)
        return;
    // The key is rebuilt from the entry's present texts, so remove an entry before changing its
    // category or name; otherwise its bucket is missed and the old pointer stays behind.
    auto found = entries.find(keyOf(profile->category.text(), profile->name.text()));
    if (found == entries.end())
        return;
    std::vector<UsageProfile*>& same = found->second;
    same.erase(std::remove(same.begin(), same.end(), profile), same.end());
    if (same.empty())
        entries.erase(found);
}
