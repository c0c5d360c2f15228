/*
 * Turns an integer value into a choice from a list of entries. Stepping and text first translate
 * the integer to a list position, directly in index mode or by a tag search in tag mode, and a
 * step writes its result back through setIntValue, so dependants and the target both hear it.
 * Adding or removing entries leaves the range alone, so updateRange or entriesChanged has to
 * follow. The component interface is a member object that forwards to the value and shares its
 * reference count.
 */
#include "ui/controls/UMenuValue.h"

#include "core/CmClassRecord.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"

#include <climits>
#include <cstring>

CM_DEFINE_IID(UMenuValueInterface, 0x26288B25, 0x9C3943DA, 0x9C4CA12D, 0xB682160E);

namespace menu_value {

// One entry of the menu.
class Entry : public CmObject
{
    CM_CLASS_UNREGISTERED (Entry, CmObject)
public:
    Entry(const char* t, int32 g, CmObject* r) : title(t), tag(g), target(r), enabled(true) {}
    Entry(const Entry& other)
        : CmObject(other), title(other.title), tag(other.tag), target(other.target), enabled(other.enabled)
    {
    }
    CmCString title;
    int32 tag;
    CmObject* target; // not owned
    bool enabled;
};

const FUID kHostClass(0xEAE9229E, 0x58A740AC, 0xA051C4D7, 0x1B496D5A);

FHostClassRegistrar gHostClass([] { registerHostClass(kHostClass.bytes(), &UMenuValue::createHostInstance); });

} // namespace menu_value

const char* const UMenuValue::kSeparator = "~-~";
const char* const UMenuValue::kNoChoice = " - ";

UMenuValue::UMenuValue(bool tagMode) : UIntValue(0, 1), menuPart(this), entries(0, 10), byTag(tagMode)
{
    entries.setOwnership(CmContainer::kOwnsElements);
    // With no entries, index mode gets the range 0 to -1. Clamping then turns any number into -1,
    // which reads as no choice.
    updateRange();
}

// The interface part is bound to the new object, not copied, or calls through it would reach the
// source value.
UMenuValue::UMenuValue(const UMenuValue& other)
    : UIntValue(other), menuPart(this), entries(0, 10), byTag(other.byTag)
{
    entries.setOwnership(CmContainer::kOwnsElements);
    entries.addAll(other.entries);
}

UMenuValue::~UMenuValue() { entries.removeAll(); }

FInterface* UMenuValue::createHostInstance() { return static_cast<UValueInterface*>(new UMenuValue(false)); }

// Tags may have gaps, so a number between them is accepted: with tags 10 and 50, 30 can be set and
// simply shows as no choice.
int32 UMenuValue::clamp(int32 v) const { return byTag ? v : UIntValue::clamp(v); }

void UMenuValue::step(int32 direction)
{
    int32 index = byTag ? findEntryByTag(value) : value;
    // An unknown tag has no position to step from. In index mode -1 is allowed through, so a step
    // up from it reaches entry 0.
    if (index < 0 && byTag)
        return;
    index += direction;
    // Runs of separators are passed in the direction of travel: from 0 in "A", separator, "B", a
    // step up tries 1 and lands on 2. Disabled entries are not skipped.
    while (index >= 0 && index < countEntries() && isSeparator(index))
        index += direction;
    // Running off either end, even past trailing separators, keeps the current choice.
    if (index < 0 || index >= countEntries())
        return;
    setIntValue(byTag ? getEntryTag(index) : index);
}

void UMenuValue::decrement() { step(-1); }

void UMenuValue::increment() { step(1); }

void UMenuValue::toString(CmCString& out) const
{
    const int32 index = byTag ? findEntryByTag(value) : value;
    const char* title = getEntryTitle(index);
    out = (title && strcmp(title, kSeparator) != 0) ? title : kNoChoice;
}

tresult CM_COMCALL UMenuValue::queryInterface(const FUIDBytes iidBytes, void** obj)
{
    if (obj && FUID::equal(iidBytes, UMenuValueInterface::iid.bytes())) {
        // The reference is counted on the value itself, and releasing the menu interface gives it
        // back there.
        addRef();
        *obj = &menuPart;
        return kResultOk;
    }
    return UIntValue::queryInterface(iidBytes, obj);
}

void UMenuValue::updateRange()
{
    if (!byTag) {
        setMin(0);
        setMax(countEntries() - 1);
        return;
    }
    // The extremes are reversed so that the first tag replaces both. Separators take part with
    // their tag 0: tags 10 and 20 plus a separator give 0 to 20.
    int32 smallest = INT_MAX;
    int32 largest = INT_MIN;
    for (int32 i = 0; i < countEntries(); ++i) {
        const int32 t = getEntryTag(i);
        if (t < smallest)
            smallest = t;
        if (t > largest)
            largest = t;
    }
    if (countEntries() == 0)
        smallest = largest = 0;
    setMin(smallest);
    setMax(largest);
}

void UMenuValue::addEntry(const char* title, int32 entryTag, CmObject* entryTarget)
{
    entries.add(new menu_value::Entry(title, entryTag, entryTarget));
}

void UMenuValue::removeEntries() { entries.removeAll(); }

const char* UMenuValue::getEntryTitle(int32 index) const
{
    if (index < 0 || index >= countEntries())
        return nullptr;
    const menu_value::Entry* e = static_cast<const menu_value::Entry*>(entries.at(index));
    return e ? e->title.text() : nullptr;
}

int32 UMenuValue::getEntryTag(int32 index) const
{
    // Zero is also a possible tag, so a caller that must tell the cases apart has to check the
    // index first.
    if (index < 0 || index >= countEntries())
        return 0;
    const menu_value::Entry* e = static_cast<const menu_value::Entry*>(entries.at(index));
    return e ? e->tag : 0;
}

bool UMenuValue::isEntryEnabled(int32 index) const
{
    if (index < 0 || index >= countEntries())
        return false;
    const menu_value::Entry* e = static_cast<const menu_value::Entry*>(entries.at(index));
    return e && e->enabled;
}

void UMenuValue::setEntryEnabled(int32 index, bool on)
{
    if (index < 0 || index >= countEntries())
        return;
    if (menu_value::Entry* e = static_cast<menu_value::Entry*>(entries.at(index)))
        e->enabled = on;
}

void UMenuValue::updateEnabledStates()
{
    for (int32 i = 0; i < countEntries(); ++i) {
        menu_value::Entry* e = static_cast<menu_value::Entry*>(entries.at(i));
        if (!e)
            continue;
        // Separators are added without a target, so they end up disabled here.
        if (!e->target) {
            e->enabled = false;
            continue;
        }
        FMessage query("MenuCanSelect");
        query.setInt("Tag", e->tag);
        const int32 answer = e->target->handleMessage(query);
        if (answer != kLeaveEnabledState)
            e->enabled = answer == 1;
    }
}

bool UMenuValue::isSeparator(int32 index) const
{
    const char* title = getEntryTitle(index);
    return title && strcmp(title, kSeparator) == 0;
}

int32 UMenuValue::findEntryByTag(int32 entryTag) const
{
    // Tags should be unique in tag mode: a repeated tag resolves to its first entry, and the next
    // step starts from there.
    for (int32 i = 0; i < countEntries(); ++i)
        if (getEntryTag(i) == entryTag)
            return i;
    return -1;
}
