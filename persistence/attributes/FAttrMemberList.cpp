/*
 * Finds members by name, by walking a short list or through a hash index that the first lookup in
 * a longer one builds. The index owns nothing: its keys are views of the members' own names and
 * its values plain pointers, so an entry must not outlive its member. Adding and removing update
 * an index that exists, while clearing and loading drop it. Where names repeat, both ways of
 * finding answer the first member in list order.
 */
#include "persistence/attributes/FAttrMemberList.h"

#include "persistence/attributes/FAttributeValue.h"

FAttrMemberList::FAttrMemberList() : CmArray(0, 10), index(nullptr) { setOwnership(kOwnsElements); }

FAttrMemberList::FAttrMemberList(const FAttrMemberList& other) : CmArray(other), index(nullptr) {}

FAttrMemberList::~FAttrMemberList()
{
    dropIndex();
    CmArray::removeAll();
}

std::string_view FAttrMemberList::keyOf(const FStringIDAttribute* member) { return keyOf(member->getID()); }

void FAttrMemberList::dropIndex() const
{
    delete index;
    index = nullptr;
}

void FAttrMemberList::buildIndex() const
{
    if (index)
        return;
    index = new Index();
    index->reserve(size_t(count) * 2);
    for (int32 i = 0; i < count; ++i) {
        auto member = static_cast<FStringIDAttribute*>(data[i]);
        index->emplace(keyOf(member), member); // a later member of the same name leaves the first
    }
}

FStringIDAttribute* FAttrMemberList::walkFor(std::string_view key, const FStringIDAttribute* skipped) const
{
    for (int32 i = 0; i < count; ++i) {
        auto member = static_cast<FStringIDAttribute*>(data[i]);
        if (member != skipped && keyOf(member) == key)
            return member;
    }
    return nullptr;
}

FStringIDAttribute* FAttrMemberList::findMember(const char* name) const
{
    std::string_view key = keyOf(name);
    // With 16 members the list is walked, with 17 the index is used. An index once built is kept
    // and updated even if the list shrinks again.
    if (count > kIndexFrom) {
        buildIndex();
        auto found = index->find(key);
        return found != index->end() ? found->second : nullptr;
    }
    return walkFor(key, nullptr);
}

int32 FAttrMemberList::indexOfMember(const char* name) const
{
    FStringIDAttribute* member = findMember(name);
    return member ? findIdentical(member) : -1;
}

bool FAttrMemberList::add(CmObject* object)
{
    auto member = cmCast<FStringIDAttribute>(object);
    if (!member)
        return false;
    if (!CmArray::add(member))
        return false;
    // Only a member the array has taken is entered; emplace changes nothing if the name already
    // has an entry.
    if (index)
        index->emplace(keyOf(member), member);
    return true;
}

bool FAttrMemberList::removeAt(int32 position)
{
    auto member = static_cast<FStringIDAttribute*>(at(position));
    if (!member)
        return false;
    if (index) {
        // The entry goes before the member (its name is the key); a later member of the same name takes
        // its place.
        std::string_view key = keyOf(member);
        auto found = index->find(key);
        // With members a1, b, a2, where a1 and a2 share a name, removing a2 leaves the entry
        // alone, while removing a1 hands it to a2. The walk must skip a1, which is still in the
        // list.
        if (found != index->end() && found->second == member) {
            index->erase(found);
            if (FStringIDAttribute* next = walkFor(key, member))
                index->emplace(keyOf(next), next);
        }
    }
    return CmArray::removeAt(position);
}

void FAttrMemberList::removeAll()
{
    dropIndex();
    CmArray::removeAll();
}

bool FAttrMemberList::load(FArchive& archive)
{
    dropIndex();
    return CmArray::load(archive);
}
