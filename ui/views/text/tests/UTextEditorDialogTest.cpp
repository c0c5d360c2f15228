// The text editor dialog in a modal run: its size, the start text and focus in the editor, and what OK
// and Cancel leave for the caller.
#include "core/CmByteBuffer.h"
#include "core/CmRef.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/UTextEditorDialog.h"
#include "ui/views/text/UTextEditorView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// The fixture base supplies the controller that the modal run asks for its focus view; the class
// itself adds a look at the native control.
class UTextEditorDialogTest : public uctest::ControllerFixture
{
protected:
    // Reads the control's own window text and not the dialog's, so the check covers what is on the
    // screen. 255 bytes and the zero fit; longer text is cut.
    static std::string editorText(UTextEditorDialog* dialog)
    {
        char text[256] = {};
        GetWindowTextA(dialog->getEditor()->getControlHandle(), text, sizeof text);
        return text;
    }
};

} // namespace

TEST_F(UTextEditorDialogTest, OpensAtLeastTheMinimumSizeWithTheEditorInsideTheMargin)
{
    auto dialog = CmRef<UTextEditorDialog>::adopt(new UTextEditorDialog(URect(0, 0, 100, 40), "Edit", 0));
    EXPECT_GE(dialog->getWidth(), UTextEditorDialog::kMinWidth);
    EXPECT_GE(dialog->getHeight(), UTextEditorDialog::kMinHeight);
    // Metric 0 is the margin: the editor's left and top edges both have to lie on it.
    const int32 m = dialog->getMetric(0);
    EXPECT_EQ(dialog->getEditor()->getFrame().left, m);
    EXPECT_EQ(dialog->getEditor()->getFrame().top, m);
    EXPECT_TRUE(dialog->getEditor()->getStyle() & UTextEditorView::kBorder);
    EXPECT_NE(UModalDialog::findControlByTag(dialog.get(), UTextEditorDialog::kOkTag), nullptr);
    EXPECT_NE(UModalDialog::findControlByTag(dialog.get(), UTextEditorDialog::kCancelTag), nullptr);
    EXPECT_TRUE(dialog->isCancelled()) << "a new dialog counts as cancelled";
}

TEST_F(UTextEditorDialogTest, OkGivesTheEditedTextAndCancelLeavesItCancelled)
{
    struct Case
    {
        const char* name;
        int32 tag;
        bool cancelled;
    };
    const Case cases[] = {{"OK", UTextEditorDialog::kOkTag, false}, {"Cancel", UTextEditorDialog::kCancelTag, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog starts as cancelled, so a result left by the OK case cannot reach the
        // Cancel case.
        auto dialog = CmRef<UTextEditorDialog>::adopt(new UTextEditorDialog(URect(0, 0, 300, 200), "Edit", 0));
        dialog->setFont(UFont(UFont::kCourier, 14));
        dialog->setText("first\nsecond");
        std::string shown;
        bool focusInEditor = false;
        // Must be in place before runModal, which returns only after the dialog has ended. What
        // round 0 sees is kept in the captured variables and checked afterwards.
        uctest::ModalResponderScope scope([&](UWindow*, int32 round) {
            if (round == 0) {
                shown = editorText(dialog.get());
                focusInEditor = controller()->getFocusView() == dialog->getEditor();
                dialog->getEditor()->setText("changed\ntext");
                UDialogButton* button = UModalDialog::findControlByTag(dialog.get(), c.tag);
                // Posted and not sent: the click waits in the message queue until the responder
                // has returned, so the dialog is not ended from inside this call.
                PostMessageA(button->getControlHandle(), BM_CLICK, 0, 0);
            }
            // Bounds the run: a click that ends nothing must not keep the test going for ever.
            return round < 20;
        });
        dialog->runModal();
        // The two words are looked for separately because the line end between them may be LF or
        // CR LF, depending on the control.
        EXPECT_EQ(shown.find("first"), 0u);
        EXPECT_NE(shown.find("second"), std::string::npos);
        EXPECT_TRUE(focusInEditor);
        EXPECT_EQ(dialog->isCancelled(), c.cancelled);
        // Holds for Cancel too: the changed text is handed out either way, so a caller has to ask
        // isCancelled before using it.
        EXPECT_STREQ(dialog->getText().text(), "changed\ntext") << "the editor is read after the run";
    }
}
