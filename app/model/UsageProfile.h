// The usage profiler's counts: one entry per fired command (its category with a prefix, its name and how
// often it fired), and the persistent form of a list of them in the settings file "Usage Profile".
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class CmLinkedList;

class UsageProfile : public CmObject
{
    CM_CLASS_UNREGISTERED(UsageProfile, CmObject)
public:
    UsageProfile(const char* category = nullptr, const char* name = nullptr, int32 count = 0)
        : name(name), category(category), count(count)
    {
    }
    UsageProfile(const UsageProfile& other) = default;
    ~UsageProfile() {}

    // One stored text: category, "-//A//-", name, "-//B//-", count.
    CmCString toText() const;
    // Reads a stored text (either separator may also be "///"); false when a separator is missing or
    // stands first, or the count is no 32-bit number of at least 0.
    bool fromText(const char* text);
    // Adds to the count; a sum beyond the 32-bit range leaves the count unchanged.
    void add(int32 more);

    CmCString name;
    CmCString category;
    int32 count;
};

class UsageProfiler : public CmObject
{
    CM_CLASS_UNREGISTERED(UsageProfiler, CmObject)
public:
    // Stored texts beyond this many are not read, and more entries are not stored.
    enum : int32 { kMaxProfiles = 100000 };

    explicit UsageProfiler(CmLinkedList* profiles) : profiles(profiles), refused(0) {}
    UsageProfiler(const UsageProfiler& other) = default;
    ~UsageProfiler() {}

    // The application's name and version, one "Profiles" text per entry and "Total Actions"; false (nothing
    // written) without an application or with more than kMaxProfiles entries.
    bool storeAttributes(FAttributes& attributes) override;
    // Appends an entry for every readable "Profiles" text; the list is not emptied and nothing is merged.
    // A text that does not read is left out and counted (getRefusedCount).
    bool restoreAttributes(FAttributes& attributes) override;
    int32 getRefusedCount() const { return refused; }

private:
    CmLinkedList* profiles;
    int32 refused;
};
