// The cases every save that replaces a file the person keeps goes through, for a table of such saves in a
// scratch folder. A save writes a whole new file beside its target and moves it onto the target only when
// it is complete:
//  - a save whose writing fails on the way (the system refuses the flush, or the close; a row's own data
//    failing midway) fails and leaves the file there byte for byte, with no new file beside it;
//  - a save over what a save ended by force left beside the file (its new file, FFileReplacement) removes
//    that and replaces the file whole: with the bytes the same save writes into a file of its own; a
//    person's file beside it of a name alike ("~" and its name) stays as it was;
//  - a save whose new file's name a folder holds goes ahead all the same, and the folder stays.
#pragma once

#include "persistence/archive/FFileReplacement.h"
#include "persistence/streams/FFileStream.h"
#include "platform/tests/FileTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace filetest {

struct WholeFileSave
{
    const char* what;
    std::string file; // its name in the scratch folder
    // Saves into the file of that name (in the scratch folder); true when it saved.
    std::function<bool(const std::string& file)> save;
    // The same save with its data failing midway; none where the save has no such failure.
    std::function<bool(const std::string& file)> failMidway;
};

inline int32 __stdcall refusedFlush(void*)
{
    SetLastError(ERROR_DISK_FULL);
    return 0;
}

inline int32 __stdcall refusedClose(void* handle)
{
    CloseHandle(static_cast<HANDLE>(handle));
    SetLastError(ERROR_DISK_FULL);
    return 0;
}

class WholeFileSaves : public ScratchFolder
{
protected:
    void TearDown() override
    {
        FFileStream::setFlushCall(nullptr);
        FFileStream::setCloseCall(nullptr);
        ScratchFolder::TearDown();
    }

    void checkEach(const std::vector<WholeFileSave>& rows)
    {
        const std::string kept = "the person's file, as it was";
        for (const WholeFileSave& row : rows) {
            SCOPED_TRACE(row.what);
            const std::string own = "own " + row.file;
            const std::string leftover = FFileReplacement::newFileName(row.file.c_str()).text();
            const std::string persons = "~" + row.file;
            ASSERT_TRUE(row.save(own));
            const std::string whole = readFile(own);
            ASSERT_NE(whole, kept);

            struct Failure
            {
                const char* how;
                std::function<bool()> save;
            } failures[] = {
                {"the flush is refused",
                 [&] {
                     FFileStream::setFlushCall(&refusedFlush);
                     const bool saved = row.save(row.file);
                     FFileStream::setFlushCall(nullptr);
                     return saved;
                 }},
                {"the close is refused",
                 [&] {
                     FFileStream::setCloseCall(&refusedClose);
                     const bool saved = row.save(row.file);
                     FFileStream::setCloseCall(nullptr);
                     return saved;
                 }},
                {"its data fails midway", row.failMidway ? [&] { return row.failMidway(row.file); }
                                                         : std::function<bool()>()},
            };
            writeFile(row.file, kept);
            for (const Failure& failure : failures) {
                if (!failure.save)
                    continue;
                SCOPED_TRACE(failure.how);
                EXPECT_FALSE(failure.save());
                EXPECT_EQ(readFile(row.file), kept);
                EXPECT_FALSE(fileExists(leftover));
            }

            writeFile(leftover, "half of a new file");
            writeFile(persons, "the person's own file");
            EXPECT_TRUE(row.save(row.file));
            EXPECT_EQ(readFile(row.file), whole);
            EXPECT_FALSE(fileExists(leftover));
            EXPECT_EQ(readFile(persons), "the person's own file");
            DeleteFileA(at(persons).c_str());

            writeFile(row.file, kept);
            ASSERT_TRUE(CreateDirectoryA(at(leftover).c_str(), nullptr));
            EXPECT_TRUE(row.save(row.file));
            EXPECT_EQ(readFile(row.file), whole);
            EXPECT_NE(GetFileAttributesA(at(leftover).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
            RemoveDirectoryA(at(leftover).c_str());
        }
    }
};

} // namespace filetest
