// Tests that write beside their program (in the program folder, where the program reads its presets, help
// map, settings and key commands) run in a copy of their test program in a folder of its own, in an entry
// of their own (orb_add_own_folder_tests): in the folder that holds every test program, each program
// started meanwhile would read their files as its own. Their fixtures refuse to run beside another program.
#pragma once

#include "core/CmCString.h"
#include "platform/files/FFolderLocations.h"

#include <windows.h>

#include <string>

namespace ownfolder {

// Empty when the running program is the only program in its folder; else why the tests may not write
// there, naming `entry`, the ctest entry in which they run.
inline std::string refusal(const char* entry)
{
    char module[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, module, MAX_PATH);
    CmCString folder;
    if (length == 0 || length >= MAX_PATH || !FFolderLocations::getFolder(FFolderLocations::kProgramFolder, folder))
        return "the program folder is not known";
    const std::string program(module);
    const std::string own = program.substr(program.find_last_of('\\') + 1);
    std::string other;
    WIN32_FIND_DATAA found = {};
    HANDLE find = FindFirstFileA((std::string(folder.getText()) + "\\*.exe").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (lstrcmpiA(found.cFileName, own.c_str()) != 0)
                other = found.cFileName;
        } while (other.empty() && FindNextFileA(find, &found));
        FindClose(find);
    }
    if (other.empty())
        return "";
    return "these tests write beside their program: they run only in a copy of " + own +
           " in a folder of its own (the entry " + entry + "), and the folder " + folder.getText() +
           " holds other programs too (" + other + ")";
}

} // namespace ownfolder
