/*
 * Provides a document window and a panel that each consist of one text editor filling the whole
 * area. Both constructors go through addEditor, and neither class keeps a pointer: editorOf looks
 * the editor up as the first child each time. Placing another view in front of it would therefore
 * disable setFont, getEditor and the model comparison. Messages other than "ModelCompare" go to
 * the respective base class.
 */
#include "ui/views/text/UTextEditorWindow.h"

#include "core/FMessage.h"
#include "ui/platform/drawing/UBrush.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/views/text/UTextEditorBuffer.h"
#include "ui/views/text/UTextEditorView.h"

namespace {

const int32 kPanelBackground = 1;

// Adds the editor filling the window and makes it the window's focus view.
void addEditor(UWindow* window, UTextEditorBuffer* buffer, int32 editorStyle, const UFont* font)
{
    URect local;
    UTextEditorView* editor = new UTextEditorView(window->getLocalRect(local), buffer, editorStyle);
    // Without a font the editor keeps the default from its own constructor.
    if (font)
        editor->setFont(*font);
    editor->setAttach(UView::kAttachAll);
    window->addView(editor);
    window->setFocusView(editor);
}

// Null when the window has no children or its first one is of another type, so callers must test
// the result.
UTextEditorView* editorOf(const UWindow* window)
{
    UView* first = window->getFirstChild();
    return first && first->isTypeOf("UTextEditorView") ? static_cast<UTextEditorView*>(first) : nullptr;
}

// 1 when the message's "Model" is the buffer the editor shows; -1 for another message.
int32 compareModel(const UWindow* window, FMessage& message)
{
    if (!message.isNamed("ModelCompare"))
        return -1;
    UTextEditorView* editor = editorOf(window);
    CmObject* model = message.getObject("Model");
    // The test of model matters: a message without "Model" would otherwise equal an editor without
    // a buffer, null against null.
    return editor && model && model == editor->getBuffer() ? 1 : 0;
}

} // namespace

UTextEditorWindow::UTextEditorWindow(const URect& frame, const char* title, UTextEditorBuffer* buffer,
                                     int32 editorStyle, const UFont* font)
    : UDocWindow(frame, kWindowStyle, title)
{
    addEditor(this, buffer, editorStyle, font);
}

void UTextEditorWindow::setFont(const UFont& font)
{
    if (UTextEditorView* editor = editorOf(this))
        editor->setFont(font);
}

UTextEditorView* UTextEditorWindow::getEditor() const { return editorOf(this); }

int32 UTextEditorWindow::handleMessage(FMessage& message)
{
    const int32 answer = compareModel(this, message);
    // 0 is a final answer too, meaning a different model; only -1 passes the message on.
    return answer >= 0 ? answer : UDocWindow::handleMessage(message);
}

UTextEditorPanel::UTextEditorPanel(const URect& frame, const char* title, UTextEditorBuffer* buffer,
                                   int32 editorStyle, const UFont* font)
    : UPanel(frame, UTextEditorWindow::kWindowStyle, title)
{
    addEditor(this, buffer, editorStyle, font);
    // Unlike the document window, the panel also sets a background brush.
    setBackground(UBrush(UColor(UColor::Named(kPanelBackground))));
}

void UTextEditorPanel::setFont(const UFont& font)
{
    if (UTextEditorView* editor = editorOf(this))
        editor->setFont(font);
}

UTextEditorView* UTextEditorPanel::getEditor() const { return editorOf(this); }

int32 UTextEditorPanel::handleMessage(FMessage& message)
{
    const int32 answer = compareModel(this, message);
    return answer >= 0 ? answer : UPanel::handleMessage(message);
}
