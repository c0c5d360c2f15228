// The process-wide register of the UI event handlers that skins attach to views: a handler set per view,
// run when its events happen. The mouse kinds are dispatched only while mouse events are switched on;
// switch controls run the switch kinds themselves.
#pragma once

#include "core/CmObject.h"

#include <unordered_map>

class UIEventHandler;
class UIEventHandlerSet;
class UPoint;
class UView;
class UWindow;

class UIEventCollection : public CmObject
{
    CM_CLASS_UNREGISTERED(UIEventCollection, CmObject)
public:
    // The event kinds, by the position of their skin attributes.
    enum Kind : int32 {
        kMouseOver = 0,  // "onMouseover"
        kMouseOut = 1,   // "onMouseout"
        kMouseDown = 2,  // "onMousedown"
        kMouseUp = 3,    // "onMouseup"
        kSwitchOn = 4,   // "onSwitchon"
        kSwitchOff = 5,  // "onSwitchoff"
        kKinds = 6
    };
    // The skin attribute of the kind; null outside 0..5.
    static const char* getAttributeName(int32 kind);

    UIEventCollection();
    ~UIEventCollection();

    // The process-wide collection, made on first use and released at exit.
    static UIEventCollection* getInstance();
    // The view goes: the process-wide collection, when there is one, forgets it.
    static void forgetView(UView* view);
    // Runs the view's handler of the kind in the process-wide collection, when there is one; false when
    // the view has no handlers there.
    static bool fireEvent(UView* view, int32 kind);
    // The process-wide collection while it dispatches mouse events, else null.
    static UIEventCollection* getActive();

    // Takes over the caller's reference to the handler (null empties the slot); a kind outside 0..5 stores
    // nothing. The view's set is made on its first handler.
    void addHandler(UView* view, int32 kind, UIEventHandler* handler);
    // False when the view has no handler set; else its set runs the kind.
    bool runEvent(UView* view, int32 kind);
    // Releases the view's handler set; the view stops being the hover view.
    void removeView(UView* view);
    bool hasHandlers(UView* view) const;
    UIEventHandler* getHandler(UView* view, int32 kind) const;

    // The window's mouse handling, only while mouse events are on; ignored for windows behind a modal
    // window. Points are in window coordinates.
    void mouseMoved(UWindow* window, const UPoint& where);
    void mouseDown(UWindow* window, const UPoint& where);
    void mouseUp(UWindow* window, const UPoint& where);
    // The set of the deepest visible view under the point (in the view's coordinates) that has one; the
    // starting view's own set is not considered.
    UIEventHandlerSet* findHandlerSet(UView* view, const UPoint& where) const;

    bool areMouseEventsOn() const { return mouseEventsOn; }
    void setMouseEventsOn(bool on) { mouseEventsOn = on; }
    UView* getHoverView() const { return hoverView; }
    UIEventHandlerSet* getHoverSet() const { return hoverSet; }
    UIEventHandlerSet* getHandlerSet(UView* view) const;

private:
    bool ignores(UWindow* window) const;

    // Each view with its set (a reference of the collection's own); the view is not held.
    std::unordered_map<UView*, UIEventHandlerSet*> handlerSets;
    UView* hoverView;
    UIEventHandlerSet* hoverSet;
    bool mouseEventsOn;
};
