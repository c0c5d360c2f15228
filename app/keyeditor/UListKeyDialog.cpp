/*
 * Puts a key list into a modal dialog and keeps its column layout from one dialog to the next: the
 * constructor asks newColumnList for it, and the destructor writes a copy back to the settings
 * pool. The row count is taken from the container once, at construction.
 */
#include "app/keyeditor/UListKeyDialog.h"

#include "app/keyeditor/UKeyCommandList.h"
#include "core/CmRef.h"
#include "core/containers/CmContainer.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"

UListKeyDialog::UListKeyDialog(const URect& frame, uint32 style, const char* title, CmContainer* records)
    : UModalDialog(frame, style | kAddedStyle, title)
{
    const int32 m0 = getMetric(UScheme::kMetricMargin);
    const int32 m1 = getMetric(UScheme::kMetricButtonHeight);
    const int32 m2 = getMetric(UScheme::kMetricButtonWidth);
    // Leaves room for the button row: height 300, margin 10 and button height 20 give 270, from
    // which the inset then takes the margins.
    URect area(0, 0, getWidth(), getHeight() - m0 - m1);
    area.inset(m0, m0);
    keyView = new UMatrixKeyView(area, kListStyle, new UKeyCommandListDef(records), 0, UMatrixKeyView::newColumnList());
    keyView->setAttach(UView::kAttachAll);
    keyView->setRowHeight(getMetric(UScheme::kMetricListRowHeight));
    keyView->setRowCount(records ? records->getCount() : 0);
    addView(keyView);
    addHelpButton("keycommands");
    addStandardButtons(0, kNoCancel);
    setSizeLimits(URect(3 * m0 + 2 * m2, kMinimumHeight, kMaximumSize, kMaximumSize));
}

UListKeyDialog::~UListKeyDialog()
{
    if (!keyView || !keyView->getColumnList())
        return;
    auto copy = new UColumnList(*keyView->getColumnList());
    // A copy that the pool refuses still belongs to the destructor and is released here.
    if (!FDefaultPool::instance()->setObject(UMatrixKeyView::kSettingsGroup, "Columns", copy, 0))
        copy->release();
}

void UListKeyDialog::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (value && value->getTag() == 0 && value->getValue() != 0) {
        // Closing may release the dialog while this method is still running.
        CmRef<UListKeyDialog> alive(this);
        close();
        return;
    }
    UModalDialog::update(subject, code);
}
