/*
 * Puts a copy of the test instrument where the plug-in list looks for its module, and gives tests
 * access to the instrument's hook, log and state. The fixture's SetUp places the copy, opens it
 * with InstrumentModule to get the hook, resets the instrument and then builds the list; TearDown
 * goes the other way round. Tests set switches through the hook, call the plug-in and compare what
 * readLog returns, narrowed by entriesOf or dispatchedOpcodes. The rest are helpers for temporary
 * folders and for the registry's uninstall entry.
 */
#include "engine/tests/plugin/ZolPlugTestSupport.h"

#include <cstring>

namespace zolplug_test {

namespace {

const char* const kUninstallKeyForTests = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Ravelmont Wexalo 3";

std::string programPathText()
{
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // Built from the returned length, so a failed call, which returns 0, gives an empty string.
    return std::string(path, length);
}

} // namespace

std::string programFolder()
{
    std::string path = programPathText();
    // The + 1 keeps the trailing backslash, so callers can add a file name directly:
    // "C:\t\run.exe" gives "C:\t\".
    return path.substr(0, path.find_last_of('\\') + 1);
}

std::string programBaseName()
{
    std::string path = programPathText();
    std::string name = path.substr(path.find_last_of('\\') + 1);
    // Only the last extension goes: "my.test.exe" becomes "my.test".
    return name.substr(0, name.find_last_of('.'));
}

std::string instrumentPath() { return programFolder() + "Orbelune.dll"; }

std::string besideModulePath() { return programFolder() + programBaseName() + ".dll"; }

bool placeModuleBesideProgram()
{
    // Set once the first copy has succeeded. Until then each call tries the overwriting copy
    // again; afterwards an existing copy is left alone, since Windows does not overwrite a DLL
    // that is loaded.
    static bool fresh = false;
    if (!fresh) {
        // Nothing holds the copy yet: bring it up to date with the instrument just built.
        fresh = CopyFileA(instrumentPath().c_str(), besideModulePath().c_str(), FALSE) != 0;
        return fresh;
    }
    if (GetFileAttributesA(besideModulePath().c_str()) != INVALID_FILE_ATTRIBUTES)
        return true;
    // The copy went missing, for instance through hideModuleBesideProgram. TRUE makes CopyFileA
    // refuse to replace a file.
    return CopyFileA(instrumentPath().c_str(), besideModulePath().c_str(), TRUE) != 0;
}

bool hideModuleBesideProgram()
{
    std::string hidden = besideModulePath() + ".hidden";
    // MoveFileA fails when its target exists, so a hidden copy left from earlier has to go first.
    DeleteFileA(hidden.c_str());
    // With no module there, the aim is already reached.
    if (GetFileAttributesA(besideModulePath().c_str()) == INVALID_FILE_ATTRIBUTES)
        return true;
    return MoveFileA(besideModulePath().c_str(), hidden.c_str()) != 0;
}

void restoreModuleBesideProgram()
{
    std::string hidden = besideModulePath() + ".hidden";
    if (GetFileAttributesA(hidden.c_str()) != INVALID_FILE_ATTRIBUTES)
        MoveFileA(hidden.c_str(), besideModulePath().c_str());
    // Covers the case without a hidden copy: the module is then copied from the instrument again.
    placeModuleBesideProgram();
}

std::string makeTempFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Named for the process, so that two runs of the tests can go side by side.
    std::string folder = std::string(temp) + name + " " + std::to_string(GetCurrentProcessId()) + "\\";
    // Process numbers are used again by Windows, so files of an earlier run may still lie there.
    removeFolder(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

void removeFolder(const std::string& folder)
{
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders are passed over, along with the "." and ".." entries. RemoveDirectoryA
            // only removes an empty folder, so one that holds subfolders stays.
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                std::string file = folder + data.cFileName;
                // DeleteFileA refuses read-only files, so the attribute is cleared first.
                SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(file.c_str());
            }
        } while (FindNextFileA(find, &data));
        FindClose(find);
    }
    RemoveDirectoryA(folder.c_str());
}

UninstallEntry::UninstallEntry(const std::string& uninstallString)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kUninstallKeyForTests, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        // The size counts the terminating zero, as REG_SZ data requires.
        RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(uninstallString.c_str()),
                       DWORD(uninstallString.size() + 1));
        RegCloseKey(key);
    }
}

UninstallEntry::~UninstallEntry() { remove(); }

// Static, so that a test can clear the entry without creating one. The result is ignored, so the
// destructor may run after an explicit call.
void UninstallEntry::remove() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kUninstallKeyForTests); }

InstrumentModule::InstrumentModule(const std::string& path) : handle(LoadLibraryA(path.c_str())), hook(nullptr)
{
    if (handle) {
        auto proc = reinterpret_cast<ZolInstrumentHookProc>(
            reinterpret_cast<void*>(GetProcAddress(handle, kZolInstrumentHookName)));
        // The hook stays null when the module does not load or does not export it; SetUp checks
        // both. It points into the module, so it must not be used after this object is gone.
        hook = proc ? proc() : nullptr;
    }
}

InstrumentModule::~InstrumentModule()
{
    if (handle)
        FreeLibrary(handle);
}

std::vector<ZolInstrumentLogEntry> readLog(const ZolInstrumentHook* hook)
{
    std::vector<ZolInstrumentLogEntry> out(size_t(hook->logCount()));
    // Sized for the whole log first, then cut to the number of entries that readLog reports.
    out.resize(size_t(hook->readLog(0, out.data(), int32_t(out.size()))));
    return out;
}

std::vector<ZolInstrumentLogEntry> entriesOf(const std::vector<ZolInstrumentLogEntry>& log, int32_t kind,
                                             int32_t opcode, int32_t instance)
{
    std::vector<ZolInstrumentLogEntry> out;
    // A negative opcode or instance matches everything; 0 is a real opcode to filter by.
    for (const ZolInstrumentLogEntry& e : log)
        if (e.kind == kind && (opcode < 0 || e.opcode == opcode) && (instance < 0 || e.instance == instance))
            out.push_back(e);
    return out;
}

std::vector<int32_t> dispatchedOpcodes(const std::vector<ZolInstrumentLogEntry>& log, int32_t instance)
{
    std::vector<int32_t> out;
    for (const ZolInstrumentLogEntry& e : log)
        if (e.kind == kZolLogDispatch && (instance < 0 || e.instance == instance))
            out.push_back(e.opcode);
    return out;
}

int32_t instanceOf(const ZolInstrumentHook* hook, const ZolEffect* effect)
{
    ZolInstrumentState s;
    std::memset(&s, 0, sizeof(s));
    return effect && hook->getState(const_cast<ZolEffect*>(effect), &s) ? s.instance : 0;
}

void ZolPlugFixture::SetUp()
{
    ASSERT_TRUE(placeModuleBesideProgram()) << besideModulePath();
    module.reset(new InstrumentModule(besideModulePath()));
    ASSERT_NE(module->handle, nullptr);
    ASSERT_NE(module->hook, nullptr);
    hook()->reset();
    list = new ZolPlugList(nullptr, true);
    // load always takes module 0, so exactly one module must have been found.
    ASSERT_EQ(list->getModuleCount(), 1);
}

void ZolPlugFixture::TearDown()
{
    // The list goes while the module is still held, since the hook is needed for the reset after
    // it. A SetUp that stopped early leaves null pointers, which these steps allow for.
    delete list;
    list = nullptr;
    if (module && module->hook)
        hook()->reset();
    module.reset();
}

// A failed ASSERT only leaves this helper; the calling test is marked as failed but runs on.
void ZolPlugFixture::configure(const char* text) { ASSERT_GE(hook()->configure(text), 0) << text; }

ZolPlug* ZolPlugFixture::load(const char* config)
{
    // Without a configuration the switches stay as they are; nothing is reset here.
    if (config) {
        EXPECT_GE(hook()->configure(config), 0) << config;
    }
    return list->loadPlugin(0);
}

ZolInstrumentState ZolPlugFixture::state(ZolPlug* plug)
{
    ZolInstrumentState s;
    std::memset(&s, 0, sizeof(s));
    EXPECT_EQ(hook()->getState(const_cast<ZolEffect*>(plug->getEffect()), &s), 1);
    return s;
}

} // namespace zolplug_test
