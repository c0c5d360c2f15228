// The preference editor: a modal dialog with the preference manager's page tree on the left and the
// selected page on the right under a header with the page's path. A page shows the rows of the items
// on it, or is the own page of an item. Edits go into the items' edit values; Apply takes them over, OK
// takes them over, saves every preference and writes the settings file, Cancel leaves the preferences
// as they were. With the manager's configurations enabled, a panel stores, renames and deletes named
// sets of preference values. The dialog remembers the selected entry in the settings ("FocusEntry").
#pragma once

#include "app/preferences/GPreferenceTreeInformer.h"
#include "ui/platform/dialogs/UModalDialog.h"

#include <map>
#include <vector>

class GTree;
class GTreeEntry;
class GTreeView;
class GTreeViewer;
class UFrame;
class UPresetListValue;
class UTextDisplay;
class UView;

class GPreferenceEditor : public UModalDialog
{
    CM_CLASS(GPreferenceEditor, UModalDialog)
public:
    enum Tags : int32 {
        kOkTag = 1,
        kCancelTag = -1,
        kApplyTag = 1000,
        kDefaultsTag = 1001,
        kStoreTag = 1002,
        kRenameTag = 1003,
        kDeleteTag = 1004,
        kStoreColumnTag = 1005
    };
    enum : int32 { kStoreColumnWidth = 35 };

    // An editor without a tree.
    GPreferenceEditor();
    // The dialog over the manager's page tree; the entry at the focus position of the listed entries is
    // selected (-1: the one remembered in the settings).
    GPreferenceEditor(GTree* tree, int32 focusIndex);
    // Every item forgets its views, the pages are released and the selected position is remembered.
    ~GPreferenceEditor();

    // The viewer's selection shows its page; the dialog's buttons act.
    void update(CmObject* subject, int32 code) override;
    // The "File"/"Preferences" command closes the editor (1).
    int32 handleMessage(FMessage& message) override;

    // The rows of the items on a page sorted by title, or the own page of an item; null when neither.
    virtual UView* buildPage(GTreeEntry* entry, const URect& pageRect);
    // Every touched item takes its edit values.
    void applyAll();
    // Shows or hides the "Store" column of the page tree.
    void showStoreColumn(bool on);

    // The entries of the page tree in tree order: pages and the items with a page of their own.
    static void collectListed(GTree* tree, std::vector<GTreeEntry*>& out);

    GTreeView* getTreeView() const { return treeView; }
    GTreeViewer* getViewer() const { return viewer; }
    UView* getCurrentPage() const { return currentPage; }
    UFrame* getPageFrame() const { return pageFrame; }
    UTextDisplay* getHeader() const { return header; }
    UPresetListValue* getConfigurationValue() const { return configurationValue; }

private:
    GPreferenceEditor(const GPreferenceEditor&) = delete;

    void build(int32 focusIndex);
    void buildConfigurationPanel(int32 margin, int32 buttonWidth, int32 buttonHeight);
    void addButton(const URect& rect, const char* title, int32 tag, int32 attach, UView* parent);
    void showSelection();
    void setDefaults();
    void growWindow(int32 dw, int32 dh);

    GTree* tree; // not owned
    GTreeView* treeView;
    GTreeViewer* viewer;
    UFrame* mainFrame;
    UFrame* pageFrame;
    UView* currentPage;
    UTextDisplay* header;
    UPresetListValue* configurationValue;
    std::map<GTreeEntry*, UView*> pages; // one reference each
};
