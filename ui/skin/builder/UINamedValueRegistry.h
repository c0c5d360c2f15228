// Values that a skin describes in a control's name: "ctrl:" values are shared by the controls of one owner,
// "glob:" values by every control of the program. The descriptor is cut at ':' into trimmed, non-empty
// pieces: scope ("ctrl" or "glob"), type ("bool" or "int") and the type's parameters: for "bool" the
// initial state ("true" switches it on), for "int" minimum, maximum and initial value.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

#include <list>
#include <map>

class UValue;

class UINamedValueRegistry : public CmObject
{
    CM_CLASS_UNREGISTERED(UINamedValueRegistry, CmObject)
public:
    UINamedValueRegistry();
    // Releases the global values and stops hearing of the owner-bound values that still exist.
    ~UINamedValueRegistry();

    // The process-wide registry, made on first use and destroyed at exit; `peekInstance` answers null
    // until then.
    static UINamedValueRegistry* getInstance();
    static UINamedValueRegistry* peekInstance();

    // The value of the descriptor for the owner (ignored for "glob:"), made on first request; null for a
    // descriptor that describes no value. The caller receives one reference. An owner-bound value lives
    // while others hold it: the registry keeps no reference, only listens for its destruction. A global
    // value keeps a reference of the registry for the registry's life.
    UValue* find(const char* descriptor, void* owner);
    // A new value as the descriptor describes it (one reference for the caller), or null.
    static UValue* createValue(const char* descriptor);

    // Code 2 from an owner-bound value: its entry goes.
    void update(CmObject* subject, int32 changeCode) override;

    int32 countOwnerValues() const { return int32(ownerValues.entries.size()); }
    int32 countGlobalValues() const { return int32(globalValues.entries.size()); }
    // The descriptor comparisons that the lookups and removals of this registry made: each finds its entry
    // in an ordered index by owner and descriptor beside the lists, in steps that grow with the logarithm
    // of the entries.
    int64 countComparisons() const { return comparisons; }

private:
    UINamedValueRegistry(const UINamedValueRegistry&) = delete;
    UINamedValueRegistry& operator=(const UINamedValueRegistry&) = delete;

    struct Entry
    {
        CmCString descriptor; // the whole descriptor as asked
        void* owner;          // not owned; null in the global list
        UValue* value;
        uint64 age;           // when it was made: the oldest of equal descriptors is found
    };
    typedef std::list<Entry> Entries;
    // An entry's place in an index: the owner, then the descriptor, compared exactly or with the letters
    // A to Z folded to lower case (the two ways the string class's default case mode compares).
    struct Key
    {
        void* owner;
        const char* descriptor;
    };
    struct KeyLess
    {
        bool folded;
        int64* comparisons;
        bool operator()(const Key& a, const Key& b) const;
    };
    // The entries of one key, oldest first.
    typedef std::map<uint64, Entries::iterator> ByAge;
    typedef std::map<Key, ByAge, KeyLess> Index;
    struct Lists
    {
        explicit Lists(int64* comparisons);
        Entries entries; // in the order they were made
        Index exact;
        Index folded;
    };

    // The oldest entry equal to the descriptor (default case mode) for the owner, or the list's end.
    Entries::iterator lookUp(Lists& lists, const char* descriptor, void* owner);
    Entries::iterator add(Lists& lists, const char* descriptor, void* owner, UValue* value);
    void remove(Lists& lists, Entries::iterator entry);

    int64 comparisons = 0;
    uint64 made = 0;
    Lists ownerValues;
    Lists globalValues;
    std::map<const CmObject*, Entries::iterator> ownerEntryOf; // an owner-bound value's entry
};

// The process-wide registry's value for the descriptor and owner; null, without making the registry, for a
// descriptor that does not begin with exactly "ctrl:" or "glob:". One reference for the caller.
UValue* findNamedUiValue(const char* descriptor, void* owner);
