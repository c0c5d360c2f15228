// Saving a picture interactively: the handler's options view in the "Image Options" dialog, what OK and
// Cancel do to the writing, and the handler's error text when writing fails.
#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "platform/UAlert.h"
#include "platform/files/FFileType.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UGraphicFileHandler.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uimageoptionstest {
namespace {

// A handler with an options view of 120 x 60 whose writing succeeds or fails as told.
class OptionsHandler : public UGraphicFileHandler
{
public:
    // Reading is refused because these tests only save.
    bool read(UDIBitmap*, FStream*, int32, FAttributeSet*, int32) override { return false; }
    bool canWrite() override { return true; }
    bool write(UDIBitmap*, FStream*, int32) override
    {
        // Counted before the outcome, so a failed attempt shows up as one write while a cancelled
        // one leaves 0.
        ++writes;
        return writeSucceeds || fail("Disk full");
    }
    UView* getOptionsView() override
    {
        ++viewsMade;
        return withView ? new UView(URect(0, 0, 120, 60)) : nullptr;
    }
    bool withView = true;
    bool writeSucceeds = true;
    int32 writes = 0;
    int32 viewsMade = 0;
};

// The alert hook is a lambda without captures, so it reaches its list through this function.
std::vector<std::string>& shown()
{
    static std::vector<std::string> texts;
    return texts;
}

class ImageOptionsTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // The registry is emptied first, so that the handler below is the one that answers for the
        // test's file type.
        UDIBitmap::releaseImporters();
        handler = new OptionsHandler();
        ASSERT_TRUE(UDIBitmap::registerImporter(type, handler));
        shown().clear();
        previousShow = UAlert::setShowHook([](const char* text) { shown().push_back(text); });
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, the base fixture last.
        UAlert::setShowHook(previousShow);
        UDIBitmap::releaseImporters();
        uctest::ControllerFixture::TearDown();
    }

    // The same type is set on the stream later, which is how saving finds the handler.
    FFileType type{"Poster", "PSTR", "pst", "pst", nullptr};
    OptionsHandler* handler = nullptr; // the registry's
    UAlert::ShowHook previousShow = nullptr;
};

TEST_F(ImageOptionsTest, TheOptionsDialogDecidesWhetherThePictureIsWritten)
{
    enum Press { kNoDialog, kReturn, kEscape };
    struct Case
    {
        const char* what;
        bool interactive;
        bool withView;
        bool writeSucceeds;
        // The key that answers the dialog; kNoDialog also means that none may appear.
        Press press;
        bool saved;
        int32 writes;
        std::vector<std::string> alerts;
    } cases[] = {
        {"OK writes", true, true, true, kReturn, true, 1, {}},
        {"Cancel writes nothing", true, true, true, kEscape, false, 0, {}},
        {"a failure after OK shows the handler's text", true, true, false, kReturn, false, 1, {"Disk full"}},
        {"without options view no dialog", true, false, true, kNoDialog, true, 1, {}},
        {"not interactive: no dialog, no text", false, true, false, kNoDialog, false, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One handler serves every case, so its switches, its count and the alert list are set
        // anew each time.
        handler->withView = c.withView;
        handler->writeSucceeds = c.writeSucceeds;
        handler->writes = 0;
        shown().clear();
        std::vector<std::string> dialogs;
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            // Checks and the key press belong to the first round; later rounds just wait for the
            // dialog to end.
            if (round == 0) {
                char title[64] = {0};
                GetWindowTextA(window->getWindowHandle(), title, sizeof title);
                auto dialog = cmCast<UModalDialog>(window);
                UView* content = window->getChild(0);
                // The first metric is the margin expected around the view. If the window is no
                // UModalDialog, -1 keeps a view at (0, 0) from passing.
                const int32 m = dialog ? dialog->getMetric(0) : -1;
                // The button row may widen the dialog, and the view with it.
                const URect frame = content ? content->getFrame() : URect();
                const bool atMargin = content && frame.left == m && frame.top == m && frame.getHeight() == 60 &&
                                      frame.getWidth() >= 120;
                // Title and position go into one text, so a single comparison at the end checks
                // both, and also that just one dialog appeared.
                dialogs.push_back(std::string(title) + (atMargin ? ", options at the margin" : ", options misplaced"));
                // Posted, not sent: the key waits in the queue until the dialog's own message loop
                // fetches it.
                PostMessageA(window->getWindowHandle(), WM_KEYDOWN, c.press == kReturn ? VK_RETURN : VK_ESCAPE, 1);
            }
            // Answers false from round 20 on, a limit for a dialog that the key does not close.
            return round < 20;
        });
        auto picture = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(4, 4), 24));
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        stream->setFileType(type);
        EXPECT_EQ(c.saved, picture->saveToStream(stream.get(), c.interactive, 0));
        EXPECT_EQ(c.writes, handler->writes);
        // The write fails in the last case as in the third, yet without interaction the text "Disk
        // full" must not be shown.
        EXPECT_EQ(c.alerts, shown());
        if (c.press == kNoDialog)
            EXPECT_TRUE(dialogs.empty());
        else
            EXPECT_EQ(std::vector<std::string>{"Image Options, options at the margin"}, dialogs);
    }
}

} // namespace
} // namespace uimageoptionstest
