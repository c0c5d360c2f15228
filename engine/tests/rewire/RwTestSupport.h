// Helpers shared by the ReWire bridge tests: a scratch folder and small file utilities.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace rwtest {

// A fresh folder under the temporary folder, removed with its files when the object goes.
class TempFolder
{
public:
    // The process id keeps programs that run at the same time apart, and the serial separates two
    // folders that one process makes within the same tick. GetTempPathA ends its result with a
    // backslash, so the prefix follows it directly.
    TempFolder()
    {
        char base[MAX_PATH];
        GetTempPathA(sizeof base, base);
        static int serial = 0;
        char name[MAX_PATH];
        snprintf(name, sizeof name, "%srwtest-%lu-%d-%lu", base, GetCurrentProcessId(), ++serial, GetTickCount());
        CreateDirectoryA(name, nullptr);
        folder = name;
    }
    ~TempFolder() { removeTree(folder); }

    std::string file(const std::string& name) const { return folder + "\\" + name; }
    const std::string& path() const { return folder; }

    // Works depth first, because RemoveDirectoryA takes only an empty folder. A file that cannot
    // be deleted stays, and the folders above it stay with it.
    static void removeTree(const std::string& dir)
    {
        WIN32_FIND_DATAA data;
        HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &data);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                std::string n = data.cFileName;
                // Without this skip the recursion would enter the folder itself and its parent.
                if (n == "." || n == "..")
                    continue;
                std::string full = dir + "\\" + n;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    removeTree(full);
                else {
                    // DeleteFileA refuses a read-only file, so the attributes are cleared first.
                    SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(full.c_str());
                }
            } while (FindNextFileA(h, &data));
            // The open search holds the folder, so it must be closed before the folder can be
            // removed.
            FindClose(h);
        }
        RemoveDirectoryA(dir.c_str());
    }

private:
    std::string folder;
};

inline bool writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps a newline in the bytes from being written as two characters.
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    size_t n = fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return n == bytes.size();
}

// A missing file and an empty one both give an empty string.
inline std::string readFile(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    fclose(f);
    return out;
}

// The folder of the running program, with a trailing backslash.
inline std::string programFolder()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    // For "C:\t\a.exe" the last backslash is at 4, so the first 5 characters, "C:\t\", are kept.
    return s.substr(0, s.find_last_of('\\') + 1);
}

}  // namespace rwtest
