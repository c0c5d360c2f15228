/*
 * Maps views to reference-counted handler sets and turns window mouse input into handler runs. The
 * static calls work on one shared collection: getInstance() creates it, while the others do
 * nothing or return null or false if it does not exist yet. Mouse presses find a set by walking
 * down the child views, whereas moves also track the hover view and its set so that entering and
 * leaving run once per change. Both hover pointers are plain pointers, so a view has to be removed
 * from here before it dies.
 */
#include "ui/skin/events/UIEventCollection.h"

#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/events/UIEventHandler.h"
#include "ui/views/layout/UView.h"

namespace uieventcollection_detail {

UIEventCollection* processCollection = nullptr;

// Releases the process-wide collection at exit.
struct CollectionRelease
{
    ~CollectionRelease()
    {
        if (processCollection)
            processCollection->decRef();
        // Once this is null, a forgetView() or fireEvent() call later in the exit sequence finds
        // no collection and returns without touching the released one.
        processCollection = nullptr;
    }
} collectionRelease;

} // namespace uieventcollection_detail

namespace uiec = uieventcollection_detail;

const char* UIEventCollection::getAttributeName(int32 kind)
{
    // The order must match the Kind values, since the kind is used directly as the index: 4 gives
    // "onSwitchon".
    static const char* const names[kKinds] = {"onMouseover", "onMouseout",  "onMousedown",
                                              "onMouseup",   "onSwitchon", "onSwitchoff"};
    return kind >= 0 && kind < kKinds ? names[kind] : nullptr;
}

UIEventCollection::UIEventCollection() : hoverView(nullptr), hoverSet(nullptr), mouseEventsOn(false) {}

UIEventCollection::~UIEventCollection()
{
    hoverView = nullptr;
    hoverSet = nullptr;
    while (!handlerSets.empty()) {
        auto first = handlerSets.begin();
        UIEventHandlerSet* set = first->second;
        // The entry leaves the map before its set is released, so code run by the release cannot
        // find a dying set. Taking begin() afresh each round keeps the loop valid if the map
        // changes meanwhile.
        handlerSets.erase(first);
        set->decRef();
    }
}

UIEventCollection* UIEventCollection::getInstance()
{
    if (!uiec::processCollection)
        uiec::processCollection = new UIEventCollection();
    return uiec::processCollection;
}

void UIEventCollection::forgetView(UView* view)
{
    if (uiec::processCollection)
        uiec::processCollection->removeView(view);
}

bool UIEventCollection::fireEvent(UView* view, int32 kind)
{
    return uiec::processCollection && uiec::processCollection->runEvent(view, kind);
}

UIEventCollection* UIEventCollection::getActive()
{
    // The flag starts false, so this stays null until setMouseEventsOn(true). fireEvent() does not
    // look at the flag.
    return uiec::processCollection && uiec::processCollection->mouseEventsOn ? uiec::processCollection : nullptr;
}

UIEventHandlerSet* UIEventCollection::getHandlerSet(UView* view) const
{
    if (!view)
        return nullptr;
    cmCountElementVisits(1);
    auto found = handlerSets.find(view);
    return found != handlerSets.end() ? found->second : nullptr;
}

void UIEventCollection::addHandler(UView* view, int32 kind, UIEventHandler* handler)
{
    if (!view || kind < 0 || kind >= kKinds) {
        // The caller's reference is consumed even when the handler is rejected, so callers never
        // release it themselves.
        if (handler)
            handler->decRef();
        return;
    }
    UIEventHandlerSet* set = getHandlerSet(view);
    if (!set) {
        set = new UIEventHandlerSet();
        handlerSets.emplace(view, set);
    }
    set->setHandler(kind, handler);
}

bool UIEventCollection::runEvent(UView* view, int32 kind)
{
    UIEventHandlerSet* set = getHandlerSet(view);
    if (!set)
        return false;
    set->run(kind);
    // True means the view has a set, even if the slot for this kind is empty.
    return true;
}

void UIEventCollection::removeView(UView* view)
{
    if (!view)
        return;
    if (view == hoverView) {
        hoverView = nullptr;
        hoverSet = nullptr;
    }
    cmCountElementVisits(1);
    auto found = handlerSets.find(view);
    if (found == handlerSets.end())
        return;
    UIEventHandlerSet* set = found->second;
    // As in the destructor, the map and the hover pointer let go of the set before its reference
    // is dropped.
    handlerSets.erase(found);
    if (set == hoverSet)
        hoverSet = nullptr;
    set->decRef();
}

bool UIEventCollection::hasHandlers(UView* view) const { return getHandlerSet(view) != nullptr; }

UIEventHandler* UIEventCollection::getHandler(UView* view, int32 kind) const
{
    UIEventHandlerSet* set = getHandlerSet(view);
    return set ? set->getHandler(kind) : nullptr;
}

bool UIEventCollection::ignores(UWindow* window) const
{
    if (!window)
        return true;
    UDesktop* desktop = UDesktop::getInstance();
    UWindow* modal = desktop ? desktop->getTopModalWindow() : nullptr;
    // With no modal window open, only a null window is ignored.
    return modal && modal != window;
}

void UIEventCollection::mouseMoved(UWindow* window, const UPoint& where)
{
    if (ignores(window))
        return;
    UView* view = window->findViewAt(where, true);
    // Moves within the hover view end here, so its mouse-over handler is not run again for each
    // move. A point over no view also leaves the hover state as it is.
    if (!view || !view->isVisible() || view == hoverView)
        return;
    // The mouse-out handler below can run a script, so the new view is held in case that script
    // releases it.
    CmRef<UView> alive(view);
    if (hoverSet) {
        CmRef<UIEventHandlerSet> previous(hoverSet);
        // Cleared before the handler runs, so a nested move cannot run mouse-out twice for the
        // same set.
        hoverSet = nullptr;
        previous->run(kMouseOut);
    }
    // A view without handlers still becomes the hover view, with hoverSet left null.
    hoverView = view;
    if (UIEventHandlerSet* set = getHandlerSet(view)) {
        hoverSet = set;
        set->run(kMouseOver);
    }
}

void UIEventCollection::mouseDown(UWindow* window, const UPoint& where)
{
    if (ignores(window))
        return;
    if (UIEventHandlerSet* set = findHandlerSet(window, where))
        set->run(kMouseDown);
}

void UIEventCollection::mouseUp(UWindow* window, const UPoint& where)
{
    if (ignores(window))
        return;
    if (UIEventHandlerSet* set = findHandlerSet(window, where))
        set->run(kMouseUp);
}

UIEventHandlerSet* UIEventCollection::findHandlerSet(UView* view, const UPoint& where) const
{
    if (!view)
        return nullptr;
    for (int32 i = 0; i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (!child->isVisible())
            continue;
        // Each child converts its own copy, because where must stay in the parent's coordinates
        // for the next sibling.
        UPoint local(where);
        child->parentToLocal(local);
        if (!child->hitTest(local))
            continue;
        // Descendants are asked before the child itself, so the deepest set wins. If neither has
        // one, the search goes on with the next sibling under the point.
        if (UIEventHandlerSet* inner = findHandlerSet(child, local))
            return inner;
        if (UIEventHandlerSet* own = getHandlerSet(child))
            return own;
    }
    return nullptr;
}
