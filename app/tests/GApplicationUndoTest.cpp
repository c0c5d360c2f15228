// The application model's undo: its main action processor is the program's default and current one; an
// editor's processor becomes current and the main one comes back when it goes; Edit Undo and Redo act on
// the current processor and their menu items name its actions, enabled only when there is one.
#include "app/commands/GAction.h"
#include "app/commands/GActionProcessor.h"
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GExecutor.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuBar.h"
#include "app/model/GApplication.h"
#include "app/tests/ModelTestSupport.h"
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "edit/controllers/GEditController.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gapplicationundotest {

// Checks how the application model picks the processor that Undo and Redo work on, and how the
// Edit menu shows it. A test makes a model, runs Change executors into a processor and then reads
// the menu items or the log the changes write. Menu titles follow through posted messages, so
// deliver() has to come between a change and a look at the items. The last test leaves the
// application's own Edit menu and reads a bar of its own, which follows the editor set as the
// controller of its window.
typedef std::vector<std::string> Log;

// Writes what was done and undone into the test's log, so a test can tell which change an Undo
// reached and in which order. The log is not owned and has to outlive any processor that still
// holds a Change.
class Change : public GExecutor
{
    CM_CLASS_UNREGISTERED(Change, GExecutor)
public:
    Change(Log* log, const char* name) : log(log), name(name) { flags = kUndoable; }
    void execute() override { log->push_back("do " + name); }
    void undo() override { log->push_back("undo " + name); }
    Log* log;
    std::string name;
};

class GApplicationUndoTest : public modeltest::ModelFixture
{
protected:
    // The model in the frame window mode with its standard menus in the controller's bar.
    modeltest::ModelApp& makeWithMenus()
    {
        // The bar goes to the controller before the test makes its first change, so the titles
        // read later belong to a bar that is in use.
        modeltest::ModelApp& model = make(UController::kMdiFrame);
        UMenuBar* bar = model.createMenuBar();
        UController::getInstance()->setMenuBar(bar);
        return model;
    }
    // Looks the item up afresh at each call through app, so it needs a living application whose
    // Edit menu has been made.
    UMenuItem* editItem(int32 tag) { return app->getEditMenu()->findItemByTag(tag); }
    // Folds title and state into one text so that one comparison checks both: an enabled item
    // gives "Undo Move", a disabled one "Undo (disabled)".
    std::string shown(int32 tag)
    {
        UMenuItem* item = editItem(tag);
        return std::string(item->getTitle().text()) + (item->isEnabled() ? "" : " (disabled)");
    }
    static void deliver() { FMessenger::instance()->dispatchPosted(); }
    // A missing command gives 0, so a test that expects 1 also proves that the command is
    // registered under "Edit".
    static int32 fire(const char* name)
    {
        GCommand* command = GCommandManager::getInstance()->findCommand("Edit", name);
        return command ? command->execute(0) : 0;
    }
    void change(const char* name, GActionProcessorBase* processor = nullptr)
    {
        // The local reference ends with this method, yet undo() is called on the executor later:
        // from then on the processor's own reference keeps it alive.
        auto executor = CmRef<Change>::adopt(new Change(&log, name));
        executor->run(name, processor);
    }

    Log log;
};

} // namespace gapplicationundotest

using namespace gapplicationundotest;

TEST_F(GApplicationUndoTest, TheMainProcessorIsTheProgramsDefaultForTheRun)
{
    modeltest::ModelApp& model = make();
    GActionProcessorBase* main = model.getActionProcessor();
    ASSERT_NE(nullptr, main);
    EXPECT_TRUE(main->isTypeOf("GActionProcessor"));
    EXPECT_EQ(main, GActionProcessorBase::getDefaultProcessor());
    EXPECT_EQ(main, GActionProcessorBase::getCurrentProcessor());
    EXPECT_EQ(main, model.getMainActionProcessor());
    // Destroying the application by hand lets the test look at the default processor afterwards;
    // app is cleared so that nothing uses the dead object.
    app->destroy(1);
    app = nullptr;
    EXPECT_EQ(nullptr, GActionProcessorBase::getDefaultProcessor());
}

TEST_F(GApplicationUndoTest, UndoAndRedoNameTheActionAndAreEnabledOnlyWithOne)
{
    modeltest::ModelApp& model = makeWithMenus();
    deliver();
    EXPECT_EQ("Undo", std::string(editItem(UApplication::kUndoTag)->getTitle().text()));

    // No processor is named, so the change lands in the current one, here the model's main
    // processor.
    change("Move");
    deliver();
    EXPECT_EQ("Undo Move", shown(UApplication::kUndoTag));
    EXPECT_EQ("Redo (disabled)", shown(UApplication::kRedoTag));

    // An open group disables Undo even though "Move" can still be undone. The empty group closed
    // below adds no action of its own, as the next Undo still reaches "Move".
    model.getActionProcessor()->beginGroup(true);
    deliver();
    EXPECT_EQ("Undo (disabled)", shown(UApplication::kUndoTag)) << "while grouping";
    model.getActionProcessor()->beginGroup(false);

    EXPECT_EQ(1, fire("Undo"));
    deliver();
    EXPECT_EQ("Undo (disabled)", shown(UApplication::kUndoTag));
    EXPECT_EQ("Redo Move", shown(UApplication::kRedoTag));
    EXPECT_EQ(1, fire("Redo"));
    deliver();
    EXPECT_EQ("Undo Move", shown(UApplication::kUndoTag));
    // Undo followed by Redo runs the same executor again, hence the second "do Move" and no new
    // entry of another name.
    EXPECT_EQ((Log{"do Move", "undo Move", "do Move"}), log);

    // Choosing the item does what the command does.
    editItem(UApplication::kUndoTag)->select();
    EXPECT_EQ("undo Move", log.back());
}

TEST_F(GApplicationUndoTest, AnEditorsProcessorIsCurrentWhileItLives)
{
    modeltest::ModelApp& model = makeWithMenus();
    GActionProcessorBase* main = model.getActionProcessor();
    change("in main");
    deliver();

    auto editor = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    model.setActionProcessor(editor.get());
    EXPECT_EQ(editor.get(), GActionProcessorBase::getCurrentProcessor());
    // The switch itself only posts a notice; the menu still shows the old state until deliver()
    // runs.
    EXPECT_TRUE(FMessenger::instance()->hasPosted(&model));
    deliver();
    EXPECT_EQ("Undo (disabled)", shown(UApplication::kUndoTag)) << "the editor has nothing to undo";
    model.setActionProcessor(editor.get());
    EXPECT_FALSE(FMessenger::instance()->hasPosted(&model)) << "no change, no notice";

    // The change names no processor and still reaches the editor's one, because that is current
    // now; "in main" stays untouched beneath it.
    change("in editor");
    fire("Undo");
    EXPECT_EQ("undo in editor", log.back());

    // Drops the test's reference to the editor's processor. The model falls back to the main one
    // without being told by a call.
    editor = nullptr;
    EXPECT_EQ(main, model.getActionProcessor());
    deliver();
    EXPECT_EQ("Undo in main", shown(UApplication::kUndoTag));

    // An own main processor replaces the main one as the fallback.
    auto own = CmRef<GActionProcessor>::adopt(new GActionProcessor());
    model.setMainActionProcessor(own.get());
    EXPECT_EQ(own.get(), model.getActionProcessor());
    // Clearing the current processor falls back to the own one; clearing that one too brings back
    // the processor the model started with.
    model.setActionProcessor(nullptr);
    EXPECT_EQ(own.get(), model.getActionProcessor());
    model.setMainActionProcessor(nullptr);
    EXPECT_EQ(main, model.getActionProcessor());
}

TEST_F(GApplicationUndoTest, InSeparateWindowsAnEditorWindowsBarFollowsItsEditorsProcessor)
{
    modeltest::ModelApp& model = make(UController::kHiddenFrame);
    auto bar = CmRef<UMenuBar>::adopt(model.createMenuBar());
    auto editor = CmRef<GEditController>::adopt(new GEditController());
    GActionProcessor* processor = new GActionProcessor();
    editor->setActionProcessor(processor);
    UDocWindow* window = new UDocWindow(URect(0, 0, 200, 100), UWindow::kSizable, "Editor");
    window->setMenuBar(bar.get());
    window->setController(editor.get());
    UMenuItem* undo = nullptr;
    // Searches the window's own bar, since editItem() would find the item of the application's
    // Edit menu instead.
    for (int32 i = 0; i < bar->getMenuCount() && !undo; ++i)
        undo = bar->getMenuAt(i)->findItemByTag(UApplication::kUndoTag);
    ASSERT_NE(nullptr, undo);

    change("in editor", processor);
    deliver();
    EXPECT_STREQ("Undo in editor", undo->getTitle().text());
    EXPECT_TRUE(undo->isEnabled());
    // Goes to the current processor, not the editor's, so the window's item has to keep its title
    // after the delivery.
    change("in main");
    deliver();
    EXPECT_STREQ("Undo in editor", undo->getTitle().text()) << "the main processor's action is not the editor's";

    // Bar and controller belong to the test's references, so they are detached before the window
    // closes.
    window->setMenuBar(nullptr);
    window->setController(nullptr);
    // The override is put back right after the close because it is a static setting that later
    // tests would otherwise inherit.
    const bool override = UWindow::setCloseOverride(true);
    window->close();
    UWindow::setCloseOverride(override);
}
