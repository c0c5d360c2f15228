// Named sub-controllers: entries of a name and a handler (one reference each), found by name in the
// default case mode, optionally through dotted paths ("a.b": the sub-handler b of the entry a). Messages
// go to every entry until one handles them; a message that comes back while the table asks is refused.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UHandler.h"

class FControllerEntry : public CmObject
{
    CM_CLASS_UNREGISTERED (FControllerEntry, CmObject)
public:
    // Retains the handler.
    FControllerEntry(const char* name, UHandler* handler);
    FControllerEntry(const FControllerEntry& other);
    ~FControllerEntry();

    const CmCString& getName() const { return name; }
    UHandler* getHandler() const { return handler; }

private:
    CmCString name;
    UHandler* handler;
};

class UHandlerTable : public UHandler
{
public:
    UHandlerTable();
    ~UHandlerTable();

    // Appends an entry (the handler retained); answers the handler.
    UHandler* addEntry(const char* name, UHandler* handler);
    // The first entry of the handler; nothing when none.
    void removeEntry(UHandler* handler);
    UHandler* getHandlerAt(int32 index) const;
    int32 countEntries() const { return entries.getCount(); }
    void setResolveDottedPaths(bool on) { resolveDottedPaths = on; }
    bool getResolveDottedPaths() const { return resolveDottedPaths; }

    CmObject* getObjectByName(const char*) override { return nullptr; }
    UHandler* getSubHandler(const char* name) override;
    // 1 ends the search; 2 is remembered while the others are asked; 0 while the table is already asking.
    int32 handleMessage(FMessage& message) override;

private:
    UHandlerTable(const UHandlerTable&) = delete;
    UHandlerTable& operator=(const UHandlerTable&) = delete;
    UHandler* findEntry(const char* name) const;

    CmLinkedList entries;
    bool resolveDottedPaths;
    bool busy;
};
