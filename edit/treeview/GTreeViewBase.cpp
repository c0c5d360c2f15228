/*
 * Ties a scrolling frame to the tree viewer it holds as content: it sets up the column header,
 * passes column lists on and answers hit tests given in the frame's own coordinates. A hit test
 * takes the point down through the nested views to the scroll client, then into the viewer, which
 * does the actual test. The hit tests and the open folder need a GTreeViewer as content and report
 * nothing for another kind of viewer.
 */
#include "edit/treeview/GTreeViewBase.h"

#include "core/CmRef.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/treeview/GTreeViewerBase.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UColumnView.h"
#include "ui/views/tables/UScrollClient.h"

#include <vector>

GTreeViewBase::GTreeViewBase(const URect& frame, int32 style, int32 headerHeight)
    : UScrollView(frame, uint64(int64(style)) | kNoBackground, 0, nullptr, headerHeight)
{
}

GTreeViewBase::~GTreeViewBase() {}

GTreeViewerBase* GTreeViewBase::getViewer() const { return cmCast<GTreeViewerBase>(getContentView()); }

void GTreeViewBase::setColumnHeader(bool show)
{
    // The size is synchronized even when no header is asked for or there is no viewer.
    syncSize();
    GTreeViewerBase* viewer = getViewer();
    if (!show || !viewer)
        return;
    // The list must exist before the header, which is built over the viewer's columns. A list
    // already set is kept.
    if (!viewer->getColumns()) {
        auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive));
        viewer->setColumnList(list);
    }
    setStyle(kHeaderScrolls, true);
    auto header = new UColumnView(URect(0, 0, getFrame().getWidth(), getHeaderHeight()), viewer->getColumns(), viewer);
    if (!setHeaderView(header))
        header->release();
}

bool GTreeViewBase::setColumns(UColumnList* list)
{
    // Header and viewer get the same list, but the result tells only of the viewer.
    if (auto header = cmCast<UColumnView>(getHeaderView()))
        header->setColumnList(list);
    GTreeViewerBase* viewer = getViewer();
    return viewer && viewer->setColumnList(list);
}

bool GTreeViewBase::toClient(UPoint& point) const
{
    UScrollClient* client = getClient();
    if (!client)
        return false;
    std::vector<const UView*> chain;
    // Collected from the inside out and applied in reverse, since each conversion expects a point
    // in its parent's coordinates. For a client inside a view A, the chain is client, A, and A
    // converts first. The point stays converted even when the final test fails.
    for (const UView* v = client; v && v != this; v = v->getParent())
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->parentToLocal(point);
    return client->hitTest(point);
}

bool GTreeViewBase::hitTestEntry(const UPoint& where, GTreeEntry*& entry, int32& row)
{
    UPoint point(where);
    auto viewer = cmCast<GTreeViewer>(getContentView());
    if (!viewer || !toClient(point))
        return false;
    viewer->parentToLocal(point); // the viewer moves inside the client as it scrolls
    GTreeEntry* found = nullptr;
    int32 index = -1;
    if (!viewer->hitTestEntry(point, found, index))
        return false;
    // The caller's variables are written only on a hit.
    entry = found;
    row = index;
    return true;
}

bool GTreeViewBase::hitTestExpandBox(const UPoint& where)
{
    UPoint point(where);
    auto viewer = cmCast<GTreeViewer>(getContentView());
    if (!viewer || !toClient(point))
        return false;
    viewer->parentToLocal(point);
    return viewer->hitTestExpandBox(point);
}

GTreeEntry* GTreeViewBase::getOpenFolder() const
{
    auto viewer = cmCast<GTreeViewer>(getContentView());
    return viewer ? viewer->getOpenFolder() : nullptr;
}

bool GTreeViewBase::sizeChanged(const URect& oldSize)
{
    UScrollView::sizeChanged(oldSize);
    if (isAttached())
        if (GTreeViewerBase* viewer = getViewer())
            viewer->sizeToContent(false, oldSize.getHeight() != getSize().getHeight());
    return true;
}
