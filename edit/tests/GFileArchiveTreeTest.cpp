/*
 * Tests the tree model that an informer builds over a resource archive's entries. The fixture
 * fills an archive in memory, and the tests ask for its tree, expand it and compare a flat
 * listing. The tree belongs to an open archive: it is made on the first request, given out again
 * later, and let go on closing.
 */
#include "core/CmRef.h"
#include "edit/trees/GFileArchiveInformer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeIterator.h"
#include "persistence/archive/FResourceArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/files/FFileArchiveNode.h"
#include "platform/files/FPath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class ArchiveTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bytes = cmNew<FMemoryStream>();
        archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(bytes.get()));
        // Added unsorted and with one entry to delete, so neither the order of adding nor a mere
        // copy of the entries can pass for the expected listing.
        for (const char* path : {"\\skin.xml", "\\Bitmaps\\b.bmp", "\\Bitmaps\\A.bmp", "\\about.txt",
                                 "\\Bitmaps\\Icons\\i.bmp", "\\gone.txt"})
            add(path);
        FPath gone("\\gone.txt", FPath::kFile);
        ASSERT_TRUE(archive->deleteFile(&gone));
    }
    void add(const char* path)
    {
        FPath entry(path, FPath::kFile);
        ASSERT_NE(archive->createEntry(&entry), nullptr) << path;
    }
    // Every entry with its depth, as the tree shows it when all is expanded.
    std::vector<std::string> expandedListing(GTree* tree)
    {
        tree->expandAll(true);
        std::vector<std::string> out;
        GTreeIterator it(tree, GTreeIterator::kAll);
        while (GTreeEntry* e = it.next()) {
            const char* name = tree->getDisplayName(e);
            // One dash per level, so an icon two folders down reads "---i.bmp". A null name gets a
            // marker, as a std::string cannot be built from null.
            out.push_back(std::string(size_t(e->getDepth()), '-') + (name ? name : "<none>"));
        }
        return out;
    }
    // Declared before the archive that works on it, so it is destroyed after it.
    CmRef<FMemoryStream> bytes;
    CmRef<FResourceArchive> archive;
};

} // namespace

TEST_F(ArchiveTreeTest, ShowsTheEntriesFoldersFirstWithoutTheDeleted)
{
    GTree* tree = GFileArchiveInformer::treeModelOf(*archive);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getRoot()->getDataObject(), archive->getRoot());
    EXPECT_EQ(expandedListing(tree), (std::vector<std::string>{"", "-Bitmaps", "--Icons", "---i.bmp", "--A.bmp",
                                                                "--b.bmp", "-about.txt", "-skin.xml"}));
    EXPECT_FALSE(tree->hasSubEntries(tree->findByPath("/about.txt", '/', nullptr, false), false));
    EXPECT_EQ(GFileArchiveInformer::treeModelOf(*archive), tree); // made once
}

TEST_F(ArchiveTreeTest, GoesWithTheClosedArchiveAndComesBackOverTheNewEntries)
{
    // Holding the old tree past the close also keeps its address in use, so the later check for a
    // different tree cannot fail by chance.
    CmRef<GTree> held(GFileArchiveInformer::treeModelOf(*archive));
    ASSERT_TRUE(held);
    CmRef<FFileArchiveNode> oldRoot(archive->getRoot());
    ASSERT_TRUE(archive->closeArchive());
    EXPECT_EQ(archive->getTreeModel(), nullptr);
    EXPECT_EQ(held->getInformer(), nullptr); // the informer went with the archive's hold
    EXPECT_EQ(GFileArchiveInformer::treeModelOf(*archive), nullptr); // no entries, no tree

    add("\\new.txt");
    GTree* tree = GFileArchiveInformer::treeModelOf(*archive);
    ASSERT_NE(tree, nullptr);
    EXPECT_NE(tree, held.get());
    EXPECT_EQ(expandedListing(tree), (std::vector<std::string>{"", "-new.txt"}));
}
