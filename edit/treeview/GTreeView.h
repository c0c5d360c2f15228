// A tree viewer in its scrolling frame.
#pragma once

#include "edit/treeview/GTreeViewBase.h"

class GTreeInformer;
class GTreeViewer;

class GTreeView : public GTreeViewBase
{
    CM_CLASS_UNREGISTERED(GTreeView, GTreeViewBase)
public:
    enum : uint32 { kHideLeaves = 0x1, kColumnHeader = 0x4 };

    // The viewer gets the frame's size and the options (those of GTreeViewer); kColumnHeader gives the
    // frame a column header over the viewer's columns; a transparent viewer's frame scrolls without
    // moving drawn pixels.
    GTreeView(const URect& frame, GTreeInformer* informer, uint32 options, int32 style, int32 headerHeight);
    ~GTreeView();

    GTreeViewer* getTreeViewer() const;
};
