// The dialog that asks what to do while no document is open: open a recent document, another one, or a
// new one, or leave (in the separate-windows mode the program quits). Whatever the user chooses reaches
// the application as a posted "StartupAction"; when the dialog goes it posts the type 2 that lets the
// application ask again while still no document is open. Only one such dialog is open at a time.
#pragma once

#include "ui/platform/dialogs/UModalDialog.h"

class UStringList;
class UTextButton;

class GOpenDocumentOptions : public UModalDialog
{
    CM_CLASS_UNREGISTERED(GOpenDocumentOptions, UModalDialog)
public:
    // Button tags.
    enum : int32 { kOpenSelection = 1, kNewProject = 100, kOpenOther = 101, kLeave = -1 };

    // The list of the recent documents with "Open Selection", "Open Other...", "New Project" and "Quit"
    // (separate windows) or "Cancel" beside it; the help button while there is online help.
    GOpenDocumentOptions();
    // Posts "StartupAction" type 2 to the application and clears the open flag.
    ~GOpenDocumentOptions();

    // True while a dialog is open.
    static bool isOpen();

    // The buttons: the chosen action is posted and the dialog closes ("Open Selection" only with a row
    // selected); "Quit" ends the program.
    void update(CmObject* subject, int32 code) override;
    // Ctrl+Q quits in the separate-windows mode.
    bool onKeyDown(UKeyCode key) override;
    // The keyboard focus goes to the first control.
    void show() override;

    UStringList* getList() const { return list; }
    bool showsFullPaths() const { return fullPaths; }

private:
    UTextButton* addButton(const char* title, int32 tag, int32 top, int32 width, int32 attach);
    // Posts "StartupAction" of the type with the path (whose reference the message takes over; null: none).
    void postAction(int32 type, CmObject* path);
    static bool separateWindows();

    UStringList* list;
    bool fullPaths;
};
