// The new file that a save writes beside its target bears a name of the save's own kind: what a save ended
// by force left there is removed by the next save of the same file, which then replaces the target with a
// whole new file; no other file is removed, and a name held by what a save cannot remove is passed over.
// The helper itself, and a table over the saves of this library that write through it.
#include "platform/tests/FileTestSupport.h"
#include "persistence/tests/ObjectArchiveTestSupport.h"

#include "core/CmRef.h"
#include "persistence/archive/FFileReplacement.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FFileStream.h"
#include "platform/files/FFolderLocations.h"
#include "platform/tests/WholeFileSaves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using objarchivetest::ArcTestBase;

// What a save ended by force leaves beside its target: its new file, part written.
const char* const kLeftover = "half of a new file";

std::string newName(const char* target, int32 choice = 1)
{
    return FFileReplacement::newFileName(target, choice).text();
}

class FileReplacementTest : public filetest::ScratchFolder
{
protected:
    // The names of the entries in the scratch folder, sorted.
    std::vector<std::string> entries() const { return testfiles::namesIn(root); }
    // The names of the new files of saves in the scratch folder.
    std::vector<std::string> newFilesLeft() const
    {
        std::vector<std::string> names;
        for (const std::string& name : entries())
            if (name.find(".orbsave") != std::string::npos)
                names.push_back(name);
        return names;
    }
};

// What stands beside the target when a save begins: the save's own leftovers go, whatever else is there
// stays as it was, and the new file takes the first name of the save's kind that nothing holds.
TEST_F(FileReplacementTest, TheNewFileHasANameOfItsOwnAndOnlyWhatEarlierSavesLeftGoes)
{
    EXPECT_EQ(newName("Lead.fxb"), "Lead.fxb.orbsave");
    EXPECT_EQ(newName("Lead.fxb", 2), "Lead.fxb.orbsave2");

    const std::string persons = "the person's own file";
    struct Stands
    {
        std::string name;
        enum Kind { kFile, kReadOnly, kFolder, kHeldOpen } kind;
        bool goes;
    };
    struct Row
    {
        const char* what;
        std::vector<Stands> beside;
        std::string chosen; // the new file's name
    } rows[] = {
        {"nothing", {}, newName("Lead.fxb")},
        {"what an earlier save left", {{newName("Lead.fxb"), Stands::kFile, true}}, newName("Lead.fxb")},
        {"what earlier saves left under several names",
         {{newName("Lead.fxb"), Stands::kFile, true}, {newName("Lead.fxb", 3), Stands::kFile, true},
          {newName("LEAD.FXB", 2), Stands::kFile, true}},
         newName("Lead.fxb")},
        {"a person's file of the old kind of name", {{"~Lead.fxb", Stands::kFile, false}}, newName("Lead.fxb")},
        {"files of other names that begin alike",
         {{newName("Lead.fxb") + ".bak", Stands::kFile, false}, {newName("Lead.fxb", 2) + "x", Stands::kFile, false},
          {newName("Lead.fxb") + "02", Stands::kFile, false}, {newName("Lead.fxb") + "1", Stands::kFile, false},
          {"Lead.fxb.orbsaved", Stands::kFile, false}, {newName("Lead.fxb2"), Stands::kFile, false}},
         newName("Lead.fxb")},
        {"a folder of the name", {{newName("Lead.fxb"), Stands::kFolder, false}}, newName("Lead.fxb", 2)},
        {"a read-only file of the name", {{newName("Lead.fxb"), Stands::kReadOnly, false}}, newName("Lead.fxb", 2)},
        {"a file another program holds open", {{newName("Lead.fxb"), Stands::kHeldOpen, false}},
         newName("Lead.fxb", 2)},
        {"held names and a leftover after them",
         {{newName("Lead.fxb"), Stands::kFolder, false}, {newName("Lead.fxb", 2), Stands::kReadOnly, false},
          {newName("Lead.fxb", 4), Stands::kFile, true}},
         newName("Lead.fxb", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile("Lead.fxb", "the target");
        std::vector<HANDLE> held;
        for (const Stands& s : row.beside) {
            if (s.kind == Stands::kFolder) {
                ASSERT_TRUE(CreateDirectoryA(at(s.name).c_str(), nullptr));
                continue;
            }
            writeFile(s.name, persons);
            if (s.kind == Stands::kReadOnly)
                SetFileAttributesA(at(s.name).c_str(), FILE_ATTRIBUTE_READONLY);
            if (s.kind == Stands::kHeldOpen)
                held.push_back(CreateFileA(at(s.name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
        }
        auto sibling = CmRef<FNPath>::adopt(FFileReplacement::newSibling(path("Lead.fxb")));
        for (HANDLE h : held)
            CloseHandle(h);
        ASSERT_TRUE(sibling);
        EXPECT_EQ(std::string(sibling->getFullPathText().text()), at(row.chosen));
        EXPECT_FALSE(fileExists(row.chosen));
        EXPECT_EQ(readFile("Lead.fxb"), "the target");
        std::vector<std::string> stays = {"Lead.fxb"};
        for (const Stands& s : row.beside) {
            if (!s.goes)
                stays.push_back(s.name);
            if (s.kind != Stands::kFolder && !s.goes) {
                EXPECT_EQ(readFile(s.name), persons) << s.name;
            }
        }
        std::sort(stays.begin(), stays.end());
        EXPECT_EQ(entries(), stays);
        clearReadOnly(root);
        for (const Stands& s : row.beside) {
            DeleteFileA(at(s.name).c_str());
            RemoveDirectoryA(at(s.name).c_str());
        }
    }

    // A target without a folder has no new file beside it.
    FPath folderless("Lead.fxb", FPath::kFile);
    EXPECT_EQ(FFileReplacement::newSibling(&folderless), nullptr);
    EXPECT_EQ(FFileReplacement::newSibling(nullptr), nullptr);
}

// A save whose new file's first name is held goes ahead under the next, and replaces the target whole.
TEST_F(FileReplacementTest, ASaveGoesAheadWhateverHoldsItsFirstName)
{
    const std::string fresh = "a whole new file";
    auto writeAll = [&](FStream& stream) { return stream.write(fresh.data(), int64(fresh.size())) == int64(fresh.size()); };
    for (bool folder : {true, false}) {
        SCOPED_TRACE(folder ? "a folder" : "a read-only file");
        writeFile("Lead.fxb", "the person's file");
        if (folder) {
            ASSERT_TRUE(CreateDirectoryA(at(newName("Lead.fxb")).c_str(), nullptr));
        } else {
            writeFile(newName("Lead.fxb"), "read-only");
            SetFileAttributesA(at(newName("Lead.fxb")).c_str(), FILE_ATTRIBUTE_READONLY);
        }
        EXPECT_TRUE(FFileReplacement::write(path("Lead.fxb"), writeAll));
        EXPECT_EQ(readFile("Lead.fxb"), fresh);
        EXPECT_EQ(entries(), std::vector<std::string>({"Lead.fxb", newName("Lead.fxb")}));
        clearReadOnly(root);
        DeleteFileA(at(newName("Lead.fxb")).c_str());
        RemoveDirectoryA(at(newName("Lead.fxb")).c_str());
    }
}

// The one road of every save that replaces a file: the target takes the new file only when the write, the
// flush, the stream's status, the close, the check and the move all succeeded; a failure at any step
// leaves the target byte for byte and no new file beside it.
TEST_F(FileReplacementTest, TheTargetTakesTheNewFileOnlyWhenEveryStepSucceeded)
{
    const std::string kept = "the person's file";
    const std::string fresh = "a whole new file";
    auto writeAll = [&](FStream& stream) { return stream.write(fresh.data(), int64(fresh.size())) == int64(fresh.size()); };
    auto writeHalf = [&](FStream& stream) {
        (void)stream.write(fresh.data(), 5);
        return false;
    };
    std::string checked;
    auto readBack = [&](FPath* written) {
        EXPECT_EQ(std::string(written->getNameText().getText()), newName("Lead.fxb"));
        checked = readFile(written->getNameText().getText());
        return true;
    };
    auto refuse = [](FPath*) { return false; };
    struct Row
    {
        const char* what;
        FFileReplacement::Writer write;
        FFileReplacement::Check check;
        FFileStream::HandleCall flush; // null: the system's
        FFileStream::HandleCall close;
        bool heldOpen;                 // another handle on the target that lets nobody delete it
        bool saved;
    } rows[] = {
        {"written whole", writeAll, nullptr, nullptr, nullptr, false, true},
        {"written whole and read back", writeAll, readBack, nullptr, nullptr, false, true},
        {"the write fails midway", writeHalf, nullptr, nullptr, nullptr, false, false},
        {"the flush is refused", writeAll, nullptr, &filetest::refusedFlush, nullptr, false, false},
        {"the close is refused", writeAll, nullptr, nullptr, &filetest::refusedClose, false, false},
        {"the check refuses what was written", writeAll, refuse, nullptr, nullptr, false, false},
        {"the target cannot be replaced", writeAll, nullptr, nullptr, nullptr, true, false},
        {"nothing to write with", nullptr, nullptr, nullptr, nullptr, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        writeFile("Lead.fxb", kept);
        checked.clear();
        HANDLE held = row.heldOpen ? CreateFileA(at("Lead.fxb").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                 nullptr, OPEN_EXISTING, 0, nullptr)
                                   : INVALID_HANDLE_VALUE;
        FFileStream::setFlushCall(row.flush);
        FFileStream::setCloseCall(row.close);
        const bool saved = FFileReplacement::write(path("Lead.fxb"), row.write, row.check);
        FFileStream::setFlushCall(nullptr);
        FFileStream::setCloseCall(nullptr);
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        EXPECT_EQ(saved, row.saved);
        EXPECT_EQ(readFile("Lead.fxb"), row.saved ? fresh : kept);
        EXPECT_EQ(newFilesLeft(), std::vector<std::string>());
        if (row.check && row.saved) {
            EXPECT_EQ(checked, fresh) << "the check reads the whole new file before it takes the target's place";
        }
    }
}

// Each save of this library that replaces a file, over a new file that an earlier save of the same target
// left when it was ended by force: the save succeeds, the leftover is gone and the target is the new file.
TEST_F(FileReplacementTest, EachSaveRemovesWhatAForcedEndLeftBesideItsTarget)
{
    CreateDirectoryA(at("src").c_str(), nullptr);
    writeFile("src\\a.txt", "first entry");
    const std::string objectName = "replacement-test-" + std::to_string(GetCurrentProcessId());
    CmCString settings;
    ASSERT_TRUE(FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, settings));
    const std::string objectFile = std::string(settings.text()) + "\\" + objectName + ".bin";
    const std::string objectLeftover = std::string(settings.text()) + "\\" + newName((objectName + ".bin").c_str());
    auto writeNative = [](const std::string& native, const char* bytes) {
        HANDLE h = CreateFileA(native.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << native;
        DWORD written = 0;
        WriteFile(h, bytes, DWORD(strlen(bytes)), &written, nullptr);
        CloseHandle(h);
    };
    auto archiveHolds = [this](const char* file, const char* entry, const char* content) {
        auto archive = cmNew<FResourceArchive>(path(file).get());
        ASSERT_TRUE(archive->openArchive()) << file;
        FPath inside(entry, FPath::kFile);
        FStream* stream = archive->openStream(&inside, kStreamRead, nullptr);
        ASSERT_NE(stream, nullptr) << entry;
        char buffer[64] = {};
        const int64 got = stream->read(buffer, sizeof buffer - 1);
        archive->closeStream(stream);
        EXPECT_EQ(std::string(buffer, size_t(got > 0 ? got : 0)), content);
    };
    auto build = [this](const char* file) {
        auto archive = cmNew<FResourceArchive>(path(file).get());
        return archive->writeDirectory(path("src", FPath::kFolder).get(), FResourceArchive::kRecurse, nullptr,
                                       nullptr);
    };

    struct Row
    {
        const char* what;
        std::string target;       // native
        std::string leftover;     // native: the new file the save writes beside the target
        std::function<void()> before; // the target the save replaces, when there is one
        std::function<bool()> save;
        std::function<void()> check; // the target holds the new file
    } rows[] = {
        {"resource archive built from a folder", at("built.rrf"), at(newName("built.rrf")), [] {},
         [&] { return build("built.rrf"); }, [&] { archiveHolds("built.rrf", "\\a.txt", "first entry"); }},
        {"resource archive built over an older one", at("older.rrf"), at(newName("older.rrf")),
         [&] { ASSERT_TRUE(build("older.rrf")); writeFile("src\\a.txt", "second entry"); },
         [&] { return build("older.rrf"); }, [&] { archiveHolds("older.rrf", "\\a.txt", "second entry"); }},
        {"resource archive rewritten in place", at("edit.rrf"), at(newName("edit.rrf")), [&] { ASSERT_TRUE(build("edit.rrf")); },
         [&] {
             auto archive = cmNew<FResourceArchive>(path("edit.rrf").get());
             FPath entry("\\a.txt", FPath::kFile);
             return archive->openArchive() && archive->rename(&entry, "b.txt") && archive->saveArchive(0, nullptr, nullptr);
         },
         [&] { archiveHolds("edit.rrf", "\\b.txt", "second entry"); }},
        {"resource archive rewritten into another file", at("copy.rrf"), at(newName("copy.rrf")),
         [&] { writeFile("copy.rrf", "an older file"); },
         [&] {
             auto archive = cmNew<FResourceArchive>(path("edit.rrf").get());
             return archive->openArchive() && archive->saveArchive(0, path("copy.rrf").get(), nullptr);
         },
         [&] { archiveHolds("copy.rrf", "\\b.txt", "second entry"); }},
        {"object file in the settings folder", objectFile, objectLeftover,
         [&] { ASSERT_TRUE(FBinaryArchive::saveObjectToFile(objectName.c_str(), cmNew<ArcTestBase>(1).get())); },
         [&] { return FBinaryArchive::saveObjectToFile(objectName.c_str(), cmNew<ArcTestBase>(2).get()); },
         [&] {
             auto back = cmNew<ArcTestBase>();
             ASSERT_TRUE(FBinaryArchive::loadObjectFromFile(objectName.c_str(), back));
             EXPECT_EQ(back->value, 2);
         }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        writeNative(row.leftover, kLeftover);
        EXPECT_TRUE(row.save());
        EXPECT_EQ(GetFileAttributesA(row.leftover.c_str()), INVALID_FILE_ATTRIBUTES) << "the leftover is gone";
        row.check();
    }
    EXPECT_EQ(newFilesLeft(), std::vector<std::string>());
    FBinaryArchive::deleteObjectFile(objectName.c_str());
}

} // namespace
