// The tree informer of the windows browser: the desktop's windows as a tree, each window a folder of the
// windows it owns. It follows every change of the desktop by reading the whole hierarchy again.
#pragma once

#include "edit/trees/GTreeInformer.h"

class GWindowsInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(GWindowsInformer, GTreeInformer)
public:
    // A tree rooted at the desktop, every entry expanded; a dependant of the desktop.
    GWindowsInformer();
    GWindowsInformer(const GWindowsInformer& other);
    ~GWindowsInformer();

    // A window's title (empty without one); null for anything else.
    const char* getEntryName(CmObject* object) override;
    // No icon, not even the folder's.
    int32 getIcon(CmObject* object, int32 state, UBitmap*& out) override;
    bool hasSubEntries(CmObject* object, GTreeEntry* parent) override;
    // A window's owned windows, in their order; the desktop's are the top-level windows.
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8* outFlags) override;
    // A double click activates the window and gives the first viewer the focus.
    bool entryClicked(GTreeEntry* entry, const URect& cell, int32 column, GTreeViewerBase* viewer,
                      int32 clickFlags) override;
    // A change of the desktop: the viewers lose their selection, the tree is read again.
    void update(CmObject* subject, int32 changeCode) override;
    void rebuild();

    // The windows of the tree, depth first, without the desktop (not counted).
    void collectWindows(CmContainer& out);
    // The desktop's own child windows, then the windows of its planes (popups left out) that have no
    // owner, each once (not counted).
    static void collectTopLevelWindows(CmContainer& out);

private:
    // The desktop this informer depends on (not counted; it outlives every window).
    CmObject* desktop;
};
