/*
 * Supplies editing tools that turn a point in a viewer into a cursor and into a manipulator for
 * the gesture that starts there. The sizing tool works on the object under the point and may
 * change the selection first, while the drawing and line tools need nothing but a viewer. Each
 * createManipulator answers null when it lacks what it needs, otherwise a new object for the
 * caller.
 */
#include "edit/tools/GEditTools.h"

#include "core/CmTranslation.h"
#include "edit/manipulators/GManipulationHooks.h"
#include "edit/manipulators/GManipulators.h"
#include "edit/manipulators/GSizeManipulator.h"
#include "edit/selection/GSelection.h"
#include "edit/tools/GToolSupport.h"
#include "edit/viewer/GViewer.h"
#include "ui/platform/input/UCursor.h"

//------------------------------------------------------------------------------------------------------------
// GSizeTool
//------------------------------------------------------------------------------------------------------------

GSizeTool::GSizeTool(GViewer* toolViewer, int32 edgeFlags) : GTool(toolViewer), edges(edgeFlags)
{
    flags |= kSelectOrSize;
}

UBitmap* GSizeTool::getIcon() { return edit_tools::skinBitmap("bmTrimIcon"); }

const char* GSizeTool::getTitle() { return CmTranslation::translate("Size Objects"); }

int32 GSizeTool::edgeAt(const URect& objectRect, const UPoint& where) const
{
    // A tool for a single edge answers it wherever the point lies.
    const int32 fourEdges = edges & (kLeft | kTop | kRight | kBottom);
    if (fourEdges == kLeft || fourEdges == kTop || fourEdges == kRight || fourEdges == kBottom)
        return fourEdges;
    int32 edge = 0;
    // With both sides allowed, the half of the object decides: between 100 and 200 the middle is
    // 150, so 149 gives kLeft and 150 gives kRight. With one or none allowed, that bit is taken as
    // it is.
    if ((fourEdges & kLeft) && (fourEdges & kRight))
        edge |= where.h < objectRect.left + (objectRect.right - objectRect.left) / 2 ? kLeft : kRight;
    else
        edge |= fourEdges & (kLeft | kRight);
    if ((fourEdges & kTop) && (fourEdges & kBottom))
        edge |= where.v < objectRect.top + (objectRect.bottom - objectRect.top) / 2 ? kTop : kBottom;
    else
        edge |= fourEdges & (kTop | kBottom);
    return edge;
}

UCursor* GSizeTool::getCursor(const UPoint& where)
{
    CmObject* object = viewer ? viewer->findObjectAt(where) : nullptr;
    URect bounds;
    if (!object || !viewer->getObjectBounds(object, bounds))
        return namedCursor(UCursor::kArrow);
    const int32 edge = edgeAt(bounds, where);
    // A combination such as kLeft with kTop, or no edge at all, keeps the arrow.
    if (edge == kLeft || edge == kTop || edge == kRight || edge == kBottom)
        return namedCursor(UCursor::kSizeVertical);
    return namedCursor(UCursor::kArrow);
}

GManipulator* GSizeTool::createManipulator(GViewer* target, const UPoint& where)
{
    GSelection* selection = target ? target->getSelection() : nullptr;
    CmObject* object = target ? target->findObjectAt(where) : nullptr;
    if (!selection || !object)
        return nullptr;
    // An object that is already selected leaves the whole selection standing. Otherwise it becomes
    // the sole selected one, with the viewer told once before and once after; the quiet span
    // covers both steps and ends before the viewer hears of the change.
    if (!selection->contains(object)) {
        GSelectionQuiet quiet(selection);
        target->selectionWillChange(selection);
        selection->removeAll();
        selection->add(object);
        quiet.end();
        target->selectionChanged(selection);
    }
    // Stays an empty rectangle if the viewer can't give bounds, as the answer isn't checked here.
    URect objectRect(0, 0, 0, 0);
    target->getObjectBounds(object, objectRect);
    URect viewRect;
    target->getLocalRect(viewRect);
    // Receives all the tool's edge flags, not the one edge that edgeAt would pick.
    return new GSizeManipulator(target, where, edges, objectRect, viewRect, object);
}

//------------------------------------------------------------------------------------------------------------
// GDrawTool, GLineTool
//------------------------------------------------------------------------------------------------------------

GDrawTool::GDrawTool(GViewer* toolViewer) : GTool(toolViewer) { flags |= kCrossHair; }

GManipulator* GDrawTool::createManipulator(GViewer* target, const UPoint& where)
{
    if (!target)
        return nullptr;
    GDirectManipulator* manipulator = new GDirectManipulator(target, where, 0, 0);
    // The hook is attached when the tool is used, so the viewer's setting at that moment counts.
    if (target->isCrossHairEnabled())
        manipulator->addHook(new GCrossHairCursorManipHook());
    return manipulator;
}

UCursor* GDrawTool::getCursor(const UPoint&) { return namedCursor(UCursor::kPencil); }

UBitmap* GDrawTool::getIcon() { return edit_tools::skinBitmap("bmDrawIcon"); }

const char* GDrawTool::getTitle() { return CmTranslation::translate("Draw"); }

GManipulator* GLineTool::createManipulator(GViewer* target, const UPoint& where)
{
    return target ? new GLineManipulator(target, where) : nullptr;
}

UCursor* GLineTool::getCursor(const UPoint&) { return namedCursor(UCursor::kThinCross); }

UBitmap* GLineTool::getIcon() { return edit_tools::skinBitmap("bmLineIcon"); }

const char* GLineTool::getTitle() { return CmTranslation::translate("Line"); }
