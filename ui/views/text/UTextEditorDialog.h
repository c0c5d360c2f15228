// A modal dialog that edits one text in a text editor view above the standard OK and Cancel buttons. The
// caller sets a font and a start text, runs it modally, and afterwards reads whether it was confirmed
// and the edited text (the native window lives until the dialog is destroyed).
#pragma once

#include "core/CmCString.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/dialogs/UModalDialog.h"

class UTextEditorView;

class UTextEditorDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(UTextEditorDialog, UModalDialog)
public:
    enum : int32 { kOkTag = 1, kCancelTag = -1, kMinWidth = 200, kMinHeight = 150 };

    // The editor fills the frame less the margin; the dialog grows around it and the button row and is
    // never smaller than 200 x 150.
    UTextEditorDialog(const URect& frame, const char* title, int32 editorStyle);
    ~UTextEditorDialog() {}

    // Stored; an attached dialog also hands them to the editor.
    void setFont(const UFont& newFont);
    void setText(const char* newText);
    // The editor's text (without CRs) when attached, else the stored one.
    const CmCString& getText();
    bool isCancelled() const { return cancelled; }
    UTextEditorView* getEditor() const { return editor; }

    // OK (tag 1) confirms and closes, Cancel (tag -1) closes; the editor first loses the focus.
    void update(CmObject* subject, int32 code) override;
    bool removed(UView* parent = nullptr) override { return UView::removed(parent); }
    // The stored font and text go to the editor, which takes the focus.
    bool attached(UView* parent = nullptr) override;

private:
    UTextEditorView* editor = nullptr;
    UFont font;
    CmCString text;
    bool cancelled = true;
};
