/*
 * Builds small folder trees on disk and checks what a folder walk, a single-folder iterator and
 * the tree operations of the file system object make of them. The fixture creates folders below a
 * scratch folder and turns walked or listed entries back into texts relative to it, so the
 * expected values are the same wherever that folder lies. A tree has to be complete before the
 * walk or operation starts. One test uses no scratch folder: it needs a tree with a link back to
 * its top, which the build leaves beside the program.
 */
#include "core/CmRef.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileIterator.h"
#include "platform/files/FNFolderWalker.h"
#include "platform/tests/FileTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Adds folder making and result listing to the scratch folder. Both listing helpers cut
// root.size() + 1 characters from a full path, which are the root and the backslash after it.
class FolderTreeTest : public filetest::ScratchFolder
{
protected:
    void makeFolder(const std::string& relative) { CreateDirectoryA(at(relative).c_str(), nullptr); }

    // The walked entries relative to the scratch folder, folders marked with a trailing backslash.
    std::vector<std::string> walk(FNFolderWalker& walker)
    {
        std::vector<std::string> seen;
        while (FPath* entry = walker.next()) {
            std::string full = entry->getFullPathText().getText();
            // substr throws when its start lies beyond the end, so the start is capped at the
            // text's length. An entry as short as the root itself gives an empty text and not an
            // exception.
            std::string rel = full.substr(std::min(full.size(), root.size() + 1));
            seen.push_back(rel + (entry->isFolder() ? "\\" : ""));
        }
        return seen;
    }

    // The list must hold nothing but FPath objects, since the cast is not checked. The iterator
    // comes from newIterator and is deleted here.
    std::vector<std::string> names(const CmLinkedList& list)
    {
        std::vector<std::string> out;
        CmIterator* it = list.newIterator();
        while (!it->done()) {
            std::string full = static_cast<FPath*>(it->next())->getFullPathText().getText();
            out.push_back(full.substr(std::min(full.size(), root.size() + 1)));
        }
        delete it;
        return out;
    }
};

TEST_F(FolderTreeTest, WalkerListsAFolderAtATimeTheLastSubFolderNext)
{
    makeFolder("Alpha");
    makeFolder("Beta");
    makeFolder("Alpha\\Deep");
    writeFile("top.txt", "1");
    writeFile("Alpha\\a.txt", "2");
    writeFile("Alpha\\Deep\\d.txt", "3");
    writeFile("Beta\\b.txt", "4");
    writeFile("README", "capitals");
    makeFolder("Hidden");
    writeFile("Hidden\\h.txt", "5");
    // The attribute is set once the folder has its file. That h.txt is missing from the expected
    // entries then shows that the walk did not go in.
    SetFileAttributesA(at("Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    makeFolder("Sys");
    writeFile("Sys\\s.txt", "6");
    SetFileAttributesA(at("Sys").c_str(), FILE_ATTRIBUTE_SYSTEM);
    // This is a real folder with a file in it and only its name looks like a shortcut, so the name
    // alone must keep the walk out.
    makeFolder("x.lnk");
    writeFile("x.lnk\\inside.txt", "7");

    CmRef<FNPath> top = cmNew<FNPath>(root.c_str(), FPath::kFolder);
    FNFolderWalker walker(top.get());
    std::vector<std::string> seen = walk(walker);

    // Every entry of every entered folder, once; a name in capitals only comes out in lower case.
    // Hidden and system folders and shortcut-named folders are handed out but not entered.
    std::multiset<std::string> all(seen.begin(), seen.end());
    // A multiset leaves the order open but still counts duplicates, so an entry handed out twice
    // fails the comparison.
    std::multiset<std::string> expected = {"Alpha\\",  "Beta\\",         "Hidden\\",         "Sys\\",
                                           "top.txt",   "readme",          "x.lnk",             "Alpha\\a.txt",
                                           "Alpha\\Deep\\", "Beta\\b.txt", "Alpha\\Deep\\d.txt"};
    EXPECT_EQ(all, expected);
    // The top folder's entries come first; the sub-folder met last is listed next.
    auto pos = [&](const std::string& s) { return std::find(seen.begin(), seen.end(), s) - seen.begin(); };
    EXPECT_LT(pos("top.txt"), pos("Alpha\\a.txt"));
    EXPECT_LT(pos("Beta\\b.txt"), pos("Alpha\\a.txt")); // Beta is met after Alpha, so it is walked first
    EXPECT_LT(pos("Alpha\\a.txt"), pos("Alpha\\Deep\\d.txt"));

    // The second walk is compared as a vector, so restart must bring back the same order as well
    // as the same entries.
    walker.restart();
    EXPECT_EQ(walk(walker), seen);
}

// A walk over n folders checks each against the folders listed before with a bounded number of
// comparisons.
TEST_F(FolderTreeTest, WalkerRecognisesListedFoldersWithoutAWalkOverThem)
{
    // Returns the container steps counted while walking n empty sub-folders, plus n. The counters
    // are read after the folders are made, so making them is not measured, and the added n keeps
    // the figure from being zero when no step is counted.
    auto work = [this](int32_t n) {
        // The size is part of the name, so n = 20 walks "walk20" and does not meet the folders of
        // another size.
        const std::string top = "walk" + std::to_string(n);
        makeFolder(top);
        for (int32_t i = 0; i < n; ++i)
            makeFolder(top + "\\f" + std::to_string(i));
        CmRef<FNPath> start = cmNew<FNPath>(at(top).c_str(), FPath::kFolder);
        FNFolderWalker walker(start.get());
        const int64_t before = cmElementVisits() + cmNodeSteps();
        int32_t entries = 0;
        while (walker.next())
            ++entries;
        // The sub-folders are empty and the start folder is not handed out itself, so n folders
        // give exactly n entries.
        EXPECT_EQ(entries, n);
        return cmElementVisits() + cmNodeSteps() - before + n;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 20, 10, shown)) << shown;
}

TEST_F(FolderTreeTest, WalkerStartsFromEveryRootOfAListAndSkipsMissingOnes)
{
    makeFolder("One");
    makeFolder("Two");
    writeFile("One\\1.txt", "1");
    writeFile("Two\\2.txt", "2");
    CmLinkedList roots;
    // The list owns its paths. Each detach gives up the reference of the temporary CmRef, so the
    // path outlives that statement and is left to the list.
    roots.setOwnership(CmContainer::kOwnsElements);
    roots.append(path("One", FPath::kFolder).detach());
    roots.append(path("Missing", FPath::kFolder).detach());
    roots.append(path("Two", FPath::kFolder).detach());
    FNFolderWalker walker(roots);
    std::vector<std::string> seen = walk(walker);
    // Roots are walked in list order, unlike sub-folders, where the last one met comes first.
    // "Missing" was never created and adds nothing, and the walk still goes on to "Two".
    EXPECT_EQ(seen, (std::vector<std::string>{"One\\1.txt", "Two\\2.txt"}));
}

// Beside the test program the build leaves a folder tree whose link leads back to its top.
TEST(FolderWalker, LinkBackUpIsListedOnce)
{
    CmCString programFolder;
    ASSERT_TRUE(FFolderLocations::getFolder(FFolderLocations::kProgramFolder, programFolder));
    std::string top = std::string(programFolder.getText()) + "\\FolderLoop";
    FNPath topPath(top.c_str(), FPath::kFolder);
    // Without the tree the walk would hand out nothing and the failure would look like a fault of
    // the walker, so the test stops here.
    ASSERT_TRUE(FNFileSystem::instance()->folderExists(&topPath));
    FNFolderWalker walker(&topPath);
    int32 files = 0, steps = 0;
    while (FPath* entry = walker.next()) {
        // This has to be an ASSERT: it leaves the loop at the hundredth entry, where an EXPECT
        // would go on for as long as the walk does.
        ASSERT_LT(++steps, 100) << "the walk does not end";
        if (entry->getNameText() == "leaf.txt")
            ++files;
    }
    EXPECT_EQ(files, 1);

    // The tree operations do not follow it round either.
    CmLinkedList found;
    found.setOwnership(CmContainer::kOwnsElements);
    // The answer is false although a match is added, so the count of the list tells whether the
    // file was found once.
    EXPECT_FALSE(FNFileSystem::instance()->findFiles("leaf.txt", &topPath, found));
    EXPECT_EQ(found.getCount(), 1);
    EXPECT_FALSE(FNFileSystem::instance()->removeEmptyFolders(&topPath));
}

TEST_F(FolderTreeTest, CopyFolderStructureIntoItselfSkipsTheTarget)
{
    makeFolder("A");
    makeFolder("A\\B");
    makeFolder("A\\B\\C");
    makeFolder("A\\E");
    writeFile("A\\B\\file.txt", "x");
    CmRef<FNPath> source = path("A", FPath::kFolder);
    // The target lies inside the source and does not exist yet. The copy makes it, and must then
    // not treat it as one more sub-folder of "A" to copy.
    CmRef<FNPath> target = path("A\\Copy", FPath::kFolder);
    EXPECT_TRUE(FNFileSystem::instance()->copyFolderStructure(source, target));
    EXPECT_TRUE(fileExists("A\\Copy\\B\\C"));
    EXPECT_TRUE(fileExists("A\\Copy\\E"));
    EXPECT_FALSE(fileExists("A\\Copy\\Copy"));
    EXPECT_FALSE(fileExists("A\\Copy\\B\\file.txt")); // no files
}

TEST_F(FolderTreeTest, CopyFolderContentsToADepth)
{
    // depth counts the levels below the source folder: 0 copies its own files only, 1 also those
    // in L1, and -1 goes down without a limit.
    struct Case
    {
        int32 depth;
        bool top, level1, level2;
    } cases[] = {{0, true, false, false}, {1, true, true, false}, {-1, true, true, true}};
    makeFolder("S");
    makeFolder("S\\L1");
    makeFolder("S\\L1\\L2");
    writeFile("S\\t.txt", "top");
    writeFile("S\\L1\\one.txt", "one");
    writeFile("S\\L1\\L2\\two.txt", "two");
    writeFile("S\\link.lnk", "shortcut");
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets a fresh target, T0 to T2, so a file copied by an earlier case cannot
        // satisfy a later one.
        std::string t = "T" + std::to_string(n++);
        makeFolder(t);
        FNFileSystem::instance()->copyFolderContents(path("S", FPath::kFolder), path(t, FPath::kFolder), c.depth);
        EXPECT_EQ(readFile(t + "\\t.txt") == "top", c.top) << c.depth;
        EXPECT_EQ(readFile(t + "\\L1\\one.txt") == "one", c.level1) << c.depth;
        EXPECT_EQ(readFile(t + "\\L1\\L2\\two.txt") == "two", c.level2) << c.depth;
        // A file named as a shortcut is left out at each depth tried, even beside t.txt, which is
        // copied.
        EXPECT_FALSE(fileExists(t + "\\link.lnk")) << c.depth;
    }
}

TEST_F(FolderTreeTest, CopyFolderContentsIntoItsOwnSubFolderEnds)
{
    makeFolder("S");
    makeFolder("S\\In");
    writeFile("S\\In\\f.txt", "f");
    // With no depth limit, a copy that also took in what it had just made would go ever deeper.
    // The test leaves open whether S\In\In is made and rules out only the level below it.
    FNFileSystem::instance()->copyFolderContents(path("S", FPath::kFolder), path("S\\In", FPath::kFolder), -1);
    EXPECT_EQ(readFile("S\\In\\f.txt"), "f");
    EXPECT_FALSE(fileExists("S\\In\\In\\In"));
}

TEST_F(FolderTreeTest, RemoveEmptyFoldersPrunesEveryEmptyBranch)
{
    makeFolder("P");
    makeFolder("P\\E1");
    makeFolder("P\\E1\\E2");
    makeFolder("P\\E3");
    // E1 becomes empty only once E2 is gone, so the branches have to be pruned from the bottom up.
    // The start folder stays even when it ends up empty, and true reports that it did.
    EXPECT_TRUE(FNFileSystem::instance()->removeEmptyFolders(path("P", FPath::kFolder)));
    EXPECT_TRUE(fileExists("P"));
    EXPECT_FALSE(fileExists("P\\E1"));
    EXPECT_FALSE(fileExists("P\\E3"));

    makeFolder("Q");
    makeFolder("Q\\Keep");
    makeFolder("Q\\Keep\\Empty");
    writeFile("Q\\Keep\\f.txt", "f");
    makeFolder("Q\\Gone");
    // f.txt holds Keep and so Q in place, which makes the answer false, yet the empty folders
    // beside and below it are still removed.
    EXPECT_FALSE(FNFileSystem::instance()->removeEmptyFolders(path("Q", FPath::kFolder)));
    EXPECT_TRUE(fileExists("Q\\Keep\\f.txt"));
    EXPECT_FALSE(fileExists("Q\\Keep\\Empty"));
    EXPECT_FALSE(fileExists("Q\\Gone"));

    EXPECT_TRUE(FNFileSystem::instance()->isFolderEmpty(path("P", FPath::kFolder)));
    EXPECT_FALSE(FNFileSystem::instance()->isFolderEmpty(path("Q", FPath::kFolder)));
}

TEST_F(FolderTreeTest, FindFilesSearchesTheTreeFolderByFolder)
{
    makeFolder("Find");
    makeFolder("Find\\Sub");
    makeFolder("Find\\Sub\\Deeper");
    writeFile("Find\\want.txt", "1");
    writeFile("Find\\Sub\\Deeper\\want.txt", "2");
    writeFile("Find\\Sub\\other.txt", "3");
    CmLinkedList found;
    found.setOwnership(CmContainer::kOwnsElements);
    EXPECT_FALSE(FNFileSystem::instance()->findFiles("want.txt", path("Find", FPath::kFolder), found));
    // The order counts here: a folder's own match comes before those further down. Sub has no
    // match itself but is still searched below.
    EXPECT_EQ(names(found), (std::vector<std::string>{"Find\\want.txt", "Find\\Sub\\Deeper\\want.txt"}));
}

// The iterator as a component sees it, across its COM-style table.
TEST_F(FolderTreeTest, IteratorInterfaceListsANativeFolder)
{
    makeFolder("I");
    writeFile("I\\one.txt", "1");
    FNFileIteratorInterface* iterator = FNFileIterator::createHostInstance();
    ASSERT_NE(iterator, nullptr);
    void* again = nullptr;
    // A successful query adds a reference. The release after the comparison gives it back, and the
    // one from createHostInstance is kept until the end.
    ASSERT_EQ(iterator->queryInterface(FNFileIteratorInterface::iid.bytes(), &again), kResultOk);
    EXPECT_EQ(again, iterator);
    iterator->release();

    EXPECT_EQ(iterator->next(), nullptr); // no folder yet
    EXPECT_EQ(iterator->setFolder(nullptr, 0), kInvalidArgument);
    // A plain FPath is refused even though its text names an existing folder; only a native path
    // is accepted.
    FPath plain(root.c_str(), FPath::kFolder);
    EXPECT_EQ(iterator->setFolder(plain.getPathInterface(), 0), kInvalidArgument);

    CmRef<FNPath> folder = path("I", FPath::kFolder);
    ASSERT_EQ(iterator->setFolder(folder->getPathInterface(), 0), kResultOk);
    FPathInterface* entry = iterator->next();
    ASSERT_NE(entry, nullptr);
    // getName is not told the buffer's size, so the caller must provide enough room.
    char name[260];
    entry->getName(name);
    EXPECT_STREQ(name, "one.txt");
    EXPECT_EQ(iterator->next(), nullptr);
    // The iterator has just run out, and restart lets the same folder be listed again without
    // another setFolder.
    EXPECT_EQ(iterator->restart(), kResultOk);
    EXPECT_NE(iterator->next(), nullptr);
    iterator->release();
}

} // namespace
