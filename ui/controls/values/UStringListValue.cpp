/*
 * Keeps a list of owned texts behind an integer range and maps positions in the range to entries.
 * Adding and removing entries readjusts the range, so the two stay in step. Sorted additions wait
 * in a vector of their own and are merged the next time list() is called, which is why the code
 * reaches the entries through list() and takes the bare count from entryCount(). The recent list
 * is built from the same search, remove and insert steps.
 */
#include "ui/controls/values/UStringListValue.h"

#include "core/CmClassRecord.h"
#include "core/CmString.h"
#include "core/containers/CmIterator.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"

#include <cstdint>
#include <algorithm>
#include <memory>

CM_REGISTER_CLASS(UStringListValue, 0);
CM_REGISTER_CLASS(URecentStringListValue, 0);
CM_DEFINE_IID(UStringListInterface, 0xDF8E5839, 0x0F8549C9, 0x90CF0650, 0x359F5176);

UStringListValue::UStringListValue(const char** texts) : UIntDefValue(-1, -1, 0)
{
    value = -1;
    list().setOwnership(CmContainer::kOwnsElements);
    // A null array adds nothing and leaves the range at -1..-1; otherwise each text passes through
    // addString, which opens the range to 0..count - 1.
    addStrings(texts);
    setMode(kModeList);
}

// Both lists own their elements, so each entry is copied; sharing the pointers would release them
// twice. Reading through other.list() first links in the sorted additions still waiting there.
UStringListValue::UStringListValue(const UStringListValue& other)
    : UIntDefValue(other), UStringListInterface()
{
    list().setOwnership(CmContainer::kOwnsElements);
    std::unique_ptr<CmIterator> walk(other.list().newIterator());
    while (!walk->done())
        list().append(new CmString(*static_cast<CmString*>(walk->next())));
}

UStringListValue::~UStringListValue() { list().removeAll(); }

// Uses entryCount(), which includes waiting sorted additions. Asking list() here would merge after
// each addition and lose the gain of sorting once.
void UStringListValue::rangeAfterAdding()
{
    setMin(0);
    setMax(entryCount() - 1);
}

void UStringListValue::addStringSorted(const char* text)
{
    // Linked in when the list is next looked at: a fill of many entries sorts once and walks once.
    sortedAdditions.push_back(new CmString(text));
    rangeAfterAdding();
    valueChanged();
}

// Const callers may trigger the merge, hence the mutable members. Linking shifts the index of
// entries behind an addition, so take indices from the list only after this call.
CmLinkedList& UStringListValue::list() const
{
    if (!sortedAdditions.empty())
        linkSortedAdditions();
    return strings;
}

void UStringListValue::linkSortedAdditions() const
{
    std::vector<CmString*> added;
    added.swap(sortedAdditions);
    // The stable sort keeps equal additions in the order they came. With entries b, d and
    // additions c, a, b the additions become a, b, c, and the walk yields a, b (old), b (new), c,
    // d.
    std::stable_sort(added.begin(), added.end(),
                     [](const CmString* a, const CmString* b) { return a->compare(*b, kCaseDefault) < 0; });
    std::vector<CmObject*> merged;
    merged.reserve(size_t(strings.getCount()) + added.size());
    size_t next = 0;
    for (CmLinkedListIterator walk(&strings); !walk.done(); walk.next()) {
        const CmString* entry = static_cast<const CmString*>(walk.current());
        // The additions still left stand ascending: those below this entry go before it.
        while (next < added.size() && entry->compare(*added[next], kCaseDefault) > 0)
            merged.push_back(added[next++]);
        merged.push_back(walk.current());
    }
    while (next < added.size())
        merged.push_back(added[next++]);
    // The entries change places, not owners.
    strings.setOwnership(CmContainer::kReferOnly);
    // With ownership still on, this would release the very entries that merged is about to put
    // back.
    strings.removeAll();
    strings.setOwnership(CmContainer::kOwnsElements);
    for (CmObject* entry : merged)
        strings.append(entry);
}

// Each old entry moves up by one index, so the value moves with it: a selection at 2 becomes 3.
// The range is widened first, and the value is written directly so that one signal covers the
// whole change.
void UStringListValue::prependString(const char* text)
{
    list().prepend(new CmString(text));
    rangeAfterAdding();
    ++value;
    valueChanged();
}

// An index equal to the count appends. Unlike in prependString the value is not moved along, so
// after an insertion at or before the selected index it names a different entry.
bool UStringListValue::insertString(int32 index, const char* text)
{
    if (index < 0 || index > list().getCount())
        return false;
    list().insertAt(index, new CmString(text));
    rangeAfterAdding();
    valueChanged();
    return true;
}

void UStringListValue::toString(CmCString& out) const
{
    out = "";
    // A value outside the list, such as -1 with nothing selected, leaves the text empty.
    if (const CmString* entry = entryAt(value))
        out = entry->text();
}

tresult CM_COMCALL UStringListValue::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    CM_QUERY_INTERFACE(iidBytes, obj, UStringListInterface, this)
    return UIntDefValue::queryInterface(iidBytes, obj);
}

bool UStringListValue::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The count goes first because load needs it to know how many entries to read.
    stream->writeInt32(list().getCount());
    std::unique_ptr<CmIterator> walk(list().newIterator());
    while (!walk->done())
        static_cast<CmString*>(walk->next())->save(archive);
    return archive.getStatus() == kArchiveOk;
}

bool UStringListValue::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (stream && stream->readInt32(&count)) {
        // Every stored entry takes at least its 4-byte length.
        const int64 left = stream->getRemaining();
        // A damaged count cannot cause a long run of failing reads: with 10 bytes left, a count of
        // 1000 becomes 2. A negative remainder gives no limit, and a negative count reads nothing.
        if (left >= 0 && int64(count) > left / 4)
            count = int32(left / 4);
        for (int32 i = 0; i < count; ++i) {
            CmString* entry = new CmString();
            if (!entry->load(archive)) {
                // The entry was not appended, so the list does not own it and it must be released
                // here.
                entry->decRef();
                break;
            }
            list().append(entry);
        }
    }
    setMax(list().getCount() - 1);
    updateTarget();
    valueChanged();
    return archive.getStatus() == kArchiveOk;
}

bool UStringListValue::storeAttributes(FAttributes& attributes)
{
    UIntDefValue::storeAttributes(attributes);
    // Going through list() links waiting sorted additions in before the container is handed over.
    attributes.setMemberObject("Strings", &list(), 2);
    return true;
}

bool UStringListValue::restoreAttributes(FAttributes& attributes)
{
    UIntDefValue::restoreAttributes(attributes);
    CmContainer* member = static_cast<CmContainer*>(attributes.getMemberObject("Strings", "CmContainer"));
    // If the member is this very list, emptying it would destroy the source before it is copied.
    if (member && member != &list()) {
        list().removeAll();
        CmIterator* it = member->newIterator();
        while (!it->done()) {
            // A stored file is outside input: only texts become entries.
            CmObject* entry = it->next();
            if (entry && entry->isTypeOf("CmString"))
                list().append(new CmString(*static_cast<CmString*>(entry)));
        }
        delete it;
        // Set after the fill, so the maximum fits the entries really taken, even where some were
        // skipped.
        setMax(list().getCount() - 1);
    } else if (FAttributes* stored = attributes.getInstanceAttributes("Strings")) {
        // The container as a file holds it: its texts are read, nothing else of it is made.
        list().removeAll();
        stored->addListObjectsTo(list(), "obj", "CmString", INT32_MAX);
        setMax(list().getCount() - 1);
    }
    return true;
}

// With minimum 1, position 3 has index 2 and names the third entry.
const CmString* UStringListValue::entryAt(int32 position) const
{
    // In 64 bits: a stored minimum and value may lie further apart than int32 reaches.
    const int64 index = int64(position) - minimum;
    if (index < 0 || index >= list().getCount())
        return nullptr;
    return static_cast<const CmString*>(list().at(int32(index)));
}

int32 UStringListValue::findSelection(const char* text) const
{
    // Entry k stands at position minimum + k.
    std::unique_ptr<CmIterator> walk(list().newIterator());
    // The 64-bit counter can step past a maximum of 2147483647 without overflowing. The walk also
    // ends when the entries run out before the range does.
    for (int64 i = minimum; i <= maximum && !walk->done(); ++i) {
        const CmString* entry = static_cast<const CmString*>(walk->next());
        if (*entry == (text ? text : ""))
            return int32(i);
    }
    // One below the minimum means not found; callers test for found >= minimum, since a valid
    // position may itself be negative.
    return minimum - 1;
}

// An unknown text leaves the selection alone. A known one goes through setIntValue, which tells
// the target even when that entry was already selected.
void CM_COMCALL UStringListValue::setString(const char* text)
{
    if (list().isEmpty())
        return;
    const int32 found = findSelection(text);
    if (found >= minimum)
        setIntValue(found);
}

void UStringListValue::selectStringKeepingValue(const char* text)
{
    if (list().isEmpty())
        return;
    const int32 found = findSelection(text);
    if (found >= minimum && found != value)
        setIntValue(found);
}

void CM_COMCALL UStringListValue::addString(const char* text)
{
    list().append(new CmString(text));
    rangeAfterAdding();
    valueChanged();
}

void CM_COMCALL UStringListValue::addStrings(const char** texts)
{
    if (!texts)
        return;
    // The call is virtual: on a recent list the texts a, b, c end up as c, b, a. Each text signals
    // separately.
    for (; *texts; ++texts)
        addString(*texts);
}

// The index counts from 0 whatever the minimum is. A changed text gets a new entry object, so
// pointers to the old one must not be kept; an equal text succeeds without a signal.
bool CM_COMCALL UStringListValue::setStringAt(int32 index, const char* text)
{
    CmString* entry = (index >= 0) ? static_cast<CmString*>(list().at(index)) : nullptr;
    if (!entry)
        return false;
    if (*entry != (text ? text : "")) {
        list().replaceAt(index, new CmString(text));
        valueChanged();
    }
    return true;
}

// The pointer belongs to the entry, so copy the text before the list changes.
const char* CM_COMCALL UStringListValue::getStringAt(int32 index)
{
    const CmString* entry = (index >= 0) ? static_cast<const CmString*>(list().at(index)) : nullptr;
    return entry ? entry->text() : nullptr;
}

void CM_COMCALL UStringListValue::removeAllStrings()
{
    list().removeAll();
    // Lowered before the maximum, so that the maximum of -1 does not fall below a minimum of 0.
    minimum = -1;
    setMax(-1);
    setValue(-1);
    valueChanged();
}

bool CM_COMCALL UStringListValue::removeString(int32 index)
{
    if (index < 0 || index >= list().getCount())
        return false;
    list().removeAt(index);
    setMax(list().getCount() - 1);
    return true;
}

// Answers a list index from 0, as removeString expects, not a position in the range as
// findSelection does.
int32 UStringListValue::indexOfString(const char* text) const
{
    std::unique_ptr<CmIterator> walk(list().newIterator());
    for (int32 i = 0; !walk->done(); ++i)
        if (*static_cast<const CmString*>(walk->next()) == (text ? text : ""))
            return i;
    return -1;
}

void UStringListValue::copyStringsTo(CmContainer& out) const
{
    std::unique_ptr<CmIterator> walk(list().newIterator());
    while (!walk->done())
        out.add(new CmString(*static_cast<const CmString*>(walk->next())));
}

// With a maximum of 3 and a, b, c, adding b gives b, a, c; adding d then drops c and gives d, b,
// a. Removing the duplicate first makes room, so no other entry is dropped for it.
void URecentStringListValue::addRecent(const char* text)
{
    const int32 existing = indexOfString(text);
    if (existing >= 0)
        removeString(existing);
    if (getCount() > 0 && getCount() >= maxRecent)
        removeString(getCount() - 1);
    insertString(0, text);
}

void URecentStringListValue::setMaxRecent(int32 n)
{
    // The test for an empty list ends the loop when n is negative.
    while (getCount() > 0 && getCount() > n)
        removeString(getCount() - 1);
    maxRecent = n;
}

bool URecentStringListValue::storeAttributes(FAttributes& attributes)
{
    UStringListValue::storeAttributes(attributes);
    attributes.setInt("Max Recent", maxRecent);
    return true;
}

bool URecentStringListValue::restoreAttributes(FAttributes& attributes)
{
    // The base appends entries directly instead of through addString, so they keep their stored
    // order.
    UStringListValue::restoreAttributes(attributes);
    int32 n = 0;
    if (attributes.getInt32("Max Recent", n))
        maxRecent = n;
    return true;
}
