/*
 * Runs the file system against real files in a scratch folder: opening, creating, naming,
 * renaming, copying, listing, measuring, shortcuts and file times. Most tests set up files with
 * plain system calls or fixture helpers, act through the shared FNFileSystem instance, and then
 * read the disk again to see what really happened. Refusals are checked twice where it matters, by
 * the returned code and by the files left unchanged. Several calls also alter the path object
 * given to them, and the tests rely on that by using the same object again afterwards.
 */
#include "platform/files/FNFileSystem.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmDate.h"
#include "core/CmRef.h"
#include "core/CmTime.h"
#include "persistence/streams/FFileStream.h"
#include "persistence/streams/UProgressNotifier.h"
#include "platform/files/FFileIterator.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {


// Counts progress and aborts once a limit is passed.
class FileSystemTestNotifier : public UProgressNotifier
{
public:
    void setProgress(int32 value) override
    {
        progressValue = value;
        // An abortAt of 0 switches aborting off, and the flag is tested because it may be null
        // when no copy is under way.
        if (abortAt > 0 && value >= abortAt && abortFlag)
            *abortFlag = true;
    }
    int32 getProgress() override { return progressValue; }
    // Stays 0 if no progress is ever reported, which the empty-file copy relies on.
    int32 progressValue = 0;
    int32 abortAt = 0;
};

} // namespace

class FileSystemTest : public filetest::ScratchFolder
{
protected:
    FNFileSystem* fs = FNFileSystem::instance();

    // Opens through the file system; null with the framework code of the error in *code.
    CmRef<FStream> open(const CmRef<FNPath>& p, int32 mode, int32* code)
    {
        // Starts at 0, which maps to framework code 0, so a call that sets no error reads as
        // success.
        int32 error = 0;
        FStream* s = fs->openStream(p, mode, &error);
        *code = FNFileSystem::mapSystemError(error);
        // adopt takes over the reference that came with the stream, so the stream is released with
        // the returned CmRef.
        return CmRef<FStream>::adopt(s);
    }
    CmRef<FStream> create(const CmRef<FNPath>& p, int32 mode, int32* code)
    {
        int32 error = 0;
        // Same steps as in open, but the file is made anew rather than taken as it is.
        FStream* s = fs->createStream(p, mode, &error);
        *code = FNFileSystem::mapSystemError(error);
        return CmRef<FStream>::adopt(s);
    }
};

TEST(FNFileSystem, ErrorCodes)
{
    // Codes 29, 30 and 31 fall together into one framework code. System code 3, path not found,
    // gets -2000 and not the -2002 of code 2, file not found.
    struct Case
    {
        int32 system, framework;
    } cases[] = {{0, 0},       {2, -2002}, {5, -2006},   {29, -2001}, {30, -2001},
                 {31, -2001},  {112, -2004}, {123, -2003}, {6009, -2005}, {3, -2000}};
    for (const Case& c : cases)
        EXPECT_EQ(FNFileSystem::mapSystemError(c.system), c.framework) << c.system;
    CmCString text;
    EXPECT_TRUE(FNFileSystem::getSystemErrorText(0, text));
    EXPECT_STREQ(text.getText(), "No error occurred.");
    EXPECT_TRUE(FNFileSystem::getSystemErrorText(2, text));
    EXPECT_FALSE(text.isEmpty());
}

TEST(FNFileSystem, NameRules)
{
    FNFileSystem* fs = FNFileSystem::instance();
    CmCString name("a:b?.txt");
    // The result tells whether the name had to be changed, not whether it was valid. A replacement
    // of 0 selects the underscore.
    EXPECT_TRUE(fs->checkFileName(name, 0));
    EXPECT_STREQ(name.getText(), "a_b_.txt");
    CmCString fine("fine.txt");
    EXPECT_FALSE(fs->checkFileName(fine, 0));
    CmCString dashed("a*b");
    fs->checkFileName(dashed, '-');
    EXPECT_STREQ(dashed.getText(), "a-b");
    CmCString longName(std::string(300, 'x').c_str());
    // Cutting 300 characters down to 260 counts as a change as well.
    EXPECT_TRUE(fs->checkFileName(longName, 0));
    EXPECT_EQ(longName.length(), 260);

    // The colon after the drive letter is kept; only the later one is replaced.
    CmCString folder("D:\\x:y");
    EXPECT_TRUE(FNFileSystem::checkFolderName(folder, 0));
    EXPECT_STREQ(folder.getText(), "D:\\x_y");
    // Folder names have their own replacements: '?' becomes 'S', '*' becomes 'x' and the quote
    // becomes '_'.
    CmCString marks("D:\\a?b*c\"d");
    FNFileSystem::checkFolderName(marks, 0);
    EXPECT_STREQ(marks.getText(), "D:\\aSbxc_d");
}

TEST_F(FileSystemTest, OpenErrorsOnRealFiles)
{
    int32 code = 0;
    EXPECT_FALSE(open(path("missing.txt"), kStreamRead, &code));
    EXPECT_EQ(code, FNFileSystem::kFileErrorNotFound);

    CreateDirectoryA(at("folder").c_str(), nullptr);
    EXPECT_FALSE(open(path("folder"), kStreamRead, &code)); // a folder on disk, asked for as a file
    EXPECT_EQ(code, FNFileSystem::kFileErrorAccessDenied);
    // Asking for it as a folder gives no stream either.
    EXPECT_FALSE(open(path("folder", FPath::kFolder), kStreamRead, &code));

    writeFile("locked.txt", "old");
    makeReadOnly("locked.txt");
    // Some systems or accounts let read-only files be written, so the refusal checks run only
    // where the mark has an effect.
    bool enforced = readOnlyEnforced();
    if (enforced) {
        EXPECT_FALSE(open(path("locked.txt"), kStreamWrite, &code));
        EXPECT_EQ(code, FNFileSystem::kFileErrorAccessDenied);
        EXPECT_FALSE(create(path("locked.txt"), kStreamWrite, &code));
        EXPECT_EQ(code, FNFileSystem::kFileErrorAccessDenied);
        // The refused create must not have emptied the file on its way.
        EXPECT_EQ(readFile("locked.txt"), "old");
    }
    EXPECT_TRUE(open(path("locked.txt"), kStreamRead, &code)); // reading is allowed

    // 0x10: the read-only mark is cleared and the file taken once more.
    auto stream = open(path("locked.txt"), kStreamWrite | kStreamCreateFolders, &code);
    ASSERT_TRUE(stream);
    // Old and new text both have three bytes, so the content read back is the same whether or not
    // opening empties the file.
    EXPECT_EQ(stream->write("new", 3), 3);
    // detach gives up the CmRef's hold, so that the stream is not released a second time after
    // closeStream has taken it.
    fs->closeStream(stream.detach());
    EXPECT_EQ(readFile("locked.txt"), "new");
    if (!enforced)
        std::printf("note: this system does not refuse read-only files; the refusal codes were not checked\n");
}

TEST_F(FileSystemTest, CreateStreamMakesMissingFolders)
{
    int32 code = 0;
    auto p = path("a\\b\\c\\new.bin");
    auto stream = create(p, kStreamWrite | kStreamCreateFolders, &code);
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->isTypeOf("FFileStream"));
    // Pointers are compared: the stream holds the very path object it was created with, not a
    // copy.
    EXPECT_EQ(static_cast<FFileStream*>(stream.get())->getPath(), p.get());
    EXPECT_EQ(stream->writeInt32(7), true);
    fs->closeStream(stream.detach());
    // The number is stored low byte first. The length 4 is given because the text would otherwise
    // end at the first zero byte.
    EXPECT_EQ(readFile("a\\b\\c\\new.bin"), std::string("\x07\0\0\0", 4));
    EXPECT_TRUE(fs->folderExists(path("a\\b", FPath::kFolder)));

    // Created anew: an existing file is emptied.
    auto again = create(p, kStreamWrite, &code);
    // The folders exist by now, so this create works without kStreamCreateFolders.
    ASSERT_TRUE(again);
    fs->closeStream(again.detach());
    EXPECT_EQ(readFile("a\\b\\c\\new.bin"), "");
}

TEST_F(FileSystemTest, UnsafeNamesAreRefusedAsInvalid)
{
    // The list covers steps to the parent folder, device names in any case and with an extension,
    // a stream name after a colon, wildcards and the pipe, a name of only dots and blanks, and one
    // that is too long.
    const std::string cases[] = {
        "..\\escaped.txt",
        "sub\\..\\..\\escaped.txt",
        "CON",
        "nul.txt",
        "com1",
        "Lpt9.log",
        "file.txt:stream",
        "what?.txt",
        "star*.txt",
        "pipe|.txt",
        ". .",
        std::string(300, 'x'),
    };
    for (const std::string& name : cases) {
        int32 code = 0;
        // kStreamCreateFolders is set so that a missing folder cannot be the reason for the
        // refusal.
        EXPECT_FALSE(create(path(name), kStreamWrite | kStreamCreateFolders, &code)) << name;
        // Only the 300-character name has that size; it is reported as kFileErrorOther, the rest
        // as invalid names.
        EXPECT_EQ(code, name.size() == 300 ? FNFileSystem::kFileErrorOther : FNFileSystem::kFileErrorInvalidName)
            << name;
        EXPECT_FALSE(open(path(name), kStreamRead, &code)) << name;
        EXPECT_FALSE(fs->exists(path(name))) << name;
    }
    // A name that carries separators would reach another folder.
    auto sneaky = path("inner.txt");
    // setName changes the name after the path was built, so the check has to happen when the path
    // is used.
    sneaky->setName("..\\..\\sneaky.txt");
    int32 code = 0;
    EXPECT_FALSE(create(sneaky, kStreamWrite, &code));
    EXPECT_EQ(code, FNFileSystem::kFileErrorInvalidName);
    // Forward slashes part folders too: this goes into x, back out, and then one folder above the
    // scratch folder.
    sneaky->setName("x/../../sneaky.txt");
    EXPECT_FALSE(create(sneaky, kStreamWrite, &code));
    EXPECT_FALSE(fs->rename(path("x.txt"), "..\\moved.txt"));

    // The device namespaces are refused as well.
    auto device = cmNew<FNPath>("\\\\.\\C:", FPath::kFile);
    EXPECT_FALSE(create(device, kStreamWrite, &code));
    EXPECT_EQ(code, FNFileSystem::kFileErrorInvalidName);

    // Nothing landed beside the scratch folder.
    std::string parent = root.substr(0, root.rfind('\\'));
    EXPECT_EQ(GetFileAttributesA((parent + "\\escaped.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((parent + "\\sneaky.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FileSystemTest, TrailingDotsAndBlanksAreRefused)
{
    // The system strips them: each of these names would reach "x.txt" or the folder "sub".
    writeFile("x.txt", "kept");
    CreateDirectoryA(at("sub").c_str(), nullptr);
    writeFile("sub\\y.txt", "kept");
    // The last two names carry the dot or blank on a folder in the middle of the path, so checking
    // the final part alone would not be enough.
    for (const char* name : {"x.txt.", "x.txt ", "x.txt. .", "x.txt..", "sub.\\y.txt", "sub \\y.txt"}) {
        int32 code = 0;
        EXPECT_FALSE(create(path(name), kStreamWrite, &code)) << name;
        EXPECT_EQ(code, FNFileSystem::kFileErrorInvalidName) << name;
        EXPECT_FALSE(open(path(name), kStreamRead, &code)) << name;
        EXPECT_FALSE(fs->deleteFile(path(name))) << name;
    }
    EXPECT_FALSE(fs->rename(path("x.txt"), "z.txt."));
    // The intact contents show that no create, delete or rename got through to the real files
    // under a stripped name.
    EXPECT_EQ(readFile("x.txt"), "kept");
    EXPECT_EQ(readFile("sub\\y.txt"), "kept");
    // Dots and blanks inside a name stay allowed.
    int32 code = 0;
    EXPECT_TRUE(create(path("a. b.txt"), kStreamWrite, &code));
}

TEST_F(FileSystemTest, ExistenceAndDeletion)
{
    writeFile("Data.TXT", "x");
    CreateDirectoryA(at("Folder").c_str(), nullptr);
    // Names are matched without regard to case, as Windows does.
    EXPECT_TRUE(fs->exists(path("data.txt")));
    // The path was built as a file path, yet a folder on disk satisfies exists.
    EXPECT_TRUE(fs->exists(path("folder")));
    EXPECT_FALSE(fs->exists(path("none.txt")));
    auto folder = path("folder");
    // Besides answering, this turns the path object into a folder path, which the next line
    // checks.
    EXPECT_TRUE(fs->folderExists(folder));
    EXPECT_TRUE(folder->isFolder()); // found as a folder
    EXPECT_FALSE(fs->folderExists(path("data.txt")));
    EXPECT_TRUE(fs->exists(cmNew<FNPath>("C:\\", FPath::kFolder)));
    // A bare drive letter without the backslash is accepted as a folder too.
    EXPECT_TRUE(fs->folderExists(cmNew<FNPath>("C:", FPath::kFolder)));

    makeReadOnly("Data.TXT");
    // setWritable returns true only when the attribute really changed, so asking for the present
    // state gives false.
    EXPECT_FALSE(fs->setWritable(path("Data.TXT"), false)); // already read-only
    EXPECT_TRUE(fs->deleteFile(path("data.txt")));           // the mark is cleared first
    EXPECT_FALSE(fileExists("Data.TXT"));
    writeFile("w.txt", "x");
    EXPECT_FALSE(fs->setWritable(path("w.txt"), true)); // not read-only: nothing changes
    EXPECT_TRUE(fs->isWritable(path("w.txt")));
    EXPECT_TRUE(fs->setWritable(path("w.txt"), false));
    EXPECT_FALSE(fs->isWritable(path("w.txt")));
    EXPECT_FALSE(fs->isHidden(path("w.txt")));
    // A missing file counts as hidden, so a false from isHidden also means that the file is there.
    EXPECT_TRUE(fs->isHidden(path("missing")));
}

TEST_F(FileSystemTest, RenameAndMove)
{
    writeFile("a.txt", "A");
    auto a = path("a.txt");
    EXPECT_TRUE(fs->rename(a, "b.txt"));
    // A successful rename updates the path object, which lets the same object be renamed again
    // below.
    EXPECT_STREQ(a->getNameText().getText(), "b.txt");
    EXPECT_EQ(readFile("b.txt"), "A");

    CreateDirectoryA(at("sub").c_str(), nullptr);
    EXPECT_TRUE(fs->rename(a, at("sub\\c.txt").c_str())); // an absolute text moves the file
    EXPECT_EQ(a->getFullPathText().compare(at("sub\\c.txt").c_str(), kCaseInsensitive), 0);
    EXPECT_EQ(readFile("sub\\c.txt"), "A");

    writeFile("d.txt", "D");
    writeFile("e.txt", "E");
    EXPECT_FALSE(fs->rename(path("d.txt"), "e.txt")); // the system refuses an existing target
    // Even with true as its last argument, move does not replace an existing file.
    EXPECT_FALSE(fs->move(path("d.txt"), path("e.txt"), true));
    EXPECT_EQ(readFile("d.txt"), "D");
    EXPECT_EQ(readFile("e.txt"), "E");
    auto d = path("d.txt");
    EXPECT_TRUE(fs->move(d, path("f.txt"), true));
    // Like rename, move leaves the source path naming the new place.
    EXPECT_STREQ(d->getNameText().getText(), "f.txt");
    EXPECT_FALSE(fs->move(path("gone.txt"), path("g.txt"), false));
}

TEST_F(FileSystemTest, ChangeFileTypeRenamesOrRestoresThePath)
{
    FFileType fxp("Zol Effect Program", "AFxP", "fxp", "fxp", nullptr);
    writeFile("bank.fxb", "B");
    auto bank = path("bank.fxb");
    // Only the extension is exchanged: bank.fxb becomes bank.fxp, on disk and in the path object.
    EXPECT_TRUE(fs->changeFileType(bank, fxp));
    EXPECT_STREQ(bank->getNameText().getText(), "bank.fxp");
    EXPECT_TRUE(fileExists("bank.fxp"));

    writeFile("song.fxb", "S");
    writeFile("song.fxp", "taken");
    auto song = path("song.fxb");
    // The target name is taken, so the rename fails and the path must get its old name back;
    // otherwise it would point at the other file.
    EXPECT_FALSE(fs->changeFileType(song, fxp));
    EXPECT_STREQ(song->getNameText().getText(), "song.fxb");
    EXPECT_EQ(readFile("song.fxb"), "S");
    EXPECT_EQ(readFile("song.fxp"), "taken");
}

TEST_F(FileSystemTest, Copy)
{
    writeFile("src.txt", "content");
    CreateDirectoryA(at("into").c_str(), nullptr);
    // "into" is given as a file path but is a folder on disk, so the copy goes inside it under the
    // source's name. The result is a new path object that the caller must release.
    FPath* made = fs->copy(path("src.txt"), path("into"), nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getFullPathText().compare(at("into\\src.txt").c_str(), kCaseInsensitive), 0);
    made->release();
    EXPECT_EQ(readFile("into\\src.txt"), "content");

    EXPECT_EQ(fs->copy(path("into"), path("x"), nullptr, nullptr), nullptr);          // a folder
    // A missing target folder is not created for the copy.
    EXPECT_EQ(fs->copy(path("src.txt"), path("nowhere", FPath::kFolder), nullptr, nullptr), nullptr);
    writeFile("existing.txt", "keep");
    // An existing target is refused rather than overwritten.
    EXPECT_EQ(fs->copy(path("src.txt"), path("existing.txt"), nullptr, nullptr), nullptr);
    EXPECT_EQ(readFile("existing.txt"), "keep");

    auto target = path("plain.txt");
    // Here the result is the given target itself, already held by the CmRef, so it is not released
    // as the new path above was.
    EXPECT_EQ(fs->copy(path("src.txt"), target, nullptr, nullptr), target.get());
    EXPECT_EQ(readFile("plain.txt"), "content");
}

TEST_F(FileSystemTest, CopyFileWithProgress)
{
    // Progress counts bytes, so a full copy ends at exactly 200000.
    std::string big(200000, 'z');
    writeFile("big.bin", big);
    FileSystemTestNotifier notifier;
    EXPECT_NE(FFileSystem::copyFile(fs, path("big.bin"), fs, path("copy.bin"), &notifier, false, nullptr), nullptr);
    EXPECT_EQ(notifier.progressValue, 200000);
    EXPECT_EQ(notifier.getAbortFlag(), nullptr); // the local flag is taken back
    EXPECT_FALSE(notifier.isActive());
    EXPECT_EQ(readFile("copy.bin"), big);

    FileSystemTestNotifier aborting;
    // Half of the file: the notifier sets the abort flag on the first report at or above 100000,
    // and the copy then returns null.
    aborting.abortAt = 100000;
    EXPECT_EQ(FFileSystem::copyFile(fs, path("big.bin"), fs, path("cancelled.bin"), &aborting, false, nullptr),
              nullptr);
    EXPECT_FALSE(fileExists("cancelled.bin")); // a cancelled copy leaves no target

    writeFile("empty.bin", "");
    FileSystemTestNotifier unused;
    // With nothing to copy the notifier is never started, yet the empty target file is made.
    EXPECT_NE(FFileSystem::copyFile(fs, path("empty.bin"), fs, path("empty2.bin"), &unused, false, nullptr), nullptr);
    EXPECT_FALSE(unused.isActive());
    EXPECT_EQ(unused.progressValue, 0);
    EXPECT_TRUE(fileExists("empty2.bin"));
    // With true as the sixth argument the copy replaces the existing empty2.bin; a null notifier
    // is accepted.
    EXPECT_NE(FFileSystem::copyFile(fs, path("big.bin"), fs, path("empty2.bin"), nullptr, true, nullptr), nullptr);
    EXPECT_EQ(readFile("empty2.bin"), big);
}

TEST_F(FileSystemTest, FoldersListingAndMeasuring)
{
    writeFile("one.txt", "1");
    writeFile("README", "r");
    CreateDirectoryA(at("sub").c_str(), nullptr);
    writeFile("sub\\two.txt", "22");
    CreateDirectoryA(at("sub\\deeper").c_str(), nullptr);
    writeFile("sub\\deeper\\three.txt", "333");
    // A hidden file is still listed and measured; its entry merely reports that it is not visible.
    SetFileAttributesA(at("one.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);

    auto folder = path("", FPath::kFolder);
    // The native text is set directly, so the folder path is the scratch folder itself.
    folder->setNativePath(root.c_str());
    FFileIterator* iterator = fs->newIterator(folder, 0);
    ASSERT_NE(iterator, nullptr);
    std::set<std::string> names;
    while (FPath* entry = iterator->next()) {
        names.insert(entry->getNameText().getText());
        if (std::string(entry->getNameText().getText()) == "one.txt") {
            EXPECT_FALSE(entry->isVisible());
        }
    }
    iterator->release();
    // Only the top level is listed, so two.txt is absent, and README is expected back as "readme".
    // A set is used because the order of entries is not fixed.
    EXPECT_EQ(names, (std::set<std::string>{"one.txt", "readme", "sub"}));

    int64 total = 0;
    // All four files are counted, those in sub and sub\deeper included, with 1 + 1 + 2 + 3 = 7
    // bytes.
    EXPECT_EQ(fs->measureFolder(folder, false, true, &total), 4);
    EXPECT_EQ(total, 1 + 1 + 2 + 3);
    // The 3 equals the number of entries at the top level: one.txt, README and sub. The total may
    // be left out with null.
    EXPECT_EQ(fs->measureFolder(folder, true, false, nullptr), 3);

    // Without the last argument set, a folder that still has content is left in place.
    EXPECT_FALSE(fs->removeFolder(path("sub", FPath::kFolder), false)); // not empty
    EXPECT_TRUE(fs->removeFolder(path("sub", FPath::kFolder), true));
    EXPECT_FALSE(fileExists("sub"));

    EXPECT_TRUE(fs->createFolder(path("x\\y\\z", FPath::kFolder)));
    EXPECT_TRUE(fs->folderExists(path("x\\y\\z", FPath::kFolder)));
    // A relative name with no folder part gives createFolder nothing to create.
    EXPECT_FALSE(fs->createFolder(cmNew<FNPath>("relative.txt", FPath::kFile))); // no folder to make
}

TEST_F(FileSystemTest, SizesAndVolumes)
{
    // 3145728 is 3 * 1024 * 1024, which makes exactly "3.000 MB".
    writeFile("three.bin", std::string(3145728, 'm'));
    writeFile("half.bin", std::string(512, 'h'));
    writeFile("empty.bin", "");
    CmCString text;
    EXPECT_TRUE(fs->formatFileSize(path("three.bin"), text, 0));
    EXPECT_STREQ(text.getText(), "3.000 MB");
    EXPECT_TRUE(fs->formatFileSize(path("half.bin"), text, 0));
    EXPECT_STREQ(text.getText(), "0.512 Bytes");
    // An empty file gives false, so the caller cannot take false to mean that the file is missing.
    EXPECT_FALSE(fs->formatFileSize(path("empty.bin"), text, 0));
    EXPECT_EQ(fs->getFileSize(path("three.bin")), 3145728);
    // A missing file reads as size 0, the same as an empty one; exists tells them apart.
    EXPECT_EQ(fs->getFileSize(path("missing.bin")), 0);

    auto file = path("half.bin");
    EXPECT_EQ(fs->getDriveKind(file), FNFileSystem::kDriveFixed);
    EXPECT_STREQ(fs->getDriveKindName(FNFileSystem::kDriveFixed), "Harddisk");
    // A kind outside the known ones gives null, which callers must check before using the text.
    EXPECT_EQ(fs->getDriveKindName(16), nullptr);
    EXPECT_TRUE(fs->getVolumeInfo(file, text));
    EXPECT_FALSE(text.isEmpty());
    int64 freeBytes = 0, totalBytes = 0;
    EXPECT_TRUE(fs->getDiskSpace(file, &freeBytes, &totalBytes));
    EXPECT_GT(totalBytes, 0);
    // newRootPath returns a path that the caller owns and has to release.
    FNPath* root = fs->newRootPath(file);
    EXPECT_TRUE(root->isRoot());
    root->release();
    // The argument is a drive mask with bit 0 for A:, so 0x4, bit 2, is C:.
    FNPath* drive = FNFileSystem::newDriveRootPath(0x4);
    EXPECT_STREQ(drive->getFullPathText().getText(), "C:");
    drive->release();
}

TEST_F(FileSystemTest, ShortcutsResolveToTheirTarget)
{
    writeFile("target.txt", "t");
    auto target = path("target.txt");
    auto location = path("link");
    // Creating a link depends on the system's shell link object; where that is absent the test is
    // skipped, not failed.
    if (!fs->createShortcut(*target, *location))
        GTEST_SKIP() << "no shell link object";
    // The link was asked for as "link", and the file is found under that name with ".lnk" added.
    auto link = path("link.lnk");
    // The path object is changed in place: it named the link before and names the target
    // afterwards.
    EXPECT_TRUE(fs->resolveShortcut(*link));
    EXPECT_EQ(link->getFullPathText().compare(target->getFullPathText(), kCaseInsensitive), 0);
    auto plain = path("target.txt");
    // An ordinary file is no shortcut, so the answer is false.
    EXPECT_FALSE(fs->resolveShortcut(*plain));
}

TEST_F(FileSystemTest, FileTimesAreLocalDateAndTimeOfDay)
{
    writeFile("dated.txt", "d");
    // Creation 2021-03-04 05:06:07 UTC, last write 2022-11-12 13:14:15 UTC.
    auto fileTimeOf = [](WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
        // Cleared first, so that the milliseconds are zero as well.
        SYSTEMTIME parts = {};
        parts.wYear = year;
        parts.wMonth = month;
        parts.wDay = day;
        parts.wHour = hour;
        parts.wMinute = minute;
        parts.wSecond = second;
        FILETIME time;
        SystemTimeToFileTime(&parts, &time);
        return time;
    };
    FILETIME creation = fileTimeOf(2021, 3, 4, 5, 6, 7);
    FILETIME lastWrite = fileTimeOf(2022, 11, 12, 13, 14, 15);
    HANDLE h = CreateFileA(at("dated.txt").c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // The null leaves the last access time alone.
    ASSERT_TRUE(SetFileTime(h, &creation, nullptr, &lastWrite));
    // The expectation follows what the system keeps (not every file system keeps a creation time).
    ASSERT_TRUE(GetFileTime(h, &creation, nullptr, &lastWrite));
    CloseHandle(h);

    CmTime modified, created;
    ASSERT_TRUE(fs->getFileTimes(path("dated.txt"), modified, created));
    struct Case
    {
        const char* what;
        FILETIME utc;
        const CmTime* got;
    };
    // Creation and last write differ in every part from year to second, so swapped results could
    // not pass.
    for (const Case& c : {Case{"modified", lastWrite, &modified}, Case{"created", creation, &created}}) {
        FILETIME local;
        SYSTEMTIME expected;
        // This conversion uses the time zone offset in force now, not the one valid on the file's
        // date. The tested times must be converted the same way, or they would differ by an hour
        // for dates on the other side of a clock change.
        FileTimeToLocalFileTime(&c.utc, &local);
        FileTimeToSystemTime(&local, &expected);
        CmDate date;
        c.got->toDate(date);
        // Days are compared by their Julian number, so year, month and day are covered by one
        // check.
        EXPECT_EQ(date.julian, CmDate(expected.wDay, expected.wMonth, expected.wYear).julian) << c.what;
        EXPECT_EQ(c.got->getHour(), expected.wHour) << c.what;
        EXPECT_EQ(c.got->getMinute(), expected.wMinute) << c.what;
        EXPECT_EQ(c.got->getSecond(), expected.wSecond) << c.what;
    }

    // Nothing to open: false, the times untouched.
    CmTime untouched(42u);
    // One name is missing on disk; the other two are refused for the name itself.
    for (const char* name : {"missing.txt", "CON", "..\\dated.txt"})
        EXPECT_FALSE(fs->getFileTimes(path(name), untouched, untouched)) << name;
    EXPECT_EQ(untouched.seconds, 42u);
}
