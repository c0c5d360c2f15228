/*
 * Checks how a package holds dragged items, finds them by index and class, and hands them out
 * converted to another class. The tests adopt new objects into a CmRef, so reference counts start
 * at one and show what the package adds and gives back. For conversions the fixture registers a
 * PathToTextFilter with the process-wide converter registry, and the package finds it there
 * without being handed it.
 */
#include "ui/platform/input/UDataPackage.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "platform/convert/UConverter.h"
#include "platform/convert/UObjectFilter.h"
#include "platform/files/FNPath.h"

#include <gtest/gtest.h>

namespace {

// Makes a CmString holding the full path of a native path; registered with the process-wide registry
// for the life of the fixture.
class PathToTextFilter : public UObjectFilter
{
    CM_CLASS_UNREGISTERED(PathToTextFilter, UObjectFilter)
public:
    explicit PathToTextFilter(const char* target) : UObjectFilter("FNPath", target) {}
    bool accepts(CmObject*) override { return true; }
    CmObject* convert(CmObject* object) override
    {
        // The new string starts with one reference, which passes to whoever asked for the
        // conversion.
        return new CmString(static_cast<FNPath*>(object)->getFullPathText().getText());
    }
};

// TearDown unregisters and releases whatever filter points to at that moment, so a test may put
// another filter there as long as it registers that one too.
class DataPackageWithConverter : public ::testing::Test
{
protected:
    void SetUp() override { UConverter::instance()->addObjectFilter(filter); }
    void TearDown() override
    {
        UConverter::instance()->removeObjectFilter(filter);
        filter->decRef();
    }

    UObjectFilter* filter = new PathToTextFilter("CmObject");
};

TEST(UDataPackage, GetItemFollowsTheClassChainAndAnswersNullOutside)
{
    UDataPackage package;
    auto path = CmRef<FNPath>::adopt(new FNPath("C:\\a\\b.txt", FPath::kFile));
    ASSERT_TRUE(package.addItem(path.get()));
    EXPECT_FALSE(package.addItem(nullptr));
    EXPECT_EQ(1, package.getCount());
    struct Case
    {
        int32 index;
        const char* className;
        bool found;
    } cases[] = {{0, nullptr, true}, {0, "FPath", true},   {0, "FNPath", true}, {0, "CmObject", true},
                 {0, "UBitmap", false}, {1, nullptr, false}, {-1, nullptr, false}};
    // Index 0 is found for a null class, the item's own class and its bases. Index 1 equals the
    // count and so lies just past the end, as -1 lies just before the start.
    for (const Case& c : cases)
        EXPECT_EQ(c.found ? path.get() : nullptr, package.getItem(c.index, c.className))
            << c.index << " " << (c.className ? c.className : "-");
}

TEST(UDataPackage, ItemsAreHeldAndReleasedByThePackageAndItsCopies)
{
    auto text = CmRef<CmString>::adopt(new CmString("x"));
    {
        UDataPackage package;
        package.addItem(text.get());
        EXPECT_EQ(2, text->getRefCount());
        {
            UDataPackage copy(package);
            // The test, the package and the copy hold one reference each; the copy shares the item
            // instead of duplicating it.
            EXPECT_EQ(3, text->getRefCount());
            EXPECT_EQ(text.get(), copy.getItem(0));
        }
        EXPECT_EQ(2, text->getRefCount());
        package.removeAll();
        EXPECT_EQ(0, package.getCount());
        EXPECT_EQ(1, text->getRefCount());
        package.addItem(text.get());
    }
    // The item was added again after removeAll, so this count shows that the destructor lets go as
    // well.
    EXPECT_EQ(1, text->getRefCount());
}

TEST(UDataPackage, GetItemAsItsOwnClassAnswersTheItemWithOneMoreReference)
{
    UDataPackage package;
    auto text = CmRef<CmString>::adopt(new CmString("x"));
    package.addItem(text.get());
    auto same = CmRef<CmObject>::adopt(package.getItemAs(0, "CmString"));
    EXPECT_EQ(text.get(), same.get());
    // One reference each for text, the package and same, which adopted the one getItemAs added.
    EXPECT_EQ(3, text->getRefCount());
    EXPECT_TRUE(package.canGetItemAs(0, "CmObject"));
    EXPECT_FALSE(package.canGetItemAs(0, "FPath"));
    EXPECT_EQ(nullptr, package.getItemAs(0, "FPath"));
    EXPECT_FALSE(package.canGetItemAs(1, "CmString"));
    EXPECT_EQ(nullptr, package.getItemAs(1, "CmString"));
}

TEST_F(DataPackageWithConverter, GetItemAsAnotherClassAsksTheConverterRegistry)
{
    // The fixture's filter is registered for CmObject; this test needs one whose target is
    // CmString, so it swaps them and leaves the new one for TearDown.
    UConverter::instance()->removeObjectFilter(filter);
    filter->decRef();
    filter = new PathToTextFilter("CmString");
    UConverter::instance()->addObjectFilter(filter);

    UDataPackage package;
    auto path = CmRef<FNPath>::adopt(new FNPath("C:\\a\\b.txt", FPath::kFile));
    package.addItem(path.get());
    EXPECT_TRUE(package.canGetItemAs(0, "CmString"));
    auto text = CmRef<CmObject>::adopt(package.getItemAs(0, "CmString"));
    ASSERT_TRUE(text);
    EXPECT_STREQ("C:\\a\\b.txt", static_cast<CmString*>(text.get())->getText());
    // A converted object belongs to the caller alone; the package still holds the path, not the
    // text.
    EXPECT_EQ(1, text->getRefCount());
    EXPECT_FALSE(package.canGetItemAs(0, "UBitmap"));
}

TEST_F(DataPackageWithConverter, ResolvePathsReplacesOnlyPathsAConverterCanTurn)
{
    UDataPackage package;
    auto path = CmRef<FNPath>::adopt(new FNPath("C:\\a\\b.txt", FPath::kFile));
    auto text = CmRef<CmString>::adopt(new CmString("kept"));
    package.addItem(path.get());
    package.addItem(text.get());
    package.resolvePaths();
    ASSERT_EQ(2, package.getCount());
    EXPECT_EQ(nullptr, package.getItem(0, "FPath"));
    ASSERT_NE(nullptr, package.getItem(0, "CmString"));
    EXPECT_STREQ("C:\\a\\b.txt", static_cast<CmString*>(package.getItem(0))->getText());
    // The package gave up its reference when the text took the path's place at index 0.
    EXPECT_EQ(1, path->getRefCount());
    EXPECT_EQ(text.get(), package.getItem(1));
}

} // namespace
