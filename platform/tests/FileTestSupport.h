// A scratch folder of real files under the temporary folder, removed with its contents afterwards.
#pragma once

#include "core/CmRef.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "core/tests/CmTestFiles.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace filetest {

class ScratchFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter tells the tests of one process apart and the process id tells processes
        // apart, so runs side by side do not share a folder.
        static int counter = 0;
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA ends its path with a backslash, so none is added here.
        root = std::string(temp) + "orbfs-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        CreateDirectoryA(root.c_str(), nullptr);
    }
    void TearDown() override
    {
        // Read-only marks would stop the removal.
        clearReadOnly(root);
        FNPath folder(root.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
    }

    // Works down through all subfolders but leaves the given folder's own attributes alone. A
    // folder that cannot be listed is passed over.
    static void clearReadOnly(const std::string& folder)
    {
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
        if (h == INVALID_HANDLE_VALUE)
            return;
        do {
            std::string name = data.cFileName;
            // Following these two entries would recurse without end or climb out of the scratch
            // folder.
            if (name == "." || name == "..")
                continue;
            std::string full = folder + "\\" + name;
            // The folder test below uses the attributes found before this change, so resetting
            // them does not hide a subfolder.
            SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                clearReadOnly(full);
        } while (FindNextFileA(h, &data));
        FindClose(h);
    }

    std::string at(const std::string& relative) const { return root + "\\" + relative; }
    CmRef<FNPath> path(const std::string& relative, uint16 type = FPath::kFile) const
    {
        return cmNew<FNPath>(at(relative).c_str(), type);
    }
    // Replaces a file of the same name; its folder must exist. The handle is closed on return, so
    // the code under test can open the file. A failed assert leaves only this helper, and the test
    // goes on.
    void writeFile(const std::string& relative, const std::string& bytes) const
    {
        HANDLE h = CreateFileA(at(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << relative;
        DWORD written = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(h);
    }
    // A file that cannot be read gives "<missing>", which keeps it apart from an empty one.
    std::string readFile(const std::string& relative) const { return testfiles::readAllOr(at(relative), "<missing>"); }
    // True for folders as well.
    bool fileExists(const std::string& relative) const
    {
        return GetFileAttributesA(at(relative).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    void makeReadOnly(const std::string& relative) const
    {
        SetFileAttributesA(at(relative).c_str(), FILE_ATTRIBUTE_READONLY);
    }

    // False where the system lets a read-only file be opened for writing (Wine run by root, whose
    // Unix permissions do not stop it).
    bool readOnlyEnforced() const
    {
        std::string probe = at("read-only-probe");
        HANDLE h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(h);
        SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_READONLY);
        h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        bool enforced = h == INVALID_HANDLE_VALUE;
        if (!enforced)
            CloseHandle(h);
        // The mark has to go first, or the probe could not be deleted.
        SetFileAttributesA(probe.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(probe.c_str());
        return enforced;
    }

    // Has no backslash at its end, since at() adds one. It is empty until SetUp has run, so a
    // derived fixture must call that first.
    std::string root;
};

} // namespace filetest
