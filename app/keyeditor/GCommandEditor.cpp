/*
 * Lays out an editor view above a row of buttons and turns each button's notice, told apart by its
 * tag in update, into closing, resetting, searching or toggling the macro panel. The editor view
 * does the work on commands and keys; the dialog hands it a selection, either directly or as a
 * message. A shared last command carries the selection from close() to the next constructor. The
 * macro panel changes hands between dialog and view tree, and macrosShown tells who holds it, so
 * toggleMacros, close and the destructor have to agree on that flag.
 */
#include "app/keyeditor/GCommandEditor.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/keyeditor/GCommandEditorView.h"
#include "app/keyeditor/GMacroCommandView.h"
#include "app/keyeditor/UCommandSearchDialog.h"
#include "app/preferences/GPreferenceManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/dialogs/UDialogControls.h"
#include "ui/skin/schemes/UScheme.h"

#include <algorithm>

GCommandEditor::GCommandEditor(GCommandManager* manager)
    : UModalDialog(URect(0, 0, kWidth, kHeight), kDialogStyle, CmTranslation::translate("Key Commands")),
      manager(manager)
{
    // With a height of 330, a margin of 6 and buttons 20 high, the buttons start at 304 and the
    // editor view ends at 298.
    const int32 m = getMetric(UScheme::kMetricMargin);
    const int32 bh = getMetric(UScheme::kMetricButtonHeight);
    const int32 width = getWidth(), height = getHeight();
    const int32 buttonTop = height - m - bh;
    editorView = new GCommandEditorView(URect(0, 0, width, buttonTop - m), manager);
    editorView->setAttach(UView::kAttachAll);
    addView(editorView);

    const struct {
        const char* title;
        int32 tag;
    } buttons[] = {{"OK", kOkTag}, {"Reset All", kResetAllTag}, {"Show Macros", kShowMacrosTag}, {"Search", kSearchTag}};
    // The buttons are placed from the right edge inwards, so the first in the table stands
    // rightmost. With a margin of 6 and a width of 540, "OK" ends at 534; if it is 80 wide, the
    // next button ends at 448.
    int32 right = width - m;
    for (const auto& row : buttons) {
        auto button = new UDialogButton(URect(0, 0, 0, bh), CmTranslation::translate(row.title), this, row.tag);
        // Wide enough for either title of the macro button.
        int32 w = button->getFittingWidth();
        if (row.tag == kShowMacrosTag) {
            button->setTitle(CmTranslation::translate("Hide Macros"));
            w = std::max(w, button->getFittingWidth());
            button->setTitle(CmTranslation::translate(row.title));
            showMacrosButton = button;
        }
        // The buttons are made with no width, since the fitting width is known only once the title
        // is set.
        button->setFrame(URect(right - w, buttonTop, right, buttonTop + bh), false);
        button->setAttach(UView::kAttachRight | UView::kAttachBottom);
        right -= w + m;
        addView(button);
        if (row.tag == kOkTag)
            setDefaultButton(button);
    }
    if (UView* help = addHelpButton("keycommands"))
        help->setAttach(UView::kAttachLeft | UView::kAttachBottom);
    // The opening size is also the smallest one. Showing the macro panel raises this limit by the
    // panel's height.
    setSizeLimits(URect(kWidth, kHeight, kMaximumSize, kMaximumSize));

    const GCommand& last = GCommand::getLastCommand();
    // The category is looked up by its name, but the selection below goes by titles, because those
    // are what the editor view's lists hold.
    GCommandCategory* category = manager ? manager->findCategory(last.getCategory().text()) : nullptr;
    if (category)
        editorView->selectCommand(category->getTitle().text(), last.getTitle().text());
}

GCommandEditor::~GCommandEditor()
{
    // A panel that is shown is a child view and goes with the dialog's other views. Releasing it
    // here as well would release it twice.
    if (macroPanel && !macrosShown)
        macroPanel->release();
}

void GCommandEditor::close()
{
    // The command's contents are copied into the shared object, so the last command does not
    // depend on this one staying alive.
    if (GCommand* current = editorView ? editorView->getCurrentCommand() : nullptr)
        GCommand::getLastCommand() = *current;
    // Hiding takes the panel out of the view tree and clears macrosShown, which leaves it to the
    // destructor to release.
    if (macrosShown)
        toggleMacros();
    UModalDialog::close();
}

void GCommandEditor::toggleMacros()
{
    // Read before anything changes: both branches work out the new size from this one.
    UPoint size;
    getWindowSize(size);
    const int32 m = getMetric(UScheme::kMetricMargin);
    // The editor view keeps its height while the window grows or shrinks by the panel.
    const int32 attach = editorView->getAttach();
    editorView->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    if (!macrosShown) {
        // The panel is made once and kept while hidden, so its view is the same one at each show.
        if (!macroPanel) {
            macroPanel = new UView(URect(0, 0, size.h, kMacroPanelHeight));
            macroView = new GMacroCommandView(URect(0, 0, size.h, kMacroPanelHeight), editorView);
            macroView->setAttach(UView::kAttachAll);
            macroPanel->addView(macroView);
        }
        // The limit is set before the size in both branches. Growing from 330 raises the smallest
        // height to 530.
        setSizeLimits(URect(kWidth, kHeight + kMacroPanelHeight, kMaximumSize, kMaximumSize));
        setWindowSize(UPoint(size.h, size.v + kMacroPanelHeight));
        // The panel goes into the space that opens between the editor view and the buttons. With a
        // margin of 6 and buttons 20 high it takes 301 to 501, and the buttons, which moved down
        // with the bottom edge, start at 504.
        const int32 top = editorView->getFrame().bottom + m / 2;
        macroPanel->setFrame(URect(0, top, size.h, top + kMacroPanelHeight), false);
        macroPanel->setAttach(UView::kAttachLeft | UView::kAttachRight | UView::kAttachBottom);
        addView(macroPanel);
        macrosShown = true;
        showMacrosButton->setTitle(CmTranslation::translate("Hide Macros"));
    } else {
        removeView(macroPanel); // the panel's reference comes back to the dialog
        // Lowered before the window shrinks, since 330 would lie below the limit of 530 that still
        // holds while the panel is shown.
        setSizeLimits(URect(kWidth, kHeight, kMaximumSize, kMaximumSize));
        setWindowSize(UPoint(size.h, size.v - kMacroPanelHeight));
        macrosShown = false;
        showMacrosButton->setTitle(CmTranslation::translate("Show Macros"));
    }
    // With its old attachment back, the editor view grows and shrinks again when the user resizes
    // the window.
    editorView->setAttach(attach);
    invalidate();
}

void GCommandEditor::searchCommand()
{
    CmCString category, title;
    {
        // The block ends the dialog's reference before the selection is made; the two strings
        // outside it carry the choice.
        auto dialog = CmRef<UCommandSearchDialog>::adopt(new UCommandSearchDialog(manager));
        dialog->runModal();
        if (!dialog->getSelectedCommand(category, title))
            return;
    }
    // The message and field names must match those that the editor view's handleMessage reads.
    FMessage message("SelectCommand");
    message.setString("Category", category.text());
    message.setString("Title", title.text());
    editorView->handleMessage(message);
}

void GCommandEditor::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    // Only a value that is not zero counts as a press. Everything else goes to the base class.
    if (!value || value->getValue() == 0) {
        UModalDialog::update(subject, code);
        return;
    }
    // Closing can drop the last other reference to the dialog, and the manager member is still
    // read after requestClose().
    CmRef<GCommandEditor> alive(this);
    switch (value->getTag()) {
    case kOkTag:
        requestClose();
        if (manager && !manager->saveKeyCommands())
            GPreferenceManager::tellSettingsNotWritten();
        break;
    case kResetAllTag:
        // No question is asked here, because the editor view's method asks before it resets.
        editorView->resetAllKeys();
        break;
    case kShowMacrosTag:
        toggleMacros();
        break;
    case kSearchTag:
        searchCommand();
        break;
    default:
        UModalDialog::update(subject, code);
        break;
    }
}
