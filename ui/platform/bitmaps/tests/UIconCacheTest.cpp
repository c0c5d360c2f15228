/*
 * Tests the icon cache against a fake shell that logs what it is asked, so that a test can tell a
 * cached answer from a fresh question. The fixture installs the fake, builds a cache and clears
 * the log; the tests then look up icons by file type, name, folder, drive kind and URL, and
 * compare bitmap pointers, log entries and reference counts. The log and the list of missing icons
 * are static and shared between tests, which is why SetUp resets both. The last test leaves the
 * fake out and asks the system's shell.
 */
#include "core/CmRef.h"
#include "core/CmString.h"
#include "platform/files/FFileType.h"
#include "platform/files/FNPath.h"
#include "platform/url/FUrl.h"
#include "ui/platform/bitmaps/UIconBitmap.h"
#include "ui/platform/bitmaps/UIconCache.h"
#include "ui/platform/bitmaps/UIconEntry.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>

#include <set>
#include <string>
#include <vector>

namespace iconcachetest {

// One logged question; the tests compare its text, attributes and flags with what the cache should
// have asked.
struct ShellCall
{
    std::string text; // the native text, or "#" and the folder number
    uint32 attributes;
    uint32 flags;
};

// A shell that records every question and answers a fresh icon, except for the texts and folders it is
// told to lack.
struct FakeShell
{
    // Static because the cache takes the shell calls as plain functions, which have no object to
    // keep a log in.
    static std::vector<ShellCall>& calls()
    {
        static std::vector<ShellCall> log;
        return log;
    }
    static std::set<std::string>& missing()
    {
        static std::set<std::string> texts;
        return texts;
    }
    // LoadIconA answers a shared system icon that must not be destroyed; the copy gives the
    // receiver a handle of its own.
    static HICON freshIcon() { return CopyIcon(LoadIconA(nullptr, IDI_APPLICATION)); }
    static HICON fileIcon(const char* text, uint32 attributes, uint32 flags)
    {
        // Logged before the answer is chosen, so questions that find no icon count as well.
        calls().push_back({text, attributes, flags});
        return missing().count(text) ? nullptr : freshIcon();
    }
    static HICON folderIcon(int32 folder, uint32 flags)
    {
        // The number sign keeps folder keys apart from path texts, since both are looked up in the
        // same missing() set.
        std::string key = "#" + std::to_string(folder);
        calls().push_back({key, 0, flags});
        return missing().count(key) ? nullptr : freshIcon();
    }
};

class UIconCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The fake goes in before the cache is made, so that whatever the constructor asks also
        // ends there.
        previous = UIconCache::installShellCalls({FakeShell::fileIcon, FakeShell::folderIcon});
        FakeShell::missing().clear();
        cache = CmRef<UIconCache>::adopt(new UIconCache());
        // Cleared after construction: a test counts the questions it causes itself, not those of
        // the cache's start.
        FakeShell::calls().clear();
    }
    void TearDown() override
    {
        // The cache is released while the fake is still installed; only then do the former calls
        // return. A test may have dropped the cache already, which makes this a second null
        // assignment.
        cache = nullptr;
        UIconCache::installShellCalls(previous);
    }

    static CmRef<FNPath> file(const char* text) { return CmRef<FNPath>::adopt(new FNPath(text, FPath::kFile)); }
    // The test holds the one reference, so a count of 2 later means that the cache holds exactly
    // one more.
    static CmRef<UBitmap> newIcon() { return CmRef<UBitmap>::adopt(new UIconBitmap(FakeShell::freshIcon())); }
    static std::vector<ShellCall>& calls() { return FakeShell::calls(); }

    UIconCache::ShellCalls previous;
    CmRef<UIconCache> cache;
};

} // namespace iconcachetest

using namespace iconcachetest;

TEST_F(UIconCacheTest, TheCacheIsTheProcessWideOneWhileItLives)
{
    EXPECT_EQ(UIconCache::instance(), cache.get());
    {
        // A second cache neither takes over the process-wide place nor empties it when it ends;
        // the release of the first one does empty it.
        auto second = CmRef<UIconCache>::adopt(new UIconCache());
        EXPECT_EQ(UIconCache::instance(), cache.get());
    }
    cache = nullptr;
    EXPECT_EQ(UIconCache::instance(), nullptr);
}

// Files of one type share the bitmap of the first; the shell is asked by extension, once per size.
TEST_F(UIconCacheTest, FilesOfOneTypeShareOneIcon)
{
    // Different folders and names with the same extension: the type alone has to lead to the
    // shared bitmap.
    auto first = file("C:\\songs\\one.wxq"), second = file("C:\\other\\two.wxq");
    // getIcon lends its result: the tests do not release it, unlike the one from getIconFor.
    UBitmap* icon = cache->getIcon(first.get(), false, 0);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(cache->getIcon(second.get(), false, 0), icon);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].text, "C:\\songs\\one.wxq");
    EXPECT_EQ(calls()[0].attributes, 0x80u);
    EXPECT_EQ(calls()[0].flags, 0x111u); // small, icon, by the name's attributes

    // Index 1 is the large icon and true asks for the open state. The large size is still empty
    // for this type, so the shell is asked a second time.
    UBitmap* large = cache->getIcon(second.get(), true, 1);
    EXPECT_NE(large, icon);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].flags, 0x112u); // large, icon, by attributes, open
    EXPECT_EQ(cache->getTypeIcon(first->getFileType(), 1), large);
    // Both sizes of the type sit in one entry.
    EXPECT_EQ(cache->countEntries(), 1);
}

// Programs, shortcuts and names without extension are never cached by type: the cache answers its default
// icon to draw, and getIconFor asks the shell every time.
TEST_F(UIconCacheTest, ProgramsShortcutsAndBareNamesAreNotCached)
{
    // The upper-case LNK shows that the extension is recognised whatever its case.
    for (const char* text : {"C:\\bin\\tool.exe", "C:\\desk\\Link.LNK", "C:\\bin\\README"}) {
        calls().clear();
        auto path = file(text);
        // Neither lookup may reach the shell for these names, which the empty log proves before
        // getIconFor is tried.
        EXPECT_EQ(cache->findIcon(path.get(), false, 0), nullptr) << text;
        EXPECT_EQ(cache->getIcon(path.get(), false, 0), cache->getDefaultIcon(0)) << text;
        EXPECT_TRUE(calls().empty()) << text;
        for (int round = 0; round < 2; ++round) {
            // Two rounds must give two questions: a remembered answer would leave the count at 1.
            // getIconFor hands the caller a reference, hence the release.
            UBitmap* icon = UIconCache::getIconFor(path.get(), 0);
            ASSERT_NE(icon, nullptr);
            EXPECT_NE(icon, cache->getDefaultIcon(0));
            icon->release();
        }
        EXPECT_EQ(calls().size(), 2u) << text;
        EXPECT_EQ(cache->countEntries(), 0) << text;
    }
}

// Where the shell has no icon, what is drawn is the default icon, never null.
TEST_F(UIconCacheTest, MissingShellIconsGiveTheDefaultIcon)
{
    // Set after SetUp, so the cache was still built with a shell that lacks nothing.
    FakeShell::missing() = {"C:\\a\\x.nothing"};
    auto path = file("C:\\a\\x.nothing");
    EXPECT_EQ(cache->findIcon(path.get(), false, 0), nullptr);
    EXPECT_EQ(cache->getIcon(path.get(), false, 0), cache->getDefaultIcon(0));
    EXPECT_EQ(cache->countEntries(), 0);
    // The default icon too comes with a reference for the caller. Releasing it leaves the cache's
    // own in place, as the loop below uses the icon again.
    UBitmap* icon = UIconCache::getIconFor(path.get(), 1);
    EXPECT_EQ(icon, cache->getDefaultIcon(1));
    icon->release();
    for (int16 index = 0; index < 2; ++index) {
        ASSERT_NE(cache->getDefaultIcon(index), nullptr);
        EXPECT_GT(cache->getDefaultIcon(index)->getWidth(), 0);
    }
    // Without a path there is nothing to draw, and the answer is null instead of the default icon.
    EXPECT_EQ(cache->getIcon(nullptr, false, 0), nullptr);
}

TEST_F(UIconCacheTest, ADriveLetterIsAskedAsItsRoot)
{
    // On Windows "D:" alone means the current folder of that drive, so the backslash has to be
    // added to ask for the drive itself.
    auto drive = CmRef<FNPath>::adopt(new FNPath("D:", FPath::kFolder));
    CmRef<UBitmap> icon = CmRef<UBitmap>::adopt(UIconCache::getSystemIcon(drive.get(), false, 1));
    EXPECT_NE(icon, nullptr);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].text, "D:\\");
    EXPECT_EQ(calls()[0].flags, 0x100u); // large icon of a folder: the shell may look at it
}

TEST_F(UIconCacheTest, FoldersGetTheSmallFolderIcons)
{
    auto folder = CmRef<FNPath>::adopt(new FNPath("C:\\songs", FPath::kFolder));
    ASSERT_NE(cache->getFolderIcon(false), nullptr);
    ASSERT_NE(cache->getFolderIcon(true), nullptr);
    // The size index makes no difference for folders: indexes 1 and 0 both give the one icon of
    // the closed or open state.
    EXPECT_EQ(cache->getIcon(folder.get(), false, 1), cache->getFolderIcon(false));
    EXPECT_EQ(cache->getIcon(folder.get(), true, 0), cache->getFolderIcon(true));
    EXPECT_TRUE(calls().empty());
}

TEST_F(UIconCacheTest, DriveKindsPickTheirNamedIcon)
{
    // Before anything is stored a drive still draws.
    EXPECT_EQ(cache->getDriveIcon(8, 0), cache->getDefaultIcon(0));
    // Four separate bitmaps, so that comparing pointers tells which name the drive kind led to.
    auto disk = newIcon(), floppy = newIcon(), disc = newIcon(), network = newIcon();
    cache->setNamedIcon("Harddisk", disk.get(), false, 0);
    cache->setNamedIcon("Floppy", floppy.get(), false, 0);
    cache->setNamedIcon("CD-ROM", disc.get(), false, 0);
    cache->setNamedIcon("Network Drive", network.get(), false, 0);
    // Kinds 4, 8 and 32 have names of their own; 2 and every other kind in the table, 0, 16 and
    // 64, lead to "Harddisk".
    struct Case
    {
        int32 kind;
        UBitmap* icon;
    } cases[] = {{2, disk.get()},  {4, floppy.get()}, {8, disc.get()},
                 {32, network.get()}, {16, disk.get()}, {0, disk.get()}, {64, disk.get()}};
    for (const Case& c : cases)
        EXPECT_EQ(cache->getDriveIcon(c.kind, 0), c.icon) << c.kind;
}

// The cache holds exactly one reference to each stored icon, whether given or taken over.
TEST_F(UIconCacheTest, StoringKeepsOneReferencePerIcon)
{
    auto icon = newIcon(), other = newIcon();
    cache->setNamedIcon("Mine", icon.get(), false, 0);
    EXPECT_EQ(icon->getRefCount(), 2);
    // Storing the same icon again must not add a reference.
    cache->setNamedIcon("Mine", icon.get(), false, 0);
    EXPECT_EQ(icon->getRefCount(), 2);
    // The extra reference makes the count 3. With true the cache takes it over, and as it already
    // holds this icon, the count must fall back to 2.
    icon->addRef();
    cache->setNamedIcon("Mine", icon.get(), true, 0);
    EXPECT_EQ(icon->getRefCount(), 2);
    EXPECT_EQ(cache->countEntries(), 1);

    // Replacing the icon releases the old one, which leaves the test's own reference.
    cache->setNamedIcon("Mine", other.get(), false, 0);
    EXPECT_EQ(icon->getRefCount(), 1);
    EXPECT_EQ(cache->getNamedIcon("Mine", 0), other.get());
    EXPECT_EQ(cache->getNamedIcon("Mine", 1), nullptr);
    EXPECT_EQ(cache->getNamedIcon("Yours", 0), nullptr);

    FFileType type("Song", "WXQS", "wxq", "wxq", nullptr);
    // Stored under index 1 only, so index 0 of the type stays null.
    cache->setTypeIcon(type, icon.get(), false, 1);
    EXPECT_EQ(cache->getTypeIcon(type, 1), icon.get());
    EXPECT_EQ(cache->getTypeIcon(type, 0), nullptr);
    EXPECT_EQ(cache->getNamedIcon("wxq", 1), nullptr); // names and types never meet
    EXPECT_EQ(cache->countEntries(), 2);
    // The icon sits in the type entry and the other one in "Mine"; the end of the cache has to
    // release both.
    cache = nullptr;
    EXPECT_EQ(icon->getRefCount(), 1);
    EXPECT_EQ(other->getRefCount(), 1);
}

// A type icon that has no picture (a skin bitmap the skin lacks) is replaced by the shell's.
TEST_F(UIconCacheTest, AnInvalidTypeIconIsAskedAgain)
{
    auto path = file("C:\\a\\b.wxq");
    // The entry exists but its bitmap is not valid, so finding an entry is not enough for getIcon:
    // it asks the shell and puts the answer in the same place, leaving one entry.
    cache->setTypeSkinIcon(path->getFileType(), "no such skin bitmap", 0);
    UBitmap* stored = cache->getTypeIcon(path->getFileType(), 0);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(stored->isValid());
    UBitmap* icon = cache->getIcon(path.get(), false, 0);
    EXPECT_NE(icon, stored);
    EXPECT_TRUE(icon->isValid());
    EXPECT_EQ(calls().size(), 1u);
    EXPECT_EQ(cache->getTypeIcon(path->getFileType(), 0), icon);
    EXPECT_EQ(cache->countEntries(), 1);
}

TEST_F(UIconCacheTest, UrlsUseTheProtocolIconElseTheirNamesType)
{
    auto url = CmRef<FUrl>::adopt(new FUrl("http://example.invalid/files/song.wxq"));
    auto web = newIcon();
    // The protocol is looked up as a named icon, and a hit goes before the type of the file name.
    cache->setNamedIcon("http", web.get(), false, 0);
    EXPECT_EQ(cache->getIcon(url.get(), false, 0), web.get());
    EXPECT_TRUE(calls().empty());

    // No icon is stored for "ftp", so the last part of the address decides. The shell sees the
    // bare name, and the answer is cached for its type like that of a file.
    auto ftp = CmRef<FUrl>::adopt(new FUrl("ftp://example.invalid/files/song.wxq"));
    UBitmap* icon = cache->getIcon(ftp.get(), false, 0);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].text, "song.wxq");
    EXPECT_EQ(cache->getTypeIcon(file("song.wxq")->getFileType(), 0), icon);

    // The rule for programs holds for URLs as well: no caching by type, so the default icon is
    // drawn.
    auto program = CmRef<FUrl>::adopt(new FUrl("ftp://example.invalid/tool.exe"));
    EXPECT_EQ(cache->getIcon(program.get(), false, 0), cache->getDefaultIcon(0));
}

TEST_F(UIconCacheTest, SystemIconsFillThePlacesAndDrives)
{
    // With this one folder missing, its name must still receive an icon, the default one.
    FakeShell::missing() = {"#" + std::to_string(CSIDL_BITBUCKET)};
    cache->loadSystemIcons();
    EXPECT_NE(cache->getNamedIcon("Desktop", 0), nullptr);
    EXPECT_NE(cache->getNamedIcon("My Computer", 0), nullptr);
    EXPECT_EQ(cache->getNamedIcon("Recycle Bin", 0), cache->getDefaultIcon(0));
    // Guards the indexing below; the first three questions are those for the named places.
    ASSERT_GE(calls().size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(calls()[i].flags, 0x109u); // small, icon, item list
    // The drive C: of the prefix is a hard disk.
    bool askedC = false;
    for (const ShellCall& call : calls())
        askedC = askedC || call.text == "C:\\" || call.text == "c:\\";
    EXPECT_TRUE(askedC);
    EXPECT_NE(cache->getNamedIcon("Harddisk", 0), nullptr);
    EXPECT_NE(cache->getDriveIcon(2, 0), cache->getDefaultIcon(0));
}

TEST(UIconEntry, ACopyHoldsItsOwnReferences)
{
    auto icon = CmRef<UBitmap>::adopt(new UIconBitmap(CopyIcon(LoadIconA(nullptr, IDI_APPLICATION))));
    // This reference is for the entry, which takes it over together with the new key string; the
    // count is then 2, one for the test and one for the entry.
    icon->addRef();
    auto entry = CmRef<UIconEntry>::adopt(new UIconEntry(new CmString("name"), icon.get(), 1));
    EXPECT_EQ(entry->getIcon(0), nullptr);
    EXPECT_EQ(entry->getIcon(1), icon.get());
    {
        // The copy adds a reference to the icon, making 3, and has a key object of its own with
        // equal text. Its end brings the count back to 2.
        auto copy = CmRef<CmObject>::adopt(entry->clone());
        auto* copied = static_cast<UIconEntry*>(copy.get());
        EXPECT_EQ(icon->getRefCount(), 3);
        EXPECT_NE(copied->getKey(), entry->getKey());
        EXPECT_TRUE(copied->getKey()->isEqual(entry->getKey()));
        EXPECT_STREQ(copied->getClassName(), "UIconEntry");
        EXPECT_TRUE(copied->isTypeOf("CmILink"));
    }
    EXPECT_EQ(icon->getRefCount(), 2);
    entry->setIcon(1, icon.get()); // the same icon: nothing changes
    EXPECT_EQ(icon->getRefCount(), 2);
}

// Against the system's own shell: whatever it lacks, nothing drawn is null.
TEST(UIconCacheSystem, EveryIconToDrawExists)
{
    // No fixture here: the fake must have been taken out again by TearDown for this to reach the
    // system's shell.
    auto cache = CmRef<UIconCache>::adopt(new UIconCache());
    cache->loadSystemIcons();
    for (const char* name : {"Desktop", "My Computer", "Recycle Bin"})
        EXPECT_NE(cache->getNamedIcon(name, 0), nullptr) << name;
    EXPECT_NE(cache->getFolderIcon(false), nullptr);
    EXPECT_NE(cache->getFolderIcon(true), nullptr);
    // The files need not exist. The four names stand for a common type, an unknown extension, a
    // program and a name without extension.
    for (const char* text : {"C:\\x\\a.txt", "C:\\x\\b.qqqzz", "C:\\x\\c.exe", "C:\\x\\plain"}) {
        auto path = CmRef<FNPath>::adopt(new FNPath(text, FPath::kFile));
        for (int16 index = 0; index < 2; ++index) {
            UBitmap* icon = cache->getIcon(path.get(), false, index);
            ASSERT_NE(icon, nullptr) << text;
            EXPECT_GT(icon->getWidth(), 0) << text;
            UBitmap* held = UIconCache::getIconFor(path.get(), index);
            ASSERT_NE(held, nullptr) << text;
            held->release();
        }
    }
    for (int32 kind : {2, 4, 8, 32})
        EXPECT_NE(cache->getDriveIcon(kind, 1), nullptr) << kind;
}
