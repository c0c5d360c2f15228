// The one-path controller: its values and handler answers, the path it starts with, typed paths taken or
// refused by the existence rule against real files and folders, the dialog "browse" opens (scripted) and
// what its answer does, a path replaced or taken away, and copies.
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/controls/handlers/UPathController.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/PathDialogTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace pathcontroller_test {

using pathdialogtest::script;

// Gives each test a temporary folder with one existing file and one existing folder, and scripted
// dialogs in place of the real ones, so "browse" can be answered without a user.
class UPathControllerTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first and the scripted dialogs last; TearDown undoes the steps in
        // the opposite order.
        uctest::ControllerFixture::SetUp();
        folder.reset(new pathdialogtest::TempFolder("pathcontroller"));
        existingFile = folder->makeFile("present.txt");
        existingFolder = folder->makeFolder("present");
        dialogs.reset(new pathdialogtest::ScriptedDialogsScope());
    }
    void TearDown() override
    {
        dialogs.reset();
        folder.reset();
        uctest::ControllerFixture::TearDown();
    }

    static std::string textOf(UPathController& controller) { return controller.getTextValue()->getText().text(); }
    static std::string pathText(UPathController& controller)
    {
        return controller.getPath()->getFullPathText().text();
    }
    // Types the text as a text edit commits it.
    static void type(UPathController& controller, const std::string& text)
    {
        // The text value has the controller as its target, so setting the string is enough to make
        // the controller take or refuse the path. When it refuses, the text is set back before
        // this returns, as the tests read it right after.
        controller.getTextValue()->setString(text.c_str());
    }
    // Presses "browse" as a button does: 1 and back to 0, the target told each time.
    static void pressBrowse(UPathController& controller)
    {
        // The result is used unchecked, so the controller has to know the name "browse". Going
        // back to 0 leaves the value ready for the next press.
        UValue* browse = static_cast<UValue*>(controller.getObjectByName("browse"));
        browse->setIntValue(1);
        browse->setIntValue(0);
    }
    // The codes the path signals to its dependants from now on.
    struct PathWatch
    {
        // In the body the name means the parameter, in the destructor the member; both are the
        // same path. The member holds a reference, so the path is still there when the receiver is
        // taken off it.
        explicit PathWatch(FPath* path) : path(path), receiver(cmNew<uctest::LogReceiver>(&log)) { path->addDependent(receiver.get()); }
        ~PathWatch() { path->removeDependent(receiver.get()); }
        bool heard() const
        {
            // Looks for the entry anywhere in the log, so other signals before or after it do no
            // harm.
            for (const std::string& entry : log)
                if (entry == "update:1")
                    return true;
            return false;
        }
        CmRef<FPath> path;
        // Has to stand before the receiver: members are built in this order and destroyed in
        // reverse, so the log is there for as long as the receiver that writes to it.
        std::vector<std::string> log;
        CmRef<uctest::LogReceiver> receiver;
    };

    std::unique_ptr<pathdialogtest::TempFolder> folder;
    std::unique_ptr<pathdialogtest::ScriptedDialogsScope> dialogs;
    std::string existingFile;
    std::string existingFolder;
};

TEST_F(UPathControllerTest, ValuesAndHandlerAnswers)
{
    UPathController controller;
    struct Case
    {
        const char* name;
        int32 tag;
        const char* className;
    };
    // The names are the ones a description uses to ask for the values, the tags are how the
    // controller tells them apart when one changes.
    const Case cases[] = {{"pathString", 100, "UStringValue"}, {"browse", 101, "UValue"}};
    for (const Case& c : cases) {
        UValue* value = cmCast<UValue>(controller.getObjectByName(c.name));
        ASSERT_NE(nullptr, value) << c.name;
        EXPECT_EQ(c.tag, value->getTag()) << c.name;
        EXPECT_STREQ(c.className, value->getClassName()) << c.name;
        // The controller is also a UHandler, so the cast picks the base in which the target is
        // compared.
        EXPECT_EQ(static_cast<CmObject*>(&controller), value->getTarget()) << c.name;
    }
    EXPECT_EQ(controller.getTextValue(), controller.getObjectByName("pathString"));

    // A description built with it adds no reference: the handler is not the object.
    UHandler& handler = controller;
    const int32 count = controller.getRefCount();
    handler.retain();
    EXPECT_EQ(count, controller.getRefCount());
    handler.releaseRef();
    EXPECT_EQ(count, controller.getRefCount());
    EXPECT_EQ(nullptr, handler.asObject());

    EXPECT_STREQ("UPathController", controller.getClassName());
    EXPECT_TRUE(controller.isTypeOf("UPathController"));
    EXPECT_TRUE(controller.isTypeOf("CmObject"));
    EXPECT_FALSE(controller.isTypeOf("FController"));
    // The controller answers to its own class name, yet the record it gives out is the one of
    // CmObject. Code that goes by the record therefore sees a plain CmObject.
    EXPECT_EQ(CmObject::staticRecord(), controller.getClassRecord());
    EXPECT_EQ(0, controller.getOptions());
}

TEST_F(UPathControllerTest, TheKindFollowsThePathItStartsWith)
{
    auto filePath = CmRef<FNPath>::adopt(new FNPath(existingFile.c_str(), FPath::kFile));
    auto folderPath = CmRef<FNPath>::adopt(new FNPath(existingFolder.c_str(), FPath::kFolder));
    struct Case
    {
        const char* name;
        UPathController* controller;
        FPath* given;
        int32 kind;
        std::string text;
    };
    // A number chooses the kind and the controller makes an empty path of that kind itself; a
    // pointer hands it a path, and the kind is read from it. With neither, it is a folder
    // controller.
    UPathController none, fileKind(int32(UPathController::kFileKind)), folderKind(int32(UPathController::kFolderKind)),
        withFile(filePath.get()), withFolder(folderPath.get());
    const Case cases[] = {
        {"no path: an empty folder path", &none, nullptr, UPathController::kFolderKind, ""},
        {"file kind: an empty file path", &fileKind, nullptr, UPathController::kFileKind, ""},
        {"folder kind: an empty folder path", &folderKind, nullptr, UPathController::kFolderKind, ""},
        {"a file path", &withFile, filePath.get(), UPathController::kFileKind, existingFile},
        {"a folder path", &withFolder, folderPath.get(), UPathController::kFolderKind, existingFolder},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, c.controller->getPath()) << c.name;
        EXPECT_EQ(c.kind, c.controller->getPathKind()) << c.name;
        // The kind and the path must agree: isFolder is true exactly when the kind is the folder
        // kind.
        EXPECT_EQ(c.kind == UPathController::kFolderKind, c.controller->getPath()->isFolder()) << c.name;
        EXPECT_EQ(c.text, pathText(*c.controller)) << c.name;
        EXPECT_EQ(c.text, textOf(*c.controller)) << c.name;
        // In the first three cases the controller made the path itself, so there is no object to
        // compare with. A path that was given must be held as it is, not copied.
        if (c.given) {
            EXPECT_EQ(c.given, c.controller->getPath()) << c.name;
        }
    }
}

TEST_F(UPathControllerTest, TypedPathsAreTakenUnlessTheyMustExistAndDoNot)
{
    const std::string missingFile = folder->at("absent.txt");
    const std::string missingFolder = folder->at("absent");
    struct Case
    {
        const char* name;
        int32 kind;
        bool mustExist;
        std::string typed;
        bool taken;
    };
    // With the rule on, typing absent.txt over present.txt is refused, and both the path and the
    // text read present.txt again. With the rule off the same text is taken. The rule also asks
    // for the right kind: present.txt exists, but it is no folder and so is refused by a folder
    // controller.
    const Case cases[] = {
        {"an existing file", UPathController::kFileKind, true, existingFile, true},
        {"a missing file that must exist", UPathController::kFileKind, true, missingFile, false},
        {"a missing file that need not exist", UPathController::kFileKind, false, missingFile, true},
        {"an existing folder", UPathController::kFolderKind, true, existingFolder, true},
        {"a missing folder that must exist", UPathController::kFolderKind, true, missingFolder, false},
        {"a file where a folder must exist", UPathController::kFolderKind, true, existingFile, false},
        {"a missing folder that need not exist", UPathController::kFolderKind, false, missingFolder, true},
    };
    for (const Case& c : cases) {
        // The first case thus types the very path it starts with, and an update is still expected
        // from it.
        const std::string start = c.kind == UPathController::kFolderKind ? folder->path : existingFile;
        auto startPath = CmRef<FNPath>::adopt(new FNPath(start.c_str(), c.kind == UPathController::kFolderKind ? FPath::kFolder : FPath::kFile));
        UPathController controller(startPath.get());
        controller.setOptions(c.mustExist ? UPathController::kPathMustExist : 0);
        // Must be in place before the text is typed, as it hears only what is signalled from then
        // on.
        PathWatch watch(controller.getPath());
        type(controller, c.typed);
        const std::string expected = c.taken ? c.typed : start;
        EXPECT_EQ(expected, pathText(controller)) << c.name;
        EXPECT_EQ(expected, textOf(controller)) << c.name;
        // A typed path is written into the path object already held. Others who share that object
        // see the change, and the pointer stays the same whether the text was taken or not.
        EXPECT_EQ(startPath.get(), controller.getPath()) << c.name;
        EXPECT_EQ(c.kind == UPathController::kFolderKind, controller.getPath()->isFolder()) << c.name;
        if (c.taken) {
            EXPECT_TRUE(watch.heard()) << c.name;
        }
    }
}

TEST_F(UPathControllerTest, SetPathReplacesThePathOrTakesItAway)
{
    UPathController controller(int32(UPathController::kFolderKind));
    auto file = CmRef<FNPath>::adopt(new FNPath(existingFile.c_str(), FPath::kFile));
    // Taken before the path is handed over, so the controller's own reference shows as one more,
    // and as gone again after setPath(nullptr).
    const int32 references = file->getRefCount();
    controller.setPath(file.get());
    EXPECT_EQ(file.get(), controller.getPath());
    EXPECT_EQ(references + 1, file->getRefCount());
    // The controller began as a folder controller; the path it is given decides the kind anew.
    EXPECT_EQ(int32(UPathController::kFileKind), controller.getPathKind());
    EXPECT_EQ(existingFile, textOf(controller));

    // Null leaves no path; the kind and the text stay, typing and browsing take nothing.
    controller.setPath(nullptr);
    EXPECT_EQ(nullptr, controller.getPath());
    EXPECT_EQ(references, file->getRefCount());
    EXPECT_EQ(int32(UPathController::kFileKind), controller.getPathKind());
    EXPECT_EQ(existingFile, textOf(controller));
    type(controller, existingFolder);
    EXPECT_EQ(nullptr, controller.getPath());
    // An answer is ready, so a dialog that opened would have something to deliver. None may open,
    // because there is no path to write the answer into.
    script().answer = existingFile;
    pressBrowse(controller);
    EXPECT_TRUE(script().called.empty());
    EXPECT_EQ(nullptr, controller.getPath());

    // A path that must exist and does not is still the caller's to set.
    controller.setOptions(UPathController::kPathMustExist);
    // The existence rule guards what is typed or chosen, not what the program sets: the missing
    // folder is shown as it is, and the kind turns back to folder.
    auto missing = CmRef<FNPath>::adopt(new FNPath(folder->at("absent").c_str(), FPath::kFolder));
    controller.setPath(missing.get());
    EXPECT_EQ(folder->at("absent"), pathText(controller));
    EXPECT_EQ(folder->at("absent"), textOf(controller));
    EXPECT_EQ(int32(UPathController::kFolderKind), controller.getPathKind());
}

TEST_F(UPathControllerTest, BrowseRunsTheDialogOfTheKindAndTakesItsAnswer)
{
    const std::string missingFile = folder->at("absent.txt");
    struct Case
    {
        const char* name;
        int32 kind;
        bool mustExist;
        std::string answer; // empty: cancelled
        const char* dialog;
        bool taken;
    };
    // The kind picks the dialog, and the existence rule is applied to its answer too. With the
    // rule on, the file dialog opens and answers absent.txt, but path and text stay empty; a
    // cancelled dialog ends the same way.
    const Case cases[] = {
        {"a file", UPathController::kFileKind, false, existingFile, "open", true},
        {"a folder", UPathController::kFolderKind, false, existingFolder, "folder", true},
        {"a missing file that need not exist", UPathController::kFileKind, false, missingFile, "open", true},
        {"a missing file that must exist", UPathController::kFileKind, true, missingFile, "open", false},
        {"cancelled", UPathController::kFileKind, false, "", "open", false},
    };
    for (const Case& c : cases) {
        UPathController controller(c.kind);
        controller.setOptions(c.mustExist ? UPathController::kPathMustExist : 0);
        // Each controller starts with an empty path of its kind, so an answer that is not taken
        // leaves "" behind. The pointer is kept to show that a chosen path is written into the
        // same object.
        FPath* before = controller.getPath();
        PathWatch watch(before);
        // A fresh script forgets the dialogs of the case before; it has to come before the answer
        // is set, or it would wipe it.
        script() = pathdialogtest::DialogScript();
        script().answer = c.answer;
        pressBrowse(controller);
        // One dialog for the whole press: the change to 1 opens it, the change back to 0 must not
        // open another.
        EXPECT_EQ(std::vector<std::string>{c.dialog}, script().called) << c.name;
        const std::string expected = c.taken ? c.answer : "";
        EXPECT_EQ(expected, pathText(controller)) << c.name;
        EXPECT_EQ(expected, textOf(controller)) << c.name;
        EXPECT_EQ(before, controller.getPath()) << c.name;
        if (c.taken) {
            EXPECT_TRUE(watch.heard()) << c.name;
        }
    }
}

TEST_F(UPathControllerTest, TheDialogBelongsToTheWindowOfTheController)
{
    // A message-only window is never shown, but it has a real handle that can be recognised as the
    // owner of the dialog.
    HWND native = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, native);
    auto paths = CmRef<UPathController>::adopt(new UPathController(int32(UPathController::kFileKind)));
    auto window = cmNew<UWindow>();
    window->setWindowHandle(native);
    // The controller is never told the handle. It has to find the window it controls among those
    // of the desktop, which is why the window is also added to a plane.
    window->setController(paths.get());
    UWindowPlane* plane = controller()->getDesktop()->getPlane(UDesktop::kDocumentPlane);
    plane->addView(window.get());

    pressBrowse(*paths);
    // Stops the test when no dialog was opened, since the next line reads the first owner.
    ASSERT_EQ(1u, script().owners.size());
    EXPECT_EQ(native, script().owners[0]);

    // Undone before the native window is destroyed, so that the UWindow neither stays on the
    // desktop nor keeps a handle that has become invalid.
    plane->removeView(window.get());
    window->setController(nullptr);
    window->setWindowHandle(nullptr);
    DestroyWindow(native);
}

TEST_F(UPathControllerTest, ACopyHasValuesOfItsOwnOverTheSamePath)
{
    auto original = CmRef<UPathController>::adopt(new UPathController(int32(UPathController::kFileKind)));
    // Set before cloning, so that the copy can be seen to take over the rule as well as the path
    // and the kind.
    original->setOptions(UPathController::kPathMustExist);
    type(*original, existingFile);
    auto copy = CmRef<UPathController>::adopt(static_cast<UPathController*>(original->clone()));
    ASSERT_NE(nullptr, copy.get());
    EXPECT_STREQ("UPathController", copy->getClassName());
    EXPECT_EQ(original->getPath(), copy->getPath());
    EXPECT_EQ(original->getPathKind(), copy->getPathKind());
    EXPECT_EQ(original->getOptions(), copy->getOptions());
    ASSERT_NE(nullptr, copy->getTextValue());
    // The path is shared, the values are not: with a common text value, only one of the two
    // controllers could be its target.
    EXPECT_NE(original->getTextValue(), copy->getTextValue());
    EXPECT_EQ(copy->getTextValue(), copy->getObjectByName("pathString"));
    for (const char* name : {"pathString", "browse"}) {
        EXPECT_EQ(static_cast<CmObject*>(copy.get()), static_cast<UValue*>(copy->getObjectByName(name))->getTarget()) << name;
    }

    // The copy holds the path on its own and acts when the original is gone.
    CmRef<FPath> shared(copy->getPath());
    // Drops the only reference the test has to the original. The copy must then live on its own
    // path reference and its own values.
    original = nullptr;
    // The copied rule is at work: absent.txt does not exist, so the path stays at present.txt.
    type(*copy, folder->at("absent.txt"));
    EXPECT_EQ(existingFile, pathText(*copy));
    const std::string other = folder->makeFile("other.txt");
    type(*copy, other);
    // Read through the separate reference, which proves that the copy wrote into the shared path
    // and did not put a new one in its place.
    EXPECT_EQ(other, shared->getFullPathText().text());
}

TEST_F(UPathControllerTest, AValueThatOutlivesTheControllerTellsNobody)
{
    CmRef<UStringValue> text;
    CmRef<UValue> browse;
    {
        UPathController controller(int32(UPathController::kFileKind));
        // The references keep both values alive beyond the inner block, at whose end the
        // controller is destroyed.
        text = controller.getTextValue();
        browse = static_cast<UValue*>(controller.getObjectByName("browse"));
    }
    // The controller has to clear the target of its values as it goes. Otherwise the two changes
    // below would call into an object that no longer exists.
    EXPECT_EQ(nullptr, text->getTarget());
    EXPECT_EQ(nullptr, browse->getTarget());
    text->setString(existingFile.c_str());
    browse->setIntValue(1);
    EXPECT_TRUE(script().called.empty());
}

} // namespace pathcontroller_test
