// Feedback that follows a gesture: a manipulator calls each of its hooks at every phase. The text hook
// shows a small box of text beside the mouse; the cross-hair hook makes the viewer's cross-hair cursor
// follow the gesture.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"

class CmStringBuffer;
class GManipulator;
class UView;

class GManipulationHook : public CmObject
{
    CM_CLASS_UNREGISTERED(GManipulationHook, CmObject)
public:
    GManipulationHook() {}
    ~GManipulationHook() {}

    //--- Slot after those of CmObject.
    virtual void manipulate(GManipulator* manipulator, const UPoint& where);
};

// The text to show for a mouse point of a gesture.
class GManipTextProvider
{
public:
    virtual ~GManipTextProvider() {}
    // False for no text.
    virtual bool getText(UView* view, const UPoint& where, CmStringBuffer& out) = 0;
};

class GStringFeedbackManipHook : public GManipulationHook
{
    CM_CLASS_UNREGISTERED(GStringFeedbackManipHook, GManipulationHook)
public:
    // owns: the hook deletes the provider.
    GStringFeedbackManipHook(GManipTextProvider* provider, bool owns);
    // Shares the provider without owning it.
    GStringFeedbackManipHook(const GStringFeedbackManipHook& other);
    ~GStringFeedbackManipHook();

    // Phases 2 and 3 erase the last box; phases 1 and 2 draw the provider's text, 15 pixels right of the
    // mouse and one box height plus 2 below it.
    void manipulate(GManipulator* manipulator, const UPoint& where) override;

    // Where the box was drawn last (window coordinates); empty when none is shown.
    const URect& getLastArea() const { return lastArea; }

private:
    GManipTextProvider* provider;
    bool ownsProvider;
    URect lastArea;
};

class GCrossHairCursorManipHook : public GManipulationHook
{
    CM_CLASS_UNREGISTERED(GCrossHairCursorManipHook, GManipulationHook)
public:
    GCrossHairCursorManipHook() {}
    ~GCrossHairCursorManipHook() {}

    // Shown at phase 1, moved at phase 2 (shown when none is), hidden at phase 3; in the outermost viewer.
    void manipulate(GManipulator* manipulator, const UPoint& where) override;
};
