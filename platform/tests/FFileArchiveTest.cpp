/*
 * Exercises the archive base class through a minimal format whose entries are plain windows on 36
 * known bytes, so an expected text can be worked out from an offset and a size. The fixture builds
 * a small tree in memory for each test and diverts alerts into a list. Tests that need a real
 * archive file, a cache kept on disk or an override folder make their own archive in the scratch
 * folder, open it and then add entries by hand. Content is checked by reading streams to their
 * end, and lifetime by dropping references in a chosen order and looking at the open stream count
 * or the disk.
 */
#include "platform/files/FFileArchive.h"

#include "platform/tests/FileTestSupport.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileArchiveNode.h"
#include "platform/files/FFileArchiveSubStream.h"
#include "platform/files/FFileIterator.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The least archive format: nodes that carry a name and a window on the archive's bytes.
class PlainArchiveNode : public FFileArchiveNode
{
    CM_CLASS_UNREGISTERED(PlainArchiveNode, FFileArchiveNode)
public:
    explicit PlainArchiveNode(bool folder = false) : folder(folder), offset(0), size(0) {}
    bool isFolder() const override { return folder; }
    void getName(CmCString& out) const override { out = name; }
    const char* getNameText() const override { return name.getText(); }
    // Takes any text without a check. The extraction test relies on this to put names into the
    // tree that rename refuses.
    void setName(const char* text) override { name = text; }
    int64 getOffset() const override { return offset; }
    int64 getSize() const override { return size; }
    // Equal to the plain size, since the windows hold the bytes as they are, without compression.
    int64 getPackedSize() const override { return size; }
    bool folder;
    CmCString name;
    int64 offset;
    int64 size;
};

// Supplies nodes and adds no parsing of its own, so the tests fill the tree through addFile, also
// after openArchive.
class PlainArchive : public FFileArchive
{
    CM_CLASS_UNREGISTERED(PlainArchive, FFileArchive)
public:
    explicit PlainArchive(FStream* stream) : FFileArchive(stream) {}
    explicit PlainArchive(FPath* path) : FFileArchive(path) {}
    // The base class gets its nodes here, which is what makes the downcast in addFile valid.
    // Another node type returned from here would break that cast.
    FFileArchiveNode* newNode(bool folder) override { return new PlainArchiveNode(folder); }
    // Adds a file entry at a path with a window on the archive's bytes.
    PlainArchiveNode* addFile(const char* path, int64 offset, int64 size)
    {
        FPath entry(path, FPath::kFile);
        auto node = static_cast<PlainArchiveNode*>(createEntry(&entry));
        // createEntry gives null for a path it refuses, and that null is passed on, so callers
        // must check before they use the node.
        if (node) {
            node->offset = offset;
            node->size = size;
        }
        return node;
    }
};

// Digits sit at offsets 0 to 9 and letters from 10 on, so a window is easy to read off: offset 10
// with size 5 is "abcde", and offset 30 with size 6 is "uvwxyz", which ends at the last byte.
const char kArchiveBytes[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Reads from the current position until read gives zero or less, and leaves the stream at its end.
// A second full read therefore needs a rewind first, while a write straight after it appends.
std::string readAll(FStream* stream)
{
    std::string out;
    char buffer[64];
    int64 n;
    while ((n = stream->read(buffer, sizeof buffer)) > 0)
        out.append(buffer, size_t(n));
    return out;
}

// The tree has four files in a fixed order: a.bmp in \Skins\Bitmaps, skin.xml in \Skins, then
// empty.txt and readme.txt in the root. Tests of iteration and dump depend on that order, and
// others on the sizes 10, 5, 0 and 6.
class FileArchiveTest : public filetest::ScratchFolder
{
protected:
    void SetUp() override
    {
        ScratchFolder::SetUp();
        bytes = cmNew<FMemoryStream>();
        // 36 leaves out the terminating zero of the array, so the stream ends with "z".
        bytes->write(kArchiveBytes, 36);
        archive = cmNew<PlainArchive>(bytes.get());
        ASSERT_NE(archive->addFile("\\Skins\\Bitmaps\\a.bmp", 0, 10), nullptr);
        ASSERT_NE(archive->addFile("\\Skins\\skin.xml", 10, 5), nullptr);
        ASSERT_NE(archive->addFile("\\empty.txt", 20, 0), nullptr);
        ASSERT_NE(archive->addFile("\\readme.txt", 30, 6), nullptr);
        // The list is static and outlives each fixture object, so messages of an earlier test are
        // dropped before the hook starts to record.
        shown().clear();
        previousShow = UAlert::setShowHook(&recordShown);
    }
    void TearDown() override
    {
        // The hook is set through a static call and not per archive, so the earlier one has to be
        // put back or later tests would go on recording here.
        UAlert::setShowHook(previousShow);
        // The archive goes while the scratch folder still stands, because its entries may have
        // been replaced by files in that folder.
        archive = nullptr;
        ScratchFolder::TearDown();
    }
    static std::vector<std::string>& shown()
    {
        static std::vector<std::string> messages;
        return messages;
    }
    // Static, so that it can be handed over as a plain function pointer. For the same reason the
    // list is reached through a static method and is not a member.
    static void recordShown(const char* message) { shown().push_back(message); }
    UAlert::ShowHook previousShow = nullptr;
    CmRef<FMemoryStream> bytes;
    CmRef<PlainArchive> archive;
};

} // namespace

TEST_F(FileArchiveTest, FindsEntriesWhateverTheCase)
{
    FPath path("\\SKINS\\bitmaps\\A.BMP", FPath::kFile);
    FFileArchiveNode* node = archive->findEntry(&path);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->getNameText(), "a.bmp");
    FPath root("\\", FPath::kFolder);
    EXPECT_EQ(archive->findEntry(&root), archive->getRoot());
    FPath missing("\\Skins\\nothing", FPath::kFile);
    EXPECT_EQ(archive->findEntry(&missing), nullptr);

    // The path is rebuilt from the names stored in the tree, so it has the spelling the entry was
    // added with and not that of the search.
    FPath back;
    node->getPath(back);
    EXPECT_STREQ(back.getFullPathText().getText(), "\\Skins\\Bitmaps\\a.bmp");
    EXPECT_TRUE(back.isFile());
    int64 total = 0;
    // The whole tree is counted without folders: four files of 10 + 5 + 0 + 6 = 21 bytes. The
    // second call stays in the root but counts folders too: Skins, empty.txt and readme.txt make
    // 3. It also shows that the total may be null.
    EXPECT_EQ(archive->getRoot()->measure(false, true, &total), 4);
    EXPECT_EQ(total, 21);
    EXPECT_EQ(archive->getRoot()->measure(true, false, nullptr), 3);
}

// Siblings of one name: the first in the folder's order is found, whatever renames did since; a path's
// folders are found among folders only; a copy of a tree finds what the tree finds.
TEST_F(FileArchiveTest, FirstOfSameNamedSiblingsIsFoundThroughRenames)
{
    PlainArchiveNode* first = archive->addFile("\\Same\\a.txt", 0, 1);
    PlainArchiveNode* second = archive->addFile("\\Same\\b.txt", 1, 1);
    // Adding a name that is already there in another case makes a new sibling and does not hand
    // back the first, which the steps below depend on. The offsets 0, 1 and 2 tell the three nodes
    // apart.
    PlainArchiveNode* third = archive->addFile("\\Same\\A.TXT", 2, 1);
    ASSERT_TRUE(first && second && third);
    FPath a("\\same\\a.txt", FPath::kFile);
    FPath b("\\Same\\b.txt", FPath::kFile);
    struct Step
    {
        const char *from, *to;
        PlainArchiveNode* foundAsA;
    };
    // Each step renames what its path finds at that moment, then looks up a.txt. The order of the
    // nodes stays first, second, third throughout. After the fifth rename they are named d.txt,
    // e.txt and A.TXT, so third is found. The last rename turns second into A.txt, and it wins
    // over third because it stands earlier, although it got the name later.
    const Step steps[] = {
        {nullptr, nullptr, first},
        {"\\Same\\b.txt", "a.TXT", first},
        {"\\Same\\a.txt", "c.txt", second},
        {"\\Same\\c.txt", "a.txt", first},
        {"\\Same\\a.txt", "d.txt", second},
        {"\\Same\\a.txt", "e.txt", third},
        {"\\Same\\e.txt", "A.txt", second},
    };
    for (const Step& step : steps) {
        if (step.from) {
            FPath from(step.from, FPath::kFile);
            EXPECT_TRUE(archive->rename(&from, step.to)) << step.from;
        }
        EXPECT_EQ(archive->findEntry(&a), step.foundAsA) << (step.to ? step.to : "before renames");
    }
    EXPECT_EQ(archive->findEntry(&b), nullptr);

    // A file named like a folder of the path: the folder is made beside it and then found.
    ASSERT_NE(archive->addFile("\\Same\\Inner", 3, 1), nullptr);
    PlainArchiveNode* inner = archive->addFile("\\Same\\inner\\x.txt", 4, 1);
    ASSERT_NE(inner, nullptr);
    // The folder made for x.txt is used again for y.txt despite the different case, so both files
    // have the same parent. The file called Inner, which stands before the folder, is passed over
    // on the way.
    EXPECT_EQ(archive->addFile("\\SAME\\INNER\\y.txt", 5, 1)->getParent(), inner->getParent());
    FPath innerFile("\\Same\\Inner", FPath::kFile);
    EXPECT_FALSE(archive->findEntry(&innerFile)->isFolder()) << "a path's last piece is the first of its name";

    FFileArchiveNode* same = archive->getRoot()->findChild("same");
    ASSERT_NE(same, nullptr);
    // clone hands over a reference, which adopt takes without adding another.
    CmRef<FFileArchiveNode> copy = CmRef<FFileArchiveNode>::adopt(static_cast<FFileArchiveNode*>(same->clone()));
    ASSERT_NE(copy->findChild("A.TXT"), nullptr);
    // Offset 1 belongs to second, which the last step left as the first node of that name. The
    // copy therefore keeps the order of the siblings and not just their names.
    EXPECT_EQ(copy->findChild("A.TXT")->getOffset(), 1);
    EXPECT_TRUE(copy->findChild("inner", true)->isFolder());
    EXPECT_FALSE(copy->findChild("inner")->isFolder());
    copy->rename("Elsewhere");
    EXPECT_EQ(archive->getRoot()->findChild("Elsewhere"), nullptr) << "a copy is not its parent's child";
    // Renaming the copy must leave the lookup of the source tree alone: the old name still leads
    // to the source node and the new one to nothing.
    EXPECT_EQ(archive->getRoot()->findChild("SAME"), same);
}

// An archive of n entries in one folder is made and each entry found by comparing a bounded number of
// names per entry.
TEST_F(FileArchiveTest, EntriesOfALargeFolderAreFoundWithoutAWalkOverTheFolder)
{
    auto work = [](int32_t n) {
        // The stream can stay empty, since the entries are looked up but not opened. A fresh
        // archive for each n keeps one measurement from adding to the folder of the next.
        auto stream = cmNew<FMemoryStream>();
        auto large = cmNew<PlainArchive>(stream.get());
        return cmListWorkOf(
            [&](int32_t count) {
                for (int32_t i = 0; i < count; ++i)
                    EXPECT_NE(large->addFile(("\\Folder\\entry" + std::to_string(i) + ".bin").c_str(), i, 1), nullptr);
                for (int32_t i = 0; i < count; ++i) {
                    FPath path(("\\FOLDER\\Entry" + std::to_string(i) + ".BIN").c_str(), FPath::kFile);
                    FFileArchiveNode* node = large->findEntry(&path);
                    // The offset doubles as the entry's index, so a lookup that lands on the wrong
                    // sibling fails here as well as one that finds nothing.
                    EXPECT_TRUE(node && node->getOffset() == i) << i;
                }
            },
            n);
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 200, 10, shown)) << shown;
}

TEST_F(FileArchiveTest, EntriesOpenAsWindows)
{
    FPath path("\\Skins\\skin.xml", FPath::kFile);
    auto stream = CmRef<FStream>::adopt(archive->openStream(&path, kStreamRead, nullptr));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readAll(stream), "abcde");
    EXPECT_EQ(archive->getStreamSize(stream), 5);
    EXPECT_EQ(archive->getFileSize(&path), 5);
    EXPECT_EQ(archive->getOpenStreamCount(), 1);

    // The window keeps what it reads alive when the archive goes first.
    PlainArchive* raw = archive.get();
    // This extra reference keeps raw valid after the fixture lets go, so the stream count can
    // still be asked. The decRef at the end gives it back and must come after the last use of raw.
    raw->incRef();
    archive = nullptr;
    bytes = nullptr;
    // The first read left the window at its end. Without the rewind the second one would give an
    // empty text.
    stream->rewind();
    EXPECT_EQ(readAll(stream), "abcde");
    EXPECT_EQ(raw->getOpenStreamCount(), 1);
    // Dropping the last reference is enough to take the stream off the archive's count;
    // closeStream is not needed for that.
    stream = nullptr;
    EXPECT_EQ(raw->getOpenStreamCount(), 0);
    raw->decRef();
}

TEST_F(FileArchiveTest, EmptyEntryOpensOnlyWhenReplaced)
{
    FPath entry("\\empty.txt", FPath::kFile);
    // A window of size zero gives no stream at all, so a caller can't tell an empty entry from a
    // missing one by the null alone.
    EXPECT_EQ(archive->openStream(&entry, kStreamRead, nullptr), nullptr);
    auto native = path("outside.txt");
    writeFile("outside.txt", "from outside");
    EXPECT_TRUE(archive->setReplacementFile(&entry, native));
    auto stream = CmRef<FStream>::adopt(archive->openStream(&entry, kStreamRead, nullptr));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readAll(stream), "from outside");
    // The size now comes from the replacement: "from outside" has 12 characters, while the entry's
    // own window still has size 0.
    EXPECT_EQ(archive->getFileSize(&entry), 12);
    // detach gives the reference away to closeStream, so that the CmRef does not release the
    // stream a second time.
    archive->closeStream(stream.detach());
    // Deleting the entry leaves the user's own file alone.
    EXPECT_TRUE(archive->deleteFile(&entry));
    EXPECT_TRUE(fileExists("outside.txt"));
}

TEST_F(FileArchiveTest, OpeningForWritingCopiesToTheCache)
{
    FPath entry("\\readme.txt", FPath::kFile);
    {
        auto writer = CmRef<FStream>::adopt(archive->openStream(&entry, kStreamRead | kStreamWrite, nullptr));
        ASSERT_TRUE(writer);
        // A window on the archive can't grow, so a writable stream has to be one on a real file.
        // That file already holds the entry's bytes when it is opened, as the next read shows.
        EXPECT_TRUE(writer->isTypeOf("FFileStream"));
        EXPECT_EQ(readAll(writer), "uvwxyz");
        // The read above left the position at the end, so the character is appended: "uvwxyz"
        // becomes "uvwxyz!".
        writer->write("!", 1);
        archive->closeStream(writer.detach());
    }
    FFileArchiveNode* node = archive->findEntry(&entry);
    EXPECT_TRUE(node->isReplaced());
    auto reader = CmRef<FStream>::adopt(archive->openStream(&entry, kStreamRead, nullptr));
    ASSERT_TRUE(reader);
    EXPECT_EQ(readAll(reader), "uvwxyz!");
    archive->closeStream(reader.detach());

    auto cached = CmRef<FNPath>::adopt(archive->getNativeFile(node));
    ASSERT_TRUE(cached);
    EXPECT_TRUE(FNFileSystem::instance()->exists(cached));
    // The text is copied while the archive is still there to ask. Afterwards it is the one thing
    // left that says where the cache was.
    CmCString cacheText = archive->getCacheFolder()->getFullPathText();
    archive = nullptr; // the cache folder goes with the archive
    FNPath cache(cacheText.getText(), FPath::kFolder);
    EXPECT_FALSE(FNFileSystem::instance()->folderExists(&cache));
}

TEST_F(FileArchiveTest, NewEntriesAreWrittenToTheCache)
{
    FPath entry("\\new\\notes.txt", FPath::kFile);
    // The folder \new is not in the tree yet; creating the stream makes it along with the entry.
    auto stream = CmRef<FStream>::adopt(archive->createStream(&entry, kStreamWrite, nullptr));
    ASSERT_TRUE(stream);
    stream->write("hello", 5);
    // The writer is closed before the size is asked, so the five bytes are in the file by then.
    archive->closeStream(stream.detach());
    EXPECT_TRUE(archive->exists(&entry));
    EXPECT_EQ(archive->getFileSize(&entry), 5);
}

TEST_F(FileArchiveTest, DeletedEntriesStillShowInIterations)
{
    FPath path("\\Skins\\skin.xml", FPath::kFile);
    // Deleting marks the entry for lookups, opening and renaming, which all fail from here on, but
    // the node stays in the tree, and that is why the iterator still meets it.
    EXPECT_TRUE(archive->deleteFile(&path));
    EXPECT_FALSE(archive->exists(&path));
    EXPECT_EQ(archive->openStream(&path, kStreamRead, nullptr), nullptr);
    EXPECT_FALSE(archive->rename(&path, "other.xml"));

    FPath folder("\\Skins\\", FPath::kFolder);
    auto it = CmRef<FFileIterator>::adopt(archive->newIterator(&folder, 0));
    ASSERT_TRUE(it);
    std::vector<std::string> names;
    while (FPath* item = it->next())
        names.push_back(item->getFullPathText().getText());
    // Bitmaps comes first because adding a.bmp created it before skin.xml was added. The file
    // a.bmp is absent, since with flags 0 the iteration stays in the one folder. Folders are
    // listed without a closing backslash.
    std::vector<std::string> expected = {"\\Skins\\Bitmaps", "\\Skins\\skin.xml"};
    EXPECT_EQ(names, expected);
    it->restart();
    EXPECT_NE(it->next(), nullptr);
    FPath none("\\Nothing\\", FPath::kFolder);
    EXPECT_EQ(archive->newIterator(&none, 0), nullptr);
}

TEST_F(FileArchiveTest, UnsafeNamesAreRefused)
{
    // The list covers steps to a parent folder, colons (a drive or a named stream), a trailing
    // dot, control and wildcard characters, and Windows device names. A device name counts in any
    // case, as a folder or a file, and also with an extension or with a space before it, as in
    // "NUL .txt".
    const char* refused[] = {"\\..\\evil.txt", "\\a\\..\\..\\evil.txt", "\\C:\\evil.txt", "\\a\\b:stream",
                             "\\..", "\\dots.\\x.txt", "\\tab\tname", "\\star*", "\\CON", "\\nul.txt",
                             "\\NUL .txt", "\\Com1\\x.txt", "\\a\\lpt9", "\\aux .x", "\\prn"};
    for (const char* text : refused) {
        FPath path(text, FPath::kFile);
        EXPECT_EQ(archive->createEntry(&path), nullptr) << text;
        // createStream makes entries too, so it has to refuse the same names and not just
        // createEntry.
        EXPECT_EQ(archive->createStream(&path, kStreamWrite, nullptr), nullptr) << text;
    }
    FPath good("\\readme.txt", FPath::kFile);
    // rename takes a single name and not a path, so separators of both kinds are refused here, as
    // is an empty name. Each refusal leaves the entry as it was, which the good rename afterwards
    // needs.
    for (const char* name : {"..", ".", "a\\b", "x/y", "C:", "", "name.", "name ", "CON", "nul .txt"})
        EXPECT_FALSE(archive->rename(&good, name)) << name;
    EXPECT_TRUE(archive->rename(&good, "renamed.txt"));
    FPath renamed("\\renamed.txt", FPath::kFile);
    EXPECT_TRUE(archive->exists(&renamed));
}

TEST_F(FileArchiveTest, ExtractsFoldersInsideTheTargetOnly)
{
    auto target = path("out", FPath::kFolder);
    FNFileSystem::instance()->createFolder(target);
    FPath skins("\\Skins\\", FPath::kFolder);
    EXPECT_TRUE(archive->extractFolder(&skins, target, nullptr));
    EXPECT_EQ(readFile("out\\Skins\\Bitmaps\\a.bmp"), "0123456789");
    EXPECT_EQ(readFile("out\\Skins\\skin.xml"), "abcde");

    // A name that slipped into the tree unchecked is not followed out of the target.
    FPath entry("\\Skins\\skin.xml", FPath::kFile);
    FFileArchiveNode* slipped = archive->findEntry(&entry);
    ASSERT_NE(slipped, nullptr);
    // setName goes around the check in rename. This stands for a tree filled from data that nobody
    // has checked.
    slipped->setName("..");
    auto second = path("second", FPath::kFolder);
    FNFileSystem::instance()->createFolder(second);
    EXPECT_FALSE(archive->extractFolder(&skins, second, nullptr));
    EXPECT_EQ(readFile("second\\Skins\\.."), "<missing>");
    EXPECT_FALSE(fileExists("Skins"));
    // The person is told which entry, and nothing of the folder was extracted before it.
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("\"\\Skins\\..\""), std::string::npos) << shown()[0];
    EXPECT_STREQ(archive->getErrorText(), shown()[0].c_str());
    // Bitmaps stands before the bad entry in the folder, so extracting while walking would already
    // have written a.bmp. The names of the whole folder must be checked before the first write.
    EXPECT_FALSE(fileExists("second\\Skins"));

    // Nor is a device name: the entry would write to the device, not into the target.
    slipped->setName("nul.xml");
    // Each round starts with an empty list, so that a size of 1 means one message for this
    // extraction.
    shown().clear();
    auto third = path("third", FPath::kFolder);
    FNFileSystem::instance()->createFolder(third);
    EXPECT_FALSE(archive->extractFolder(&skins, third, nullptr));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("\"\\Skins\\nul.xml\""), std::string::npos) << shown()[0];
    EXPECT_FALSE(fileExists("third\\Skins"));

    // Nor are two siblings whose names differ only in case: the second would overwrite the first.
    slipped->setName("BITMAPS");
    shown().clear();
    auto fourth = path("fourth", FPath::kFolder);
    FNFileSystem::instance()->createFolder(fourth);
    EXPECT_FALSE(archive->extractFolder(&skins, fourth, nullptr));
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("\"\\Skins\\BITMAPS\""), std::string::npos) << shown()[0];
    EXPECT_FALSE(fileExists("fourth\\Skins"));

    FPath file("\\readme.txt", FPath::kFile);
    EXPECT_TRUE(archive->extractFile(&file, target, nullptr));
    EXPECT_EQ(readFile("out\\readme.txt"), "uvwxyz");
    FPath plainTarget(at("out").c_str(), FPath::kFolder);
    EXPECT_FALSE(archive->extractFile(&file, &plainTarget, nullptr)); // not a native path
}

TEST_F(FileArchiveTest, StreamPerEntryOpensTheFileAgain)
{
    writeFile("plain.arc", kArchiveBytes);
    auto file = path("plain.arc");
    auto onDisk = cmNew<PlainArchive>(file.get());
    // The flag is set before the archive is opened. With it each entry reads through a stream of
    // its own and not through the shared one.
    onDisk->setFlags(FFileArchive::kStreamPerEntry);
    ASSERT_TRUE(onDisk->openArchive());
    onDisk->addFile("\\one", 0, 3);
    onDisk->addFile("\\two", 3, 3);
    FPath one("\\one", FPath::kFile), two("\\two", FPath::kFile);
    auto a = CmRef<FStream>::adopt(onDisk->openStream(&one, kStreamRead, nullptr));
    auto b = CmRef<FStream>::adopt(onDisk->openStream(&two, kStreamRead, nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(static_cast<FFileArchiveSubStream*>(a.get())->hasOwnStream());
    EXPECT_EQ(onDisk->getOpenStreamCount(), 2);
    // Both streams are open at once, and the later one is read to its end first. The first must
    // still start at its own offset 0, which shows that neither moves the other's position.
    EXPECT_EQ(readAll(b), "345");
    EXPECT_EQ(readAll(a), "012");
    a = nullptr;
    EXPECT_EQ(onDisk->getOpenStreamCount(), 1);
    b = nullptr;
    EXPECT_EQ(onDisk->getOpenStreamCount(), 0);
    EXPECT_TRUE(onDisk->closeArchive());
    // Closing drops the tree together with the stream, so nodes taken from this archive must not
    // be used after it.
    EXPECT_EQ(onDisk->getRoot(), nullptr);
    EXPECT_EQ(onDisk->getArchiveStream(), nullptr);
}

TEST_F(FileArchiveTest, OverrideFolderStandsInForEntries)
{
    writeFile("plain.arc", kArchiveBytes);
    CreateDirectoryA(at("plain").c_str(), nullptr);
    // CreateDirectoryA makes one level at a time, so the parent folder has to be made first.
    CreateDirectoryA(at("plain\\Skins").c_str(), nullptr);
    writeFile("plain\\Skins\\skin.xml", "override");
    writeFile("plain\\extra.txt", "added");
    auto file = path("plain.arc");
    auto onDisk = cmNew<PlainArchive>(file.get());
    ASSERT_TRUE(onDisk->openArchive());
    onDisk->addFile("\\Skins\\skin.xml", 10, 5);
    // The folder used is the one beside the archive with the same name less its extension: plain
    // for plain.arc. With false it just replaces entries the tree already has, so extra.txt stays
    // out until the call with true.
    EXPECT_TRUE(onDisk->applyOverrideFolder(false));
    FPath skin("\\Skins\\skin.xml", FPath::kFile), extra("\\extra.txt", FPath::kFile);
    auto stream = CmRef<FStream>::adopt(onDisk->openStream(&skin, kStreamRead, nullptr));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readAll(stream), "override");
    onDisk->closeStream(stream.detach());
    EXPECT_FALSE(onDisk->exists(&extra));
    EXPECT_TRUE(onDisk->applyOverrideFolder(true));
    EXPECT_TRUE(onDisk->exists(&extra));
}

TEST_F(FileArchiveTest, PersistentCacheIsKeptAndTakenBack)
{
    writeFile("plain.arc", kArchiveBytes);
    auto file = path("plain.arc");
    FPath entry("\\new\\notes.txt", FPath::kFile);
    CmCString cacheText;
    {
        // The inner scope ends this archive before the folder is looked for, so what is found
        // later has survived its archive.
        auto onDisk = cmNew<PlainArchive>(file.get());
        onDisk->setFlags(FFileArchive::kPersistentCache);
        ASSERT_TRUE(onDisk->openArchive());
        auto stream = CmRef<FStream>::adopt(onDisk->createStream(&entry, kStreamWrite, nullptr));
        ASSERT_TRUE(stream);
        stream->write("kept", 4);
        onDisk->closeStream(stream.detach());
        cacheText = onDisk->getCacheFolder()->getFullPathText();
    }
    // Named after the archive's full path, and still there.
    char prefix[16];
    // The parentheses and four hex digits take 7 bytes with the final zero. Even the eight digits
    // of a 32-bit value would need 11, so 16 is enough.
    std::snprintf(prefix, sizeof prefix, "(%04X)",
                  unsigned(CmString::hashText(file->getFullPathText().getText(), 65535)));
    // The backslash in front ties the match to the start of a folder name: the hash in
    // parentheses, followed directly by the archive's file name.
    EXPECT_NE(std::string(cacheText.getText()).find(std::string("\\") + prefix + "plain.arc"), std::string::npos)
        << cacheText.getText();
    FNPath cache(cacheText.getText(), FPath::kFolder);
    EXPECT_TRUE(FNFileSystem::instance()->folderExists(&cache));

    // A later archive of the same file takes the entry back from the cache.
    auto again = cmNew<PlainArchive>(file.get());
    again->setFlags(FFileArchive::kPersistentCache);
    ASSERT_TRUE(again->openArchive());
    FPath missing("\\never.txt", FPath::kFile);
    EXPECT_EQ(again->openStream(&missing, kStreamRead, nullptr), nullptr);
    EXPECT_FALSE(again->exists(&missing));
    // No entry was added to this archive. Opening by path finds the file in the cache and puts an
    // entry for it into the tree, so exists and findEntry succeed afterwards. The path looked up
    // before, which has no file there, left no entry behind.
    auto stream = CmRef<FStream>::adopt(again->openStream(&entry, kStreamRead, nullptr));
    ASSERT_TRUE(stream);
    EXPECT_EQ(readAll(stream), "kept");
    again->closeStream(stream.detach());
    EXPECT_TRUE(again->exists(&entry));
    EXPECT_TRUE(again->findEntry(&entry)->isReplaced());
    EXPECT_STREQ(again->getCacheFolder()->getFullPathText().getText(), cacheText.getText());

    // Without the flag the cache is not consulted.
    auto plain = cmNew<PlainArchive>(file.get());
    ASSERT_TRUE(plain->openArchive());
    EXPECT_EQ(plain->openStream(&entry, kStreamRead, nullptr), nullptr);
    again = nullptr;
    // A persistent cache stays when its archive goes, so the test removes it itself, after letting
    // go of the archive that used it.
    FNFileSystem::instance()->removeFolder(&cache, true);
}

TEST_F(FileArchiveTest, DumpListsTheTree)
{
    auto listing = cmNew<FMemoryStream>();
    archive->dump(listing);
    // The length is given because the stream's data need not end with a zero byte.
    std::string text(reinterpret_cast<const char*>(listing->getData()), size_t(listing->getSize()));
    // The full text is compared, so spacing and order count: one tab for each level below the
    // root, folders in angle brackets, and siblings in the order they were added.
    EXPECT_EQ(text, "<root>\n"
                    "\t<Skins>\n"
                    "\t\t<Bitmaps>\n"
                    "\t\t\t\"a.bmp\" size = 10 Bytes, offset = 0\n"
                    "\t\t\"skin.xml\" size = 5 Bytes, offset = 10\n"
                    "\t\"empty.txt\" size = 0 Bytes, offset = 20\n"
                    "\t\"readme.txt\" size = 6 Bytes, offset = 30\n");
}
