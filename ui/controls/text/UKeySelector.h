// Type-ahead selection for list-like views: printable keys build a prefix (ignoring case) and the next
// entry that begins with it is selected; a second without a key (noticed on an idle pass) forgets the
// prefix. The view takes part through UKeySelectorClient. A client that can compute the entry finds it
// itself; otherwise the entries are walked, at most kMaxWalked of them for one key, so that a list of
// any length answers a key at once.
#pragma once

#include "core/CmObject.h"

#include <string>

class UKeyCode;

class UKeySelectorClient
{
public:
    // The current entry's text and index (null without entries); the client may make a context.
    virtual const char* getFirstEntry(int32* index, void** context) = 0;
    // The next entry, from the last back to the first.
    virtual const char* getNextEntry(int32* index, void* context) = 0;
    // Selects the entry (nothing for -1) and ends the walk.
    virtual void selectEntry(int32 index, void* context) = 0;
    // The first entry whose text begins with the prefix (lower case), from the start entry (or the one
    // after it) around to the one before it: true with it in *index (-1 for none) when the client can
    // compute it; false to have the entries walked. A client that numbers its entries anew while it
    // searches gives the start entry's number afterwards in *start (-1 when it has none now).
    virtual bool findEntry(const char* prefix, int32* start, bool fromStart, int32* index)
    {
        (void)prefix, (void)start, (void)fromStart, (void)index;
        return false;
    }

protected:
    ~UKeySelectorClient() {}
};

class UKeySelector : public CmObject
{
    CM_CLASS_UNREGISTERED (UKeySelector, CmObject)
public:
    enum : uint32 { kNotTyping = 0xFFFFFFFFu, kForgetAfter = 1000 };
    enum : int32 { kMaxWalked = 100000 };

    explicit UKeySelector(UKeySelectorClient* client);
    UKeySelector(const UKeySelector& other);
    ~UKeySelector();

    // True when an entry was found for the key.
    bool selectByKey(const UKeyCode& key);
    // "Idle": the prefix goes after a second without a key.
    int32 handleMessage(FMessage& message) override;

    int32 getPrefixLength() const { return int32(typed.size()); }
    bool isTyping() const { return lastKeyTime != kNotTyping; }

private:
    void endTyping();

    UKeySelectorClient* client;
    std::string typed; // lower-cased
    uint32 lastKeyTime;
};
