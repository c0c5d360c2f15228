/*
 * Wraps a folder viewer in a scrolling frame; the constructor taking a tree view hands its viewer
 * to the other one, which does the work.
 */
#include "edit/treeview/GFolderView.h"

#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "ui/platform/drawing/URect.h"

GFolderView::GFolderView(const URect& frame, GTreeView* treeView, int32 style, int32 headerHeight)
    : GFolderView(frame, treeView ? treeView->getTreeViewer() : nullptr, style, headerHeight)
{
}

GFolderView::GFolderView(const URect& frame, GTreeViewer* treeViewer, int32 style, int32 headerHeight)
    : GTreeViewBase(frame, style, headerHeight)
{
    // The viewer goes in before the header is switched on, because the header stands over the
    // viewer's columns.
    setContentView(new GFolderViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), treeViewer));
    if (style & kHasHeader)
        setColumnHeader(true);
}

GFolderView::~GFolderView() {}

GFolderViewer* GFolderView::getFolderViewer() const { return cmCast<GFolderViewer>(getContentView()); }
