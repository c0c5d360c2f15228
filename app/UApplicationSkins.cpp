// The application's skin loading: a skin file put in use and remembered, the last skin loaded again (also
// on a thread of its own while start-up waits).
#include "app/UApplication.h"

#include "core/CmRef.h"
#include "core/threads/CmGuard.h"
#include "core/threads/FThread.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/UAlert.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/files/UICompiledSkin.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/schemes/UColorThemeManager.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace uapplication_detail {

const char* const kSettingsGroup = "UApplication";
const char* const kLastSkinKey = "LastSkinfile";

// The buffer has room for the whole format, the argument and a terminator; since "%s" is itself
// replaced, the text always fits. The 25-character "Skin file '%s' not found!" with a 6-character
// path gets 32 bytes and uses 30. The format must hold a single %s and no other conversion, and a
// null argument prints as nothing.
void showSkinAlert(const char* format, const char* argument)
{
    std::vector<char> text(std::strlen(format) + std::strlen(argument ? argument : "") + 1);
    std::snprintf(text.data(), text.size(), format, argument ? argument : "");
    UAlert::show(text.data());
}

// Loads the last skin on a thread of its own and tells the application's load state how it went; the
// object goes when its work is done.
class USkinLoaderThread : public FThread
{
public:
    USkinLoaderThread(UApplication* application, std::atomic<int32>* state) : application(application), state(state) {}

    int32 run() override
    {
        state->store(UApplication::kSkinLoading);
        bool loaded = false;
        // A fault in the load counts as a failed load: start-up must not wait for ever.
        cmGuarded([this, &loaded] { loaded = application->loadLastSkin(false); }, nullptr);
        // The result goes into the application's own atomic, which outlives this object, and has
        // to be stored before the delete below takes the pointer to it away.
        state->store(loaded ? UApplication::kSkinLoaded : UApplication::kSkinLoadFailed);
        // The object must therefore come from new, and no member may be touched after this line.
        delete this;
        return 0;
    }

private:
    UApplication* application;
    std::atomic<int32>* state;
};

} // namespace uapplication_detail

using namespace uapplication_detail;

// Checks the file, has the wizard load it, applies its theme and resources, and only then records
// it as current and as the last skin. A failed check or parse returns before anything is recorded,
// so the remembered skin stays as it was.
bool UApplication::loadSkin(const FPath& skinFile, bool showErrors)
{
    UIWizard* wizard = UIWizard::getInstance();
    // The work goes on with a clone of the caller's path; because the reference is adopted, each
    // early return releases it.
    CmRef<FPath> file = CmRef<FPath>::adopt(static_cast<FPath*>(skinFile.clone()));
    if (!FNFileSystem::instance()->exists(file.get())) {
        if (showErrors)
            showSkinAlert("Skin file '%s' not found!", file->getFullPathText().text());
        return false;
    }
    FSkinManager* packs = FSkinManager::getInstance();
    // Without a skin manager the pack checks are skipped and the wizard alone decides whether the
    // file loads.
    if (packs) {
        if (!packs->checkPack(*file, showErrors))
            return false;
        if (!packs->containsPack(*file)) {
            if (showErrors)
                showSkinAlert("'%s' is not a valid skin file for this application!", file->getName().text());
            return false;
        }
    }
    // The program keeps compiled copies of its skins in the settings folder.
    if (!UIWizard::hasCompiledSkinFolder(*file)) {
        // The path of the compiled skin is turned into that of its folder by going up one level,
        // since the folder is what has to exist.
        CmRef<FNPath> cache = CmRef<FNPath>::adopt(compiledSkinPath(*file));
        cache->ascend();
        cache->setPathType(FPath::kFolder);
        FNFileSystem::instance()->createFolder(cache.get());
    }
    if (!wizard->loadSkin(*file)) {
        if (showErrors) {
            CmCString text("Skin parsing failed");
            if (!wizard->getErrorText().isEmpty()) {
                text.append(": ");
                text.append(wizard->getErrorText());
            }
            text.append("\n");
            if (!wizard->getContextText().isEmpty()) {
                text.append("Context:");
                text.append(" ");
                text.append(wizard->getContextText());
            }
            UAlert::show(text.text());
        }
        return false;
    }
    UIDescription* description = wizard->getDescription();
    // The theme is selected before the resources are preloaded and the listeners told, so both
    // already find it in place.
    if (UColorThemeManager* themes = UColorThemeManager::getInstance()) {
        CmCString name;
        description->getInfo("Skin-Name", name);
        themes->selectTheme(name.text());
    }
    description->preloadResources();
    wizard->notifyListeners();
    // A false answer comes after the listeners were told: the skin is loaded then, but neither
    // marked as current nor remembered.
    if (!hookReturningTrue())
        return false;
    if (packs)
        packs->setCurrentSkin(*file, description);
    // On success the pool keeps the clone's reference; when it refuses the object, the reference
    // is still held here and must be released.
    CmObject* remembered = file->clone();
    if (!FDefaultPool::instance()->setObject(kSettingsGroup, kLastSkinKey, remembered, 0))
        remembered->release();
    return true;
}

// Tries the remembered skin, then the manager's default, then the first pack, and stops at the
// first that loads.
bool UApplication::loadLastSkin(bool showErrors)
{
    FSkinManager* packs = FSkinManager::getInstance();
    if (!packs)
        return false;
    std::vector<CmRef<FPath>> tried;
    auto wasTried = [&tried](const FPath& path) {
        for (const CmRef<FPath>& done : tried)
            if (done->isEqual(&path))
                return true;
        return false;
    };
    // Each path gets one attempt. If the remembered skin fails and is also the default, the second
    // attempt returns false at once, without a repeated load or alert, and the first pack is next.
    auto attempt = [&](const FPath& path) {
        if (wasTried(path))
            return false;
        if (loadSkin(path, showErrors))
            return true;
        tried.push_back(CmRef<FPath>::adopt(static_cast<FPath*>(path.clone())));
        return false;
    };

    // Something other than a path is refused by the store.
    FDefaults* group = FDefaultPool::instance()->getDefaults(kSettingsGroup, 0, false);
    CmRef<CmObject> stored(group ? group->readObject(kLastSkinKey, "FNPath") : nullptr);
    if (stored && stored->isTypeOf("FNPath")) {
        FNPath* last = static_cast<FNPath*>(stored.get());
        if (packs->containsPack(*last) && FNFileSystem::instance()->exists(last)) {
            if (attempt(*last))
                return true;
        } else {
            // A remembered skin with no pack or no file is noted as tried without an attempt, so
            // no alert appears for it.
            tried.push_back(CmRef<FPath>::adopt(static_cast<FPath*>(last->clone())));
        }
    }
    const FNPath& defaultSkin = packs->getDefaultSkinPath();
    if (!defaultSkin.getNameText().isEmpty() && attempt(defaultSkin))
        return true;
    FSkinPack* first = packs->getPack(0);
    if (first && first->getPath()->isTypeOf("FNPath") && attempt(*first->getPath()))
        return true;
    return false;
}

void UApplication::loadLastSkinInBackground()
{
    // Set before the thread starts, so that code waiting on the state never reads an older result.
    // If the start fails, run is never entered: the loader is deleted here and the state set to
    // failed. After a successful start the loader deletes itself and must not be used here.
    skinLoadState.store(kSkinLoading);
    USkinLoaderThread* loader = new USkinLoaderThread(this, &skinLoadState);
    if (!loader->start(0, "FThread")) {
        delete loader;
        skinLoadState.store(kSkinLoadFailed);
    }
}
