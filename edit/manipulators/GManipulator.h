// One mouse gesture in a viewer. At a mouse press the viewer's tool builds a manipulator; the viewer runs
// its `track`, a loop that follows the mouse until every button is released (keeping the screen and the
// timers alive through the UI controller's tracking step), and then takes its result, which `apply` sends
// to the viewer as an "Edit" action. Hooks hear every phase (1 begin, 2 move, 3 end) so that feedback
// follows the mouse. The manipulator holds its target for as long as it lives, so that a gesture whose
// viewer leaves its window (or its parent) while it runs ends without a result instead of using it.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "persistence/attributes/FAttributeSet.h"
#include "ui/platform/drawing/UOverlayDrawing.h"
#include "ui/platform/drawing/UPoint.h"

#include <memory>

class GManipulationHook;
class GManipulator;
class GViewer;
class UDrawPort;
class UMousePress;
class UView;

// Gives a gesture's result in place of the manipulator's own.
class GManipulationFinisher
{
public:
    virtual bool finish(GManipulator* manipulator) = 0;

protected:
    ~GManipulationFinisher() {}
};

class GManipulator : public CmObject
{
    CM_CLASS_UNREGISTERED(GManipulator, CmObject)
public:
    enum Phase : int32 { kBegin = 1, kMove = 2, kEnd = 3 };
    // The viewer tells its edit controller before and after tracking.
    enum Flags : uint16 { kNotifyController = 0x1 };
    // Modifier bits of the UI controller.
    enum Modifier : int32 { kShift = 1, kAlt = 2, kCtrl = 4 };

    GManipulator();
    GManipulator(GViewer* target, const UPoint& start, int32 context);
    // The attributes and fields; hooks are not copied.
    GManipulator(const GManipulator& other);
    ~GManipulator();

    //--- Slots after those of CmObject.
    // Runs the gesture; true when its result may be applied.
    virtual bool track() { return true; }
    // The finisher's answer; false without one.
    virtual bool apply();
    virtual GViewer* getTarget() const { return target; }
    virtual void setTarget(GViewer* viewer);
    // The target lost its window during the gesture.
    bool targetGone() const;
    virtual bool isSnapping() { return true; }

    // The manipulator owns the hook from now on.
    void addHook(GManipulationHook* hook);
    int32 countHooks() const { return hooks.getCount(); }
    GManipulationHook* getHook(int32 index) const;
    // Sets the phase, tells the viewer (manipulationStep) when asked, then every hook in order.
    void notifyHooks(const UPoint& where, int32 newPhase, bool tellViewer);
    // Takes the text boxes of the text hooks away (false) or draws them again (true) around a scroll.
    void updateTextFeedback(bool show, const UPoint& where);
    // A port of the overlay on the view (null: the target), for the caller to release.
    UDrawPort* openOverlayPort(UView* view);
    void drawOverlay(const URect& area, UView* view);

    GManipulationFinisher* getFinisher() const { return finisher; }
    void setFinisher(GManipulationFinisher* value) { finisher = value; }
    int32 getPhase() const { return phase; }
    int32 getContext() const { return context; }
    const UPoint& getStartPoint() const { return startPoint; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 value) { flags = value; }
    bool notifiesController() const { return (flags & kNotifyController) != 0; }
    UOverlayDrawing& getOverlay() { return overlay; }
    FAttributeSet& getAttributes() { return attributes; }

    // The modifier bits held now (the UI controller's mask, refreshed by each tracking step).
    static int32 currentModifiers();
    // Escape is held now.
    static bool isEscapeDown();

protected:
    // One turn of the tracking loop: the first turn takes the mouse for the target's press; false once the
    // press ended (a release anywhere, the mouse taken away, the target out of its window); else the UI
    // controller's tracking step runs (idle pass, modifiers, one paint, one timer) and true.
    bool trackingGoesOn();
    // The mouse in the target's coordinates.
    UPoint mouseInTarget() const;

    FAttributeSet attributes;
    CmRef<GViewer> target;
    std::unique_ptr<UMousePress> press; // from the first tracking turn to the end of the press
    GManipulationFinisher* finisher;
    int32 context;
    UPoint startPoint;
    CmArray hooks;
    int32 phase;
    uint16 flags;
    UOverlayDrawing overlay;
};

// No gesture: a fixed answer, given both by apply and by its own finisher.
class GNullManipulator : public GManipulator
{
    CM_CLASS_UNREGISTERED(GNullManipulator, GManipulator)
public:
    GNullManipulator() : GNullManipulator(false) {}
    explicit GNullManipulator(bool result);
    // Answers through its own finisher.
    GNullManipulator(const GNullManipulator& other);
    ~GNullManipulator() {}

    bool track() override { return true; }
    bool apply() override { return phase > 0; }

private:
    class Finisher : public GManipulationFinisher
    {
    public:
        explicit Finisher(GNullManipulator* owner) : owner(owner) {}
        bool finish(GManipulator*) override { return owner->phase > 0; }

    private:
        GNullManipulator* owner;
    };

    Finisher ownFinisher;
};
