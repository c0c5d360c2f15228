/*
 * A virtual file system is tested here that mounts a real folder or an archive file and answers
 * file calls with paths relative to the mount. The fixture builds a small folder tree on disk, and
 * the tests then go through the mount and compare what it says with the real files. For a folder
 * mount a virtual path is first translated to a target path, and this is where steps out of the
 * mount are refused. Archive mounts need the archive type registered beforehand. Streams opened
 * through a file system are closed through the same one.
 */
#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/archive/FVFileSystem.h"
#include "persistence/streams/FStream.h"
#include "platform/files/FFileIterator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Builds a tree with Skins\Dark as the folder to mount. A second file lies beside that folder,
// within reach of a path that climbs one level.
class VirtualFileSystemTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the calls below work inside its scratch folder.
        // CreateDirectoryA makes one level at a time, so parents precede their children.
        ScratchFolder::SetUp();
        CreateDirectoryA(at("Skins").c_str(), nullptr);
        CreateDirectoryA(at("Skins\\Dark").c_str(), nullptr);
        CreateDirectoryA(at("Skins\\Dark\\Bitmaps").c_str(), nullptr);
        writeFile("Skins\\Dark\\skin.xml", "<skin/>");
        writeFile("Skins\\Dark\\Bitmaps\\knob.bmp", "BM");
        writeFile("Skins\\secret.txt", "outside the mount");
    }
    CmRef<FVFileSystem> mountDark(bool readOnly)
    {
        return cmNew<FVFileSystem>(static_cast<FPath*>(path("Skins\\Dark", FPath::kFolder).get()), readOnly);
    }
};

// Reads in pieces of up to 256 bytes until a read returns zero or less, and then closes the stream
// through its file system. A null stream gives an empty text, so a failed open appears as a
// mismatch and not as a crash.
std::string readAll(FFileSystem& fs, FStream* stream)
{
    std::string out;
    char buffer[256];
    int64 n;
    while (stream && (n = stream->read(buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    if (stream)
        fs.closeStream(stream);
    return out;
}

} // namespace

TEST_F(VirtualFileSystemTest, FolderMountTranslatesPathsAndGuardsWrites)
{
    auto vfs = mountDark(true);
    ASSERT_TRUE(vfs->isMounted());
    FPath skin("skin.xml", FPath::kFile);
    FPath knob("Bitmaps\\knob.bmp", FPath::kFile);
    // A leading backslash means the root of the mount, not of the drive, so this names the same
    // file as the path above.
    FPath rootedKnob("\\Bitmaps\\knob.bmp", FPath::kFile);
    EXPECT_TRUE(vfs->exists(&skin));
    EXPECT_TRUE(vfs->exists(&knob));
    EXPECT_TRUE(vfs->exists(&rootedKnob));
    EXPECT_EQ(vfs->getFileSize(&skin), 7);
    EXPECT_EQ(readAll(*vfs, vfs->openStream(&skin, kStreamRead, nullptr)), "<skin/>");

    // toTargetPath hands over a new path object with its reference, which adopt takes without
    // adding another.
    auto target = CmRef<FPath>::adopt(vfs->toTargetPath(&knob));
    ASSERT_TRUE(target);
    EXPECT_STREQ(target->getFullPathText().getText(), at("Skins\\Dark\\Bitmaps\\knob.bmp").c_str());

    FPath fresh("new.txt", FPath::kFile);
    // The null result is not enough by itself: the check on disk below shows that no empty file
    // was created before the refusal.
    EXPECT_EQ(vfs->createStream(&fresh, kStreamWrite, nullptr), nullptr);
    EXPECT_FALSE(fileExists("Skins\\Dark\\new.txt")) << "a read-only mount leaves the disk alone";
    EXPECT_FALSE(vfs->deleteFile(&skin));
    EXPECT_TRUE(fileExists("Skins\\Dark\\skin.xml"));

    // Write access can be changed on a live mount; the same path that was refused above is now
    // accepted.
    vfs->setWritable(true);
    FStream* created = vfs->createStream(&fresh, kStreamWrite, nullptr);
    ASSERT_NE(created, nullptr);
    created->write("new", 3);
    // The stream is closed before the file is read from disk, so that its content has been handed
    // over completely.
    vfs->closeStream(created);
    EXPECT_EQ(readFile("Skins\\Dark\\new.txt"), "new");
    EXPECT_TRUE(vfs->deleteFile(&fresh));
    EXPECT_FALSE(fileExists("Skins\\Dark\\new.txt"));
}

TEST_F(VirtualFileSystemTest, PathsThatStepOutOfTheMountAreRefused)
{
    // The mount is writable on purpose. On a read-only one the deletes would be refused anyway and
    // would say nothing about the path check.
    auto vfs = mountDark(false);
    // The second path goes down one level and up two, so checking just its first part would miss
    // it. The last one has a name of dots and a trailing blank; Windows strips trailing dots and
    // blanks from names, so it is not an ordinary folder name.
    const char* const escapes[] = {"..\\secret.txt", "Bitmaps\\..\\..\\secret.txt", ".\\..\\secret.txt",
                                   "... \\secret.txt"};
    for (const char* text : escapes) {
        FPath escape(text, FPath::kFile);
        EXPECT_FALSE(vfs->exists(&escape)) << text;
        EXPECT_EQ(vfs->openStream(&escape, kStreamRead, nullptr), nullptr) << text;
        EXPECT_FALSE(vfs->deleteFile(&escape)) << text;
    }
    EXPECT_TRUE(fileExists("Skins\\secret.txt"));
}

TEST_F(VirtualFileSystemTest, IteratorHandsOutVirtualPaths)
{
    auto vfs = mountDark(true);
    FPath rootPath("\\", FPath::kFolder);
    auto it = CmRef<FFileIterator>::adopt(vfs->newIterator(&rootPath, 0));
    ASSERT_TRUE(it);
    std::vector<std::string> seen;
    // The items are not released here; they are used only until the next call.
    while (FPath* item = it->next()) {
        // The folder text can be null, and a std::string must not be built from a null pointer.
        std::string folder = item->getFolderText().getText() ? item->getFolderText().getText() : "";
        // An item must not carry the real disk folder. It has to be a virtual path that can be
        // passed straight back to the mount, which the exists call confirms.
        EXPECT_EQ(folder.find(at("Skins")), std::string::npos) << folder;
        EXPECT_TRUE(vfs->exists(item)) << item->getNameText().getText();
        seen.push_back(std::string(item->getNameText().getText()) + (item->isFolder() ? "/" : ""));
    }
    // Sorting makes the comparison independent of the order in which the iterator lists the items.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"Bitmaps/", "skin.xml"}));
    FPath missing("Nowhere", FPath::kFolder);
    // A missing folder gives no iterator at all, which callers can tell from an empty folder.
    EXPECT_EQ(vfs->newIterator(&missing, 0), nullptr);
}

TEST_F(VirtualFileSystemTest, ArchiveFileMountsThroughItsHandler)
{
    // Registration has to come before the mount, which finds the handler for an archive file
    // through its file type.
    FResourceArchive::registerType();
    auto archive = cmNew<FResourceArchive>(static_cast<FPath*>(path("dark.rrf").get()));
    ASSERT_TRUE(archive->writeDirectory(path("Skins\\Dark", FPath::kFolder), FResourceArchive::kRecurse, nullptr,
                                        nullptr));
    // The archive is closed before the same file is mounted, so that the mount opens a finished
    // file.
    archive->closeArchive();

    auto vfs = cmNew<FVFileSystem>(static_cast<FPath*>(path("dark.rrf").get()), true);
    ASSERT_TRUE(vfs->isMounted());
    ASSERT_TRUE(vfs->getTarget()->isTypeOf("FResourceArchive"));
    FPath knob("\\Bitmaps\\knob.bmp", FPath::kFile);
    auto same = CmRef<FPath>::adopt(vfs->toTargetPath(&knob));
    EXPECT_STREQ(same->getFullPathText().getText(), "\\Bitmaps\\knob.bmp") << "no root: paths go unchanged";
    EXPECT_EQ(readAll(*vfs, vfs->openStream(&knob, kStreamRead, nullptr)), "BM");
    FPath rootPath("\\", FPath::kFolder);
    auto it = CmRef<FFileIterator>::adopt(vfs->newIterator(&rootPath, 0));
    ASSERT_TRUE(it);
    int items = 0;
    while (it->next())
        ++items;
    // The iterator lists the top level alone: the folder Bitmaps and skin.xml. Going deeper would
    // add knob.bmp and give three.
    EXPECT_EQ(items, 2);
}

// Three ways to end up with nothing mounted must behave alike: no target given, a file type
// without a handler, and a registered type whose file has broken content. The object can still be
// used in each case and answers with false, null or zero.
TEST_F(VirtualFileSystemTest, NothingMountedAnswersNothing)
{
    writeFile("plain.qqz", "not an archive");
    FResourceArchive::registerType();
    writeFile("broken.rrf", "Ravelmont Resource File\r\nbroken");
    struct Case
    {
        const char* name;
        CmRef<FVFileSystem> vfs;
    } cases[] = {
        {"default", cmNew<FVFileSystem>()},
        {"type without handler", cmNew<FVFileSystem>(static_cast<FPath*>(path("plain.qqz").get()), false)},
        {"archive that does not open", cmNew<FVFileSystem>(static_cast<FPath*>(path("broken.rrf").get()), false)},
    };
    for (Case& c : cases) {
        FPath any("skin.xml", FPath::kFile);
        FPath rootPath("\\", FPath::kFolder);
        // The text starts as "x" to show that a failed query clears it and does not leave an old
        // value behind.
        CmCString volume("x");
        EXPECT_FALSE(c.vfs->isMounted()) << c.name;
        EXPECT_FALSE(c.vfs->exists(&any)) << c.name;
        EXPECT_EQ(c.vfs->openStream(&any, kStreamRead, nullptr), nullptr) << c.name;
        EXPECT_EQ(c.vfs->newIterator(&rootPath, 0), nullptr) << c.name;
        EXPECT_FALSE(c.vfs->getVolumeInfo(&any, volume)) << c.name;
        EXPECT_TRUE(volume.isEmpty()) << c.name;
        EXPECT_EQ(c.vfs->getFileSize(&any), 0) << c.name;
    }
}

TEST_F(VirtualFileSystemTest, CopyFolderItemsCopiesTheTree)
{
    auto vfs = mountDark(true);
    CreateDirectoryA(at("copy").c_str(), nullptr);
    FPath rootPath("\\", FPath::kFolder);
    // The source may be read-only, as it is only read. The file inside Bitmaps shows that
    // subfolders are created in the destination and filled too.
    ASSERT_TRUE(FVFileSystem::copyFolderItems(vfs, &rootPath, path("copy", FPath::kFolder), nullptr));
    EXPECT_EQ(readFile("copy\\skin.xml"), "<skin/>");
    EXPECT_EQ(readFile("copy\\Bitmaps\\knob.bmp"), "BM");
}
