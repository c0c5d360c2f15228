/*
 * Builds a modal form around one text field and writes the text back to the caller's layout on
 * confirmation. askName runs the whole course: it makes the dialog, runs it modally while update
 * receives the button values, then reads the confirmed flag. A null layout gives an empty field
 * and is never written to.
 */
#include "app/windows/UNewLayoutDialog.h"

#include "app/windows/UWindowLayout.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UFrame.h"

UNewLayoutDialog::UNewLayoutDialog(UWindowLayout* layout, const char* title)
    : UModalDialog(URect(150, 150, 500, 240), kDialogStyle, title), layout(layout)
{
    const int32 m0 = getMetric(UScheme::kMetricMargin);
    const int32 m1 = getMetric(UScheme::kMetricButtonHeight);
    const int32 m3 = getMetric(UScheme::kMetricDataFieldHeight);
    // The strip left out below, one button height and one margin, leaves room for the standard
    // buttons.
    URect content(0, 0, getWidth(), getHeight() - m1 - m0);
    content.inset(m0);
    auto box = new UFrame(content, UFrame::kTitledPanel, nullptr);
    URect field(0, 0, content.getWidth() - 2 * m0, m3);
    field.offset(m0, (content.getHeight() - m3) / 2);
    nameField = new UTextEdit(field, 1, layout ? layout->getName().text() : "", labelFor(layout),
                              field.getWidth() - kTitleMargin);
    box->addView(nameField);
    addView(box);
    addStandardButtons(1, -1);
    setFocusView(nameField);
}

const char* UNewLayoutDialog::labelFor(const UWindowLayout* layout)
{
    return CmTranslation::translate(layout && layout->hasFlag(UWindowLayout::kWorkspace) ? "Workspace Name"
                                                                                          : "Layout Name");
}

bool UNewLayoutDialog::askName(UWindowLayout* layout, const char* title)
{
    // Our own reference outlasts the modal run, so the confirmed flag can still be read after the
    // dialog has closed.
    auto dialog = CmRef<UNewLayoutDialog>::adopt(new UNewLayoutDialog(layout, title));
    dialog->runModal();
    return dialog->isConfirmed();
}

void UNewLayoutDialog::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (!value || value->getValue() == 0 || (value->getTag() != 1 && value->getTag() != -1)) {
        UModalDialog::update(subject, code);
        return;
    }
    // Keeps this object valid until the method returns, even if closing drops the last other
    // reference.
    CmRef<UNewLayoutDialog> alive(this);
    if (value->getTag() == 1) {
        confirmed = 1;
        CmCString text;
        nameField->getDisplayText(text);
        if (layout)
            layout->setName(text.text());
    }
    close();
}
