// A file's bytes as the tests read them back: opened for reading while others may still read or write
// it, read to its end. The names in a folder. A file held open as another program holds it.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace testfiles {

// The file's bytes into `bytes`; false (and `bytes` empty) when it does not open.
inline bool readAll(const std::string& path, std::string& bytes)
{
    bytes.clear();
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    CloseHandle(file);
    return true;
}

// The file's bytes, or `missing` when it does not open.
inline std::string readAllOr(const std::string& path, const char* missing)
{
    std::string bytes;
    return readAll(path, bytes) ? bytes : std::string(missing);
}

// The names of the files and folders in the folder (of its files only), sorted.
inline std::vector<std::string> namesIn(const std::string& folder, bool filesOnly = false)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != ".." && !(filesOnly && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)))
            names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// Holds an existing file open while it lives, as another program does that lets others read and write
// it but not move, replace or delete it.
class HeldOpen
{
public:
    explicit HeldOpen(const std::string& path)
        : file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr))
    {
    }
    ~HeldOpen()
    {
        if (held())
            CloseHandle(file);
    }
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return file != INVALID_HANDLE_VALUE; }

private:
    HANDLE file;
};

} // namespace testfiles
