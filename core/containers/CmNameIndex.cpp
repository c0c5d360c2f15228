/*
 * Files object pointers in a hash table under the folded name, and takes them out by identity.
 */
#include "core/containers/CmNameIndex.h"

#include <algorithm>

std::string CmNameIndex::keyOf(const char* name)
{
    std::string key(name ? name : "");
    // Only A to Z change, 'A' (65) to 'a' (97), whatever the locale; other bytes stay.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return key;
}

void CmNameIndex::append(const char* name, CmObject* object) { table[keyOf(name)].push_back(object); }

bool CmNameIndex::remove(const char* name, const CmObject* object)
{
    auto found = table.find(keyOf(name));
    if (found == table.end())
        return false;
    Entries& entries = found->second;
    auto at = std::find(entries.begin(), entries.end(), object);
    if (at == entries.end())
        return false;
    entries.erase(at);
    // A name without objects loses its key, so `find` answers null and never an empty vector.
    if (entries.empty())
        table.erase(found);
    return true;
}

// The pointer leads into the table: it survives rehashing, but not the removal of that name's last
// object or `clear`.
const CmNameIndex::Entries* CmNameIndex::find(const char* name) const
{
    auto found = table.find(keyOf(name));
    return found != table.end() ? &found->second : nullptr;
}
