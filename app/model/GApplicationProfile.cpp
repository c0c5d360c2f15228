// The application model's usage profiler: counting fired commands (any thread, under one lock) and the
// settings file "Usage Profile". Loading and saving work on a copy of the counts, so that counting goes on
// meanwhile and never meets a list that is being read or written.
#include "app/model/GApplication.h"

#include "app/links/GHTMLBrowser.h"
#include "app/model/UsageProfile.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/containers/CmIterator.h"
#include "core/containers/CmLinkedList.h"
#include "core/threads/FLock.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "platform/url/FWebLink.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace gapplication_profile {

const char* const kProfileFile = "Usage Profile";
const char* const kSentFile = "Sent Usage Profile";
const char* const kProfileRoot = "UsageProfile";
// Less than this many entries or actions in all are not worth sending.
const int32 kMinEntries = 5;
const int64 kMinActions = 20;
const UTranslatableText kNotWritten = {"The usage profile could not be written as \"%s\". Nothing was sent."};

// Tells that the file to send could not be written (or given its name to send).
void tellNotWritten(FNPath* file)
{
    CmCString text(kNotWritten.getText());
    const int32 at = text.find("%s");
    if (at >= 0)
        text.replace(at, 2, file ? file->getFullPathText().text() : kSentFile);
    UAlert::show(text.text());
}

FLock& profileLock()
{
    static FLock* lock = new FLock("FLock");
    return *lock;
}

// Copies of the counts, taken under the lock.
void copyProfiles(const CmLinkedList& from, CmLinkedList& to)
{
    FScopedLock hold(profileLock());
    std::unique_ptr<CmIterator> walk(from.newIterator());
    while (!walk->done())
        to.append(walk->next()->clone());
}

} // namespace gapplication_profile

using namespace gapplication_profile;

void GApplication::profileAction(const char* category, const char* name, int32 count)
{
    FScopedLock hold(profileLock());
    if (!usageProfiling || !category || !name || count <= 0)
        return;
    if (UsageProfile* profile = usageIndex.find(category, name)) {
        profile->add(count);
        return;
    }
    UsageProfile* profile = new UsageProfile(category, name, count);
    if (usageProfiles.append(profile))
        usageIndex.add(profile);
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
    // Counts that do not read are not written over unseen.
    if (profiler.getRefusedCount() > 0)
        settingsFileValueRefused(kProfileFile, "a usage count");
    FScopedLock hold(profileLock());
    while (CmObject* profile = read.removeFirst())
        if (usageProfiles.append(profile))
            usageIndex.add(static_cast<UsageProfile*>(profile));
}

FSettingsResult GApplication::saveUsageProfile()
{
    if (!usageProfiling)
        return FSettingsResult::kNothingToDo;
    CmLinkedList copy;
    copy.setOwnership(CmContainer::kOwnsElements);
    copyProfiles(usageProfiles, copy);
    UsageProfiler profiler(&copy);
    return saveObjectToFile(kProfileFile, kProfileRoot, &profiler, false) ? FSettingsResult::kDone
                                                                           : FSettingsResult::kFailed;
}

void GApplication::sendUsageProfile()
{
    FNFileSystem* files = FNFileSystem::instance();
    if (!GHTMLBrowser::getInstance() || !files)
        return;
    CmLinkedList sent;
    sent.setOwnership(CmContainer::kOwnsElements);
    copyProfiles(usageProfiles, sent);
    int64 total = 0;
    {
        std::unique_ptr<CmIterator> walk(sent.newIterator());
        while (!walk->done())
            total += static_cast<UsageProfile*>(walk->next())->count;
    }
    if (sent.getCount() < kMinEntries || total < kMinActions) {
        CmCString text(CmTranslation::translate(
            "Too few actions, yet (less than %d). Continue working with the program and try again later."));
        const int32 at = text.find("%d");
        if (at >= 0)
            text.replace(at, 2, std::to_string(kMinActions).c_str());
        UAlert::show(text.text());
        return;
    }
    UsageProfiler profiler(&sent);
    auto file = CmRef<FNPath>::adopt(newSettingsFilePath(kProfileFile, 1));
    auto sentFile = CmRef<FNPath>::adopt(newSettingsFilePath(kSentFile, 1));
    if (!file || !sentFile || !saveObjectToFile(kProfileFile, kProfileRoot, &profiler, false)) {
        tellNotWritten(file);
        return;
    }
    if (files->exists(sentFile))
        files->deleteFile(sentFile);
    if (!files->rename(file, sentFile->getName().text())) {
        tellNotWritten(sentFile);
        return;
    }
    CmLinkedList attachments;
    attachments.append(sentFile);
    const char* address =
        FDefaultPool::instance()->readText(kSettingsGroup, kUsageProfileAddressKey, FWebLink::kMaxAddressLength);
    if (!GHTMLBrowser::sendMail(address && *address ? address : nullptr, getName().text(), "", &attachments))
        return;
    // Only what was sent leaves the counts; what was counted meanwhile stays.
    FScopedLock hold(profileLock());
    std::unordered_set<const CmObject*> spent;
    std::unique_ptr<CmIterator> walk(sent.newIterator());
    while (!walk->done()) {
        UsageProfile* done = static_cast<UsageProfile*>(walk->next());
        UsageProfile* profile = usageIndex.find(done->category.text(), done->name.text());
        if (!profile)
            continue;
        profile->count -= done->count < profile->count ? done->count : profile->count;
        if (profile->count == 0) {
            usageIndex.remove(profile);
            spent.insert(profile);
        }
    }
    // The spent counts leave in one pass; the others keep their order.
    if (spent.empty())
        return;
    CmLinkedList kept;
    while (CmObject* profile = usageProfiles.removeFirst()) {
        if (spent.count(profile))
            profile->release();
        else
            kept.append(profile);
    }
    while (CmObject* profile = kept.removeFirst())
        usageProfiles.append(profile);
}
