/*
 * Finds the module files by a search at construction, loads them into wrappers and answers what
 * the loaded plug-ins ask of the host. A load runs the module's entry and the opening requests
 * through the wrapper's door, and the wrapper joins the list only when all of them went through.
 * Plug-ins call back through a static function that carries no list pointer, so it reaches the
 * list through one process-wide instance pointer and finds the caller by its effect record. Names
 * and counts go by module index, wrappers by their place among the loaded ones, which shifts on
 * removal.
 */
#include "engine/plugin/ZolPlugList.h"

#include "core/CmCString.h"
#include "core/FMessage.h"
#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolTimeRecord.h"
#include "platform/modules/FSharedLibrary.h"

#include <windows.h>

#include <cstring>
#include <initializer_list>

namespace zolplist_detail {

ZolPlugList* volatile instance = nullptr;
// Kept outside the list, so the mode can be set before a list exists and outlasts it.
volatile bool rewireSlaveMode = false;

const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ravelmont Wexalo 3";
const char* const kUninstallValue = "UninstallString";

// The program file's full native path.
bool programPath(CmCString& out)
{
    char buffer[MAX_PATH + 1];
    DWORD length = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
    // A length equal to the given size means that the path was cut, and a cut path would lead the
    // search to the wrong folder.
    if (length == 0 || length >= MAX_PATH)
        return false;
    buffer[length] = 0;
    out = buffer;
    return true;
}

bool isFile(const char* path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Splits a full path into its folder (with the trailing backslash) and the file name.
void splitPath(const CmCString& path, CmCString& folderOut, CmCString& nameOut)
{
    // Either separator counts, whichever comes last. For "C:\Wex\Host.exe" the slash is at 6, so
    // the folder is the first 7 characters, "C:\Wex\", and the name is "Host.exe".
    int32 slash = path.findLast('\\');
    int32 other = path.findLast('/');
    if (other > slash)
        slash = other;
    folderOut = CmCString(path, slash + 1);
    nameOut = path.subString(slash + 1);
}

// The program's name with "dll" in place of its extension.
void moduleNameOf(const CmCString& programName, CmCString& out)
{
    // Only the last dot counts: "My.Host.exe" becomes "My.Host.dll", and a name without a dot just
    // gains ".dll".
    int32 dot = programName.findLast('.');
    out = dot >= 0 ? CmCString(programName, dot) : programName;
    out.append(".dll");
}

void copyText(char* out, int32 size, const char* text)
{
    // strncpy writes no terminator when the text fills the space, hence the zero set in the last
    // byte.
    std::strncpy(out, text, size - 1);
    out[size - 1] = 0;
}

} // namespace zolplist_detail

ZolPlugList::ZolPlugList(const char* name, bool besideProgram)
: moduleCount(0), loadedCount(0), chunkFileSet(false), needsIdleFlag(0)
{
    chunkFile[0] = 0;
    std::memset(inputCounts, 0, sizeof(inputCounts));
    std::memset(outputCounts, 0, sizeof(outputCounts));
    std::memset(parameterCounts, 0, sizeof(parameterCounts));
    std::memset(moduleNames, 0, sizeof(moduleNames));
    std::memset(plugins, 0, sizeof(plugins));
    folder[0] = 0;
    // Set before any module can be loaded, because a plug-in may call the host from within its
    // entry.
    zolplist_detail::instance = this;
    if (besideProgram)
        searchBesideProgram();
    if (moduleCount == 0 && name)
        searchInstallFolder(name);
}

ZolPlugList::~ZolPlugList()
{
    // The instance pointer still stands during the removal, so callbacks the plug-ins make while
    // they close are answered.
    removeAll();
    // A late host callback must not reach a list that is gone.
    if (zolplist_detail::instance == this)
        zolplist_detail::instance = nullptr;
}

ZolPlugList* ZolPlugList::getInstance() { return zolplist_detail::instance; }

void ZolPlugList::setChunkFile(const char* nativePath)
{
    // The flag goes down before the text changes and up after it, so a callback that finds it down
    // answers 0 instead of copying a half-written path. Null leaves it down.
    chunkFileSet = false;
    if (!nativePath)
        return;
    std::memset(chunkFile, 0, sizeof(chunkFile));
    const size_t length = std::strlen(nativePath);
    // A path of 259 characters still leaves room for the terminator; one of 260 leaves the text
    // empty with the flag set.
    if (length < sizeof(chunkFile))
        std::memcpy(chunkFile, nativePath, length);
    chunkFileSet = true;
}

void ZolPlugList::setRewireSlaveMode(bool state) { zolplist_detail::rewireSlaveMode = state; }

bool ZolPlugList::isRewireSlaveMode() { return zolplist_detail::rewireSlaveMode; }

void ZolPlugList::getExpectedModuleName(CmCString& out)
{
    CmCString path, programFolder, programName;
    if (!zolplist_detail::programPath(path))
        return;
    zolplist_detail::splitPath(path, programFolder, programName);
    zolplist_detail::moduleNameOf(programName, out);
}

void ZolPlugList::getExpectedModulePath(CmCString& out)
{
    // Cleared first, because searchBesideProgram takes an empty path as the sign that there is
    // nothing to look for.
    out = "";
    CmCString path, programName, moduleName;
    if (!zolplist_detail::programPath(path))
        return;
    zolplist_detail::splitPath(path, out, programName);
    zolplist_detail::moduleNameOf(programName, moduleName);
    out.append(moduleName);
}

// All modules share the one folder, so a later call with another folder would redirect the earlier
// names too. The constructor avoids this by running the second search only when the first added
// nothing.
bool ZolPlugList::addModule(const char* fileName, const char* moduleFolder)
{
    // A name cut to fit would name another file.
    if (std::strlen(fileName) >= kModuleNameSize || std::strlen(moduleFolder) >= kFolderSize ||
        moduleCount >= kMaxPlugins)
        return false;
    zolplist_detail::copyText(moduleNames[moduleCount], kModuleNameSize, fileName);
    zolplist_detail::copyText(folder, kFolderSize, moduleFolder);
    moduleCount++;
    return true;
}

void ZolPlugList::searchBesideProgram()
{
    CmCString modulePath, moduleFolder, moduleName;
    getExpectedModulePath(modulePath);
    zolplist_detail::splitPath(modulePath, moduleFolder, moduleName);
    if (!modulePath.isEmpty() && zolplist_detail::isFile(modulePath.text()))
        addModule(moduleName.text(), moduleFolder.text());
}

void ZolPlugList::searchInstallFolder(const char* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, zolplist_detail::kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    char value[kFolderSize];
    // One byte is held back because a registry string may be stored without its terminator; the
    // zero is put after the bytes received.
    DWORD size = sizeof(value) - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, zolplist_detail::kUninstallValue, nullptr, &type,
                                   reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return;
    value[size < sizeof(value) ? size : sizeof(value) - 1] = 0;

    // "C:\...\uninstall.exe" (usually quoted): the folder up to the last backslash before ".exe".
    CmCString entry(value);
    // Lower case lets the search for ".exe" match any spelling. With "C:\Wexalo\Uninstall.exe" in
    // quotes, ".exe" is found at 19 once the quote is gone, the last backslash before it is at 9,
    // and the folder is "c:\wexalo\". Arguments after ".exe" play no part.
    entry.toLower();
    if (entry.getText()[0] == '"')
        entry.remove(0, 1);
    int32 exe = entry.find(".exe");
    if (exe < 0)
        return;
    int32 slash = CmCString(entry, exe).findLast('\\');
    if (slash < 0)
        return;
    CmCString installFolder(entry, slash + 1);
    zolplist_detail::copyText(folder, kFolderSize, installFolder.text());

    CmCString fileName(name);
    fileName.append(".dll");
    CmCString modulePath(installFolder);
    modulePath.append(fileName);
    if (zolplist_detail::isFile(modulePath.text()))
        addModule(fileName.text(), installFolder.text());
}

void ZolPlugList::getModuleName(char* out, int32 index) const
{
    if (index >= 0 && index < moduleCount)
        std::memcpy(out, moduleNames[index], kModuleNameSize);
}

// Takes a place among the loaded wrappers, not a module index; the place changes when an earlier
// plug-in is removed.
ZolPlug* ZolPlugList::getPlugin(int32 listIndex) const
{
    return listIndex >= 0 && listIndex < loadedCount ? plugins[listIndex] : nullptr;
}

// The counts are kept per module and stay after the plug-in is removed; a further load of the same
// module overwrites them.
int32 ZolPlugList::getInputCount(int32 index) const
{
    return index >= 0 && index < kMaxPlugins ? inputCounts[index] : 0;
}

int32 ZolPlugList::getOutputCount(int32 index) const
{
    return index >= 0 && index < kMaxPlugins ? outputCounts[index] : 0;
}

int32 ZolPlugList::getParameterCount(int32 index) const
{
    return index >= 0 && index < kMaxPlugins ? parameterCounts[index] : 0;
}

// The new wrapper's reference belongs to the list once the load succeeds. Each failure after its
// creation releases it and leaves the list and the counts as they were.
ZolPlug* ZolPlugList::loadPlugin(int32 index)
{
    if (index < 0 || index >= moduleCount || loadedCount >= kMaxPlugins)
        return nullptr;

    ZolPlug* plug = new ZolPlug();
    plug->nameIndex = index;
    zolplist_detail::copyText(plug->name, ZolPlug::kNameSize, moduleNames[index]);
    if (char* dot = std::strrchr(plug->name, '.'))
        *dot = 0;

    CmCString path(folder);
    path.append(moduleNames[index]);
    plug->library = new FSharedLibrary(path.text(), false);
    ZolMainEntry entry = nullptr;
    // The names are tried in the order of the array, and the first one the module has is used.
    for (const char* entryName : kZolEntryNames)
        if ((entry = reinterpret_cast<ZolMainEntry>(plug->library->getSymbol(entryName))) != nullptr)
            break;
    if (!entry) {
        plug->release();
        return nullptr;
    }

    // The entry and the opening sequence go through the wrapper's door: a fault inside the plug-in fails
    // the load.
    plug->effect = plug->callEntry(entry, &ZolPlugList::staticHostCallback);
    // During its entry the plug-in is not in the list yet, so a request for idle calls reaches
    // only the list's own flag and is carried over here. That flag is never cleared: once one
    // plug-in has asked, those loaded later start with idle calls as well.
    if (needsIdleFlag)
        plug->needsIdleFlag = 1;
    int32 answer = 0;
    // The chain stops at the first call that fails. Its results tell only whether the calls ran,
    // not what the plug-in answered, so a plug-in that answers 0 to the open request still loads.
    // After the last request `answer` holds the reply about MIDI events, which is read below.
    bool opened = plug->effect && plug->request(answer, kZolOpOpen) &&
                  plug->request(answer, kZolOpSetSampleRate, 0, 0, nullptr, kStartSampleRate) &&
                  plug->request(answer, kZolOpSetBlockSize, 0, kStartBlockSize) &&
                  plug->request(answer, kZolOpCanDo, 0, 0, const_cast<char*>(kZolCanReceiveMidiEvent));
    // This is reached only without an effect record or after a fault, when the plug-in can no
    // longer be called, so no close request is sent.
    if (!opened) {
        plug->release();
        return nullptr;
    }
    plug->wantsMidiFlag = answer == 1 ? 1 : 0;
    inputCounts[index] = plug->effect->inputCount;
    outputCounts[index] = plug->effect->outputCount;
    parameterCounts[index] = plug->effect->parameterCount;

    plug->listIndex = loadedCount;
    plugins[loadedCount] = plug;
    loadedCount++;
    return plug;
}

// The order matters: the editor goes first, then the plug-in is closed, then the wrapper is
// released. The wrapper keeps its place until after the close request, so callbacks made during it
// still find their plug-in. A pointer that is not in the list is only compared, never followed.
bool ZolPlugList::removePlugin(ZolPlug* plugin)
{
    int32 at = -1;
    for (int32 i = 0; i < loadedCount; i++)
        if (plugins[i] == plugin) {
            at = i;
            break;
        }
    if (at < 0 || !plugin)
        return false;

    // The editor's window closes the editor itself and lets go of the plug-in before it goes.
    if (CmObject* window = plugin->editorWindow) {
        // The extra reference keeps the window alive until its handler has returned, even if
        // closing drops the others.
        window->incRef();
        FMessage message("closeEditor");
        window->handleMessage(message);
        window->decRef();
    }
    // Skipped when the window has already let go of the plug-in, so the editor is not closed
    // twice. Otherwise the plug-in closes its editor while the native window still exists.
    if (plugin->editorHandle || plugin->editorWindow) {
        plugin->dispatch(kZolOpEditorClose);
        plugin->destroyEditorHandle();
        plugin->editorWindow = nullptr;
    }
    // Sent here because the wrapper's destructor makes no calls into the plug-in.
    plugin->dispatch(kZolOpClose);
    plugin->release();

    // Closes the gap and keeps listIndex equal to the place: with three loaded and the first
    // removed, places 1 and 2 become 0 and 1, and place 2 is set to null.
    for (int32 i = at; i + 1 < loadedCount; i++) {
        plugins[i] = plugins[i + 1];
        plugins[i]->listIndex = i;
    }
    loadedCount--;
    plugins[loadedCount] = nullptr;
    return true;
}

void ZolPlugList::removeAll()
{
    // Each removal moves the next wrapper to the front and lowers the count, so the loop ends.
    while (loadedCount > 0)
        removePlugin(plugins[0]);
}

// Null for a plug-in that is still loading, since a wrapper is listed only after its opening
// requests.
ZolPlug* ZolPlugList::findPlugin(ZolEffect* effect) const
{
    for (int32 i = 0; i < loadedCount; i++) {
        ZolPlug* p = plugins[i];
        if (p && p->effect == effect)
            return p;
    }
    return nullptr;
}

int32 ZolPlugList::hostCallback(ZolEffect* effect, int32 opcode, int32 index, int32 value, void* ptr, float opt)
{
    (void)index;
    (void)opt;
    switch (opcode) {
    case kZolHostVersion:
        return kZolHostVersionAnswer;
    case kZolHostWantsMidi:
        if (ZolPlug* p = findPlugin(effect))
            p->wantsMidiFlag = value != 0 ? 1 : 0;
        return 0;
    case kZolHostGetTimeInfo:
        return static_cast<int32>(reinterpret_cast<uintptr_t>(zolTimeRecord()));
    case kZolHostNeedsIdle:
        needsIdleFlag = 1;
        if (ZolPlug* p = findPlugin(effect))
            p->needsIdleFlag = 1;
        return 0;
    case kZolHostReserved24:
    case kZolHostReserved38:
        return 1;
    case kZolHostVendorName:
        if (!ptr)
            return 0;
        // Ten bytes are the nine letters and the terminator; the product name below takes thirteen
        // in the same way.
        std::memcpy(ptr, "Ravelmont", 10);
        return 1;
    case kZolHostProductName:
        if (!ptr)
            return 0;
        std::memcpy(ptr, "Zol SL Slave", 13);
        return 1;
    case kZolHostVendorVersion:
        return kZolHostVendorVersionAnswer;
    case kZolHostCanDo: {
        if (!ptr)
            return 0;
        const char* text = static_cast<const char*>(ptr);
        // The whole text must match, case included; a text that matches nothing here or below
        // answers 0.
        for (const char* known : {kZolCanSendEvents, kZolCanSendMidiEvent, kZolCanReceiveEvents,
                                  kZolCanReceiveMidiEvent, ""})
            if (std::strcmp(text, known) == 0)
                return 1;
        if (zolplist_detail::rewireSlaveMode && std::strcmp(text, kZolCanRewireSlaveMode) == 0)
            return 1;
        return 0;
    }
    case kZolHostChunkFilePath: {
        if (!ptr || !chunkFileSet)
            return 0;
        // The plug-in's buffer receives the whole block, zeros after the path included, so it must
        // hold kZolChunkFilePathSize bytes. That size must not be smaller than the list's own path
        // buffer, which is copied whole.
        char block[kZolChunkFilePathSize];
        std::memset(block, 0, sizeof(block));
        std::memcpy(block, chunkFile, sizeof(chunkFile));
        std::memcpy(ptr, block, sizeof(block));
        return 1;
    }
    default:
        return 0;
    }
}

int32 ZOL_CALL ZolPlugList::staticHostCallback(ZolEffect* effect, int32 opcode, int32 index, int32 value, void* ptr,
                                               float opt)
{
    // Read once, so that the pointer tested is the one used.
    ZolPlugList* list = zolplist_detail::instance;
    if (!list)
        return 0;
    return list->hostCallback(effect, opcode, index, value, ptr, opt);
}
