/*
 * Hands out shared values by descriptor text, making each on first request. Descriptors that begin
 * with "ctrl:" are kept per owner, and those with "glob:" are shared by the process. Each table
 * holds its entries in a list with two indexes over them, one exact and one case-folded, and the
 * index used follows the case mode at the time of the lookup. The registry owns global values
 * through a reference; owner-bound ones it only watches as a dependent, dropping the entry when
 * the value announces change code 2.
 */
#include "ui/skin/builder/UINamedValueRegistry.h"

#include "core/CmString.h"
#include "core/CmStringBuffer.h"
#include "core/containers/CmArray.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/values/UValue.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

namespace uinamedvalueregistry_detail {

UINamedValueRegistry* processRegistry = nullptr;

// Destroys the process-wide registry at exit.
struct RegistryRelease
{
    ~RegistryRelease()
    {
        // The pointer is cleared before the reference is dropped, so code that runs during the
        // destruction finds no registry through peekInstance.
        UINamedValueRegistry* registry = processRegistry;
        processRegistry = nullptr;
        if (registry)
            registry->decRef();
    }
} registryRelease;

// The letters A to Z to lower case, every other byte as it is: the string class's fold.
unsigned char foldLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; }

// A null text has no prefix, which is how a null descriptor ends as "not found" in the callers.
bool hasPrefix(const char* text, const char* prefix) { return text && strncmp(text, prefix, strlen(prefix)) == 0; }

// A piece read as a decimal number; what is not a number counts as 0, what lies beyond 32 bits the nearest end.
int32 pieceNumber(const CmObject* piece)
{
    // Read as 64 bits first so that the clamp can see the overflow: 3000000000 gives 2147483647
    // instead of wrapping to a negative number.
    const int64 number = static_cast<const CmString*>(piece)->toInt64();
    if (number > INT32_MAX)
        return INT32_MAX;
    if (number < INT32_MIN)
        return INT32_MIN;
    return int32(number);
}

} // namespace uinamedvalueregistry_detail

namespace uinvr = uinamedvalueregistry_detail;

UINamedValueRegistry::Lists::Lists(int64* comparisons)
    : exact(KeyLess{false, comparisons}), folded(KeyLess{true, comparisons})
{
}

UINamedValueRegistry::UINamedValueRegistry() : ownerValues(&comparisons), globalValues(&comparisons) {}

UINamedValueRegistry::~UINamedValueRegistry()
{
    // Each global entry carries the creation reference that find left with the registry, and this
    // gives it back. Callers that still hold their own reference keep the value alive.
    for (Entry& entry : globalValues.entries)
        entry.value->decRef();
    // Owner-bound values may outlive the registry: they must not tell it of their destruction.
    for (Entry& entry : ownerValues.entries)
        entry.value->removeDependent(this);
}

// Orders by owner first, then by text, byte by byte as unsigned values. Equal texts reach the
// terminating zero together and answer false, as a strict ordering must.
bool UINamedValueRegistry::KeyLess::operator()(const Key& a, const Key& b) const
{
    ++*comparisons;
    // std::less gives a total order even for unrelated pointers, which the plain < operator does
    // not promise.
    if (a.owner != b.owner)
        return std::less<void*>()(a.owner, b.owner);
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.descriptor);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.descriptor);
    for (;; ++x, ++y) {
        const unsigned char c = folded ? uinvr::foldLower(*x) : *x;
        const unsigned char d = folded ? uinvr::foldLower(*y) : *y;
        if (c != d)
            return c < d;
        if (c == 0)
            return false;
    }
}

UINamedValueRegistry::Entries::iterator UINamedValueRegistry::lookUp(Lists& lists, const char* descriptor, void* owner)
{
    Index& index = isCaseSensitive(kCaseDefault) ? lists.exact : lists.folded;
    auto found = index.find(Key{owner, descriptor});
    // Several entries may share a folded key, such as "ctrl:int:A" and "ctrl:int:a" made while
    // case mattered. They are sorted by age, so the first is the oldest and the answer stays the
    // same while it lives.
    return found == index.end() ? lists.entries.end() : found->second.begin()->second;
}

UINamedValueRegistry::Entries::iterator UINamedValueRegistry::add(Lists& lists, const char* descriptor, void* owner,
                                                                  UValue* value)
{
    const uint64 age = made++;
    auto entry = lists.entries.insert(lists.entries.end(), Entry{CmCString(descriptor), owner, value, age});
    // The key points into the entry's own copy of the text, not the caller's, so it stays readable
    // while the entry is in the list. Both indexes are filled whatever the case mode, so a later
    // change of mode finds the older entries.
    const Key key{owner, entry->descriptor.getText()};
    lists.exact[key].emplace(age, entry);
    lists.folded[key].emplace(age, entry);
    return entry;
}

void UINamedValueRegistry::remove(Lists& lists, Entries::iterator entry)
{
    const Key key{entry->owner, entry->descriptor.getText()};
    for (Index* index : {&lists.exact, &lists.folded}) {
        auto found = index->find(key);
        if (found == index->end())
            continue;
        found->second.erase(entry->age);
        if (found->second.empty()) {
            index->erase(found);
        } else if (found->first.descriptor == entry->descriptor.getText()) {
            // The key read the text of the entry that goes: it reads that of the oldest one left.
            auto node = index->extract(found);
            // A key in a map cannot be changed in place, so the node is taken out, pointed at the
            // remaining text and put back. That text is equal under this index's comparison, so
            // its position in the order is unchanged.
            node.key().descriptor = node.mapped().begin()->second->descriptor.getText();
            index->insert(std::move(node));
        }
    }
    // Must come last: until here, keys and lookups still read the descriptor text held by this
    // entry.
    lists.entries.erase(entry);
}

UINamedValueRegistry* UINamedValueRegistry::getInstance()
{
    if (!uinvr::processRegistry)
        uinvr::processRegistry = new UINamedValueRegistry();
    return uinvr::processRegistry;
}

UINamedValueRegistry* UINamedValueRegistry::peekInstance() { return uinvr::processRegistry; }

// Reads the type and start values from the pieces: "ctrl:int:0:10:5" gives minimum 0, maximum 10
// and value 5, and "ctrl:bool:true" gives 1. Missing pieces leave the defaults. Fewer than two
// pieces or an unknown type give null.
UValue* UINamedValueRegistry::createValue(const char* descriptor)
{
    CmArray pieces(0, 10);
    const int32 count = splitText(descriptor, &pieces, ':', true);
    if (count < 2)
        return nullptr;
    const CmString* scope = static_cast<const CmString*>(pieces.at(0));
    if (scope->compare("ctrl", kCaseSensitive) != 0 && scope->compare("glob", kCaseSensitive) != 0)
        return nullptr;
    const CmString* type = static_cast<const CmString*>(pieces.at(1));
    if (type->compare("bool", kCaseDefault) == 0) {
        UValue* value = new UValue();
        if (count > 2)
            value->setValue(static_cast<const CmString*>(pieces.at(2))->compare("true", kCaseDefault) == 0 ? 1 : 0);
        return value;
    }
    if (type->compare("int", kCaseDefault) == 0) {
        UValue* value = new UIntValue(0, 0);
        if (count > 2)
            value->setMin(uinvr::pieceNumber(pieces.at(2)));
        if (count > 3)
            value->setMax(uinvr::pieceNumber(pieces.at(3)));
        // Set after the limits, so the start value meets the final range.
        if (count > 4)
            value->setValue(uinvr::pieceNumber(pieces.at(4)));
        return value;
    }
    return nullptr;
}

// The caller receives a reference of its own in either case. The whole descriptor is the key, so
// "ctrl:int:0:10" and "ctrl:int:0:20" are two values even for one owner.
UValue* UINamedValueRegistry::find(const char* descriptor, void* owner)
{
    const bool global = uinvr::hasPrefix(descriptor, "glob:");
    if (!global && !uinvr::hasPrefix(descriptor, "ctrl:"))
        return nullptr;
    // Clearing the owner gives global descriptors one key, whoever asks.
    if (global)
        owner = nullptr;
    Lists& lists = global ? globalValues : ownerValues;
    auto found = lookUp(lists, descriptor, owner);
    if (found != lists.entries.end()) {
        found->value->incRef();
        return found->value;
    }
    UValue* value = createValue(descriptor);
    if (!value)
        return nullptr;
    auto entry = add(lists, descriptor, owner, value);
    if (global) {
        value->incRef(); // the registry keeps the creation reference for its life
    } else {
        // The notice in update brings only the object, so this map leads from it back to its
        // entry.
        ownerEntryOf[value] = entry;
        value->addDependent(this); // the creation reference passes to the caller
    }
    return value;
}

void UINamedValueRegistry::update(CmObject* subject, int32 changeCode)
{
    if (changeCode != 2)
        return;
    auto found = ownerEntryOf.find(subject);
    if (found == ownerEntryOf.end())
        return;
    subject->removeDependent(this);
    // The entry must be removed before the map item is erased, since found->second is read from
    // that item.
    remove(ownerValues, found->second);
    ownerEntryOf.erase(found);
}

UValue* findNamedUiValue(const char* descriptor, void* owner)
{
    // Tested here as well, so that a text of another kind does not create the registry.
    if (!uinvr::hasPrefix(descriptor, "ctrl:") && !uinvr::hasPrefix(descriptor, "glob:"))
        return nullptr;
    return UINamedValueRegistry::getInstance()->find(descriptor, owner);
}
