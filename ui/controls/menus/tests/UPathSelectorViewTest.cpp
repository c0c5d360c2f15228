// Path fields: where the path comes from, the label, field and button laid out by the scheme's metrics,
// typed paths taken or refused by the existence rule, the dialog each style opens (scripted system
// dialogs) and what its answer does, the enabled state and copies.
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/controls/menus/UPathSelectorView.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/PathDialogTestSupport.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UFileSelector.h"
#include "ui/platform/dialogs/UFileSelectorSystem.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace pathselector_test {

using pathdialogtest::script;
using pathdialogtest::DialogScript;

// Builds path fields of a known size in the base fixture's window, against an installed scheme and
// with scripted dialogs in place of the system's. The tests change a value or press the browse
// button through the helpers, then compare the view's path with its value's text. A text or
// enabled state set directly on a value reaches the view once UController::deliverPosted() has
// run, so the checks come after that call. The temporary file made for each test serves the
// existence rule.
class UPathSelectorViewTest : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        dialogs.reset(new pathdialogtest::ScriptedDialogsScope());
        char folder[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, folder);
        tempFolder = folder;
        // GetTempPathA() ends its result with a backslash, so the name is appended without a
        // separator. The process id keeps two test processes running at once from deleting each
        // other's file.
        existingFile = tempFolder + "pathselector" + std::to_string(GetCurrentProcessId()) + ".txt";
        if (FILE* made = fopen(existingFile.c_str(), "w"))
            fclose(made);
    }
    void TearDown() override
    {
        // Undoes SetUp() in reverse order, with the base fixture last; clearing the current scheme
        // keeps it from carrying over into the next test.
        dialogs.reset();
        DeleteFileA(existingFile.c_str());
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }

    // The width of 300 is what the layout test expects as the right edge. Passing null for label
    // or button gives a view without that child.
    UPathSelectorView* makeView(int32 style, UValue* value, FPath* path = nullptr, const char* label = "Path",
                                const char* button = "Browse...")
    {
        return place(new UPathSelectorView(URect(0, 0, 300, 60), style, path, label, button, value));
    }
    static std::string textOf(UValue* value)
    {
        // The text is copied into the returned string, because the local CmCString ends with this
        // call.
        CmCString text;
        value->toString(text);
        return text.text();
    }
    static std::string pathText(UPathSelectorView* view) { return view->getPath()->getFullPathText().text(); }
    // Presses the browse button as the button does: its value goes to 1 and back.
    static void pressBrowse(UPathSelectorView* view)
    {
        // Needs a view made with a button caption, since getBrowseButton() is null otherwise.
        // Callers check the dialog's answer right afterwards without deliverPosted(), so the
        // dialog has to run within these two calls.
        UValue* pressed = view->getBrowseButton()->getValueObject();
        pressed->setIntValue(1);
        pressed->setIntValue(0);
    }

    CmRef<UScheme> scheme;
    std::unique_ptr<pathdialogtest::ScriptedDialogsScope> dialogs;
    std::string tempFolder;
    std::string existingFile;
};

TEST_F(UPathSelectorViewTest, ThePathComesFromTheValueElseFromTheArgument)
{
    auto argument = CmRef<FNPath>::adopt(new FNPath("C:\\given\\file.txt", FPath::kFile));
    struct Case
    {
        const char* name;
        // Null and "" are different cases: "" still creates a value, and that value wins over the
        // path argument. The second row therefore expects an empty path although a file path is
        // passed too.
        const char* valueText; // null: no value
        bool withPath;
        std::string expected;
        // A path built by the view takes its type from the style, here a folder. The argument
        // keeps its own type, so the third row stays a file in spite of kDirsOnly.
        bool folder;
    };
    const Case cases[] = {
        {"a value with a folder", "C:\\Music\\Banks", false, "C:\\Music\\Banks", true},
        {"a value with an empty text, a path given", "", true, "", true},
        {"no value: the path argument", nullptr, true, "C:\\given\\file.txt", false},
        {"neither: an empty path", nullptr, false, "", true},
    };
    for (const Case& c : cases) {
        CmRef<UStringValue> value;
        if (c.valueText)
            value = CmRef<UStringValue>::adopt(new UStringValue(c.valueText));
        UPathSelectorView* view = makeView(UPathSelectorView::kDirsOnly, value.get(), c.withPath ? argument.get() : nullptr);
        EXPECT_EQ(c.expected, pathText(view)) << c.name;
        EXPECT_EQ(c.folder, view->getPath()->isFolder()) << c.name;
        EXPECT_EQ(!c.expected.empty(), view->hasPath()) << c.name;
        // Holds for the rows without a value too: the view then has a value of its own, filled
        // with the path's text.
        EXPECT_EQ(c.expected, textOf(view->getValue())) << c.name;
        if (c.valueText) {
            EXPECT_EQ(value.get(), view->getValue()) << c.name;
        }
        // Compares identity, not text: without a value the view uses the very object it was given.
        // With both given, as in the second row, it must hold another one.
        EXPECT_EQ(!c.valueText && c.withPath, view->getPath() == argument.get()) << c.name;
        // Taking the view out of the window leaves a reference to drop, hence the release() after
        // it.
        window->removeView(view);
        view->release();
    }
}

TEST_F(UPathSelectorViewTest, LabelFieldAndButtonStandByTheSchemesMetrics)
{
    const int32 m0 = scheme->getMetric(UScheme::kMetricMargin);
    const int32 m1 = scheme->getMetric(UScheme::kMetricButtonHeight);
    const int32 m3 = scheme->getMetric(UScheme::kMetricDataFieldHeight);
    // The cast gives both entries one type, which the braced list needs for its element type to be
    // deduced.
    for (int32 style : {UPathSelectorView::kDirsOnly | UPathSelectorView::kLabelTop, int32(UPathSelectorView::kDirsOnly)}) {
        UPathSelectorView* view = makeView(style, nullptr);
        ASSERT_EQ(3, view->countChildren());
        // The child order is fixed as label, button, field, and the indexes below rely on it.
        const URect label = view->getChild(0)->getFrame();
        const URect button = view->getChild(1)->getFrame();
        UView* field = view->getChild(2);
        ASSERT_TRUE(field->isTypeOf("UTextEdit"));
        EXPECT_EQ(view->getBrowseButton(), view->getChild(1));
        EXPECT_EQ(300, button.right) << style;
        EXPECT_EQ(UView::kAttachRight, view->getChild(1)->getAttach()) << style;
        EXPECT_EQ(UView::kAttachLeft | UView::kAttachRight, field->getAttach()) << style;
        EXPECT_EQ(button.left - m0, field->getFrame().right) << style;
        // With the label on top, the row starts half a margin below it: a label ending at 16 and a
        // margin of 8 give 16 + 4 = 20. Beside the label, the row starts at 0.
        const int32 top = (style & UPathSelectorView::kLabelTop) ? label.bottom + m0 / 2 : 0;
        EXPECT_EQ(top, button.top) << style;
        // A taller button has the field centred against it: heights of 24 and 20 move the field
        // down by 2. If the button is not taller, the offset stays 0 instead of going negative.
        EXPECT_EQ(top + (m1 > m3 ? (m1 - m3) / 2 : 0), field->getFrame().top) << style;
        EXPECT_EQ(m3, field->getFrame().getHeight()) << style;
        EXPECT_EQ((style & UPathSelectorView::kLabelTop) ? 0 : label.right + m0, field->getFrame().left) << style;
        UTextEdit* edit = static_cast<UTextEdit*>(field);
        EXPECT_EQ(UTextDisplay::kBorder | UTextDisplay::kFitString, edit->getStyle()) << style;
        EXPECT_EQ(UTextDisplay::kAlignLeft, edit->getAlignment()) << style;
        // Field and view share one value object, so typed text reaches the view without being
        // copied across.
        EXPECT_EQ(view->getValue(), edit->getValueObject()) << style;
        window->removeView(view);
        view->release();
    }
    // Without label and button the field fills the width; "hide-inactive" reaches the field.
    UPathSelectorView* bare = makeView(UPathSelectorView::kHideInactive, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(1, bare->countChildren());
    // The field keeps the scheme's height and does not stretch to the view's 60.
    EXPECT_EQ(URect(0, 0, 300, m3), bare->getChild(0)->getFrame());
    EXPECT_EQ(UTextDisplay::kBorder | UTextDisplay::kFitString | UTextDisplay::kHideInactive,
              static_cast<UTextEdit*>(bare->getChild(0))->getStyle());
    EXPECT_EQ(nullptr, bare->getBrowseButton());
}

TEST_F(UPathSelectorViewTest, ATypedPathThatMustExistAndDoesNotIsRefused)
{
    auto value = CmRef<UStringValue>::adopt(new UStringValue(existingFile.c_str()));
    const int32 style = UPathSelectorView::kFilesOnly | UPathSelectorView::kPathMustExist;
    UPathSelectorView* view = makeView(style, value.get());
    ASSERT_EQ(existingFile, pathText(view));

    // The new text is in the value at once; the refusal during delivery must also write the old
    // path back, or field and path would disagree.
    value->setString((tempFolder + "no such file here.txt").c_str());
    UController::deliverPosted();
    EXPECT_EQ(existingFile, pathText(view));
    EXPECT_EQ(existingFile, textOf(value.get()));

    // Without the rule the typed path is taken.
    UPathSelectorView* free = makeView(UPathSelectorView::kFilesOnly, nullptr);
    const std::string typed = tempFolder + "not there yet.txt";
    free->getValue()->setString(typed.c_str());
    UController::deliverPosted();
    EXPECT_EQ(typed, pathText(free));
    // Nothing on disk tells the type of this path, so it comes from kFilesOnly.
    EXPECT_TRUE(free->getPath()->isFile());
}

TEST_F(UPathSelectorViewTest, TheStyleChoosesTheDialogAndThePathType)
{
    struct Case
    {
        int32 style;
        int32 kind;
        // Dialog and path type are decided separately: kFilesOnly picks the file dialogs, while
        // kDirsOnly makes the path a folder. With both set, as in the last row, a save dialog goes
        // with a folder path. kPathMustExist turns create into select and save into open.
        bool folderType;
    };
    const Case cases[] = {
        {0, UFileSelector::kFolderCreate, true},
        {UPathSelectorView::kDirsOnly, UFileSelector::kFolderCreate, true},
        {UPathSelectorView::kDirsOnly | UPathSelectorView::kPathMustExist, UFileSelector::kFolderSelect, true},
        {UPathSelectorView::kFilesOnly, UFileSelector::kFileSave, false},
        {UPathSelectorView::kFilesOnly | UPathSelectorView::kPathMustExist, UFileSelector::kFileOpen, false},
        {UPathSelectorView::kFilesOnly | UPathSelectorView::kDirsOnly, UFileSelector::kFileSave, true},
    };
    for (const Case& c : cases) {
        UPathSelectorView view(URect(0, 0, 100, 20), c.style, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(c.kind, view.getBrowseKind()) << c.style;
        EXPECT_EQ(c.folderType, view.isFolderType()) << c.style;
        EXPECT_EQ(c.folderType, view.getPath()->isFolder()) << c.style;
    }
}

TEST_F(UPathSelectorViewTest, TheButtonRunsTheDialogAndTakesItsAnswer)
{
    struct Case
    {
        int32 style;
        const char* dialog;
        std::string answer;
    };
    const Case cases[] = {
        {UPathSelectorView::kFilesOnly, "save", "C:\\chosen\\song.txt"},
        {UPathSelectorView::kFilesOnly | UPathSelectorView::kPathMustExist, "open", existingFile},
        {UPathSelectorView::kDirsOnly, "folder", "C:\\chosen\\folder"},
    };
    for (const Case& c : cases) {
        // The script is shared state; a fresh one drops the previous answer and call list, so
        // exactly one call is expected below.
        script() = DialogScript();
        script().answer = c.answer;
        UPathSelectorView* view = makeView(c.style, nullptr);
        auto watcher = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver());
        std::vector<std::string> log;
        watcher->log = &log;
        view->addDependent(watcher.get());
        pressBrowse(view);
        EXPECT_EQ(std::vector<std::string>{c.dialog}, script().called) << c.style;
        const std::string& expected = c.answer;
        EXPECT_EQ(expected, pathText(view)) << c.style;
        EXPECT_EQ(expected, textOf(view->getValue())) << c.style;
        // Asks only that dependents heard of the change, not which signals came.
        EXPECT_FALSE(log.empty()) << c.style;
        // The watcher writes into a log local to this pass, so it is detached before the view
        // goes.
        view->removeDependent(watcher.get());
        window->removeView(view);
        view->release();
    }
    // A cancelled dialog changes nothing.
    script() = DialogScript();
    // A script without an answer acts as a cancel: the dialog is still recorded as called, but the
    // path stays.
    auto start = CmRef<FNPath>::adopt(new FNPath("C:\\kept\\file.txt", FPath::kFile));
    UPathSelectorView* view = makeView(UPathSelectorView::kFilesOnly, nullptr, start.get());
    pressBrowse(view);
    EXPECT_EQ(std::vector<std::string>{"save"}, script().called);
    EXPECT_EQ("C:\\kept\\file.txt", pathText(view));
}

TEST_F(UPathSelectorViewTest, TheEnabledStateReachesValueAndButton)
{
    UPathSelectorView* view = makeView(UPathSelectorView::kDirsOnly, nullptr);
    view->setEnabled(false);
    EXPECT_FALSE(view->isValueEnabled());
    EXPECT_FALSE(view->getBrowseButton()->isValueEnabled());
    view->setEnabled(true);
    EXPECT_TRUE(view->getValue()->isEnabled());
    EXPECT_TRUE(view->getBrowseButton()->isValueEnabled());
    // A value disabled elsewhere disables the button at its next signal.
    view->getValue()->setEnabled(false);
    UController::deliverPosted();
    EXPECT_FALSE(view->getBrowseButton()->isValueEnabled());
}

TEST_F(UPathSelectorViewTest, ACopySharesPathValueAndTypesWithoutChildren)
{
    UPathSelectorView* view = makeView(UPathSelectorView::kFilesOnly, nullptr);
    auto type = CmRef<FFileType>::adopt(new FFileType());
    view->addFileType(type.get());
    // The caller owns the clone, so it is adopted without adding a reference.
    auto copy = CmRef<UPathSelectorView>::adopt(static_cast<UPathSelectorView*>(view->clone()));
    EXPECT_EQ(view->getPath(), copy->getPath());
    EXPECT_EQ(view->getValue(), copy->getValue());
    EXPECT_EQ(view->getStyle(), copy->getStyle());
    EXPECT_EQ(1, copy->getFileTypes().getCount());
    EXPECT_EQ(0, copy->countChildren());
    // The copy has no children and hence no button, so pressBrowse() must not be used on it.
    EXPECT_EQ(nullptr, copy->getBrowseButton());
    EXPECT_STREQ("UPathSelectorView", copy->getClassName());
    window->removeView(view);
    view->release();
    // The copy's references are its own: its path and value still answer.
    EXPECT_TRUE(copy->getPath()->isFile());
    // The copy has no field, yet it must still follow the shared value after the original has been
    // released.
    copy->getValue()->setString("C:\\after\\copy.txt");
    UController::deliverPosted();
    // Wrapped in a string so that the contents are compared, not two pointers.
    EXPECT_EQ("C:\\after\\copy.txt", std::string(copy->getPath()->getFullPathText().text()));
}

} // namespace pathselector_test
