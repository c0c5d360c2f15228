/*
 * Holds an editing unit's viewers and passes on to them what the unit receives: messages, change
 * notices, the tool, cross-hair moves and invalidation. Viewers join through addViewer and leave
 * through removeViewer, which keep each viewer's pointer to its unit in step with the list. The
 * order of the list matters, since the first viewer in it that accepts focus hears a message
 * before the others and can end its round. The frame view registers itself as the unit's target,
 * through which the unit finds its window, and activates the unit on a mouse press or a context
 * menu request.
 */
#include "edit/controllers/GEditUnitController.h"

#include "core/CmHeldCopy.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "edit/controllers/GEditController.h"
#include "edit/tools/GTool.h"
#include "edit/viewer/GViewer.h"
#include "persistence/settings/FDefaultPool.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UWindow.h"

#include <memory>

GEditUnitController::GEditUnitController() : editController(nullptr), target(nullptr), currentTool(nullptr)
{
    // The two lists hold differently: viewers are shared with their other holders, while tools
    // belong to the list, so the caller of addTool must not release the tool afterwards.
    viewers.setOwnership(CmContainer::kSharesElements);
    tools.setOwnership(CmContainer::kOwnsElements);
}

GEditUnitController::~GEditUnitController()
{
    if (currentTool)
        currentTool->release();
    currentTool = nullptr;
    // Each viewer still listed forgets the unit before the list lets go of it; one that lives on
    // would otherwise keep a pointer to a deleted unit.
    CmIterator* it = viewers.newIterator();
    while (CmObject* viewer = it->next())
        static_cast<GViewer*>(viewer)->setUnitController(nullptr);
    delete it;
    tools.removeAll();
    viewers.removeAll();
}

void GEditUnitController::update(CmObject* subject, int32 changeCode)
{
    // A viewer's update may drop the last other reference to the unit, so the unit holds itself
    // until the walk is over.
    CmRef<GEditUnitController> self(this);
    cmForEachStillListed<CmObject>(viewers, [subject, changeCode](CmObject* viewer) { viewer->update(subject, changeCode); });
}

// An answer of 1 or -1 ends the round at once. A 2 is kept as the result, but the remaining
// viewers still get the message and their answers are ignored. Without any of these the last
// viewer's answer stands, or 0 when there is no viewer. Viewers answering 0, 2, 1 are all called
// and the result is 2; with 0, 1 the third is not reached.
int32 GEditUnitController::handleMessage(FMessage& message)
{
    if (message.isNamed("ContextMenu"))
        return 0;
    if (message.isNamed("Idle"))
        return 1;
    CmRef<GEditUnitController> self(this);
    // The focusable viewer goes ahead of the list order and is held, as its own handler may remove
    // it.
    CmRef<GViewer> first(getFirstFocusableViewer());
    int32 answer = 0;
    if (first) {
        answer = first->handleMessage(message);
        if (answer == 1 || answer == -1)
            return answer;
    }
    bool deferred = answer == 2;
    // The viewers there were, each held; one that a viewer's handler took out is passed over.
    const std::vector<CmRef<GViewer>> held = cmHeldCopy<GViewer>(viewers);
    const CmStillListed<GViewer> listed(viewers);
    for (const CmRef<GViewer>& viewer : held) {
        // The first viewer has had the message already and must not get it twice.
        if (viewer == first || !listed.stands(viewer))
            continue;
        const int32 result = viewer->handleMessage(message);
        if (deferred)
            continue;
        answer = result;
        if (result == 2)
            deferred = true;
        else if (result == 1 || result == -1)
            return result;
    }
    return answer;
}

bool GEditUnitController::activate() { return editController ? editController->setActiveUnit(this) : false; }

bool GEditUnitController::isActive() const { return editController && editController->getActiveUnit() == this; }

template <class F> void GEditUnitController::forEachViewer(F call) const
{
    cmForEachStillListed<GViewer>(viewers, call);
}

void GEditUnitController::bringViewerToFront(GViewer* viewer)
{
    const int32 index = viewers.indexOf(viewer);
    // A negative index means the viewer is not listed and 0 that it is in front already; neither
    // needs a move.
    if (index <= 0 || viewers.at(index) != viewer)
        return;
    // Between remove and addFirst the list does not hold the viewer, so this reference keeps it
    // alive.
    viewer->addRef();
    viewers.remove(viewer);
    viewers.addFirst(viewer);
    viewer->release();
}

void GEditUnitController::giveTool(GViewer* viewer, GTool* tool)
{
    if (!viewer->hasOption(GViewer::kTakesUnitTool))
        return;
    if (!tool) {
        viewer->setTool(nullptr);
        return;
    }
    // Each viewer works with its own clone, so tool state is not shared between viewers. The
    // reference made here is given up once the viewer has the copy.
    GTool* copy = static_cast<GTool*>(tool->clone());
    viewer->setTool(copy);
    if (copy)
        copy->release();
}

bool GEditUnitController::setTool(GTool* tool)
{
    // The new tool is retained before the old one is released; when both are the same object, the
    // other order could destroy it.
    if (tool)
        tool->addRef();
    if (currentTool)
        currentTool->release();
    currentTool = tool;
    CmIterator* it = viewers.newIterator();
    while (CmObject* viewer = it->next())
        giveTool(static_cast<GViewer*>(viewer), tool);
    delete it;
    return true;
}

void GEditUnitController::addViewer(GViewer* viewer)
{
    // A viewer added again is left as it is, without a second entry or a fresh copy of the tool.
    if (!viewer || viewers.containsIdentical(viewer))
        return;
    viewers.add(viewer);
    viewer->setUnitController(this);
    // With no current tool the viewer keeps the one it came with, whereas setTool with null clears
    // it.
    if (currentTool)
        giveTool(viewer, currentTool);
}

void GEditUnitController::removeViewer(GViewer* viewer)
{
    if (!viewer)
        return;
    // The list may hold the last reference, and the viewer is still needed after the removal. Its
    // unit is cleared only if it was in this list, so a viewer of another unit keeps its own.
    viewer->incRef();
    if (viewers.remove(viewer))
        viewer->setUnitController(nullptr);
    viewer->decRef();
}

GViewer* GEditUnitController::getViewAt(int32 index) const
{
    if (index < 0 || index >= viewers.getCount())
        return nullptr;
    return static_cast<GViewer*>(viewers.at(index));
}

GViewer* GEditUnitController::getFirstFocusableViewer() const
{
    for (CmDLinkedListIterator it(&viewers); !it.done();)
        if (GViewer* viewer = static_cast<GViewer*>(it.next()); viewer->acceptsFocus())
            return viewer;
    return nullptr;
}

// Goes by way of window coordinates, so both viewers must be in the same window. With origins at x
// 100 and 250 in the window, x 30 in the source is 130 in the window and -120 in the viewer.
UPoint GEditUnitController::pointIn(GViewer* viewer, GViewer* source, const UPoint& where)
{
    UPoint p(where);
    source->localToWindow(p);
    viewer->windowToLocal(p);
    return p;
}

void GEditUnitController::showCrossHair(const UPoint& where, CmObject* context, GViewer* source)
{
    // Without a source there is no coordinate system in which to read the point.
    if (!source)
        return;
    forEachViewer([&](GViewer* viewer) {
        if (viewer != source)
            viewer->showCrossHair(pointIn(viewer, source, where), context, true, true);
    });
}

void GEditUnitController::moveCrossHair(const UPoint& where, CmObject* context, GViewer* source)
{
    if (!source)
        return;
    forEachViewer([&](GViewer* viewer) {
        if (viewer != source)
            viewer->moveCrossHair(pointIn(viewer, source, where), context, true);
    });
}

void GEditUnitController::hideCrossHair(GViewer* source)
{
    if (!source)
        return;
    forEachViewer([&](GViewer* viewer) {
        if (viewer != source)
            viewer->hideCrossHair(true);
    });
}

UWindow* GEditUnitController::getWindow() const
{
    // While the frame is missing or not in a window, the first focusable viewer supplies the
    // window.
    if (target)
        if (UWindow* window = target->getWindow())
            return window;
    GViewer* viewer = getFirstFocusableViewer();
    return viewer ? viewer->getWindow() : nullptr;
}

bool GEditUnitController::getSettingsName(CmCString& name, int32& version)
{
    name = getClassName();
    version = 0;
    return true;
}

void GEditUnitController::updateWindowTitle(bool)
{
    CmCString title;
    UWindow* window = editController ? editController->getWindow() : nullptr;
    if (window && getWindowTitle(title))
        window->setTitle(title.text());
}

bool GEditUnitController::invalidateViews()
{
    forEachViewer([](GViewer* viewer) { viewer->invalidate(); });
    return true;
}

FDefaults* GEditUnitController::getDefaults()
{
    CmCString name;
    int32 version = 0;
    FDefaultPool* pool = FDefaultPool::instance();
    return pool && getSettingsName(name, version) ? pool->getDefaults(name.text(), version, true) : nullptr;
}

void GEditUnitController::addTool(GTool* tool)
{
    if (tool)
        tools.add(tool);
}

//------------------------------------------------------------------------------------------------------------
// GEditFrame
//------------------------------------------------------------------------------------------------------------

GEditFrame::GEditFrame(const URect& frame, GEditUnitController* owner) : UView(frame), unit(owner)
{
    if (unit)
        unit->setTarget(this);
}

bool GEditFrame::onMouseDown(const UPoint& where)
{
    if (unit)
        unit->activate();
    return UView::onMouseDown(where);
}

int32 GEditFrame::handleMessage(FMessage& message)
{
    if (message.isNamed("ContextMenu") && unit)
        unit->activate();
    return 0;
}

GEditController* GEditFrame::getEditController() const { return unit ? unit->getEditController() : nullptr; }

GViewer* GEditFrame::findViewerUnderMouse() const
{
    if (!unit || !unit->getWindow())
        return nullptr;
    std::unique_ptr<CmIterator> it(unit->getViewers().newIterator());
    while (it && !it->done()) {
        GViewer* viewer = static_cast<GViewer*>(it->next());
        URect visible;
        UPoint mouse;
        viewer->getMousePosition(mouse);
        // The mouse position is in the viewer's own coordinates, like the visible area it is
        // tested against. Where viewers overlap, the one earlier in the list wins.
        if (viewer->getVisibleRect(visible) && visible.pointInside(mouse))
            return viewer;
    }
    return nullptr;
}

bool GEditUnitController::parseCursorCommand(const char* name, int32& keyCode, bool& add)
{
    // "Top" and "Bottom" map to the Home and End keys and have no adding form: "Add Up" gives
    // kKeyUp with add true, but "Add Top" is not found.
    static const struct
    {
        const char* name;
        int32 keyCode;
        bool add;
    } commands[] = {
        {"Left", UKeyCode::kKeyLeft, false}, {"Add Left", UKeyCode::kKeyLeft, true},
        {"Right", UKeyCode::kKeyRight, false}, {"Add Right", UKeyCode::kKeyRight, true},
        {"Up", UKeyCode::kKeyUp, false},     {"Add Up", UKeyCode::kKeyUp, true},
        {"Down", UKeyCode::kKeyDown, false}, {"Add Down", UKeyCode::kKeyDown, true},
        {"Top", UKeyCode::kKeyHome, false},  {"Bottom", UKeyCode::kKeyEnd, false},
    };
    add = false;
    if (!name)
        return false;
    const CmCString text(name);
    for (const auto& command : commands)
        if (text.compare(command.name, kCaseDefault) == 0) {
            keyCode = command.keyCode;
            add = command.add;
            return true;
        }
    return false;
}
