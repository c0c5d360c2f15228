/*
 * Shows the path of the open folder in one line and keeps it current by listening to a folder
 * viewer. A notice from that viewer leads through update() to updateTitle(), which asks the tree
 * viewer for its open folder, stores the path as the view's title and requests a redraw; draw()
 * later puts the label and the title together.
 */
#include "edit/treeview/GFolderTitleView.h"

#include "core/CmCString.h"
#include "core/CmTranslation.h"
#include "edit/treeview/GFolderViewer.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "ui/controls/handlers/UControlLook.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"

GFolderTitleView::GFolderTitleView(const URect& frame, GFolderViewer* viewer) : UView(frame), folderViewer(viewer)
{
    syncSize();
    if (folderViewer) {
        folderViewer->addRef();
        folderViewer->addDependent(this);
        updateTitle();
    }
}

// The viewer must stop notifying this view before the reference is given up, as the release may be
// the last one.
GFolderTitleView::~GFolderTitleView()
{
    if (folderViewer) {
        folderViewer->removeDependent(this);
        folderViewer->release();
    }
}

// A frame of 150 by 20 gives an inner area from 2, 2 to 149, 18.
void GFolderTitleView::syncSize() { size.set(2, 2, frame.getWidth() - 1, frame.getHeight() - 2); }

void GFolderTitleView::update(CmObject* subject, int32)
{
    if (subject && subject == folderViewer)
        updateTitle();
}

void GFolderTitleView::updateTitle()
{
    GTreeViewer* treeViewer = folderViewer ? folderViewer->getTreeViewer() : nullptr;
    GTreeEntry* folder = treeViewer ? treeViewer->getOpenFolder() : nullptr;
    GTree* tree = folderViewer ? folderViewer->getTree() : nullptr;
    // Without a folder or a tree the previous title stays.
    if (!folder || !tree)
        return;
    CmCString path;
    if (!tree->getPath(folder, path, '\\', nullptr))
        return;
    setTitle(path.text());
    URect rect;
    getLocalRect(rect);
    rect.left += 50;
    redrawRect(rect);
}

void GFolderTitleView::draw(const URect& updateRect)
{
    UScheme& scheme = UControlLook::getScheme(this);
    {
        // The inner block ends the port's life before the base class draws.
        UDrawPort port(this);
        port.setBrush(getBackgroundBrush());
        port.fillRect(updateRect);
        URect text;
        getLocalRect(text);
        text.left += scheme.getMetric(UScheme::kMetricMargin);
        UFont font(scheme.getFont(UScheme::kFontLabel));
        font.setColor(UColor(UColor::kBlack));
        port.setFont(font);
        CmCString line(CmTranslation::translate("Viewing: "));
        line.append(getTitle().text());
        port.drawStringInRect(line.text(), text, 1, 0);
    }
    UView::draw(updateRect);
}

bool GFolderTitleView::drawBackground(const URect&)
{
    UDrawPort port(this);
    port.useParentCoordinates();
    URect rect(1, 1, frame.getWidth(), frame.getHeight() - 1);
    // The port counts in the parent's coordinates, so the rectangle is moved by the frame's
    // origin.
    rect.offset(frame.left, frame.top);
    UControlLook::getScheme(this).drawPart(port, rect, 3);
    return true;
}
