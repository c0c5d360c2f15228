// An index of objects by name beside a list that holds them: a name finds the first object added under a
// name equal to it in the string class's default case mode, in steps that grow with the logarithm of the
// names. It keeps both forms, exact and with the letters A to Z folded, so the mode may change between
// lookups. It refers to its objects only.
#pragma once

#include <map>
#include <string>

class UINameIndex
{
public:
    // The object is found under the name unless one was added under an equal name before.
    void add(const char* name, void* object);
    // The first object added under a name equal to this one, or null.
    void* find(const char* name) const;
    void clear();

private:
    std::map<std::string, void*> exact;
    std::map<std::string, void*> folded;
};
