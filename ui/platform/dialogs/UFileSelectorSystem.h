// The system dialogs behind the file selector, replaceable as one table (tests script them).
#pragma once

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

struct UFileSelectorSystem
{
    BOOL(WINAPI* getOpenFileName)(OPENFILENAMEA* info);
    BOOL(WINAPI* getSaveFileName)(OPENFILENAMEA* info);
    // The folder browser: the chosen folder's text into `out` (260 bytes); false when cancelled.
    bool (*browseForFolder)(BROWSEINFOA* info, char* out);
    // The name of a new folder (`result`, 260 bytes); false when cancelled. Null: the native text prompt.
    bool (*askFolderName)(HWND owner, const char* title, const char* prompt, char* result);
};

// The system's own dialogs.
UFileSelectorSystem defaultFileSelectorSystem();
// Installs the table; answers the one it replaces.
UFileSelectorSystem setFileSelectorSystem(const UFileSelectorSystem& system);
