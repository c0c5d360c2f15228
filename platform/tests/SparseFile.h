// A file of a given length that takes no disk: its end is set past nothing written, so the file system
// keeps a hole. The file goes with its holder, whatever the test did in between.
#pragma once

#include "core/CmTypes.h"

#include <windows.h>

#include <string>

namespace filetest {

class SparseFile
{
public:
    // The most disk the file may take to count as sparse.
    enum : int64 { kMostOnDisk = 1024 * 1024 };
    // A length of a 2 GB file that a 32-bit program cannot hold in one block.
    static constexpr int64 kTwoGigabytes = 2000000000;

    SparseFile(const std::string& path, int64 length) : path(path), made(create(length)) {}
    ~SparseFile()
    {
        DeleteFileA(path.c_str());
        DeleteFileA(renamed().c_str());
    }
    SparseFile(const SparseFile&) = delete;
    SparseFile& operator=(const SparseFile&) = delete;

    const std::string& getPath() const { return path; }
    // Made at its length and holding (almost) no disk.
    bool isMade() const { return made; }
    // The disk the file takes, as the file system tells (-1 when it cannot be told).
    int64 onDisk() const
    {
        HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return -1;
        FILE_STANDARD_INFO info = {};
        const bool told = GetFileInformationByHandleEx(h, FileStandardInfo, &info, sizeof info) != 0;
        CloseHandle(h);
        return told ? int64(info.AllocationSize.QuadPart) : -1;
    }
    // No one holds the file open: it takes another name and its own back, then it can be deleted.
    bool isFree() const
    {
        if (!MoveFileA(path.c_str(), renamed().c_str()))
            return false;
        return MoveFileA(renamed().c_str(), path.c_str()) != 0;
    }
    bool remove() const { return DeleteFileA(path.c_str()) != 0; }

private:
    std::string renamed() const { return path + ".renamed"; }
    bool create(int64 length) const
    {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        LARGE_INTEGER end;
        end.QuadPart = length;
        const bool sized = SetFilePointerEx(h, end, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        CloseHandle(h);
        const int64 disk = onDisk();
        return sized && disk >= 0 && disk <= kMostOnDisk;
    }

    std::string path;
    bool made;
};

} // namespace filetest
