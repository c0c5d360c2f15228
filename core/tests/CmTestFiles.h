// A file's bytes as the tests read them back: opened for reading while others may still read or write
// it, read to its end.
#pragma once

#include <windows.h>

#include <string>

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

} // namespace testfiles
