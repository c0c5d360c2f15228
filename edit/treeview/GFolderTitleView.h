// The one-line title above a folder viewer: "Viewing: " and the path of the folder the viewer lists,
// the names from the root down joined by backslashes.
#pragma once

#include "ui/views/layout/UView.h"

class GFolderViewer;

class GFolderTitleView : public UView
{
    CM_CLASS_UNREGISTERED(GFolderTitleView, UView)
public:
    // Holds and hears the folder viewer (may be null).
    GFolderTitleView(const URect& frame, GFolderViewer* folderViewer);
    ~GFolderTitleView();

    // The folder viewer changed: the title follows.
    void update(CmObject* subject, int32 code) override;
    void draw(const URect& updateRect) override;
    bool drawBackground(const URect& updateRect) override;
    void syncSize() override;

    // The title becomes the open folder's path; unchanged when a name on the path is missing.
    virtual void updateTitle();

private:
    GFolderTitleView(const GFolderTitleView&) = delete;

    GFolderViewer* folderViewer; // counted
};
