// The path list controller: its values and handler answers, the list it is given shown as texts, the paths
// it holds, a folder added through the scripted folder dialog (once), the selected entry removed from the
// texts and the list alike, and copies.
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UPathListController.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/PathDialogTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pathlistcontroller_test {

using pathdialogtest::script;

// The caller's list of objects: holds one reference per item, answers items by position.
class ObjectList : public CmObject, public FObjectListInterface
{
    CM_CLASS_UNREGISTERED (ObjectList, CmObject)
public:
    // The array takes a reference to each item added and gives it back when the item is removed,
    // so a caller may drop its own right after addItem.
    ObjectList() { items.setOwnership(CmContainer::kSharesElements); }
    ~ObjectList() { items.removeAll(); }

    // Both bases bring these three methods. Sending them all to CmObject gives the object one
    // reference count, whichever base it is reached through.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override { return CmObject::queryInterface(iid, obj); }
    uint32 CM_COMCALL addRef() override { return CmObject::addRef(); }
    uint32 CM_COMCALL release() override { return CmObject::release(); }

    int32 CM_COMCALL getCount() override { return items.getCount(); }
    FInterface* CM_COMCALL getAt(int32 index) override
    {
        // A position outside the list gives null. The item is returned without a reference added
        // for the caller.
        return index >= 0 && index < items.getCount() ? items.at(index) : nullptr;
    }
    void CM_COMCALL addItem(FInterface* item) override
    {
        // An item that is not a CmObject is left out silently, and the count does not change.
        if (CmObject* object = cmCastInterface<CmObject>(item))
            items.add(object);
    }
    void CM_COMCALL removeItem(FInterface* item) override
    {
        for (int32 i = 0; i < items.getCount(); ++i)
            if (items.at(i) == cmCastInterface<CmObject>(item)) {
                // Removes the first match only and leaves at once, as the positions after it have
                // moved down by one.
                items.removeAt(i);
                return;
            }
    }

    void addPath(const std::string& text)
    {
        auto path = CmRef<FNPath>::adopt(new FNPath(text.c_str(), FPath::kFolder));
        addItem(path.get());
    }
    std::vector<std::string> texts()
    {
        std::vector<std::string> out;
        for (int32 i = 0; i < getCount(); ++i) {
            FPath* path = cmCastInterface<FPath>(getAt(i));
            // Entries that are no paths get a text of their own, so the result has one text for
            // each position of the list.
            out.push_back(path ? path->getFullPathText().text() : "(not a path)");
        }
        return out;
    }

private:
    CmArray items;
};

// Gives each test a temporary folder for real paths and scripted dialogs to answer "addPath". Most
// lists here hold invented paths, which is enough where nothing has to exist on disk.
class UPathListControllerTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        folder.reset(new pathdialogtest::TempFolder("pathlist"));
        dialogs.reset(new pathdialogtest::ScriptedDialogsScope());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, the base fixture last.
        dialogs.reset();
        folder.reset();
        uctest::ControllerFixture::TearDown();
    }

    static std::vector<std::string> shown(UPathListController& controller)
    {
        std::vector<std::string> out;
        UStringListValue* texts = controller.getPathListValue();
        for (int32 i = 0; i < texts->getCount(); ++i)
            out.push_back(texts->getStringAt(i));
        return out;
    }
    // Presses a button value: 1 and back to 0, the target told each time.
    static void press(UPathListController& controller, const char* name)
    {
        // The name must be one the controller knows, as the result is used unchecked. The
        // controller acts on the change to 1.
        UValue* value = static_cast<UValue*>(controller.getObjectByName(name));
        value->setIntValue(1);
        value->setIntValue(0);
    }
    CmRef<ObjectList> listOf(const std::vector<std::string>& paths)
    {
        auto list = cmNew<ObjectList>();
        for (const std::string& path : paths)
            list->addPath(path);
        return list;
    }

    std::unique_ptr<pathdialogtest::TempFolder> folder;
    std::unique_ptr<pathdialogtest::ScriptedDialogsScope> dialogs;
};

TEST_F(UPathListControllerTest, ValuesAndHandlerAnswers)
{
    auto controller = cmNew<UPathListController>();
    struct Case
    {
        const char* name;
        int32 tag;
        const char* className;
    };
    // The tags start at 0, so a tag of 0 is a real value here and not a sign of none.
    const Case cases[] = {{"addPath", 0, "UValue"}, {"removePath", 1, "UValue"}, {"pathList", 2, "UStringListValue"}};
    for (const Case& c : cases) {
        UValue* value = cmCast<UValue>(controller->getObjectByName(c.name));
        ASSERT_NE(nullptr, value) << c.name;
        EXPECT_EQ(c.tag, value->getTag()) << c.name;
        EXPECT_STREQ(c.className, value->getClassName()) << c.name;
        EXPECT_EQ(static_cast<CmObject*>(controller.get()), value->getTarget()) << c.name;
    }
    EXPECT_EQ(controller->getPathListValue(), controller->getObjectByName("pathList"));
    // A new controller has no list until it is given one; its text list exists from the start all
    // the same.
    EXPECT_EQ(nullptr, controller->getPathList());
    EXPECT_STREQ("UPathListController", controller->getClassName());
    for (const char* type : {"UPathListController", "FController", "CmObject"}) {
        EXPECT_TRUE(controller->isTypeOf(type)) << type;
    }
    EXPECT_EQ(CmObject::staticRecord(), controller->getClassRecord());
}

TEST_F(UPathListControllerTest, TheListIsShownAsTheTextsOfItsPaths)
{
    auto controller = cmNew<UPathListController>();
    std::vector<std::string> log;
    auto watcher = cmNew<uctest::LogReceiver>(&log);
    controller->getPathListValue()->addDependent(watcher.get());

    auto first = listOf({"C:\\Samples\\Drums", "C:\\Samples\\Keys"});
    // An item that is not a path is still shown, as an empty text. Texts and items so keep the
    // same positions, which matters when an entry is later removed by its index.
    auto notAPath = cmNew<UStringValue>("text");
    first->addItem(static_cast<CmObject*>(notAPath.get()));
    const int32 references = first->getRefCount();
    controller->setPathList(first.get());
    // Signals of the text list are posted, not sent at once, so they have to be delivered before
    // the log is read. Three texts were entered, yet the watcher hears a single update.
    UController::deliverPosted();
    EXPECT_EQ((std::vector<std::string>{"C:\\Samples\\Drums", "C:\\Samples\\Keys", ""}), shown(*controller));
    EXPECT_EQ(first.get(), controller->getPathList());
    EXPECT_EQ(references + 1, first->getRefCount());
    EXPECT_EQ(std::vector<std::string>{"update:1"}, log);

    // The list already held changes nothing, not even texts put in by hand.
    controller->getPathListValue()->addString("by hand");
    // Setting the same list again is not a way to refresh the texts: the three texts and the one
    // added by hand make 4, and no second reference is taken.
    controller->setPathList(first.get());
    EXPECT_EQ(4u, shown(*controller).size());
    EXPECT_EQ(references + 1, first->getRefCount());

    // Another list takes the place of the first, which is given back; none empties the texts.
    auto second = listOf({"D:\\Loops"});
    controller->setPathList(second.get());
    EXPECT_EQ(std::vector<std::string>{"D:\\Loops"}, shown(*controller));
    EXPECT_EQ(references, first->getRefCount());
    controller->setPathList(nullptr);
    EXPECT_TRUE(shown(*controller).empty());
    EXPECT_EQ(nullptr, controller->getPathList());
    // Texts whose signals an owner switched off keep them off: the change is told once they are on.
    UController::deliverPosted();
    controller->getPathListValue()->enableSignals(false);
    log.clear();
    controller->setPathList(first.get());
    UController::deliverPosted();
    EXPECT_FALSE(controller->getPathListValue()->areSignalsEnabled());
    EXPECT_TRUE(log.empty());
    // Two paths and the empty text of the item that is no path: the texts are filled even though
    // nobody is told.
    EXPECT_EQ(2u + 1u, shown(*controller).size());
    // The watcher is destroyed before the controller, being declared later, so it must be taken
    // off the value first.
    controller->getPathListValue()->removeDependent(watcher.get());
}

TEST_F(UPathListControllerTest, ContainsPathComparesThePathsOfTheList)
{
    auto controller = cmNew<UPathListController>();
    struct Case
    {
        const char* name;
        const char* path;
        bool withList;
        bool contained;
    };
    const Case cases[] = {
        {"a path of the list", "C:\\Samples\\Keys", true, true},
        {"another path", "C:\\Samples\\Bass", true, false},
        {"no list", "C:\\Samples\\Keys", false, false},
    };
    auto list = listOf({"C:\\Samples\\Drums", "C:\\Samples\\Keys"});
    // This text equals the path of the second case, which must still not be found: only items that
    // are paths count.
    list->addItem(static_cast<CmObject*>(cmNew<UStringValue>("C:\\Samples\\Bass").get()));
    for (const Case& c : cases) {
        controller->setPathList(c.withList ? list.get() : nullptr);
        // A new object each time, so a match can only come from comparing the paths and not the
        // pointers.
        auto path = CmRef<FNPath>::adopt(new FNPath(c.path, FPath::kFolder));
        EXPECT_EQ(c.contained, controller->containsPath(path.get())) << c.name;
    }
    EXPECT_FALSE(controller->containsPath(nullptr));
}

TEST_F(UPathListControllerTest, AddPathAppendsAChosenFolderOnce)
{
    auto controller = cmNew<UPathListController>();
    const std::string drums = folder->makeFolder("Drums");
    const std::string keys = folder->makeFolder("Keys");
    auto list = listOf({drums});
    controller->setPathList(list.get());

    struct Step
    {
        const char* name;
        std::string answer; // empty: cancelled
        std::vector<std::string> expected;
    };
    // The steps build on each other, with one controller and one list. The first makes Drums into
    // Drums and Keys; choosing Drums again, cancelling, or answering with a folder that does not
    // exist must each leave those two as they are.
    const Step steps[] = {
        {"a new folder", keys, {drums, keys}},
        {"a folder the list holds", drums, {drums, keys}},
        {"cancelled", "", {drums, keys}},
        {"a folder that does not exist", folder->at("absent"), {drums, keys}},
    };
    for (const Step& step : steps) {
        // Clears the calls of the step before, so that each step has to show exactly one folder
        // dialog of its own, even when nothing is added in the end.
        script() = pathdialogtest::DialogScript();
        script().answer = step.answer;
        press(*controller, "addPath");
        EXPECT_EQ(std::vector<std::string>{"folder"}, script().called) << step.name;
        EXPECT_EQ(step.expected, list->texts()) << step.name;
        // The texts and the list must match entry for entry after each step, not just in number.
        EXPECT_EQ(step.expected, shown(*controller)) << step.name;
    }

    // Without a list only the texts take the folder.
    auto bare = cmNew<UPathListController>();
    script().answer = keys;
    press(*bare, "addPath");
    EXPECT_EQ(std::vector<std::string>{keys}, shown(*bare));
}

TEST_F(UPathListControllerTest, RemovePathRemovesTheSelectedEntryFromTextsAndList)
{
    auto controller = cmNew<UPathListController>();
    auto list = listOf({"C:\\A", "C:\\B", "C:\\C", "C:\\D"});
    controller->setPathList(list.get());
    // Index 2 selects the third entry, C:\C. It is not the last one, so C:\D has to move up in
    // both the texts and the list.
    controller->getPathListValue()->setValue(2);
    press(*controller, "removePath");
    const std::vector<std::string> left = {"C:\\A", "C:\\B", "C:\\D"};
    EXPECT_EQ(left, shown(*controller));
    EXPECT_EQ(left, list->texts());

    // An empty list has no selected entry: nothing goes.
    auto empty = listOf({});
    controller->setPathList(empty.get());
    press(*controller, "removePath");
    EXPECT_TRUE(shown(*controller).empty());

    // Without a list only the texts lose the entry.
    auto bare = cmNew<UPathListController>();
    bare->getPathListValue()->addString("C:\\A");
    bare->getPathListValue()->addString("C:\\B");
    // Index 0 selects C:\A, so C:\B is what remains.
    bare->getPathListValue()->setValue(0);
    press(*bare, "removePath");
    EXPECT_EQ(std::vector<std::string>{"C:\\B"}, shown(*bare));
}

TEST_F(UPathListControllerTest, ACopyHasValuesOfItsOwnOverTheSameList)
{
    auto original = cmNew<UPathListController>();
    auto list = listOf({"C:\\A", "C:\\B"});
    original->setPathList(list.get());
    // Counts the reference of the test and that of the original; the copy must add one of its own.
    const int32 references = list->getRefCount();
    auto copy = CmRef<UPathListController>::adopt(static_cast<UPathListController*>(original->clone()));
    ASSERT_NE(nullptr, copy.get());
    EXPECT_EQ(list.get(), copy->getPathList());
    EXPECT_EQ(references + 1, list->getRefCount());
    EXPECT_NE(original->getPathListValue(), copy->getPathListValue());
    EXPECT_EQ(copy->getPathListValue(), copy->getObjectByName("pathList"));
    for (const char* name : {"addPath", "removePath", "pathList"}) {
        // The values of the copy have to report to the copy. If they kept the original as target,
        // a press would reach the wrong controller.
        EXPECT_EQ(static_cast<CmObject*>(copy.get()), static_cast<UValue*>(copy->getObjectByName(name))->getTarget()) << name;
    }

    // The copy acts on the list when the original is gone.
    original = nullptr;
    // The original has given its reference back and the copy still has its own, so the count is
    // again what it was before cloning.
    EXPECT_EQ(references, list->getRefCount());
    copy->getPathListValue()->setValue(0);
    press(*copy, "removePath");
    EXPECT_EQ(std::vector<std::string>{"C:\\B"}, list->texts());
    copy = nullptr;
    // With both controllers gone, the reference of the test is the only one left.
    EXPECT_EQ(references - 1, list->getRefCount());
}

TEST_F(UPathListControllerTest, AValueThatOutlivesTheControllerTellsNobody)
{
    auto controller = cmNew<UPathListController>();
    // Holds the value on its own, so that it survives the controller released on the next line.
    CmRef<UValue> add(static_cast<UValue*>(controller->getObjectByName("addPath")));
    controller = nullptr;
    EXPECT_EQ(nullptr, add->getTarget());
    // The answer is an existing folder, so a controller still listening would open the dialog and
    // leave its call in the script.
    script().answer = folder->path;
    add->setIntValue(1);
    EXPECT_TRUE(script().called.empty());
}

} // namespace pathlistcontroller_test
