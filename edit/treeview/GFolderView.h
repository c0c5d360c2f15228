// A folder viewer in its scrolling frame: the viewer lists the folder that a tree viewer has open.
#pragma once

#include "edit/treeview/GTreeViewBase.h"

class GFolderViewer;
class GTreeView;
class GTreeViewer;

class GFolderView : public GTreeViewBase
{
    CM_CLASS_UNREGISTERED(GFolderView, GTreeViewBase)
public:
    // The viewer gets the frame's size and shows the open folder of the tree view's viewer; the style bit
    // kHasHeader gives the frame a column header over the viewer's columns.
    GFolderView(const URect& frame, GTreeView* treeView, int32 style, int32 headerHeight);
    GFolderView(const URect& frame, GTreeViewer* treeViewer, int32 style, int32 headerHeight);
    ~GFolderView();

    GFolderViewer* getFolderViewer() const;
};
