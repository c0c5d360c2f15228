#include "edit/treeview/GTreeView.h"

#include "edit/treeview/GTreeViewer.h"
#include "ui/platform/drawing/URect.h"

GTreeView::GTreeView(const URect& frame, GTreeInformer* informer, uint32 options, int32 style, int32 headerHeight)
    : GTreeViewBase(frame, (options & kColumnHeader) ? (style | int32(kHasHeader)) : style, headerHeight)
{
    setContentView(new GTreeViewer(URect(0, 0, frame.getWidth(), frame.getHeight()), informer, options));
    // What lies behind a transparent viewer shows through, so scrolling cannot move the drawn rows.
    if (options & GTreeViewerBase::kTransparent)
        setStyle(kNoBlit, true);
    if (options & kColumnHeader)
        setColumnHeader(true);
}

GTreeView::~GTreeView() {}

GTreeViewer* GTreeView::getTreeViewer() const { return cmCast<GTreeViewer>(getContentView()); }
