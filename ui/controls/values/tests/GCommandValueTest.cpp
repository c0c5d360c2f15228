// The command value: a control's on state fires the bound command through the dispatch chain, every
// time it is set on; a value for an unregistered command only changes; the value holds its command, so
// that one the manager removes stays valid and fires nothing.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandManager.h"
#include "app/tests/CommandTestSupport.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "ui/controls/values/GCommandValue.h"
#include "ui/controls/values/UValueList.h"
#include "ui/controls/tests/ValueTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using cmdtest::ManagerScope;
using cmdtest::ScriptedHandler;
using valuetest::Watcher;

namespace {

typedef std::vector<std::string> Log;

// Members are built in the order they are declared, so the scope exists before anything is
// registered and the log exists before the handler that receives its address. Moving the handler
// above the log would hand it a member that is not yet constructed.
class GCommandValueTest : public ::testing::Test
{
protected:
    // The command pointer is kept without taking a reference. Tests that compare counts therefore
    // read the current count first and check differences against it.
    void SetUp() override
    {
        scope.addHandler(&handler);
        command = ManagerScope::manager()->addCommand("Transport", "Start");
    }
    ManagerScope scope;
    Log log;
    ScriptedHandler handler{&log, "H", 1};
    GCommand* command = nullptr;
};

} // namespace

TEST_F(GCommandValueTest, SettingItOnFiresTheCommandEachTime)
{
    auto value = CmRef<GCommandValue>::adopt(new GCommandValue("Transport", "Start"));
    EXPECT_EQ(value->getCommand(), command);
    EXPECT_EQ(value->getTag(), 0);
    // The ownership flag is expected right after construction. It goes with the reference that the
    // value takes on its command, which the copy test below counts.
    EXPECT_EQ(value->getFlags(), 0x201u | UValue::kOwnsTarget);
    UValueInterface* face = value.get(); // as a control sets it
    face->setIntValue(1);
    EXPECT_EQ(value->getValue(), 1);
    // The value is already 1, so nothing changes here, yet a second entry must appear in the log.
    // Firing depends on the set to on and not on a change of value.
    face->setIntValue(1);
    EXPECT_EQ(log, (Log{"H:Interpret Transport/Start", "H:Interpret Transport/Start"}));
    // Switching off is not an execution, so the log stays at its two entries.
    face->setIntValue(0);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(GCommandValueTest, WithoutARegisteredCommandItOnlyChanges)
{
    auto value = CmRef<GCommandValue>::adopt(new GCommandValue("Transport", "Missing"));
    EXPECT_EQ(value->getTarget(), nullptr);
    EXPECT_EQ(value->getCommand(), nullptr);
    // The watcher is attached after construction and so sees the coming set alone. One delivered
    // change shows that the value works as a plain switch when it has no target.
    Watcher watcher(value);
    static_cast<UValueInterface*>(value.get())->setIntValue(1);
    EXPECT_EQ(watcher.delivered(), 1);
    EXPECT_TRUE(log.empty());
    // The cast selects the constructor that takes a command. A null command is accepted and leaves
    // the value without a target.
    auto none = CmRef<GCommandValue>::adopt(new GCommandValue(static_cast<GCommand*>(nullptr)));
    EXPECT_EQ(none->getTarget(), nullptr);
}

TEST_F(GCommandValueTest, TheValueAndItsCopiesHoldTheCommand)
{
    // The count is read and not assumed, because the manager already holds the command by now.
    const int32 references = command->getRefCount();
    {
        auto value = CmRef<GCommandValue>::adopt(new GCommandValue(command));
        EXPECT_EQ(value->getCommand(), command);
        EXPECT_EQ(command->getRefCount(), references + 1);
        // The clone arrives with a reference that the CmRef adopts. The copy takes a reference of
        // its own on the command, so the count goes from one above the start to two above it.
        auto copy = CmRef<CmObject>::adopt(value->clone());
        ASSERT_NE(cmCast<GCommandValue>(copy), nullptr);
        EXPECT_EQ(cmCast<GCommandValue>(copy)->getCommand(), command);
        EXPECT_EQ(command->getRefCount(), references + 2);
    }
    // Both the value and its copy end with the block, and each must give back its reference. A
    // count above the start would mean a leaked command.
    EXPECT_EQ(command->getRefCount(), references);
    // A target that is not a command is no command.
    auto other = CmRef<GCommandValue>::adopt(new GCommandValue());
    other->setTarget(&handler, 0, false);
    EXPECT_EQ(other->getCommand(), nullptr);
}

TEST_F(GCommandValueTest, AValueListAddsCommandValuesHoldingTheirCommand)
{
    const int32 references = command->getRefCount();
    {
        UValueList list;
        GCommandValue* start = list.addCommandValue("Transport", "Start", "start");
        GCommandValue* missing = list.addCommandValue("Transport", "Missing", "missing");
        ASSERT_NE(nullptr, start);
        EXPECT_EQ(start, list.getObjectByName("start"));
        EXPECT_EQ(command, start->getCommand());
        EXPECT_EQ(0, start->getTag());
        EXPECT_EQ(references + 1, command->getRefCount()) << "the list's value holds the command";
        EXPECT_EQ(nullptr, missing->getTarget());
        EXPECT_EQ(missing, list.getObjectByName("missing"));

        // Setting by name through the list has to reach the target as a control's set does, hence
        // one entry in the log.
        list.setIntValueAndUpdateTarget("start", 1);
        EXPECT_EQ(log, (Log{"H:Interpret Transport/Start"}));
        // The value without a command still takes the 1, while the log stays at one entry.
        list.setIntValueAndUpdateTarget("missing", 1);
        EXPECT_EQ(1, missing->getValue());
        EXPECT_EQ(1u, log.size());

        // The manager drops the command: the value's reference keeps it.
        ManagerScope::manager()->removeCategory("Transport");
        // Comparing the pointer is valid because the value's reference keeps the command alive
        // after its category is gone.
        EXPECT_EQ(command, start->getCommand());
        // With a starting count of 1, the value raises it to 2 and the removal brings it back to
        // 1. The remaining reference may end with the list, so the command must not be used after
        // this block.
        EXPECT_EQ(references, command->getRefCount()) << "the category's reference gone, the value's kept";
    }
}

TEST_F(GCommandValueTest, ItsClassRecordMakesValuesWithoutCommand)
{
    // The registry creates by class name and returns a plain object, so the type is checked by
    // name and by cast before the target is read.
    auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("GCommandValue"));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isTypeOf("UValue"));
    EXPECT_TRUE(made->isTypeOf("GCommandValue"));
    EXPECT_EQ(cmCast<GCommandValue>(made)->getTarget(), nullptr);
}
