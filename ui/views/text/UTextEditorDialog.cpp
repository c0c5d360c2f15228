/*
 * Runs a text editor view inside a modal dialog and keeps its own copy of font and text, so both
 * can be set before a native control exists. On attaching, the stored values go to the editor;
 * getText later reads the edited text back into the copy. The button values report to update,
 * which closes the dialog.
 */
#include "ui/views/text/UTextEditorDialog.h"

#include "core/CmByteBuffer.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"
#include "ui/views/text/UTextEditorView.h"

namespace {

const uint32 kTextEditorDialogStyle = 0x1001;

} // namespace

UTextEditorDialog::UTextEditorDialog(const URect& frame, const char* title, int32 editorStyle)
    : UModalDialog(frame, kTextEditorDialogStyle, title)
{
    const int32 m = getMetric(0);
    const int32 b = getMetric(1);
    URect area(0, 0, frame.getWidth(), frame.getHeight());
    area.inset(m, m);
    editor = new UTextEditorView(area, editorStyle | UTextEditorView::kBorder);
    editor->setAttach(UView::kAttachAll);
    addView(editor);
    // The editor is attached to all sides, so layout is suspended while the dialog grows, to keep
    // the editor from growing along and covering the button row.
    setLayoutSuspended(true);
    sizeToFit(m, b + 2 * m);
    setLayoutSuspended(false);
    addStandardButtons(kOkTag, kCancelTag);
    setSizeLimits(URect(kMinWidth, kMinHeight, 0x7FFFFFFF, 0x7FFFFFFF));
}

void UTextEditorDialog::setFont(const UFont& newFont)
{
    font = newFont;
    if (isAttached())
        editor->setFont(font);
}

void UTextEditorDialog::setText(const char* newText)
{
    text = newText ? newText : "";
    if (isAttached())
        editor->setText(text.text());
}

const CmCString& UTextEditorDialog::getText()
{
    if (isAttached() && editor->getControlHandle()) {
        CmByteBuffer bytes;
        editor->getText(bytes, true);
        // With nothing filled there may be no data to read, so the empty text is used.
        text = bytes.fill > 0 ? reinterpret_cast<const char*>(bytes.data) : "";
    }
    return text;
}

bool UTextEditorDialog::attached(UView* parent)
{
    UView::attached(parent);
    editor->setFont(font);
    editor->setText(text.text());
    if (UController* ui = UController::getInstance())
        ui->setFocusView(editor);
    return true;
}

void UTextEditorDialog::update(CmObject* subject, int32)
{
    if (!subject || !subject->isTypeOf("UValue"))
        return;
    const int32 tag = static_cast<UValue*>(subject)->getTag();
    if (tag == kOkTag) {
        editor->onFocusLost();
        // The flag starts as true and is cleared on this path alone, so closing in any other way
        // counts as cancelled.
        cancelled = false;
        close();
    } else if (tag == kCancelTag) {
        editor->onFocusLost();
        close();
    }
}
