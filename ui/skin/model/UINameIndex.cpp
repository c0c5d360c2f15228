#include "ui/skin/model/UINameIndex.h"

#include "core/CmStringBuffer.h"

namespace {

// The letters A to Z to lower case, every other byte as it is: how the string class compares without case.
std::string uiFoldedName(const char* name)
{
    std::string key(name ? name : "");
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    return key;
}

} // namespace

void UINameIndex::add(const char* name, void* object)
{
    exact.emplace(name ? name : "", object);
    folded.emplace(uiFoldedName(name), object);
}

void* UINameIndex::find(const char* name) const
{
    const bool sensitive = isCaseSensitive(kCaseDefault);
    const std::map<std::string, void*>& index = sensitive ? exact : folded;
    auto found = index.find(sensitive ? std::string(name ? name : "") : uiFoldedName(name));
    return found == index.end() ? nullptr : found->second;
}

void UINameIndex::clear()
{
    exact.clear();
    folded.clear();
}
