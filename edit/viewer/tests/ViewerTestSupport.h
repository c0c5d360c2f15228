// Helpers of the viewer, tool and manipulator tests: a viewer that shows named boxes and notes what
// reaches it (the "Edit" actions with copies of their points, the steps of gestures, the selection
// calls), and a fixture that places viewers in a window without native window and plays timed gestures
// through the scripted input.
#pragma once

#include "app/commands/GAction.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/containers/CmContainer.h"
#include "core/containers/CmIterator.h"
#include "edit/manipulators/GManipulator.h"
#include "edit/selection/GSelection.h"
#include "edit/tools/GTool.h"
#include "edit/viewer/GViewer.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace viewertest {

// An object of the model: a named rectangle.
class Box : public CmObject
{
    CM_CLASS_UNREGISTERED(Box, CmObject)
public:
    Box(const char* name, const URect& rect) : name(name), rect(rect) {}
    std::string name;
    URect rect;
};

// What an "Interpret" brought: the action's names and copies of its attributes.
struct Noted
{
    std::string category, name;
    std::map<std::string, UPoint> points;
    std::map<std::string, URect> rects;
    // Only values other than zero are entered, so a missing key can mean either that the action
    // lacked the attribute or that it was 0.
    std::map<std::string, int64> ints;
    // These are plain pointers, not copies: compare them for identity, and read through them only
    // while the test knows the object is still alive.
    std::map<std::string, CmObject*> objects;
};

// The overrides answer from public fields that a test sets beforehand (grid, collectAnswer,
// dropAll, droppable, interpretAnswer) and append what they were given to public vectors and
// counters that it reads afterwards. Nothing here clears those records, so a test that checks a
// second gesture has to clear them itself or count from where it left off.
class BoxViewer : public GViewer
{
    CM_CLASS_UNREGISTERED(BoxViewer, GViewer)
public:
    explicit BoxViewer(const URect& frame) : GViewer(frame, nullptr) {}

    Box* add(const char* name, const URect& rect)
    {
        // The vector's reference owns the box. The returned pointer stays good when the vector
        // grows, because only the references move, not the boxes.
        boxes.push_back(CmRef<Box>::adopt(new Box(name, rect)));
        return boxes.back();
    }
    Box* box(const char* name) const
    {
        // Searches in the order of adding, so of two boxes with the same name the first one is
        // found.
        for (const CmRef<Box>& b : boxes)
            if (b->name == name)
                return b;
        return nullptr;
    }
    // The names of the selected boxes in selection order.
    std::vector<std::string> selected()
    {
        std::vector<std::string> names;
        // Without a selection the list stays empty. The cast below is unchecked: only boxes may be
        // selected in this viewer.
        if (GSelection* selection = peekSelection()) {
            CmIterator* it = selection->getIterator();
            while (CmObject* object = it->next())
                names.push_back(static_cast<Box*>(object)->name);
            delete it;
        }
        return names;
    }

    CmObject* findObjectAt(const UPoint& where) override
    {
        // Runs backwards so that the box added last lies on top: where two boxes overlap, the
        // later one is hit.
        for (auto it = boxes.rbegin(); it != boxes.rend(); ++it)
            if ((*it)->rect.pointInside(where))
                return *it;
        return nullptr;
    }
    bool getObjectBounds(CmObject* object, URect& out) override
    {
        // Compares addresses before anything is read as a box, so a foreign or null object just
        // yields false and leaves the rectangle untouched.
        for (const CmRef<Box>& b : boxes)
            if (b.get() == object) {
                out = b->rect;
                return true;
            }
        return false;
    }
    bool collectObjectsInRect(const URect& rect, CmContainer& out) override
    {
        ++collects;
        // A rectangle dragged up or to the left arrives with its edges swapped: (50, 40, 10, 5)
        // becomes (10, 5, 50, 40). The overlap test below needs ordered edges. It is strict, so a
        // box whose left edge is at 50 only touches that rectangle and is not collected.
        const URect normal(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                           std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
        for (const CmRef<Box>& b : boxes)
            if (b->rect.left < normal.right && normal.left < b->rect.right && b->rect.top < normal.bottom &&
                normal.top < b->rect.bottom)
                out.add(b);
        // The answer is the one the test chose, whether or not a box was found.
        return collectAnswer;
    }
    bool getSelectionBounds(GSelection* selection, URect& out) override
    {
        bool any = false;
        // A null selection gives no iterator; the loop then ends at once, the delete does nothing,
        // and the answer is false.
        CmIterator* it = selection ? selection->getIterator() : nullptr;
        while (CmObject* object = it ? it->next() : nullptr) {
            const URect& r = static_cast<Box*>(object)->rect;
            // The first rectangle is copied, since the caller's value may be anything; later ones
            // widen it. Boxes (0, 0, 10, 10) and (20, 5, 30, 40) give (0, 0, 30, 40).
            if (!any)
                out = r;
            else
                out.set(std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                        std::max(out.bottom, r.bottom));
            any = true;
        }
        delete it;
        return any;
    }
    bool snapPoint(UPoint& where, CmObject*) override
    {
        // Division drops the remainder toward zero: with a grid of 10, 27 becomes 20 and -7
        // becomes 0. A grid of 0 leaves the point alone and avoids dividing by zero.
        if (grid > 0) {
            where.h = (where.h / grid) * grid;
            where.v = (where.v / grid) * grid;
        }
        return true;
    }
    bool selectionWillChange(GSelection*) override
    {
        ++willChange;
        return false;
    }
    bool selectionChanged(GSelection*) override
    {
        ++changed;
        return false;
    }
    bool setFocusObject(CmObject* object, bool clicked) override
    {
        focus.push_back(std::make_pair(object, clicked));
        return false;
    }
    bool manipulationStep(GManipulator*, const UPoint& where) override
    {
        steps.push_back(where);
        return false;
    }
    bool directManipulation(GManipulator*, const UPoint& where) override
    {
        direct.push_back(where);
        return false;
    }
    bool canDropObject(const UPoint&, CmObject* object) override
    {
        // With dropAll set, even a null object is accepted. Otherwise the type check must come
        // before the cast, as a drag may carry something that is not a box.
        return dropAll || (object && object->isTypeOf("Box") && static_cast<Box*>(object)->name == droppable);
    }
    int32 handleMessage(FMessage& message) override
    {
        // Noted before any branch, so the list holds every message in order of arrival, including
        // those passed on to GViewer; one without a name is entered as an empty string.
        messages.push_back(message.getName() ? message.getName() : "");
        if (message.isNamed("Interpret")) {
            if (GAction* action = cmCast<GAction>(message.getObject("Action"))) {
                Noted n;
                n.category = action->getCategory().text();
                n.name = action->getName().text();
                const char* pointNames[] = {"Origin", "Destination", "Start", "End"};
                // A key is entered only if the attribute exists and is a point, so tests can check
                // for its absence too. The value is copied because the action may change or go
                // away after this call.
                for (const char* key : pointNames)
                    if (UPoint* p = cmCast<UPoint>(action->getObject(key)))
                        n.points[key] = *p;
                const char* rectNames[] = {"Pack Size", "NewSize", "OldSize", "MaxSize"};
                for (const char* key : rectNames)
                    if (URect* r = cmCast<URect>(action->getObject(key)))
                        n.rects[key] = *r;
                const char* intNames[] = {"LightCopy", "Alternative", "No Snapping", "Common Position", "SizeSelection"};
                for (const char* key : intNames)
                    if (action->getInt(key) != 0)
                        n.ints[key] = action->getInt(key);
                const char* objectNames[] = {"RefObject", "Object", "Additional Objects"};
                for (const char* key : objectNames)
                    if (CmObject* o = action->getObject(key))
                        n.objects[key] = o;
                noted.push_back(n);
            }
            // "Interpret" ends here and never reaches GViewer; the test's answer is returned even
            // if the message carried no action.
            return interpretAnswer;
        }
        // Unlike "Interpret", this message is only noted and then still handled by GViewer.
        if (message.isNamed("ToolConfigure"))
            configured.push_back(int32(message.getInt("OptionTag")));
        return GViewer::handleMessage(message);
    }

    std::vector<CmRef<Box>> boxes;
    std::vector<std::string> messages;
    std::vector<Noted> noted;
    std::vector<UPoint> steps, direct;
    std::vector<std::pair<CmObject*, bool>> focus;
    std::vector<int32> configured;
    int32 interpretAnswer = 1;
    int32 grid = 0;
    int willChange = 0, changed = 0, collects = 0;
    bool collectAnswer = true;
    bool dropAll = false;
    std::string droppable;
};

// A tool whose gesture the test builds.
class LambdaTool : public GTool
{
    CM_CLASS_UNREGISTERED(LambdaTool, GTool)
public:
    // In the initialiser the inner name is the parameter and the outer one the member.
    explicit LambdaTool(std::function<GManipulator*(GViewer*, const UPoint&)> make) : make(make) {}
    // The function must not be empty, since calling an empty std::function throws. Its result is
    // handed on unchanged, null included.
    GManipulator* createManipulator(GViewer* viewer, const UPoint& where) override { return make(viewer, where); }
    std::function<GManipulator*(GViewer*, const UPoint&)> make;
};

// The gesture fixture with a box viewer (300 x 200 at 10, 10) in its window; the double-click state is
// set to "no double click" so that no press waits for a second one.
class ViewerFixture : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, as the viewer is placed in what it sets up.
        gesturetest::GestureFixture::SetUp();
        viewer = place(new BoxViewer(URect(10, 10, 310, 210)));
        UController::setDoubleClickState(1);
    }
    void TearDown() override
    {
        // The state is static and would outlast this fixture, so it is put back for the tests that
        // follow.
        UController::setDoubleClickState(-1);
        // The pointer is dropped, not deleted, before the base takes down the window.
        viewer = nullptr;
        gesturetest::GestureFixture::TearDown();
    }

    // The scripted pointer at the view's local point.
    void pointAt(UView* view, const UPoint& local)
    {
        // localToScreen converts the point in place, so it works on a copy of the caller's
        // constant one.
        UPoint screen(local);
        view->localToScreen(screen);
        input.cursor = screen;
    }

    BoxViewer* viewer = nullptr;
};

} // namespace viewertest
