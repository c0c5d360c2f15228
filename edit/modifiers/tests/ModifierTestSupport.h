// Helpers of the tests that use the global edit-modifier pool: its sets are set aside for the length of a
// scope (the pool is empty inside unless the test registers sets) and come back at its end.
#pragma once

#include "edit/modifiers/GEditModifiers.h"

#include <initializer_list>
#include <utility>

namespace modifiertest {

class GlobalPoolAside
{
public:
    GlobalPoolAside() { GEditModifierPool::getGlobal()->swapSets(aside); }
    ~GlobalPoolAside() { GEditModifierPool::getGlobal()->swapSets(aside); }
    GlobalPoolAside(const GlobalPoolAside&) = delete;
    GlobalPoolAside& operator=(const GlobalPoolAside&) = delete;

private:
    GEditModifierPool aside;
};

// A set with its actions and masks.
inline GEditModifiers* makeSet(const char* name, std::initializer_list<std::pair<const char*, int32>> actions)
{
    GEditModifiers* set = new GEditModifiers(name);
    for (const auto& action : actions)
        set->setModifiers(action.first, action.second);
    return set;
}

} // namespace modifiertest
