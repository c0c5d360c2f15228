// The scrolling frame of a tree or folder viewer: the viewer is the frame's content, kept at least as
// large as the client when the frame's size changes, with an optional column header over the viewer's
// columns. Hit tests given in the frame's coordinates reach the viewer in its own.
#pragma once

#include "ui/views/tables/UScrollView.h"

class GTreeEntry;
class GTreeViewerBase;
class UColumnList;
class UPoint;

class GTreeViewBase : public UScrollView
{
    CM_CLASS_UNREGISTERED(GTreeViewBase, UScrollView)
public:
    // The scroll view without content; the style gains kNoBackground. A header height of -1 takes the
    // scheme's "columnheaderheight".
    GTreeViewBase(const URect& frame, int32 style, int32 headerHeight);
    ~GTreeViewBase();

    // The content viewer, or null.
    GTreeViewerBase* getViewer() const;

    // With show: a column list for a viewer without one, and a header view over it (the style must
    // allow a header). Without: only the size is brought up to date.
    void setColumnHeader(bool show);
    // The header and the viewer take the list; true when the viewer's list changed.
    bool setColumns(UColumnList* list);
    // The point in the frame's coordinates; false (out arguments untouched) outside the client.
    bool hitTestEntry(const UPoint& where, GTreeEntry*& entry, int32& row);
    bool hitTestExpandBox(const UPoint& where);
    // The tree viewer's open folder; null for other content.
    GTreeEntry* getOpenFolder() const;

    // Then, when attached, the viewer is sized to the content again (its rows counted again only when
    // the height changed).
    bool sizeChanged(const URect& oldSize) override;

private:
    // The point carried into the client's coordinates; false when the client refuses it.
    bool toClient(UPoint& point) const;
};
