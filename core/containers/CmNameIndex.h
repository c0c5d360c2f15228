// Objects by name beside a list that holds them: each name's objects in list order, keyed by the name
// with ASCII letters folded to lower case, so that one key serves both case modes. A lookup hands back the
// few objects whose names may match; the caller compares them in its own mode, as its list walk did.
#pragma once

#include "core/CmTypes.h"

#include <string>
#include <unordered_map>
#include <vector>

class CmObject;

class CmNameIndex
{
public:
    typedef std::vector<CmObject*> Entries;

    // After the others of that name: the caller appends the object to its list too.
    void append(const char* name, CmObject* object);
    // Among those of that name at the position `before` says: the first entry for which it is true
    // (the object stands before that one in the list), else after them all.
    template <class Before> void insert(const char* name, CmObject* object, Before before)
    {
        Entries& entries = table[keyOf(name)];
        auto at = entries.begin();
        while (at != entries.end() && !before(*at))
            ++at;
        entries.insert(at, object);
    }
    // That object under that name; false when it is not filed there.
    bool remove(const char* name, const CmObject* object);
    void clear() { table.clear(); }
    // The objects filed under names equal to this one without regard to ASCII case, in list order; null
    // when there are none.
    const Entries* find(const char* name) const;

    static std::string keyOf(const char* name);

private:
    std::unordered_map<std::string, Entries> table;
};
