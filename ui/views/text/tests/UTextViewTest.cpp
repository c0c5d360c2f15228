// Text views: the title and its redraws, a linked value's text, editing through the text editor dialog
// and copying to the clipboard from the editable view's menu.
#include "app/UContextMenu.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/input/UClipboard.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/text/UTextEditorDialog.h"
#include "ui/views/text/UTextEditorView.h"
#include "ui/views/text/UTextView.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

// Counts the redraw requests that reach redrawRect and still forwards them to UTextView, so the
// view behaves as usual while a test watches it. A call made inside the base constructor cannot
// reach this override, so the counter covers only what happens after construction.
class CountingTextView : public UTextView
{
public:
    CountingTextView(const char* title, int32 style, UValue* value)
        : UTextView(URect(0, 0, 120, 20), title, style, value)
    {
    }
    bool redrawRect(const URect& rect) override
    {
        ++redraws;
        return UTextView::redrawRect(rect);
    }
    int redraws = 0;
};

// Adds nothing to the shared fixture; it gives the tests here a suite name of their own.
class UTextViewTest : public uctest::ControllerFixture
{
};

} // namespace

TEST_F(UTextViewTest, TheSameTitleTwiceRedrawsOnce)
{
    auto view = CmRef<CountingTextView>::adopt(new CountingTextView("start", 0, nullptr));
    view->setTitle("new");
    // The title already equals "new", so this call must not ask for another redraw: the count goes
    // from 0 to 1 on the first call and stays there.
    view->setTitle("new");
    EXPECT_EQ(view->redraws, 1);
    EXPECT_STREQ(view->getTitle().text(), "new");
}

TEST_F(UTextViewTest, ALinkedValueSuppliesTheText)
{
    auto value = CmRef<UStringValue>::adopt(new UStringValue("from the value"));
    // With a value linked, its text wins over the title argument, so "ignored" must not show up.
    auto view = CmRef<UTextView>::adopt(new UTextView(URect(0, 0, 100, 20), "ignored", 0, value.get()));
    EXPECT_STREQ(view->getTitle().text(), "from the value");
    value->setText("changed");
    view->update(value.get(), 1);
    EXPECT_STREQ(view->getTitle().text(), "changed");
    // The value still holds "changed", so an update with 2 has to leave the title as it is.
    view->update(value.get(), 2);
    EXPECT_STREQ(view->getTitle().text(), "changed");
}

TEST_F(UTextViewTest, AClickOnAnEditableViewEditsTheTitleInTheDialog)
{
    struct Case
    {
        const char* name;
        int32 style;
        // Also serves as the flag for the expected dialog count, so a case that opens a dialog
        // needs a nonzero tag.
        int32 button; // 0: no dialog expected
        const char* expected;
    };
    const Case cases[] = {
        {"confirmed", UTextView::kEditable, UTextEditorDialog::kOkTag, "typed"},
        {"cancelled", UTextView::kEditable, UTextEditorDialog::kCancelTag, "start"},
        {"not editable", 0, 0, "start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = CmRef<UTextView>::adopt(new UTextView(URect(0, 0, 100, 20), "start", c.style, nullptr));
        int dialogs = 0;
        // Installed before the click because the dialog is answered while onMouseDown is still
        // running. The lambda holds references to locals declared earlier, which outlive the
        // scope.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            if (round == 0) {
                ++dialogs;
                UTextEditorDialog* dialog = static_cast<UTextEditorDialog*>(window);
                dialog->getEditor()->setText("typed");
                UDialogButton* button = UModalDialog::findControlByTag(dialog, c.button);
                // Posted rather than sent, so the callback returns first and the click is handled
                // later by the message loop.
                PostMessageA(button->getControlHandle(), BM_CLICK, 0, 0);
            }
            // True for rounds 0 to 19 and false from 20 on, a limit for a dialog that does not
            // close.
            return round < 20;
        });
        const bool taken = view->onMouseDown(UPoint(5, 5));
        // A cancelled edit still counts as a taken click; only the style decides.
        EXPECT_EQ(taken, c.style != 0);
        EXPECT_EQ(dialogs, c.button ? 1 : 0);
        EXPECT_STREQ(view->getTitle().text(), c.expected);
    }
}

TEST_F(UTextViewTest, CopyPutsTheTitleOnTheClipboardOnlyWhenEditable)
{
    UClipboard* clipboard = UClipboard::getInstance();
    // The clipboard is one shared instance, so items left by another test would upset the counts
    // below.
    clipboard->removeAll();
    auto plain = CmRef<UTextView>::adopt(new UTextView(URect(0, 0, 100, 20), "plain", 0, nullptr));
    auto editable = CmRef<UTextView>::adopt(new UTextView(URect(0, 0, 100, 20), "copied", UTextView::kEditable, nullptr));
    FMessage copy("MenuSelect");
    copy.setInt("Tag", UTextView::kCopyTag);
    EXPECT_EQ(plain->handleMessage(copy), 0);
    EXPECT_EQ(clipboard->getCount(), 0);
    EXPECT_EQ(editable->handleMessage(copy), 1);
    // A different text tells the two copies apart: index 1 must hold "again", which shows that new
    // items go to the end.
    editable->setTitle("again");
    EXPECT_EQ(editable->handleMessage(copy), 1);
    ASSERT_EQ(clipboard->getCount(), 2) << "each copy adds an item; nothing is emptied first";
    CmObject* last = clipboard->getItem(1, "CmString");
    ASSERT_NE(last, nullptr);
    EXPECT_STREQ(static_cast<CmString*>(last)->getText(), "again");
    FMessage other("MenuSelect");
    other.setInt("Tag", 7);
    EXPECT_EQ(editable->handleMessage(other), 0);
    // A failed ASSERT leaves the test before this line, so emptying at the start is needed as
    // well.
    clipboard->removeAll();
}

TEST_F(UTextViewTest, TheContextMenuOfAnEditableViewOffersCopy)
{
    UClipboard* clipboard = UClipboard::getInstance();
    clipboard->removeAll();
    struct Case
    {
        const char* name;
        int32 style;
        bool offers;
    } const cases[] = {{"editable", UTextView::kEditable, true}, {"read-only", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = CmRef<UTextView>::adopt(new UTextView(URect(0, 0, 100, 20), "menu text", c.style, nullptr));
        UContextMenu menu;
        FMessage ask("ContextMenu");
        ask.setObject("ContextMenu", &menu, false);
        EXPECT_EQ(c.offers ? 2 : 0, view->handleMessage(ask));
        ASSERT_EQ(c.offers ? 1 : 0, menu.getItemCount());
        // Only the editable case goes on to copy. Another offering case would find the earlier
        // item still on the clipboard and fail the count of 1.
        if (!c.offers)
            continue;
        UMenuItem* item = menu.getItem(0);
        EXPECT_STREQ("Copy", item->getTitle().text());
        EXPECT_EQ(int32(UTextView::kCopyTag), item->getTag());
        EXPECT_EQ(view.get(), item->getTarget());
        // Choosing the item has to reach the view through its target and tag; the test sends no
        // copy message itself.
        EXPECT_TRUE(item->select());
        ASSERT_EQ(1, clipboard->getCount()) << "choosing the item copies";
        CmObject* copied = clipboard->getItem(0, "CmString");
        ASSERT_NE(nullptr, copied);
        EXPECT_STREQ("menu text", static_cast<CmString*>(copied)->getText());
        // Without a menu object attached there is nothing to add to, so even an editable view
        // answers 0 instead of 2.
        FMessage withoutMenu("ContextMenu");
        EXPECT_EQ(0, view->handleMessage(withoutMenu));
    }
    clipboard->removeAll();
}
