// The handlers of the UI events that skins attach to views (the mouse moving onto or off a view, a press
// and a release over it, a switch turned on or off), and the set of six handlers one view has. A set runs
// at most one of its handlers at a time.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"

class UAnimatedBitmap;
class UAnimation;
class UIEventHandlerSet;
class UIScript;
class UView;

class UIEventHandler : public CmObject
{
    CM_CLASS_UNREGISTERED(UIEventHandler, CmObject)
public:
    UIEventHandler() : owner(nullptr) {}
    ~UIEventHandler() {}

    //--- Slots after those of CmObject.
    virtual void execute() {}
    // At once, or at the handler's next convenient point.
    virtual void stop(bool) {}
    // The owning set no longer has a running handler.
    virtual void finished();

    UIEventHandlerSet* getOwner() const { return owner; }
    void setOwner(UIEventHandlerSet* set) { owner = set; }

protected:
    UIEventHandlerSet* owner;

private:
    UIEventHandler(const UIEventHandler&) = delete;
    UIEventHandler& operator=(const UIEventHandler&) = delete;
};

// Plays an animation of the skin on an animated bitmap: the bitmap draws through the animation while it
// runs; when the animation signals (its end), the bitmap draws itself again, the animation's view is
// invalidated and the handler is finished.
class UAnimationExecutor : public UIEventHandler
{
    CM_CLASS_UNREGISTERED(UAnimationExecutor, UIEventHandler)
public:
    // Holds both; listens to the animation.
    UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap);
    ~UAnimationExecutor();

    void execute() override;
    void stop(bool atOnce) override;
    void update(CmObject* subject, int32 changeCode) override;

    UAnimation* getAnimation() const { return animation; }
    UAnimatedBitmap* getBitmap() const { return bitmap; }

private:
    CmRef<UAnimation> animation;
    CmRef<UAnimatedBitmap> bitmap;
};

// Runs a script of the skin for the view (not held). It never finishes: it stays the running handler of
// its set until another handler of the set replaces it.
class UIScriptExecutor : public UIEventHandler
{
    CM_CLASS_UNREGISTERED(UIScriptExecutor, UIEventHandler)
public:
    // Holds the script.
    UIScriptExecutor(UIScript* script, UView* view);
    ~UIScriptExecutor();

    void execute() override;

    UIScript* getScript() const { return script.get(); }
    UView* getView() const { return view; }

private:
    CmRef<UIScript> script;
    UView* view;
};

class UIEventHandlerSet : public CmObject
{
    CM_CLASS_UNREGISTERED(UIEventHandlerSet, CmObject)
public:
    enum : int32 { kKinds = 6 };

    UIEventHandlerSet();
    // Stops a running handler at once and releases every handler.
    ~UIEventHandlerSet();

    // Takes over the caller's reference (null empties the slot); the slot's previous handler is stopped at
    // once when it runs, and released. A kind outside 0..5 releases the handler and stores nothing.
    void setHandler(int32 kind, UIEventHandler* handler);
    UIEventHandler* getHandler(int32 kind) const;
    // With a handler of the kind: a running one is stopped at once, then the kind's handler runs. Without:
    // a running handler is asked to stop at its own pace.
    void run(int32 kind);

    UIEventHandler* getRunning() const { return running; }
    // Called by a finished handler.
    void clearRunning(UIEventHandler* handler);

private:
    UIEventHandler* handlers[kKinds];
    UIEventHandler* running;

    UIEventHandlerSet(const UIEventHandlerSet&) = delete;
    UIEventHandlerSet& operator=(const UIEventHandlerSet&) = delete;
};
