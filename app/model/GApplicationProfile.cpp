// The application model's usage profiler: counting fired commands (any thread, under one lock) and the
// settings file "Usage Profile". Loading and saving work on a copy of the counts, so that counting goes on
// meanwhile and never meets a list that is being read or written.
#include "app/model/GApplication.h"

#include "app/model/UsageProfile.h"
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/threads/FLock.h"
#include "persistence/settings/FSettingsFile.h"

namespace gapplication_profile {

const char* const kProfileFile = "Usage Profile";
const char* const kProfileRoot = "UsageProfile";

FLock& profileLock()
{
    static FLock* lock = new FLock("FLock");
    return *lock;
}

UsageProfile* findProfile(const CmLinkedList& profiles, const char* category, const char* name)
{
    for (int32 i = 0; i < profiles.getCount(); ++i) {
        UsageProfile* profile = static_cast<UsageProfile*>(profiles.at(i));
        if (profile->name == name && profile->category == category)
            return profile;
    }
    return nullptr;
}

} // namespace gapplication_profile

using namespace gapplication_profile;

void GApplication::profileAction(const char* category, const char* name, int32 count)
{
    FScopedLock hold(profileLock());
    if (!usageProfiling || !category || !name || count <= 0)
        return;
    if (UsageProfile* profile = findProfile(usageProfiles, category, name))
        profile->add(count);
    else
        usageProfiles.append(new UsageProfile(category, name, count));
}

void GApplication::loadUsageProfile()
{
    if (!usageProfiling)
        return;
    CmLinkedList read;
    read.setOwnership(CmContainer::kOwnsElements);
    UsageProfiler profiler(&read);
    if (!loadObjectFromFile(kProfileFile, kProfileRoot, &profiler))
        return;
    FScopedLock hold(profileLock());
    while (CmObject* profile = read.removeFirst())
        usageProfiles.append(profile);
}

void GApplication::saveUsageProfile()
{
    if (!usageProfiling)
        return;
    CmLinkedList copy;
    copy.setOwnership(CmContainer::kOwnsElements);
    {
        FScopedLock hold(profileLock());
        for (int32 i = 0; i < usageProfiles.getCount(); ++i)
            copy.append(usageProfiles.at(i)->clone());
    }
    UsageProfiler profiler(&copy);
    saveObjectToFile(kProfileFile, kProfileRoot, &profiler, false);
}
