/*
 * Asks Windows for the folders a program needs and hands them out as text without trailing
 * slashes. The program, system and temporary folders are queried on each call, while the settings
 * folder is built once from the registry and two names, created on disk, and then kept in a shared
 * state. Setting either name drops the kept path, so names should be set before the settings
 * folder is first asked for; otherwise folders under the earlier names are created as well.
 */
#include "platform/files/FFolderLocations.h"

#include "core/CmRef.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <string>

namespace {

struct FolderLocationState
{
    CmCString vendor = "Ravelmont";
    CmCString application = "Uninitialized";
    CmCString settings; // made on first use, again after a name changes
};

FolderLocationState& folderLocationState()
{
    static FolderLocationState state;
    return state;
}

void folderDropTrailingSlash(std::string& text)
{
    // The last character is always kept, so "\" stays as it is while "C:\Temp\" becomes "C:\Temp".
    while (text.size() > 1 && (text.back() == '\\' || text.back() == '/'))
        text.pop_back();
}

bool folderModuleFile(std::string& out)
{
    char buffer[1024];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // Windows answers the full buffer size when the path did not fit, so such a length means a cut
    // path and is refused.
    if (n == 0 || n >= sizeof buffer)
        return false;
    out.assign(buffer, n);
    return true;
}

bool folderApplicationData(std::string& out)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char buffer[1024];
    // One byte is held back for the terminator added below, because registry texts need not end in
    // a zero.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    LONG result = RegQueryValueExA(key, "AppData", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0)
        return false;
    buffer[size] = 0;
    out = buffer;
    folderDropTrailingSlash(out);
    return !out.empty();
}

// Appends one folder name and creates the folder when it is missing.
void folderDescendAndCreate(std::string& folder, const char* name)
{
    // The name is checked on a copy, so the vendor or application name in the state stays as it
    // was set.
    CmCString legal(name);
    FNFileSystem::instance()->checkFileName(legal, 0);
    folder += "\\";
    folder += legal.getText();
    FNPath path(folder.c_str(), FPath::kFolder);
    if (!FNFileSystem::instance()->folderExists(&path))
        FNFileSystem::instance()->createFolder(&path);
}

} // namespace

bool FFolderLocations::getFolder(int32 kind, CmCString& out)
{
    std::string text;
    switch (kind) {
    case kProgramFolder: {
        if (!folderModuleFile(text))
            return false;
        size_t slash = text.rfind('\\');
        if (slash == std::string::npos)
            return false;
        // Cuts the file name and its backslash: "C:\Apps\Tool.exe" becomes "C:\Apps".
        text.resize(slash);
        break;
    }
    case kSystemFolder: {
        char buffer[MAX_PATH + 1];
        UINT n = GetSystemDirectoryA(buffer, sizeof buffer);
        // For a buffer that is too small Windows answers the size it needs, which is caught here
        // as a failure.
        if (n == 0 || n >= sizeof buffer)
            return false;
        text.assign(buffer, n);
        break;
    }
    case kTemporaryFolder: {
        char buffer[MAX_PATH + 1];
        DWORD n = GetTempPathA(sizeof buffer, buffer);
        if (n == 0 || n >= sizeof buffer)
            return false;
        text.assign(buffer, n);
        break;
    }
    case kSettingsFolder: {
        FolderLocationState& state = folderLocationState();
        if (state.settings.isEmpty()) {
            if (folderApplicationData(text)) {
                // The vendor folder comes first, since the application's folder is created inside
                // it.
                folderDescendAndCreate(text, state.vendor.getText());
                folderDescendAndCreate(text, state.application.getText());
            } else {
                // The fallback is not kept in the state, so the next call tries the
                // application-data folder again.
                return getFolder(kProgramFolder, out);
            }
            state.settings = text.c_str();
        }
        text = state.settings.getText();
        break;
    }
    default:
        return false;
    }
    // Needed above all for the temporary folder, which Windows reports with a trailing backslash.
    folderDropTrailingSlash(text);
    out = text.c_str();
    return !out.isEmpty();
}

void FFolderLocations::setVendorName(const char* name)
{
    folderLocationState().vendor = name;
    // Makes the next request build the path again with the new name; folders already created stay
    // on the disk.
    folderLocationState().settings = nullptr;
}

CmCString FFolderLocations::getVendorName() { return folderLocationState().vendor; }

void FFolderLocations::setApplicationFolderName(const char* name)
{
    folderLocationState().application = name;
    folderLocationState().settings = nullptr;
}

CmCString FFolderLocations::getApplicationFolderName() { return folderLocationState().application; }

CmCString FFolderLocations::getModuleName()
{
    std::string text;
    if (!folderModuleFile(text))
        return CmCString();
    // Without a backslash the whole text is the name.
    size_t slash = text.rfind('\\');
    return CmCString(slash == std::string::npos ? text.c_str() : text.c_str() + slash + 1);
}
