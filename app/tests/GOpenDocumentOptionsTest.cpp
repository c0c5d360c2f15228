// The open document options dialog: its list and buttons as the recent list and the window mode make
// them, its size limits, and the loop in the separate-windows mode: each choice reaches the application as
// a posted start-up action, and the dialog comes back while no document is open until the user quits.
#include "app/model/GApplication.h"
#include "app/model/GOpenDocumentOptions.h"
#include "app/model/GRecentDocumentPaths.h"
#include "app/tests/ModelTestSupport.h"
#include "core/CmRef.h"
#include "platform/files/FNPath.h"
#include "ui/controls/buttons/UTextButton.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UStringList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gopendocumentoptionstest {

// The dialog's button of the title, or null.
UTextButton* buttonOf(UView* dialog, const char* title)
{
    // Looks at direct children only. cmCast gives null for a child that is no button, so labels
    // and the list are passed over. The title must match exactly, and the first match wins.
    for (int32 i = 0; i < dialog->countChildren(); ++i) {
        UTextButton* button = cmCast<UTextButton>(dialog->getChild(i));
        if (button && button->getTitle() == title)
            return button;
    }
    return nullptr;
}

// Triggers a button without a mouse by setting its value to the maximum. A missing title fails
// fatally, but the ASSERT leaves only this helper; the calling test runs on.
void press(UView* dialog, const char* title)
{
    UTextButton* button = buttonOf(dialog, title);
    ASSERT_NE(nullptr, button) << title;
    UValue* value = button->getValueObject();
    value->setIntValue(value->getMax());
}

class GOpenDocumentOptionsTest : public modeltest::ModelFixture
{
protected:
    void addRecent(const char* text)
    {
        FNPath path(text, FPath::kFile);
        GRecentDocumentPaths::instance().add(&path);
    }
    // Copies the row texts in list order, so that a test can compare the whole list at once.
    std::vector<std::string> rows(GOpenDocumentOptions& dialog)
    {
        std::vector<std::string> out;
        for (int32 i = 0; i < dialog.getList()->getStringCount(); ++i)
            out.push_back(dialog.getList()->getString(i).text());
        return out;
    }
};

TEST_F(GOpenDocumentOptionsTest, WithoutRecentDocumentsOnlyNewProjectAndOpenOtherAreOffered)
{
    struct Case
    {
        int32 mode;
        const char* leave;
    };
    for (const Case& c : {Case{UController::kMdiFrame, "Cancel"}, Case{UController::kHiddenFrame, "Quit"}}) {
        SCOPED_TRACE(c.leave);
        // The mode is given to the application, so each round makes a new one before it builds its
        // dialog.
        make(c.mode);
        auto dialog = CmRef<GOpenDocumentOptions>::adopt(new GOpenDocumentOptions());
        // The dialog counts as open from its construction; no modal loop has been started here.
        EXPECT_TRUE(GOpenDocumentOptions::isOpen());
        EXPECT_EQ(std::string(app->getName().text()) + " Open Document Options", dialog->getTitle().text());
        EXPECT_TRUE(rows(*dialog).empty());
        ASSERT_NE(nullptr, buttonOf(dialog, "Open Selection"));
        // With an empty list the button stays in the dialog but is disabled, and New Project
        // becomes the default button instead.
        EXPECT_FALSE(buttonOf(dialog, "Open Selection")->isValueEnabled());
        EXPECT_EQ(buttonOf(dialog, "New Project"), dialog->getDefaultButton());
        EXPECT_NE(nullptr, buttonOf(dialog, "Open Other..."));
        EXPECT_NE(nullptr, buttonOf(dialog, c.leave));
        URect limits;
        dialog->getSizeLimits(limits);
        EXPECT_EQ(150, limits.top);
        EXPECT_EQ(500, limits.right);
        const int32 m = dialog->getMetric(UScheme::kMetricMargin);
        // Three margins, eleven list rows and one button row. With a margin of 10, rows of 20 and
        // a button of 24 the limit would be 30 + 220 + 24 = 274.
        EXPECT_EQ(3 * m + dialog->getMetric(UScheme::kMetricListRowHeight) * 11 + dialog->getMetric(UScheme::kMetricButtonHeight),
                  limits.bottom);
        dialog->close();
        // The test's own reference goes too before isOpen is asked again. Otherwise the next round
        // would also start with the old dialog alive.
        dialog = nullptr;
        EXPECT_FALSE(GOpenDocumentOptions::isOpen());
    }
}

TEST_F(GOpenDocumentOptionsTest, RecentDocumentsOfOneNameShowTheirFullPaths)
{
    make();
    addRecent("C:\\b\\song.txt");
    addRecent("C:\\a\\other.txt");
    {
        auto dialog = CmRef<GOpenDocumentOptions>::adopt(new GOpenDocumentOptions());
        EXPECT_FALSE(dialog->showsFullPaths());
        // The newest entry comes first: other.txt was added last and leads the list, and row 0 is
        // selected.
        EXPECT_EQ((std::vector<std::string>{"other.txt", "song.txt"}), rows(*dialog));
        EXPECT_EQ(0, dialog->getList()->getSelectedIndex());
        EXPECT_EQ(buttonOf(dialog, "Open Selection"), dialog->getDefaultButton());
        dialog->close();
    }
    // This path shares the name song.txt with the first one. One such pair switches every row to
    // its full path, other.txt included, and raises the width limit from 500 to 800.
    addRecent("C:\\a\\song.txt");
    auto dialog = CmRef<GOpenDocumentOptions>::adopt(new GOpenDocumentOptions());
    EXPECT_TRUE(dialog->showsFullPaths());
    EXPECT_EQ((std::vector<std::string>{"C:\\a\\song.txt", "C:\\a\\other.txt", "C:\\b\\song.txt"}), rows(*dialog));
    URect limits;
    dialog->getSizeLimits(limits);
    EXPECT_EQ(800, limits.right);
    dialog->close();
}

// The modal responder presses the buttons in order, one per showing of the dialog.
struct Presser
{
    // The parameter hides the member of the same name and has been moved from, so the body reaches
    // the titles through this.
    explicit Presser(std::vector<std::string> titles) : titles(std::move(titles))
    {
        // The responder keeps a pointer to this object, so a Presser must stay where it was made
        // until its destructor puts the previous responder back.
        previous = UController::setModalResponder([this](UWindow* window, int32) {
            if (!window->isTypeOf("GOpenDocumentOptions") || shown >= int32(this->titles.size()))
                return false;
            // The index advances with each showing: with "New Project" and "Quit" the first
            // showing takes title 0 and the second title 1. A third would get false.
            press(window, this->titles[size_t(shown++)].c_str());
            return true;
        });
    }
    ~Presser() { UController::setModalResponder(previous); }
    std::vector<std::string> titles;
    int32 shown = 0;
    UController::ModalResponder previous;
};

TEST_F(GOpenDocumentOptionsTest, EachButtonPostsItsStartupAction)
{
    struct Case
    {
        const char* button;
        std::vector<std::string> calls;
        std::vector<int64> messages;
    };
    make(UController::kMdiFrame);
    CmRef<FNPath> file = writeDocument("recent.txt", "text");
    const std::string recent = file->getFullPathText().text();
    // Expected calls and start-up message types. Both ways of opening post type 1 and differ only
    // in what is loaded, New Project posts type 0, and Cancel leaves just a type 2. In this mode a
    // type 2 adds no second "options" call.
    const Case cases[] = {
        {"Open Selection", {"options", "load " + recent}, {1, 2, 2}},
        {"Open Other...", {"options", "load <dialog>"}, {1, 2, 2}},
        {"New Project", {"options", "new"}, {0, 2}},
        {"Cancel", {"options"}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        modeltest::ModelApp& model = make(UController::kMdiFrame);
        model.realOptions = true;
        // The recent list is one shared instance and outlives the application of a round, so it is
        // emptied to leave exactly one row to select.
        GRecentDocumentPaths::instance().getPaths().removeAll();
        GRecentDocumentPaths::instance().add(file);
        Presser presser({c.button});
        model.showOpenDocumentOptions();
        // Handling one action can post the next, so delivery is repeated; three rounds match the
        // longest expected list, 1, 2, 2.
        for (int i = 0; i < 3; ++i)
            UController::deliverPosted();
        EXPECT_EQ(1, presser.shown);
        EXPECT_EQ(c.calls, model.calls);
        EXPECT_EQ(c.messages, model.startupMessages);
        EXPECT_FALSE(controller()->isQuitFlagSet()) << "Cancel quits nothing";
        // The loop ends only if closing a document takes it out of the list. The cast is unchecked
        // and relies on this application making TextDocument objects only.
        while (!model.getDocuments().isEmpty())
            static_cast<modeltest::TextDocument*>(model.getDocuments().at(0))->close();
    }
}

TEST_F(GOpenDocumentOptionsTest, InSeparateWindowsTheDialogComesBackUntilTheUserQuits)
{
    modeltest::ModelApp& model = make(UController::kHiddenFrame);
    model.realOptions = true;
    Presser presser({"New Project", "Quit"});
    model.showOpenDocumentOptions();
    for (int i = 0; i < 4; ++i)
        UController::deliverPosted();
    EXPECT_EQ(2, presser.shown) << "shown again while no document is open";
    EXPECT_TRUE(controller()->isQuitFlagSet());
    EXPECT_EQ((std::vector<int64>{0, 2, 2}), model.startupMessages);
    // The dialog is asked for three times but shown twice: at the start and after New Project. The
    // third request comes after Quit and shows nothing, which is why shown is 2.
    EXPECT_EQ((std::vector<std::string>{"options", "new", "options", "options"}), model.calls)
        << "the last type 2 finds the program quitting";
    EXPECT_FALSE(GOpenDocumentOptions::isOpen());
}

TEST_F(GOpenDocumentOptionsTest, CtrlQQuitsOnlyInSeparateWindows)
{
    // The key event carries the lower-case character, the key code built from the upper-case
    // letter, and the Ctrl modifier.
    const UKeyCode ctrlQ('q', uint8('Q' + UKeyCode::kCharacterBase), UKeyCode::kCtrl);
    make(UController::kMdiFrame);
    {
        auto dialog = CmRef<GOpenDocumentOptions>::adopt(new GOpenDocumentOptions());
        // The key goes straight to the dialog's handler, so no modal loop or keyboard focus is
        // needed.
        dialog->onKeyDown(ctrlQ);
        EXPECT_FALSE(controller()->isQuitFlagSet());
        dialog->close();
    }
    make(UController::kHiddenFrame);
    auto dialog = CmRef<GOpenDocumentOptions>::adopt(new GOpenDocumentOptions());
    EXPECT_TRUE(dialog->onKeyDown(ctrlQ));
    EXPECT_TRUE(controller()->isQuitFlagSet());
}

} // namespace gopendocumentoptionstest
