// The system's file and folder dialogs as path tests answer them: the dialogs called with their owner, and
// the path they give (none: cancel). The scope installs the scripted dialogs and the file selector as the
// native file system's dialog runner, and puts the previous ones back at its end.
#pragma once

#include "platform/files/FFileSelectorRunner.h"
#include "ui/platform/dialogs/UFileSelector.h"
#include "ui/platform/dialogs/UFileSelectorSystem.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace pathdialogtest {

struct DialogScript
{
    std::vector<std::string> called; // "open", "save" or "folder"
    std::vector<HWND> owners;        // the open and save dialogs' owners
    std::string answer;
};

inline DialogScript& script()
{
    static DialogScript s;
    return s;
}

inline BOOL answerFile(OPENFILENAMEA* info)
{
    script().owners.push_back(info->hwndOwner);
    if (script().answer.empty() || !info->lpstrFile)
        return FALSE;
    snprintf(info->lpstrFile, info->nMaxFile, "%s", script().answer.c_str());
    const char* slash = strrchr(info->lpstrFile, '\\');
    info->nFileOffset = WORD(slash ? slash - info->lpstrFile + 1 : 0);
    return TRUE;
}

inline BOOL WINAPI scriptedOpen(OPENFILENAMEA* info)
{
    script().called.push_back("open");
    return answerFile(info);
}

inline BOOL WINAPI scriptedSave(OPENFILENAMEA* info)
{
    script().called.push_back("save");
    return answerFile(info);
}

inline bool scriptedFolder(BROWSEINFOA*, char* out)
{
    script().called.push_back("folder");
    if (script().answer.empty())
        return false;
    snprintf(out, MAX_PATH, "%s", script().answer.c_str());
    return true;
}

class ScriptedDialogsScope
{
public:
    ScriptedDialogsScope()
    {
        script() = DialogScript();
        UFileSelectorSystem scripted = defaultFileSelectorSystem();
        scripted.getOpenFileName = &scriptedOpen;
        scripted.getSaveFileName = &scriptedSave;
        scripted.browseForFolder = &scriptedFolder;
        previousSystem = setFileSelectorSystem(scripted);
        previousRunner = setFileSelectorRunner(&UFileSelector::runRequest);
    }
    ~ScriptedDialogsScope()
    {
        setFileSelectorRunner(previousRunner);
        setFileSelectorSystem(previousSystem);
    }
    ScriptedDialogsScope(const ScriptedDialogsScope&) = delete;
    ScriptedDialogsScope& operator=(const ScriptedDialogsScope&) = delete;

private:
    UFileSelectorSystem previousSystem;
    FFileSelectorRunner previousRunner;
};

// A folder of its own under the temporary folder, made for the test and removed with what it holds.
class TempFolder
{
public:
    explicit TempFolder(const char* name)
    {
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        path = std::string(base) + name + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(path.c_str(), nullptr);
    }
    ~TempFolder()
    {
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (!DeleteFileA(it->c_str()))
                RemoveDirectoryA(it->c_str());
        RemoveDirectoryA(path.c_str());
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The full text of an entry inside it.
    std::string at(const char* name) const { return path + "\\" + name; }
    std::string makeFile(const char* name)
    {
        const std::string file = at(name);
        if (FILE* out = fopen(file.c_str(), "w"))
            fclose(out);
        made.push_back(file);
        return file;
    }
    std::string makeFolder(const char* name)
    {
        const std::string folder = at(name);
        CreateDirectoryA(folder.c_str(), nullptr);
        made.push_back(folder);
        return folder;
    }

    std::string path;

private:
    std::vector<std::string> made;
};

} // namespace pathdialogtest
