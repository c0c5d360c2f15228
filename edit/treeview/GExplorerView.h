// An explorer-like pair: the tree of folders on the left, the contents of the open folder on the right
// (under an optional title line naming the folder's path), and a bar between them that moves the split.
#pragma once

#include "ui/views/layout/UView.h"

class GFolderTitleView;
class GFolderView;
class GTreeInformer;
class GTreeView;
class USeparatorView;

class GExplorerView : public UView
{
    CM_CLASS_UNREGISTERED(GExplorerView, UView)
public:
    enum : int32 { kTitleHeight = 20, kColumnWidth = 50 };

    // The tree side is splitWidth wide (half the width when 0 or less), the folder side takes the rest.
    // With a column title both sides show a column header, the tree's with one column of that title.
    GExplorerView(const URect& frame, GTreeInformer* informer, const char* columnTitle, bool showTitleBar,
                  int32 splitWidth, int32 headerHeight);
    ~GExplorerView();

    GTreeView* getTreeView() const { return treeView; }
    GFolderView* getFolderView() const { return folderView; }
    // Null without the title line.
    GFolderTitleView* getTitleView() const { return titleView; }
    USeparatorView* getSeparator() const { return separator; }

private:
    GExplorerView(const GExplorerView&) = delete;

    // Owned by the view tree.
    GTreeView* treeView;
    GFolderView* folderView;
    GFolderTitleView* titleView;
    USeparatorView* separator;
};
