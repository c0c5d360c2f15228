// The usage counts by category and name, beside the list that keeps them in order: the first count of a
// pair is found in constant time, however many counts there are.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

class UsageProfile;

class UsageProfileIndex
{
public:
    // The first count of the pair still indexed, or null.
    UsageProfile* find(const char* category, const char* name) const;
    // After the counts of the same pair already indexed.
    void add(UsageProfile* profile);
    void remove(const UsageProfile* profile);
    void clear() { entries.clear(); }

private:
    static std::string keyOf(const char* category, const char* name);

    // Counts of one pair in list order (a loaded profile may hold a pair more than once).
    std::unordered_map<std::string, std::vector<UsageProfile*>> entries;
};
