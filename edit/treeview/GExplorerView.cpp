/*
 * Builds a two-sided view: a tree view on the left, a container with the folder view and an
 * optional title line on the right, and a separator tied to both. The parts are made in order of
 * need: the folder view takes the tree view, the title view takes the folder view's viewer, and
 * the separator takes both sides. After construction they work through each other, not through
 * this class.
 */
#include "edit/treeview/GExplorerView.h"

#include "core/CmRef.h"
#include "edit/treeview/GFolderTitleView.h"
#include "edit/treeview/GFolderView.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/layout/USeparatorView.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UScrollView.h"

GExplorerView::GExplorerView(const URect& frame, GTreeInformer* informer, const char* columnTitle, bool showTitleBar,
                             int32 splitWidth, int32 headerHeight)
    : UView(frame, columnTitle), treeView(nullptr), folderView(nullptr), titleView(nullptr), separator(nullptr)
{
    const int32 width = getWidth();
    const int32 height = getHeight();
    // A width of 301 without a split width gives the tree 150 and the folder side the remaining
    // 151.
    const int32 treeWidth = splitWidth > 0 ? splitWidth : width / 2;
    const int32 folderWidth = width - treeWidth;
    const bool columnHeader = columnTitle != nullptr;
    const int32 scrollStyle = UScrollView::kHorizontalBar | UScrollView::kVerticalBar | UScrollView::kFieldFrame;

    treeView = new GTreeView(URect(0, 0, treeWidth, height), informer,
                             GTreeView::kHideLeaves | (columnHeader ? uint32(GTreeView::kColumnHeader) : 0u),
                             scrollStyle, headerHeight);
    if (columnHeader) {
        auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive));
        list->addColumn(kColumnWidth, columnTitle, 0, 0);
        treeView->setColumns(list);
    }
    addView(treeView);

    // With a title line the folder view starts 20 down, right below the title view, which covers 0
    // to 20 of the container.
    const int32 top = showTitleBar ? kTitleHeight : 0;
    // Under a title line the folder side scrolls both ways, without one only sideways.
    const int32 style = (showTitleBar ? scrollStyle : int32(UScrollView::kHorizontalBar | UScrollView::kFieldFrame)) |
                        (columnHeader ? int32(UScrollView::kHasHeader) : 0);
    folderView = new GFolderView(URect(0, top, folderWidth, height), treeView, style, headerHeight);
    folderView->setAttach(kAttachAll);

    // The container sits at the split, so its children are placed from 0 and not from treeWidth.
    UView* container = new UView(URect(treeWidth, 0, width, height));
    container->addView(folderView);
    if (showTitleBar) {
        titleView = new GFolderTitleView(URect(0, 0, folderWidth, kTitleHeight), folderView->getFolderViewer());
        titleView->setAttach(kAttachLeft | kAttachTop | kAttachRight);
        container->addView(titleView);
    }
    addView(container);

    separator = new USeparatorView(treeView, container, USeparatorView::kThin, nullptr);
    addView(separator);
}

GExplorerView::~GExplorerView() {}
