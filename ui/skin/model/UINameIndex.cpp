#include "ui/skin/model/UINameIndex.h"

#include "core/CmStringBuffer.h"

std::string UINameIndex::foldedName(const char* name)
{
    std::string key(name ? name : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    return key;
}

void UINameIndex::add(const char* name, void* object)
{
    exact.emplace(name ? name : "", object);
    folded.emplace(foldedName(name), object);
}

void* UINameIndex::find(const char* name) const
{
    const bool sensitive = isCaseSensitive(kCaseDefault);
    const std::map<std::string, void*>& index = sensitive ? exact : folded;
    auto found = index.find(sensitive ? std::string(name ? name : "") : foldedName(name));
    return found == index.end() ? nullptr : found->second;
}

void UINameIndex::clear()
{
    exact.clear();
    folded.clear();
}
