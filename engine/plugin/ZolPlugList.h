// The process-wide owner of the Zol plug-in modules: finds the module the program plays, loads it into a
// ZolPlug, opens it with the start values, removes plug-ins again and answers the host callback for
// every loaded plug-in. Reached through getInstance from the host callback.
#pragma once

#include "core/CmTypes.h"
#include "engine/plugin/ZolInterface.h"

class CmCString;
class ZolPlug;

class ZolPlugList
{
public:
    enum {
        kMaxPlugins = 1024,
        kModuleNameSize = 64,
        kFolderSize = 2048,
        kStartBlockSize = 1024,
        kChunkFilePathSize = 260
    };
    static constexpr float kStartSampleRate = 44100.0f;

    // Runs the module search: with searchBesideProgram, the program's own name with "dll" in the
    // program's folder; when that finds nothing and a name is given, the file of that name with ".dll"
    // in the install folder of the instrument's uninstall entry.
    ZolPlugList(const char* name, bool searchBesideProgram);
    ZolPlugList(const ZolPlugList&) = delete;
    ZolPlugList& operator=(const ZolPlugList&) = delete;
    // Removes the plug-ins that are still loaded; the host callback answers 0 from then on.
    ~ZolPlugList();

    // The list, null before construction and after destruction.
    static ZolPlugList* getInstance();

    // The file name the search looks for beside the program, without folder.
    static void getExpectedModuleName(CmCString& out);
    // The full native path of the file the search looks for beside the program (empty when the program's
    // path cannot be had).
    static void getExpectedModulePath(CmCString& out);
    // Module name `index` into out (64 bytes) when the index is valid; else out stays untouched.
    void getModuleName(char* out, int32 index) const;
    int32 getModuleCount() const { return moduleCount; }
    // Folder of the found modules, ending in a backslash (empty when nothing was found).
    const char* getFolder() const { return folder; }

    ZolPlug* loadPlugin(int32 index);
    bool removePlugin(ZolPlug* plugin);
    void removeAll();

    int32 getLoadedCount() const { return loadedCount; }
    ZolPlug* getPlugin(int32 listIndex) const;
    // Counts of the plug-in loaded from module name `index` (0 before it was loaded).
    int32 getInputCount(int32 index) const;
    int32 getOutputCount(int32 index) const;
    int32 getParameterCount(int32 index) const;
    bool needsIdle() const { return needsIdleFlag != 0; }

    // The program or bank file being read or written (its native path; the list keeps a copy, empty for
    // a path of kChunkFilePathSize characters or more); null: none. Host opcode 48 answers it.
    void setChunkFile(const char* nativePath);
    const char* getChunkFile() const { return chunkFileSet ? chunkFile : nullptr; }

    // While the program runs as a ReWire slave, host opcode 37 also answers "RavelmontRewireSlaveMode".
    static void setRewireSlaveMode(bool state);
    static bool isRewireSlaveMode();

    int32 hostCallback(ZolEffect* effect, int32 opcode, int32 index, int32 value, void* ptr, float opt);
    // The host callback handed to the plug-ins: forwards to the list, 0 without one.
    static int32 ZOL_CALL staticHostCallback(ZolEffect* effect, int32 opcode, int32 index, int32 value, void* ptr,
                                             float opt);

private:
    void searchBesideProgram();
    void searchInstallFolder(const char* name);
    bool addModule(const char* fileName, const char* moduleFolder);
    ZolPlug* findPlugin(ZolEffect* effect) const;

    int32 moduleCount;
    int32 loadedCount;
    int32 inputCounts[kMaxPlugins];
    int32 outputCounts[kMaxPlugins];
    int32 parameterCounts[kMaxPlugins];
    char folder[kFolderSize];
    char chunkFile[kChunkFilePathSize];
    volatile bool chunkFileSet;
    char moduleNames[kMaxPlugins][kModuleNameSize];
    ZolPlug* plugins[kMaxPlugins];
    volatile uint8 needsIdleFlag;
};
