// The stored lists of layouts and window states make only the class they take: an entry that names
// another registered class is passed over without being made, and the entries after it are read.
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmClassRecord.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/attributes/FXmlInstance.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// Counts how often it is made.
class LayoutListProbe : public CmObject
{
    CM_CLASS(LayoutListProbe, CmObject)
public:
    // Counting in the constructor catches a probe however it is made, by class name or directly.
    LayoutListProbe() { ++made(); }
    // The count is shared by the whole run and is not reset, so a test compares it before and
    // after instead of expecting a fixed number.
    static int32& made()
    {
        static int32 count = 0;
        return count;
    }
};
// Registration is what makes the name a class the program can make. Without it the probe entry
// would be passed over as unknown, and the test would show nothing about the check of the class.
CM_REGISTER_CLASS(LayoutListProbe, 0);

namespace {

// Builds an entry as it stands after reading a file: a class name, an id and the attributes. No
// object of the named class is made here, so the probe's count stays as it is.
FXmlInstance* placeholder(const char* className, uint64 id, const char* name)
{
    auto stored = new FAttributes();
    stored->setCString("Name", name, true);
    return new FXmlInstance(id, className, stored);
}

// A list of a probe, a window (a class outside the list's), and two entries of the class it takes.
CmRef<FAttributes> listOf(const char* listName, const char* takenClass)
{
    // The two foreign entries stand between the two that fit. A read that stops at the first
    // foreign entry gives 1, one that takes every entry gives 4, and the right one gives 2.
    auto list = cmNew<FAttributes>();
    list->addToObjectList(listName, placeholder(takenClass, 1, "First"), true);
    list->addToObjectList(listName, placeholder("LayoutListProbe", 2, "Probe"), true);
    list->addToObjectList(listName, placeholder("UWindowManagerPanel", 3, "Panel"), true);
    list->addToObjectList(listName, placeholder(takenClass, 4, "Second"), true);
    return list;
}

class WindowLayoutLists : public layouttest::WindowLayouts
{
};

} // namespace

TEST_F(WindowLayoutLists, StoredListsMakeOnlyTheClassTheyTake)
{
    struct Case
    {
        const char* what;
        std::function<int32(UWindowManager&)> read;
    } cases[] = {
        {"global layouts",
         [](UWindowManager& manager) {
             manager.restoreAttributes(*listOf("Layouts", "UWindowLayout"));
             return manager.getGlobalLayouts().getCount();
         }},
        {"workspaces",
         [](UWindowManager& manager) {
             auto stored = cmNew<FAttributes>();
             stored->setObject("Workspaces", listOf("Layouts", "UWindowLayout").detach(), true);
             manager.restoreWorkspaces(*stored);
             return manager.getWorkspaceCount();
         }},
        {"project layouts",
         [](UWindowManager& manager) {
             auto stored = cmNew<FAttributes>();
             // Workspaces is stored empty, so the entries counted here come from the Project
             // Layouts member.
             stored->setObject("Workspaces", new FAttributes(), true);
             stored->setObject("Project Layouts", listOf("Layouts", "UWindowLayout").detach(), true);
             manager.restoreWorkspaces(*stored);
             return manager.getProjectLayouts().getCount();
         }},
        {"window states",
         [](UWindowManager&) {
             auto layout = cmNew<UWindowLayout>("Stored");
             layout->restoreAttributes(*listOf("Window States", "UWindowState"));
             return layout->countStates();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each case keeps the layouts of one case out of the counts of the next.
        auto manager = CmRef<UWindowManager>::adopt(new UWindowManager());
        // Taken before the read, which also builds the list, so a probe made at either step shows
        // as a difference.
        const int32 made = LayoutListProbe::made();
        EXPECT_EQ(c.read(*manager), 2);
        EXPECT_EQ(LayoutListProbe::made(), made);
    }
}

// The layouts and workspaces are reached by index directly: for n of each and ten times as many, reading
// every entry's name and number steps through no list node.
TEST_F(WindowLayoutLists, LayoutsAndWorkspacesAreReachedByIndexInNLogN)
{
    // The larger round uses 10 * n entries; the division rounds down, so that never exceeds
    // kMaxLayouts.
    const int32 n = UWindowManager::kMaxLayouts / 10;
    int64 work[2] = {};
    for (int32 round = 0; round < 2; ++round) {
        const int32 count = round == 0 ? n : 10 * n;
        auto manager = CmRef<UWindowManager>::adopt(new UWindowManager());
        auto stored = cmNew<FAttributes>();
        auto workspaces = cmNew<FAttributes>();
        for (int32 i = 0; i < count; ++i) {
            workspaces->addToObjectList("Layouts", new UWindowLayout(("Workspace " + std::to_string(i)).c_str()), true);
            manager->getGlobalLayouts().add(new UWindowLayout(("Layout " + std::to_string(i)).c_str()));
        }
        stored->setObject("Workspaces", workspaces.detach(), true);
        manager->restoreWorkspaces(*stored);
        ASSERT_EQ(count, manager->getWorkspaceCount());
        ASSERT_EQ(count, manager->getLayoutCount());
        // Read after the lists are filled, so the steps of adding and restoring are not part of
        // the measured work.
        const int64 before = cmNodeSteps();
        for (int32 i = 0; i < count; ++i) {
            ASSERT_EQ("Workspace " + std::to_string(i), manager->getWorkspaceName(i));
            ASSERT_EQ(manager->getWorkspace(i)->getId(), manager->getWorkspaceId(i));
            ASSERT_EQ("Layout " + std::to_string(i), manager->getLayoutName(i));
            ASSERT_EQ(manager->getLayout(i)->getId(), manager->getLayoutId(i));
        }
        // The count is added so that the work is not zero when no node is stepped through: the
        // rounds then give n and 10 * n, a growth the check accepts.
        work[round] = cmNodeSteps() - before + count;
    }
    EXPECT_TRUE(cmWorkGrowsAtMostNLogN(work[0], work[1], n, 10)) << work[0] << " -> " << work[1];
}
