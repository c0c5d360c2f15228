// A document window and a panel that each hold one text editor view on a text buffer, filling the window.
// Both answer "ModelCompare" for their buffer, so that a document already shown is found.
#pragma once

#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPanel.h"

class UFont;
class UTextEditorBuffer;
class UTextEditorView;

class UTextEditorWindow : public UDocWindow
{
    CM_CLASS_UNREGISTERED(UTextEditorWindow, UDocWindow)
public:
    enum : uint32 { kWindowStyle = 0x30FB };

    // The editor (the buffer, the style, the font when given) becomes the window's focus view.
    UTextEditorWindow(const URect& frame, const char* title, UTextEditorBuffer* buffer, int32 editorStyle,
                      const UFont* font);
    ~UTextEditorWindow() {}

    void setFont(const UFont& font);
    UTextEditorView* getEditor() const;
    int32 handleMessage(FMessage& message) override;
};

class UTextEditorPanel : public UPanel
{
    CM_CLASS_UNREGISTERED(UTextEditorPanel, UPanel)
public:
    UTextEditorPanel(const URect& frame, const char* title, UTextEditorBuffer* buffer, int32 editorStyle,
                     const UFont* font);
    ~UTextEditorPanel() {}

    void setFont(const UFont& font);
    UTextEditorView* getEditor() const;
    int32 handleMessage(FMessage& message) override;
};
