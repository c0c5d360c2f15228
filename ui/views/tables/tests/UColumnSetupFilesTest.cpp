// Column setups and stored column lists in the settings file, over deterministic mutations of a good
// file (a class changed to another registered class, absurd and over-32-bit numbers, and the rest of the
// run): each read returns, a file that does not read is told and kept and changes no table, and what is
// applied stays within its fields: every width in its field, the table's width the sum of its columns.
#include "core/CmRef.h"
#include "persistence/attributes/FAttributeValue.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "persistence/tests/StoredFileMutations.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnSetup.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <vector>

namespace {

const char* const kStoredGroup = "MutatedTable";
const char* const kStoredList = "Columns";

// The user's settings folder of the test is a folder of its own, removed afterwards.
class ColumnSetupFiles : public storedfiles::OwnSettingsFolder
{
protected:
    ColumnSetupFiles() : OwnSettingsFolder("columnsetup-test-") {}
    void TearDown() override
    {
        OwnSettingsFolder::TearDown();
        if (FDefaults* group = FDefaultPool::instance()->getDefaults(setupName.c_str(), 0, false))
            group->remove(UColumnSetup::kKey);
    }

    const std::string setupName = "ColumnSetupFiles" + std::to_string(GetCurrentProcessId());
};

CmRef<UColumnList> threeColumns()
{
    auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive));
    for (int32 i = 0; i < 3; ++i)
        list->addColumn(100, ("c" + std::to_string(i)).c_str(), 20, UColumnList::kAddLiteralTitle);
    return list;
}

// Every width in its field, and every sum of widths the table forms is the plain sum (nothing wrapped).
void expectColumnsWithinTheirFields(UColumnList* list)
{
    ASSERT_LE(list->getColumnCount(), UColumnList::kMaxColumns);
    int64 sum = 0;
    for (int32 i = 0; i < list->getColumnCount(); ++i) {
        UColumn* column = list->getColumn(i);
        EXPECT_TRUE(UColumn::isWidth(column->width)) << column->width;
        EXPECT_TRUE(UColumn::isWidth(column->minWidth)) << column->minWidth;
        int32 left = -1, right = -1;
        ASSERT_TRUE(list->getPositionExtent(i, left, right));
        EXPECT_EQ(int64(left), sum);
        EXPECT_EQ(int64(right), sum + column->width);
        if (column->isVisible())
            sum += column->width;
    }
    EXPECT_EQ(int64(list->getVisibleWidth()), sum);
}

} // namespace

TEST_F(ColumnSetupFiles, MutatedSetupsAndColumnListsAreTakenFieldByFieldOrNotAtAll)
{
    std::string good;
    {
        auto pool = cmNew<FDefaultPool>();
        auto setup = new FAttributes();
        const int32 entries[][3] = {{2, 40, 1}, {0, 60, 0}, {1, 80, 1}};
        for (const auto& e : entries) {
            auto entry = new FAttributes();
            entry->setInt("width", e[1]);
            entry->setInt("number", e[0]);
            entry->setInt("visible", e[2]);
            setup->addSubAttributes("columns", entry);
        }
        ASSERT_TRUE(pool->setObject(kStoredGroup, UColumnSetup::kKey, setup, 0));
        CmRef<UColumnList> stored = threeColumns();
        stored->getColumn(1)->width = 70;
        ASSERT_TRUE(pool->setObject(kStoredGroup, kStoredList, stored.get(), 0));
        stored.detach(); // the store holds it now
        ASSERT_TRUE(pool->restoreAutoSavers());
        ASSERT_TRUE(pool->save(false));
        ASSERT_TRUE(storedfiles::readBytes(userFolder + "\\Defaults.xml", good));
    }

    CmRef<FDefaultPool> pool;
    storedfiles::StoredFile file = storedfiles::settingsStoreFile("Column setups", userFolder, pool);
    file.numbers = {"2147483647", "-2147483648", "4294967296", "1099511627776", "99999999999999999999",
                    "10001",      "-1",          "nan",        "1e308",         "5"};
    int32 applied = 0;
    file.afterRead = [&](const storedfiles::Mutation&, bool readable) {
        // The setup as the file gave it goes to the program's store, where a table's header finds it.
        FDefaults* group = pool->getDefaults(kStoredGroup, 0, false);
        FStringIDAttribute* entry = group ? group->getValues().find(UColumnSetup::kKey) : nullptr;
        if (CmObject* value = entry ? entry->getObject() : nullptr) {
            value->incRef();
            ASSERT_TRUE(FDefaultPool::instance()->setObject(setupName.c_str(), UColumnSetup::kKey, value, 0));
        } else if (FDefaults* mine = FDefaultPool::instance()->getDefaults(setupName.c_str(), 0, false)) {
            mine->remove(UColumnSetup::kKey);
        }
        CmRef<UColumnList> table = threeColumns();
        const bool took = UColumnSetup::apply(table, setupName.c_str());
        applied += took ? 1 : 0;
        ASSERT_EQ(table->getColumnCount(), 3) << "a setup only orders the table's own columns";
        std::set<int32> numbers;
        for (int32 i = 0; i < 3; ++i)
            numbers.insert(table->getColumn(i)->number);
        EXPECT_EQ(numbers, (std::set<int32>{0, 1, 2}));
        expectColumnsWithinTheirFields(table);
        auto list = static_cast<UColumnList*>(pool->getObject(kStoredGroup, kStoredList, "UColumnList", 0));
        if (list)
            expectColumnsWithinTheirFields(list);
        if (!readable) {
            // Nothing of a file that does not read reaches a table.
            EXPECT_FALSE(took);
            EXPECT_EQ(list, nullptr);
            for (int32 i = 0; i < 3; ++i) {
                EXPECT_EQ(table->getColumn(i)->number, i);
                EXPECT_EQ(table->getColumn(i)->width, 100);
            }
        }
    };
    storedfiles::runMutations(file, good, 8601u, 80, {"UColumn", "UColumnList", "FAttributes", "CmString"});
    EXPECT_GT(applied, 0) << "the run also meets setups that apply";
}
