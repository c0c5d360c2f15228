/*
 * Runs the handlers of one view, with one slot per event kind and at most one handler recorded as
 * running. A set starts a handler through execute(), which plays an animation or runs a script.
 * When an animation notifies its executor, update() detaches it from the bitmap and reports back
 * through finished(), which clears the set's running pointer.
 */
#include "ui/skin/events/UIEventHandler.h"

#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/skin/scripts/UIScriptContext.h"
#include "ui/views/display/UViewAnimation.h"

void UIEventHandler::finished()
{
    if (owner)
        owner->clearRunning(this);
}

UAnimationExecutor::UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap)
    : animation(animation), bitmap(bitmap)
{
    if (animation)
        animation->addDependent(this);
}

UAnimationExecutor::~UAnimationExecutor()
{
    // Undoes the constructor's registration, since the animation may outlive this executor and
    // would otherwise notify a dead object.
    if (animation)
        animation->removeDependent(this);
}

void UAnimationExecutor::execute()
{
    if (!animation)
        return;
    animation->start();
    if (bitmap)
        bitmap->setDrawer(animation);
}

void UAnimationExecutor::stop(bool atOnce)
{
    if (!animation)
        return;
    if (atOnce)
        animation->stop();
    else
        animation->requestStop();
}

void UAnimationExecutor::update(CmObject* subject, int32)
{
    if (!animation || subject != animation)
        return;
    // Reporting the end can lead to the last outside reference being dropped, so the executor
    // holds itself until it returns.
    CmRef<UAnimationExecutor> alive(this);
    // Another animation may have become the bitmap's drawer since; only this one is taken off.
    if (bitmap && bitmap->getDrawer() == animation.get())
        bitmap->setDrawer(nullptr);
    animation->redraw(false);
    finished();
}

UIScriptExecutor::UIScriptExecutor(UIScript* script, UView* view) : script(script), view(view) {}

UIScriptExecutor::~UIScriptExecutor() {}

void UIScriptExecutor::execute()
{
    if (script)
        script->run(view);
}

UIEventHandlerSet::UIEventHandlerSet() : running(nullptr)
{
    for (UIEventHandler*& handler : handlers)
        handler = nullptr;
}

UIEventHandlerSet::~UIEventHandlerSet()
{
    if (running)
        running->stop(true);
    running = nullptr;
    for (UIEventHandler*& handler : handlers) {
        if (handler) {
            // A handler held elsewhere can outlive the set, so its back pointer is cleared first.
            handler->setOwner(nullptr);
            handler->decRef();
        }
        handler = nullptr;
    }
}

void UIEventHandlerSet::setHandler(int32 kind, UIEventHandler* handler)
{
    if (kind < 0 || kind >= kKinds) {
        if (handler)
            handler->decRef();
        return;
    }
    UIEventHandler* previous = handlers[kind];
    handlers[kind] = handler;
    if (handler)
        handler->setOwner(this);
    if (!previous)
        return;
    if (previous == running) {
        // Cleared before stopping, so the set no longer counts the outgoing handler as running
        // while it shuts down.
        running = nullptr;
        previous->stop(true);
    }
    previous->setOwner(nullptr);
    previous->decRef();
}

UIEventHandler* UIEventHandlerSet::getHandler(int32 kind) const
{
    return kind >= 0 && kind < kKinds ? handlers[kind] : nullptr;
}

void UIEventHandlerSet::run(int32 kind)
{
    CmRef<UIEventHandlerSet> alive(this);
    UIEventHandler* handler = getHandler(kind);
    if (!handler) {
        // An event with an empty slot asks the running handler to end gently; one with a different
        // handler stops it at once.
        if (running)
            running->stop(false);
        return;
    }
    if (running && running != handler)
        running->stop(true);
    // Recorded before execute(), so a handler that finishes during the call can still clear it.
    running = handler;
    CmRef<UIEventHandler> held(handler);
    handler->execute();
}

void UIEventHandlerSet::clearRunning(UIEventHandler* handler)
{
    // A late report from a replaced handler does not match and leaves its successor recorded.
    if (running == handler)
        running = nullptr;
}
