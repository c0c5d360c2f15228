// The key commands as the text editors see them: a command's first binding, and a command run through the
// command chain with its key.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandKeySource.h"
#include "app/commands/GCommandManager.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmRef.h"
#include "ui/platform/input/UKeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cmdtest::ManagerScope;
using cmdtest::ScriptedHandler;

TEST(GCommandKeySource, AnswersTheFirstBindingAndRunsTheCommandThroughTheChain)
{
    // The scope object lives for the whole test, and handlers added through it join the chain of
    // the one process-wide manager.
    ManagerScope scope;
    GCommandManager* manager = ManagerScope::manager();
    manager->addCommand("Edit", "Find");
    // Registered but given no key, so that findKey can be seen to fail for a command that does
    // exist.
    manager->addCommand("Edit", "Unbound");
    const UKeyCode first('F', 'F' + UKeyCode::kCharacterBase, UKeyCode::kCtrl);
    const UKeyCode second('G', 'G' + UKeyCode::kCharacterBase, UKeyCode::kCtrl);
    ASSERT_TRUE(manager->addKeyCommand("Edit", "Find", first));
    // A second key on the same command makes the order matter: findKey has to answer Ctrl+F, which
    // was bound first, and not Ctrl+G.
    ASSERT_TRUE(manager->addKeyCommand("Edit", "Find", second));
    std::vector<std::string> log;
    auto handler = CmRef<ScriptedHandler>::adopt(new ScriptedHandler(&log, "h", 1, 1));
    scope.addHandler(handler.get());

    GCommandKeySource source;
    UKeyCode key;
    ASSERT_TRUE(source.findKey("Edit", "Find", key));
    EXPECT_TRUE(key.isEqual(first));
    EXPECT_FALSE(source.findKey("Edit", "Unbound", key));
    EXPECT_FALSE(source.findKey("Edit", "Missing", key));

    EXPECT_TRUE(source.executeKeyCommand("Edit", "Find"));
    // The checks below come after this failed run and still see Find as the last action, so the
    // unregistered command did not replace it in the handler.
    EXPECT_FALSE(source.executeKeyCommand("Edit", "Missing"));
    ASSERT_NE(nullptr, handler->lastAction.get());
    EXPECT_STREQ("Find", handler->lastAction->getName().text());
    // No key was pressed here, so the action carries the command's first binding, packed into an
    // integer, under "KeyCommand".
    EXPECT_EQ(int64(first.pack()), handler->lastAction->getInt("KeyCommand"));
}

} // namespace
