/*
 * Holds three separate registries on one set of templates: the entry type picks its own
 * function-local list, so control classes, view classes and schemes do not mix. A registerClass
 * call allocates an entry and hands it to skinClassAppend. The lookups walk the same list from its
 * head through skinClassFind, so an earlier entry hides a later one of the same name.
 */
#include "ui/skin/model/USkinClasses.h"

#include "core/containers/CmILinkedList.h"

namespace {

// The registries live from first use to the end of the program, so start-up hooks that run during static
// construction find them made.
template <class Entry>
CmILinkedList& skinClassList()
{
    static CmILinkedList list;
    return list;
}

template <class Entry>
void skinClassAppend(Entry* entry)
{
    CmILinkedList& list = skinClassList<Entry>();
    // Makes the list the owner of the entries that registerClass creates with new.
    list.setOwnership(CmContainer::kOwnsElements);
    list.append(entry);
}

template <class Entry>
Entry* skinClassFind(const char* name)
{
    // Null is looked up as the text the constructors store for a null name, so the two match.
    const char* text = name ? name : "";
    for (CmILink* link = skinClassList<Entry>().getHead(); link; link = link->getNext()) {
        // The downcast relies on the list holding nothing but Entry objects; code that appends
        // through getList() must keep to that.
        Entry* entry = static_cast<Entry*>(link);
        if (entry->getName().compare(text, kCaseDefault) == 0)
            return entry;
    }
    return nullptr;
}

} // namespace

UControlClass::UControlClass(const char* name, USkinViewCreator creator) : name(name ? name : ""), creator(creator)
{
}

void UControlClass::registerClass(const char* name, USkinViewCreator creator)
{
    skinClassAppend(new UControlClass(name, creator));
}

bool UControlClass::isRegistered(const char* name) { return skinClassFind<UControlClass>(name) != nullptr; }

UControlClass* UControlClass::find(const char* name) { return skinClassFind<UControlClass>(name); }

CmILinkedList& UControlClass::getList() { return skinClassList<UControlClass>(); }

UViewClass::UViewClass(const char* name, USkinViewCreator creator) : name(name ? name : ""), creator(creator) {}

void UViewClass::registerClass(const char* name, USkinViewCreator creator)
{
    skinClassAppend(new UViewClass(name, creator));
}

bool UViewClass::isRegistered(const char* name) { return skinClassFind<UViewClass>(name) != nullptr; }

UViewClass* UViewClass::find(const char* name) { return skinClassFind<UViewClass>(name); }

CmILinkedList& UViewClass::getList() { return skinClassList<UViewClass>(); }

USchemeClass::USchemeClass(const char* name, UScheme* scheme) : name(name ? name : ""), scheme(scheme) {}

void USchemeClass::registerClass(const char* name, UScheme* scheme)
{
    skinClassAppend(new USchemeClass(name, scheme));
}

bool USchemeClass::isRegistered(const char* name) { return skinClassFind<USchemeClass>(name) != nullptr; }

UScheme* USchemeClass::findScheme(const char* name)
{
    // Turned away before the lookup, so an entry registered without a name is not returned here
    // although isRegistered(nullptr) reports it.
    if (!name || !*name)
        return nullptr;
    USchemeClass* entry = skinClassFind<USchemeClass>(name);
    return entry ? entry->scheme : nullptr;
}

CmILinkedList& USchemeClass::getList() { return skinClassList<USchemeClass>(); }
