// The program's readers at start and writers at exit of "Key Commands" and "Window Layouts" over
// deterministic mutations of a good file: each returns, reads what it can, tells of a file that does not
// read and never writes over it.
#include "app/commands/GCommandManager.h"
#include "app/commands/GMacroCommand.h"
#include "app/tests/CommandTestSupport.h"
#include "app/tests/KeyCommandTestSupport.h"
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UWindowManager.h"
#include "persistence/tests/StoredFileMutations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Registered classes that a changed file may name in place of the stored ones.
const std::vector<std::string> kOtherClasses = {"UWindowManagerPanel", "UWindowLayout", "UWindowState",
                                                "GMacroCommand", "GTreeEntry", "CmString", "FAttributes"};

class StoredFileMutations : public layouttest::WindowLayoutFile
{
protected:
    std::string goodFile(const char* name) const
    {
        std::string text;
        EXPECT_TRUE(storedfiles::readBytes(userFolder + "\\" + name, text));
        return text;
    }
    static bool readsAs(const std::string& path, const char* root) { return storedfiles::readsAsSettings(path, root); }

    cmdtest::ManagerScope commands;
};

} // namespace

TEST_F(StoredFileMutations, KeyCommands)
{
    GCommandManager* manager = GCommandManager::getInstance();
    manager->setMacroSupport(true);
    manager->addCommandWithKey("Edit", "Copy", keytest::ctrl('C'));
    manager->addCommandWithKey("Edit", "Paste", keytest::ctrl('V'));
    manager->addCommand("Tools", "Plain");
    manager->addMacro("Twice", nullptr)->addStep("Edit", "Copy");
    manager->addKeyCommand("Macro", "Twice", keytest::keyOf("Alt+T"));
    GCommandManager::storeKeyCommands();
    const std::string good = goodFile("Key Commands.xml");
    ASSERT_FALSE(good.empty());

    storedfiles::StoredFile file;
    file.name = "Key Commands";
    file.folder = userFolder;
    file.file = "Key Commands.xml";
    file.readable = [](const std::string& path) { return readsAs(path, "KeyCommands"); };
    file.read = [] { GCommandManager::restoreKeyCommands(); };
    file.write = [] { GCommandManager::storeKeyCommands(); };
    file.tellsUnreadable = true;
    storedfiles::runMutations(file, good, 7101u, 80, kOtherClasses);
    manager->setMacroSupport(false);
}

TEST_F(StoredFileMutations, WindowLayouts)
{
    UWindowManager* manager = UWindowManager::getInstance();
    open("Score", 30, 40);
    manager->newLayout();
    open("Mixer", 60, 20);
    manager->newLayout();
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());
    const std::string good = goodFile("Window Layouts.xml");
    ASSERT_FALSE(good.empty());

    storedfiles::StoredFile file;
    file.name = "Window Layouts";
    file.folder = userFolder;
    file.file = "Window Layouts.xml";
    file.readable = [](const std::string& path) { return readsAs(path, "Layouts"); };
    // The run judges the file on disk and what the person is told, not the answers.
    file.read = [] { (void)UWindowManager::loadLayouts(); };
    file.write = [] { (void)UWindowManager::saveLayouts(); };
    file.tellsUnreadable = true;
    storedfiles::runMutations(file, good, 7102u, 80, kOtherClasses);
}
