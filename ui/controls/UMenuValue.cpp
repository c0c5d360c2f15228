#include "ui/controls/UMenuValue.h"

#include "core/CmClassRecord.h"

#include <cstring>

CM_REGISTER_CLASS(UMenuValue, 0);

namespace menu_value {

// One entry of the menu.
class Entry : public CmObject
{
    CM_CLASS_UNREGISTERED (Entry, CmObject)
public:
    Entry(const char* t, int32 g) : title(t), tag(g) {}
    Entry(const Entry& other) : CmObject(other), title(other.title), tag(other.tag) {}
    CmCString title;
    int32 tag;
};

} // namespace menu_value

const char* const UMenuValue::kSeparator = "~-~";

UMenuValue::UMenuValue(bool tags) : UIntValue(0, 0), entries(0, 10), tagsAsValues(tags)
{
    entries.setOwnership(CmContainer::kOwnsElements);
}

UMenuValue::UMenuValue(const UMenuValue& other) : UIntValue(other), entries(0, 10), tagsAsValues(other.tagsAsValues)
{
    entries.setOwnership(CmContainer::kOwnsElements);
    entries.addAll(other.entries);
}

UMenuValue::~UMenuValue() { entries.removeAll(); }

int32 UMenuValue::clamp(int32 value) const { return tagsAsValues ? value : UIntValue::clamp(value); }

void UMenuValue::getStringForValue(int32 value, CmCString& out) const
{
    for (int32 i = 0; i < countEntries(); ++i) {
        if (!isSeparator(i) && getEntryTag(i) == value) {
            out = getEntryTitle(i);
            return;
        }
    }
    UIntValue::getStringForValue(value, out);
}

void UMenuValue::addEntry(const char* title, int32 entryTag)
{
    entries.add(new menu_value::Entry(title, entryTag));
}

void UMenuValue::removeEntries() { entries.removeAll(); }

const char* UMenuValue::getEntryTitle(int32 index) const
{
    const menu_value::Entry* e = static_cast<const menu_value::Entry*>(entries.at(index));
    return e ? e->title.text() : nullptr;
}

int32 UMenuValue::getEntryTag(int32 index) const
{
    const menu_value::Entry* e = static_cast<const menu_value::Entry*>(entries.at(index));
    return e ? e->tag : 0;
}

bool UMenuValue::isSeparator(int32 index) const
{
    const char* title = getEntryTitle(index);
    return title && strcmp(title, kSeparator) == 0;
}

void UMenuValue::entriesChanged()
{
    bool any = false;
    for (int32 i = 0; i < countEntries(); ++i) {
        if (isSeparator(i))
            continue;
        const int32 t = getEntryTag(i);
        if (!any || t < minimum)
            minimum = t;
        if (!any || t > maximum)
            maximum = t;
        any = true;
    }
    if (!any)
        minimum = maximum = 0;
}
