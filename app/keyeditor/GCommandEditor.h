// The built-in key-command editor: a modal dialog holding the editor view, with "OK" (which also saves the
// bindings to the settings store), "Reset All", "Show Macros" (which extends the window with the macro
// panel) and "Search" (the command search dialog) along the bottom. Bindings change in the command manager
// at once. When it closes, its current command becomes the last command that the next editor selects.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class GCommandEditorView;
class GCommandManager;
class GMacroCommandView;
class UDialogButton;

class GCommandEditor : public UModalDialog
{
    CM_CLASS_UNREGISTERED(GCommandEditor, UModalDialog)
public:
    enum Tag : int32 { kOkTag = 1, kResetAllTag = 10000, kShowMacrosTag = 10001, kSearchTag = 10002 };
    enum : uint32 { kDialogStyle = 0x3001 };
    enum : int32 { kWidth = 540, kHeight = 330, kMacroPanelHeight = 200, kMaximumSize = 10000 };

    explicit GCommandEditor(GCommandManager* manager);
    ~GCommandEditor();

    // The dialog's buttons by tag.
    void update(CmObject* subject, int32 code) override;
    // The current command becomes the last command; the macro panel is hidden.
    void close() override;

    // Shows the macro panel when it is hidden, hides it otherwise.
    void toggleMacros();
    bool areMacrosShown() const { return macrosShown; }
    // Runs the command search dialog and selects the command chosen there.
    void searchCommand();

    GCommandEditorView* getEditorView() const { return editorView; }
    // The macro panel's view (made on the first show), or null.
    GMacroCommandView* getMacroView() const { return macroView; }

private:
    GCommandManager* manager;
    GCommandEditorView* editorView = nullptr; // a child view
    UView* macroPanel = nullptr;              // owned while hidden, a child view while shown
    GMacroCommandView* macroView = nullptr;   // inside the panel
    UDialogButton* showMacrosButton = nullptr;
    bool macrosShown = false;
};
