// A folder of a test's own under the temporary folder, with the skin files the test writes into it;
// removed with its content at the end.
#pragma once

#include "core/CmRef.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/skin/files/UICompiledSkin.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class SkinTestFolder
{
public:
    explicit SkinTestFolder(const char* name)
    {
        static int counter = 0;
        char base[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, base);
        root = std::string(base) + name + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
        CreateDirectoryA(root.c_str(), nullptr);
    }
    ~SkinTestFolder()
    {
        FNPath folder(root.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
    }
    SkinTestFolder(const SkinTestFolder&) = delete;
    SkinTestFolder& operator=(const SkinTestFolder&) = delete;

    // The native text of an entry ("a\\b.xml" for one in a sub-folder).
    std::string at(const std::string& name) const { return name.empty() ? root : root + "\\" + name; }
    void makeFolder(const std::string& name) const { CreateDirectoryA(at(name).c_str(), nullptr); }
    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    void write(const std::string& name, const std::vector<uint8>& bytes) const
    {
        write(name, std::string(bytes.begin(), bytes.end()));
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(at(name), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool exists(const std::string& name) const { return GetFileAttributesA(at(name).c_str()) != INVALID_FILE_ATTRIBUTES; }
    void remove(const std::string& name) const { DeleteFileA(at(name).c_str()); }
    // A native path of the entry.
    FNPath path(const std::string& name, uint16 type = FPath::kFile) const { return FNPath(at(name).c_str(), type); }
    // Sets the last-write time of an entry to the given seconds after the time it has now (may be negative).
    void shiftTime(const std::string& name, int32 seconds) const
    {
        HANDLE file = CreateFileA(at(name).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return;
        FILETIME written;
        if (GetFileTime(file, nullptr, nullptr, &written)) {
            ULARGE_INTEGER t;
            t.LowPart = written.dwLowDateTime;
            t.HighPart = written.dwHighDateTime;
            t.QuadPart += uint64(int64(seconds) * 10000000LL);
            written.dwLowDateTime = t.LowPart;
            written.dwHighDateTime = t.HighPart;
            SetFileTime(file, nullptr, nullptr, &written);
        }
        CloseHandle(file);
    }

private:
    std::string root;
};

// The compiled copy of a skin and the folder it goes to. makeFolder() makes a missing folder; at the end
// the copy is deleted and a folder made here removed, also when a test stops early.
class CompiledSkinCache
{
public:
    explicit CompiledSkinCache(const FPath& skin) : file(CmRef<FNPath>::adopt(compiledSkinPath(skin))), folder(*file)
    {
        folder.ascend();
        folder.setPathType(FPath::kFolder);
        folderMissing = !FNFileSystem::instance()->exists(&folder);
    }
    ~CompiledSkinCache()
    {
        FNFileSystem::instance()->deleteFile(file.get());
        if (madeFolder)
            FNFileSystem::instance()->removeFolder(&folder, false);
    }
    CompiledSkinCache(const CompiledSkinCache&) = delete;
    CompiledSkinCache& operator=(const CompiledSkinCache&) = delete;

    bool makeFolder()
    {
        madeFolder = FNFileSystem::instance()->createFolder(&folder);
        return madeFolder;
    }

    const CmRef<FNPath> file;
    FNPath folder;
    bool folderMissing = false;

private:
    bool madeFolder = false;
};
