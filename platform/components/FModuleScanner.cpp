#include "platform/components/FModuleScanner.h"

#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/components/FModuleBase.h"
#include "platform/files/FFileType.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNFolderWalker.h"
#include "platform/files/FNPath.h"
#include "platform/files/FPathText.h"
#include "platform/startup/FStartupNotice.h"

#include <algorithm>
#include <cstring>

FModuleScanner::FModuleScanner(const char* scannerName)
    : modules(new CmLinkedList()), name(scannerName), cacheVersion(1), scanned(false), currentFolder(nullptr)
{
    modules->setOwnership(CmContainer::kOwnsElements);
}

FModuleScanner::~FModuleScanner() { modules->release(); }

const FFileType& FModuleScanner::getModuleFileType()
{
    static const FFileType* type = new FFileType("Module", "shlb", "dll", "dll", nullptr);
    return *type;
}

bool FModuleScanner::acceptFile(FPath* path)
{
    if (!path)
        return false;
    if (path->isTypeOf("FNPath") && path->getPathType() == FPath::kPathType3)
        return true;
    return !path->isFolder() && path->getFileType().matches(getModuleFileType());
}

FModuleBase* FModuleScanner::createModule(FPath*) { return nullptr; }
bool FModuleScanner::restoreClassInfo(FDefaults*, FModuleBase*) { return false; }
bool FModuleScanner::storeClassInfo(FDefaults*, FModuleBase*) { return true; }

FPath* FModuleScanner::newScanFolder() const
{
    return new FNPath(name.getText(), FFolderLocations::kProgramFolder, FPath::kFolder, nullptr, false);
}

int32 FModuleScanner::scan()
{
    if (scanned)
        return 0;
    FStartupNotice::show(name.getText());
    scanned = true;
    CmRef<FPath> folder = CmRef<FPath>::adopt(newScanFolder());
    int32 count = scanFolder(folder, nullptr);
    FStartupNotice::show("");
    return count;
}

int32 FModuleScanner::rescan()
{
    scanned = false;
    return scan();
}

int32 FModuleScanner::scanFolder(FPath* folder, const FFileType* type)
{
    if (!folder || !FNFileSystem::instance()->folderExists(folder))
        return 0;
    currentFolder = folder;
    int32 count = 0;
    {
        CmRef<FPath> start = CmRef<FPath>::adopt(static_cast<FPath*>(folder->clone()));
        FNFolderWalker walker(start.get());
        while (FPath* entry = walker.next()) {
            bool accepted = type ? (!entry->isFolder() && entry->getFileType().matches(*type)) : acceptFile(entry);
            if (accepted && addModuleFile(entry))
                ++count;
        }
    }
    currentFolder = nullptr;
    return count;
}

bool FModuleScanner::addModuleFile(FPath* path)
{
    FModuleBase* module = createModule(path);
    if (!module)
        return false;
    if (modules->find(module)) {
        module->release();
        return false;
    }
    if (restoreModule(module) || storeModule(module))
        return true;
    module->release();
    return false;
}

int32 FModuleScanner::countModules() const { return modules->getCount(); }

FModuleBase* FModuleScanner::getModule(int32 index) const { return static_cast<FModuleBase*>(modules->at(index)); }

FModuleBase* FModuleScanner::detachModule(int32 index)
{
    FModuleBase* module = getModule(index);
    if (!module)
        return nullptr;
    module->addRef();
    modules->removeObject(module);
    return module;
}

int32 FModuleScanner::indexOfModule(const char* moduleName) const
{
    CmCString text;
    for (int32 i = 0; i < modules->getCount(); ++i) {
        getModule(i)->getName(text);
        if (text.compare(moduleName, kCaseDefault) == 0)
            return i;
    }
    return -1;
}

FModuleBase* FModuleScanner::findModule(const char* moduleName) const
{
    int32 index = indexOfModule(moduleName);
    return index < 0 ? nullptr : getModule(index);
}

void FModuleScanner::makeCacheKey(CmCString& out, FPath* modulePath)
{
    CmCString baseName;
    if (modulePath)
        modulePath->getBaseName(baseName, false);
    CmRef<FPath> folder = CmRef<FPath>::adopt(newScanFolder());
    CmCString base = folder->getFullPathText();
    const CmCString& folderText = modulePath ? modulePath->getFolderText() : CmCString();
    out = name;
    if (!base.isEmpty() && folderText.length() >= base.length() &&
        CmCString(folderText.getText(), base.length()).compare(base, kCaseDefault) == 0) {
        out.append(folderText.getText() + base.length());
    } else {
        out.append("\\");
    }
    out.append(baseName);
}

uint32 FModuleScanner::moduleFileTime(FModuleBase* module)
{
    CmTime modified, created;
    if (!module->getPath() || !FNFileSystem::instance()->getFileTimes(module->getPath(), modified, created))
        return 0;
    return modified.seconds;
}

bool FModuleScanner::restoreModule(FModuleBase* module)
{
    CmCString key;
    makeCacheKey(key, module->getPath());
    FDefaults* group = FDefaultPool::instance()->getDefaults(key.getText(), cacheVersion, true);
    if (!group)
        return false;
    int32 stored = 0;
    group->getInt("LastModified", &stored);
    if (uint32(stored) == moduleFileTime(module) && restoreClassInfo(group, module)) {
        modules->append(module);
        return true;
    }
    FDefaultPool::instance()->removeDefaults(key.getText(), cacheVersion);
    return false;
}

bool FModuleScanner::storeModule(FModuleBase* module)
{
    CmCString key;
    makeCacheKey(key, module->getPath());
    FDefaults* group = FDefaultPool::instance()->getDefaults(key.getText(), cacheVersion, true);
    if (!group || !storeClassInfo(group, module))
        return false;
    group->setInt("LastModified", int32(moduleFileTime(module)));
    modules->append(module);
    return true;
}

bool FModuleScanner::getRelativeFolder(FPath* modulePath, CmCString& out) const
{
    out = nullptr;
    if (!currentFolder || !modulePath)
        return false;
    CmCString base = currentFolder->getFullPathText();
    CmCString text;
    if (modulePath->isFile() || modulePath->getPathType() == FPath::kPathType3) {
        const CmCString& folderText = modulePath->getFolderText();
        text.assign(folderText.getText(), std::max<int32>(0, folderText.length() - 1));
    } else {
        text = modulePath->getFullPathText();
    }
    if (text.length() < base.length() ||
        CmCString(text.getText(), base.length()).compare(base, kCaseInsensitive) != 0)
        return false;
    int32 cut = std::min(base.length() + 1, text.length());
    out = text.getText() + cut;
    return true;
}
