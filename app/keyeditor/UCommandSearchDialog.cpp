/*
 * Searches all categories of the command manager for a wildcard pattern and lists the hits in a
 * modal dialog. A change of the text value comes in through update, which calls search; that
 * rebuilds the results array and then sets the view's row count. The view's definition reads the
 * same array, so row numbers are array indexes and the two must change together. After the dialog
 * closes, the caller reads the choice with getSelectedCommand, which depends on the rows still
 * being selected.
 */
#include "app/keyeditor/UCommandSearchDialog.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/keyeditor/UKeyCommandList.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmStringBuffer.h"
#include "core/CmTranslation.h"
#include "platform/text/CmRegularExpression.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"

UCommandSearchDialog::UCommandSearchDialog(GCommandManager* manager)
    : UModalDialog(URect(0, 0, kWidth, kHeight), kDialogStyle, CmTranslation::translate("Search Key Command")),
      manager(manager), searchText(new UStringValue()), results(0, 16)
{
    // The array deletes or releases its records itself, so search can hand over new ones and
    // removeAll disposes of them.
    results.setOwnership(CmContainer::kOwnsElements);
    const int32 m0 = getMetric(UScheme::kMetricMargin);
    const int32 m1 = getMetric(UScheme::kMetricButtonHeight);
    const int32 fieldHeight = getMetric(UScheme::kMetricDataFieldHeight);
    const int32 width = getWidth(), height = getHeight();
    searchEdit = new UTextEdit(URect(m0, m0, width - m0, m0 + fieldHeight), UTextDisplay::kBorder | UTextDisplay::kImmediate,
                               searchText, nullptr, 0);
    searchEdit->setAttach(UView::kAttachLeft | UView::kAttachTop | UView::kAttachRight);
    addView(searchEdit);
    const URect area(m0, 2 * m0 + fieldHeight, width - m0, height - 2 * m0 - m1);
    resultView = new UMatrixKeyView(area, 0x808001a, new UKeyCommandListDef(&results), 0,
                                    UMatrixKeyView::newColumnList());
    resultView->setAttach(UView::kAttachAll);
    resultView->setRowHeight(getMetric(UScheme::kMetricListRowHeight));
    addView(resultView);
    addStandardButtons(1, -1);
    addHelpButton("Search Key Commands");
    setSizeLimits(URect(kWidth, kMinimumHeight, kMaximumSize, kMaximumSize));
    // Connected last, so that the first text change already finds both views built.
    searchText->setTarget(this, kSearchTag, false);
    setFocusView(searchEdit);
}

UCommandSearchDialog::~UCommandSearchDialog()
{
    // The target is cleared before the release: if something else still holds the value, a later
    // change must not reach the destroyed dialog.
    searchText->setTarget(nullptr, 0, false);
    searchText->release();
}

CmCString UCommandSearchDialog::searchPattern(const char* text)
{
    CmCString pattern(text ? text : "");
    const int32 length = pattern.length();
    // "copy" becomes "*copy*" and matches anywhere in a title, while "copy*" stays as typed. A
    // star at either end is enough to leave the whole pattern alone.
    if (length > 0 && text[0] != '*' && text[length - 1] != '*') {
        CmCString wrapped;
        wrapped.format("*%s*", pattern.text());
        return wrapped;
    }
    return pattern;
}

void UCommandSearchDialog::search()
{
    results.removeAll();
    const CmCString text(searchText->getText());
    if (manager && !text.isEmpty()) {
        // The default is shared beyond this dialog, so it is saved here and restored after the
        // loop. A return added in between would leave it switched off for other code.
        const bool wasSensitive = CmStringBuffer::isCaseSensitiveDefault();
        CmStringBuffer::setCaseSensitiveDefault(false);
        CmRegularExpression matcher(searchPattern(text.text()).text(), false);
        for (int32 c = 0; c < manager->getCategoryCount(); ++c) {
            GCommandCategory* category = manager->getCategoryAt(c);
            if (!category)
                continue;
            // When the category's title matches, all its commands are listed, even those whose own
            // title does not match.
            const bool categoryMatches = matcher.match(category->getTitle().text());
            for (int32 i = 0; i < category->getCommandCount(); ++i) {
                GCommand* command = category->getCommandAt(i);
                if (!command || !(categoryMatches || matcher.match(command->getTitle().text())))
                    continue;
                CmArray keys(0, 4);
                UKeyCode key;
                // Only the first key is shown; a command without keys is listed with the empty
                // key. The lookup goes by names, whereas the record below stores the titles, which
                // are what the person reads.
                if (manager->getKeyCommands(category->getName().text(), command->getName().text(), keys))
                    key = static_cast<GKeyCommand*>(keys.at(0))->getKey();
                results.add(new GKeyCommand(category->getTitle().text(), command->getTitle().text(), key));
            }
        }
        CmStringBuffer::setCaseSensitiveDefault(wasSensitive);
    }
    if (resultView) {
        // The old selection is dropped because its row number would now point to a different
        // command.
        resultView->deselectAll();
        resultView->setRowCount(results.getCount());
        resultView->invalidate();
    }
}

bool UCommandSearchDialog::getSelectedCommand(CmCString& category, CmCString& title) const
{
    const int32 row = resultView ? resultView->getFirstSelectedRow() : -1;
    // The upper bound protects the array access should the view's row lie beyond the current
    // results.
    if (row < 0 || row >= results.getCount())
        return false;
    auto record = static_cast<GKeyCommand*>(results.at(row));
    category = record->getCategory();
    title = record->getName();
    return true;
}

void UCommandSearchDialog::update(CmObject* subject, int32 code)
{
    if (subject == searchText) {
        search();
        return;
    }
    UValue* value = cmCast<UValue>(subject);
    if (value && value->getValue() != 0 && (value->getTag() == 1 || value->getTag() == -1)) {
        CmRef<UCommandSearchDialog> alive(this);
        // Cancelling clears the selection, so getSelectedCommand then reports no choice; with tag
        // 1 the selected row stays for the caller. The reference above keeps the dialog alive
        // through close.
        if (value->getTag() == -1)
            resultView->deselectAll();
        close();
        return;
    }
    UModalDialog::update(subject, code);
}
