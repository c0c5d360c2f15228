// Finds component modules in a folder tree and keeps them: for each module file the class information is
// taken from the settings-store cache (one group per module, trusted while the file's modification time
// matches) or read from the loaded module. The component registry is the scanner of the program.
#pragma once

#include "core/CmCString.h"
#include "core/CmTypes.h"
#include "core/containers/CmNameIndex.h"

class CmArray;
class FDefaults;
class FFileType;
class FModuleBase;
class FPath;

class FModuleScanner
{
public:
    // `name` is the scan folder's name inside the program folder and the cache groups' prefix.
    explicit FModuleScanner(const char* name);
    virtual ~FModuleScanner();

    // The module file type ("Module", "shlb", extension "dll").
    virtual const FFileType& getModuleFileType();
    // A path of type 3, or a file with the module extension in any case.
    virtual bool acceptFile(FPath* path);
    // A new module for the path; none here.
    virtual FModuleBase* createModule(FPath* path);
    virtual bool restoreClassInfo(FDefaults* group, FModuleBase* module);
    virtual bool storeClassInfo(FDefaults* group, FModuleBase* module);

    // Once per run (until `rescan`): scans the folder of the scanner's name beside the program.
    int32 scan();
    int32 rescan();
    // Adds the module files of the folder's tree (those of the file type, else those `acceptFile` takes);
    // the number added.
    int32 scanFolder(FPath* folder, const FFileType* type);
    // One file of a scan, without the acceptance test; true when the module was taken.
    bool addModuleFile(FPath* path);

    int32 countModules() const;
    FModuleBase* getModule(int32 index) const;
    // Takes the module out of the list; the caller owns it.
    FModuleBase* detachModule(int32 index);
    // The first module of that name (default case mode); -1 / null when none.
    int32 indexOfModule(const char* moduleName) const;
    FModuleBase* findModule(const char* moduleName) const;

    // The name of the module's cache group.
    void makeCacheKey(CmCString& out, FPath* modulePath);
    bool restoreModule(FModuleBase* module);
    bool storeModule(FModuleBase* module);
    // The module's folder relative to the folder being scanned; false outside a scan or outside it.
    bool getRelativeFolder(FPath* modulePath, CmCString& out) const;

    const CmCString& getName() const { return name; }
    FPath* getCurrentFolder() const { return currentFolder; }
    const CmArray& getModules() const { return *modules; }

protected:
    FModuleScanner(const FModuleScanner&) = delete;
    FModuleScanner& operator=(const FModuleScanner&) = delete;
    // The scan folder beside the program.
    FPath* newScanFolder() const;
    // The module file's modification time in local seconds; 0 when it cannot be read.
    static uint32 moduleFileTime(FModuleBase* module);
    // Appends the module to the list and files it under its path.
    void takeModule(FModuleBase* module);

    CmArray* modules;
    CmNameIndex modulesByPath; // the modules by their path's folder and name, beside the list
    CmCString name;
    int32 cacheVersion;
    bool scanned;
    FPath* currentFolder;
};
