// The ordered member list of attribute containers (FStringIDAttribute objects, owned), with an index of
// the members by name beside it, so that finding a member by name costs the same however many members the
// list holds. Small lists are walked; the index is made once the list grows past a few members and is kept
// up to date by every operation that adds or removes a member. The list grows by half its size, so that
// adding n members costs time in proportion to n.
//
// Only add, remove, removeAt, removeCurrent, removeAll and load change a member list; a member's name
// does not change while it is in one.
#pragma once

#include "core/containers/CmArray.h"

#include <string_view>
#include <unordered_map>

class FStringIDAttribute;

class FAttrMemberList : public CmArray
{
    CM_CLASS_UNREGISTERED(FAttrMemberList, CmArray)
public:
    FAttrMemberList();
    // The other's members (shared by the ownership mode); the index is made again when needed.
    FAttrMemberList(const FAttrMemberList& other);
    ~FAttrMemberList();

    // The first member of the name (null and the empty name are one name), found case-sensitively; null
    // when there is none.
    FStringIDAttribute* findMember(const char* name) const;
    // Its position; -1 when there is none.
    int32 indexOfMember(const char* name) const;

    // Members only (FStringIDAttribute); anything else is refused.
    bool add(CmObject* object) override;
    bool removeAt(int32 index) override;
    void removeAll() override;
    bool load(FArchive& archive) override;

    enum : int32 { kIndexFrom = 16 }; // lists with more members than this are found through the index

private:
    typedef std::unordered_map<std::string_view, FStringIDAttribute*> Index;

    static std::string_view keyOf(const char* name) { return std::string_view(name ? name : ""); }
    static std::string_view keyOf(const FStringIDAttribute* member);
    // Makes the index of the members now in the list, once.
    void buildIndex() const;
    void dropIndex() const;
    // The first member of the name in list order, by walking.
    FStringIDAttribute* walkFor(std::string_view key, const FStringIDAttribute* skipped) const;

    mutable Index* index;
};
