// The windows browser: the open windows of the application as a tree with buttons that activate,
// minimize, restore and close the selected windows, those with their owned windows ("Cascaded") or all
// of them. It shows in a document window that keeps its placement in the settings group
// "GWindowsBrowser", or in a modal dialog when a main frame window hosts the windows.
#pragma once

#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/views/layout/UView.h"

class CmContainer;
class GTreeViewerBase;
class GWindowsInformer;
class UStringListValue;

class GWindowsBrowserView : public UView
{
    CM_CLASS_UNREGISTERED(GWindowsBrowserView, UView)
public:
    enum Tag : int32 { kOk = 1, kMinimize = 1000, kRestore = 1001, kClose = 1002, kActivate = 1004 };
    enum Mode : int32 { kSelected = 0, kCascaded = 1, kAll = 2 };

    // The tree and the button column; "Activate" only for the dialog.
    GWindowsBrowserView(const URect& frame, bool inDialog);
    // Shares the informer (a reference of its own).
    GWindowsBrowserView(const GWindowsBrowserView& other);
    ~GWindowsBrowserView();

    // A button's value: "OK" goes to the window; the others act on the windows of the mode.
    void update(CmObject* subject, int32 changeCode) override;

    GWindowsInformer* getInformer() const { return informer; }
    GTreeViewerBase* getViewer() const { return viewer; }
    UStringListValue* getModeValue() const { return mode; }
    // The windows the buttons act on: every window of the tree in mode "All", else the selected ones.
    void collectTargets(CmContainer& out);
    // Runs the button's command with the cascade switch set for mode "Cascaded".
    void runCommand(int32 tag);

private:
    GWindowsInformer* informer;
    GTreeViewerBase* viewer;
    UStringListValue* mode;
};

class GWindowsBrowserWindow : public UDocWindow
{
    CM_CLASS_UNREGISTERED(GWindowsBrowserWindow, UDocWindow)
public:
    // Opens and shows the window at its stored placement (centred the first time).
    GWindowsBrowserWindow();
    ~GWindowsBrowserWindow();

    // Stores the placement, then closes.
    void close() override;
    // "OK" asks the window to close.
    void update(CmObject* subject, int32 changeCode) override;
    GWindowsBrowserView* getBrowserView() const { return view; }

private:
    GWindowsBrowserView* view;
};

class GWindowsBrowserDialog : public UModalDialog
{
    CM_CLASS_UNREGISTERED(GWindowsBrowserDialog, UModalDialog)
public:
    GWindowsBrowserDialog();
    ~GWindowsBrowserDialog() {}

    // "OK" activates the first selected window once the dialog has closed; "OK" and Cancel close.
    void update(CmObject* subject, int32 changeCode) override;
    GWindowsBrowserView* getBrowserView() const { return view; }

private:
    GWindowsBrowserView* view;
};

namespace GWindowsBrowser {

// Puts the default placement into the settings group; true.
bool registerDefaults();
// The browser as the window mode asks: a modal dialog run and released with a main frame window, else
// the open browser window activated or a new one made.
void open();

} // namespace GWindowsBrowser
