/*
 * Fills two maps at each add and searches the one for the current default case mode at each find;
 * the exact map files a null name as the empty one.
 */
#include "ui/skin/model/UINameIndex.h"

#include "core/CmStringBuffer.h"
#include "core/containers/CmNameIndex.h"

void UINameIndex::add(const char* name, void* object)
{
    // emplace leaves an existing key alone.
    exact.emplace(name ? name : "", object);
    folded.emplace(CmNameIndex::keyOf(name), object);
}

void* UINameIndex::find(const char* name) const
{
    const bool sensitive = isCaseSensitive(kCaseDefault);
    const std::map<std::string, void*>& index = sensitive ? exact : folded;
    auto found = index.find(sensitive ? std::string(name ? name : "") : CmNameIndex::keyOf(name));
    return found == index.end() ? nullptr : found->second;
}

void UINameIndex::clear()
{
    exact.clear();
    folded.clear();
}
