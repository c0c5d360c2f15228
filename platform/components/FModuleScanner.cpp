/*
 * Walks a folder for component files and keeps one module for each file it takes, with class
 * information cached in the settings. Each accepted file goes through createModule(), a duplicate
 * check, and then restoreModule() or, failing that, storeModule(). The subclass supplies the
 * module and the reading and writing of its class information. The owning list and the path index
 * describe the same modules and must change together.
 */
#include "platform/components/FModuleScanner.h"

#include "core/CmRef.h"
#include "core/CmTime.h"
#include "core/CmTextComparisons.h"
#include "core/containers/CmArray.h"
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
#include <string>

namespace {

// The key a module is filed under: paths equal in either case mode give one key; no path gives "".
std::string fmsPathKey(FModuleBase* module)
{
    FPath* path = module->getPath();
    if (!path)
        return std::string();
    // The newline, which Windows does not allow in file names, keeps the two parts apart: "a" with
    // "bc" and "ab" with "c" give different keys.
    return std::string(path->getFolderText().getText()) + "\n" + path->getNameText().getText();
}

} // namespace

FModuleScanner::FModuleScanner(const char* scannerName)
    : modules(new CmArray(0, 16)), name(scannerName), cacheVersion(1), scanned(false), currentFolder(nullptr)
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
    // A native path of kPathType3 is accepted without a look at its file type.
    if (path->isTypeOf("FNPath") && path->getPathType() == FPath::kPathType3)
        return true;
    return !path->isFolder() && path->getFileType().matches(getModuleFileType());
}

// With these defaults nothing is taken, since a null module skips the file. A subclass that
// overrides only createModule() has its modules taken through storeModule().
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
    // Set before the walk, so a scan() called during it returns 0 at once.
    scanned = true;
    CmRef<FPath> folder = CmRef<FPath>::adopt(newScanFolder());
    int32 count = scanFolder(folder, nullptr);
    FStartupNotice::show("");
    return count;
}

int32 FModuleScanner::rescan()
{
    // The list is not emptied: modules taken earlier stay and are skipped as duplicates, so the
    // result counts only new ones.
    scanned = false;
    return scan();
}

int32 FModuleScanner::scanFolder(FPath* folder, const FFileType* type)
{
    if (!folder || !FNFileSystem::instance()->folderExists(folder))
        return 0;
    // Gives getRelativeFolder() its base while the subclass hooks run; outside a walk that method
    // fails.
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
    // A module already taken for that file (FModuleBase::isEqual) is not taken again.
    if (const CmNameIndex::Entries* same = modulesByPath.find(fmsPathKey(module).c_str()))
        for (CmObject* taken : *same) {
            cmCountTextComparison();
            if (taken->isEqual(module)) {
                module->release();
                return false;
            }
        }
    // Restoring comes first because it avoids reading the class information anew. Whichever
    // succeeds has handed the module's reference to the list; if both fail, it is still ours to
    // release.
    if (restoreModule(module) || storeModule(module))
        return true;
    module->release();
    return false;
}

void FModuleScanner::takeModule(FModuleBase* module)
{
    modules->add(module);
    modulesByPath.append(fmsPathKey(module).c_str(), module);
}

int32 FModuleScanner::countModules() const { return modules->getCount(); }

FModuleBase* FModuleScanner::getModule(int32 index) const { return static_cast<FModuleBase*>(modules->at(index)); }

FModuleBase* FModuleScanner::detachModule(int32 index)
{
    FModuleBase* module = getModule(index);
    if (!module)
        return nullptr;
    // The list drops its reference on removal, so this one keeps the module alive and passes to
    // the caller, who must release it.
    module->addRef();
    modulesByPath.remove(fmsPathKey(module).c_str(), module);
    modules->removeAt(index);
    return module;
}

int32 FModuleScanner::indexOfModule(const char* moduleName) const
{
    CmCString text;
    for (int32 i = 0; i < modules->getCount(); ++i) {
        getModule(i)->getName(text);
        // Modules in different folders can share a base name; the first one taken wins.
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
    // For scanner "Parts" with base "C:\App\Parts" (12 characters), a module "x" in
    // "C:\App\Parts\Sub\" gets the key "Parts\Sub\x". Outside the scan folder, or without a path,
    // the key is just the name, a backslash and the base name.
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
    // No group is made for a module the cache does not hold: making and removing one walks the groups.
    FDefaults* group = FDefaultPool::instance()->getDefaults(key.getText(), cacheVersion, false);
    if (!group)
        return false;
    int32 stored = 0;
    group->getInt("LastModified", &stored);
    // The class information is trusted only while the file's time equals the stored one. Otherwise
    // the group is removed below, so that storeModule() starts with a new one.
    if (uint32(stored) == moduleFileTime(module) && restoreClassInfo(group, module)) {
        takeModule(module);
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
    // Written only after the class information was stored, so a failed store gets no time stamp.
    // Times above 2147483647 are stored as negative numbers and turned back by the uint32 cast in
    // restoreModule().
    group->setInt("LastModified", int32(moduleFileTime(module)));
    takeModule(module);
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
        // Drops the separator that ends the folder text, so that it compares with the base; an
        // empty text stays empty.
        text.assign(folderText.getText(), std::max<int32>(0, folderText.length() - 1));
    } else {
        text = modulePath->getFullPathText();
    }
    if (text.length() < base.length() ||
        CmCString(text.getText(), base.length()).compare(base, kCaseInsensitive) != 0)
        return false;
    // The extra 1 skips the separator: base "C:\App\Parts" (12) and text "C:\App\Parts\Sub" give
    // cut 13 and "Sub". For a module directly in the base, the minimum holds the cut at 12, and
    // the result is empty but still true.
    int32 cut = std::min(base.length() + 1, text.length());
    out = text.getText() + cut;
    return true;
}
