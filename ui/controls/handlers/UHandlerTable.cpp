/*
 * Keeps named handlers in a list that owns its entries, while each entry holds a reference on its
 * handler. getSubHandler follows a dotted path through nested handlers when that is switched on,
 * and otherwise looks up the whole name. handleMessage offers a message to the entries in order;
 * the busy flag stops it from entering itself again, and it walks held copies because entries may
 * leave meanwhile.
 */
#include "ui/controls/handlers/UHandlerTable.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

FControllerEntry::FControllerEntry(const char* entryName, UHandler* entryHandler) : name(entryName), handler(entryHandler)
{
    if (handler)
        handler->retain();
}

// The copy needs a reference of its own: both destructors release, and one retain would not cover
// the two.
FControllerEntry::FControllerEntry(const FControllerEntry& other) : CmObject(other), name(other.name), handler(other.handler)
{
    if (handler)
        handler->retain();
}

FControllerEntry::~FControllerEntry()
{
    if (handler)
        handler->releaseRef();
}

UHandlerTable::UHandlerTable() : resolveDottedPaths(false), busy(false)
{
    entries.setOwnership(CmContainer::kOwnsElements);
}

UHandlerTable::~UHandlerTable() { entries.removeAll(); }

UHandler* UHandlerTable::addEntry(const char* name, UHandler* handler)
{
    entries.append(new FControllerEntry(name, handler));
    return handler;
}

void UHandlerTable::removeEntry(UHandler* handler)
{
    for (int32 i = 0; i < entries.getCount(); ++i) {
        if (static_cast<FControllerEntry*>(entries.at(i))->getHandler() == handler) {
            entries.removeAt(i);
            return;
        }
    }
}

UHandler* UHandlerTable::getHandlerAt(int32 index) const
{
    const FControllerEntry* entry = static_cast<const FControllerEntry*>(entries.at(index));
    return entry ? entry->getHandler() : nullptr;
}

UHandler* UHandlerTable::findEntry(const char* name) const
{
    for (int32 i = 0; i < entries.getCount(); ++i) {
        const FControllerEntry* entry = static_cast<const FControllerEntry*>(entries.at(i));
        // Of two entries with the same name, the one added first is found.
        if (entry->getName() == name)
            return entry->getHandler();
    }
    return nullptr;
}

namespace handler_table {

// The trimmed, non-empty parts between the dots.
std::vector<std::string> splitPath(const char* name)
{
    // For example, " a. b ..c" gives "a", "b" and "c": blanks around a part are cut, and the empty
    // part between two dots is dropped.
    std::vector<std::string> parts;
    std::string part;
    auto flush = [&]() {
        size_t start = 0;
        size_t end = part.size();
        // The cast matters: isspace is undefined for negative values, which a plain char above 127
        // can have.
        while (start < end && isspace(uint8(part[start])))
            ++start;
        while (end > start && isspace(uint8(part[end - 1])))
            --end;
        if (end > start)
            parts.push_back(part.substr(start, end - start));
        part.clear();
    };
    for (const char* p = name; *p; ++p) {
        if (*p == '.')
            flush();
        else
            part += *p;
    }
    // No dot follows the last part, so it is flushed here.
    flush();
    return parts;
}

} // namespace handler_table

UHandler* UHandlerTable::getSubHandler(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (resolveDottedPaths && strchr(name, '.')) {
        UHandler* current = this;
        // The walk starts at this table. A part holds no dot, so the nested call here goes
        // straight to findEntry, and later parts are asked of the handler just found. A name
        // without parts, such as ".", leaves current at the table itself.
        for (const std::string& part : handler_table::splitPath(name)) {
            current = current->getSubHandler(part.c_str());
            if (!current)
                break;
        }
        if (current)
            return current;
    }
    // Also reached when a path leads nowhere, so an entry whose own name is "a.b" can still be
    // found.
    return findEntry(name);
}

int32 UHandlerTable::handleMessage(FMessage& message)
{
    // Answering 0 here keeps two tables that contain each other from passing a message round for
    // ever.
    if (busy)
        return 0;
    // An entry's handler may take itself or another entry out of the table, or let the table go: each
    // entry the table had when it began that it still has is asked, entry and handler held meanwhile.
    UHandlerHold self(this);
    const std::vector<CmRef<FControllerEntry>> held = cmHeldCopy<FControllerEntry>(entries);
    const CmStillListed<FControllerEntry> listed(entries);
    busy = true;
    int32 remembered = 0;
    for (const CmRef<FControllerEntry>& entry : held) {
        if (!listed.stands(entry))
            continue;
        UHandler* handler = entry->getHandler();
        UHandlerHold held(handler);
        const int32 answer = handler ? handler->handleMessage(message) : 0;
        // Answers of 2, 0 and 1 give 1, and entries after that are not asked; 2, 0 and 0 give 2.
        // Other answers count as not handled.
        if (answer == 1) {
            remembered = 1;
            break;
        }
        if (answer == 2)
            remembered = 2;
    }
    busy = false;
    return remembered;
}
