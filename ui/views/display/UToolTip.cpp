/*
 * Tracks the one view whose tip is active and passes it on. mouseMoved finds the topmost view with
 * a tip, fetches its text at the point and, when view or text changed, replaces the native
 * registration and calls showTip on the listeners. UToolTipDisplay is such a listener: it copies
 * the text into its value and refreshes it on idle passes after the mouse has moved. The view
 * pointers hold no reference, so forgetView for the collection and the destruction signal for the
 * display have to clear them before the view is gone.
 */
#include "ui/views/display/UToolTip.h"

#include "core/FMessage.h"
#include "core/containers/CmArray.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <algorithm>

namespace {

UToolTipCollection* processCollection = nullptr;

// Releases the process-wide collection at exit.
struct CollectionRelease
{
    ~CollectionRelease()
    {
        if (processCollection)
            processCollection->release();
        // Cleared so that a forgetView later during exit finds null rather than the released
        // collection.
        processCollection = nullptr;
    }
} collectionRelease;

} // namespace

UToolTipCollection::UToolTipCollection()
    : currentView(nullptr), currentWindow(nullptr), reserved(0), flags(kRegisterNative | kTellListeners)
{
}

UToolTipCollection::~UToolTipCollection() {}

UToolTipCollection* UToolTipCollection::getInstance()
{
    if (!processCollection)
        processCollection = new UToolTipCollection();
    return processCollection;
}

void UToolTipCollection::forgetView(UView* view)
{
    if (processCollection)
        processCollection->viewGone(view);
}

UView* UToolTipCollection::findTipView(UWindow* window, const UPoint& position)
{
    if (!window)
        return nullptr;
    CmArray views;
    // The list only borrows the views, so its destruction leaves them alone.
    views.setOwnership(CmContainer::kReferOnly);
    window->collectViewsAt(position, &views, true);
    // The topmost views stand at the end. A view without a tip does not block the search, so the
    // tip of a view beneath it can still be found.
    for (int32 i = views.getCount() - 1; i >= 0; --i) {
        UView* view = static_cast<UView*>(views.at(i));
        if (view && view->hasToolTip())
            return view;
    }
    return nullptr;
}

CmCString& UToolTipCollection::getTipText(UView* view, const UPoint& where, CmCString& out)
{
    out = "";
    if (!view)
        return out;
    if (UControl* control = cmCast<UControl>(view))
        return control->getToolTipAt(out, where);
    return view->getToolTip(out);
}

void UToolTipCollection::clearCurrent()
{
    if (currentView && currentWindow)
        currentWindow->removeToolTip(currentView);
    currentView = nullptr;
    currentWindow = nullptr;
    currentText = "";
}

bool UToolTipCollection::mouseMoved(UWindow* window, const UPoint& position)
{
    UView* view = findTipView(window, position);
    UController* controller = UController::getInstance();
    if (view && controller && view == controller->getEditFocusView())
        return true; // no tip over the control being edited
    if (!view) {
        if (currentView)
            clearCurrent();
        return true;
    }
    CmCString text;
    UPoint local(position);
    view->windowToLocal(local);
    getTipText(view, local, text);
    // The native control shows one line: line feeds become commas before the text is compared, so that
    // an unchanged two-line tip stays registered.
    if (flags & kRegisterNative)
        text.replace('\n', ',');
    // The text is compared too, because a control may answer differently from point to point while
    // the mouse stays inside it.
    if (view == currentView && text == currentText)
        return true;
    // Has to run before the members change, since removing the old registration needs the old view
    // and window.
    hideCurrent();
    if ((flags & kRegisterNative) && !text.isEmpty())
        window->addToolTip(view, text.text());
    // Recorded even when the text is empty and nothing was registered, so the next move over the
    // same view ends at the comparison above.
    currentView = view;
    currentWindow = window;
    currentText = text;
    if (flags & kTellListeners) {
        // Loops over a copy, because a listener that adds or removes listeners inside showTip
        // would invalidate the iterators of the member list.
        const std::vector<UToolTipListener*> toTell(listeners);
        for (UToolTipListener* listener : toTell)
            listener->showTip(window, position, view);
    }
    return true;
}

bool UToolTipCollection::hideCurrent()
{
    if (currentView)
        clearCurrent();
    return true;
}

void UToolTipCollection::viewGone(UView* view)
{
    if (view && view == currentView)
        clearCurrent();
}

// Only repeats showTip for the listeners; the current view and its native registration stay as
// they are.
void UToolTipCollection::refreshAtMouse(UWindow* window)
{
    if (listeners.empty() || !window)
        return;
    UPoint position = UController::getMousePosition();
    window->screenToLocal(position);
    UView* view = findTipView(window, position);
    if (!view)
        return;
    const std::vector<UToolTipListener*> toTell(listeners);
    for (UToolTipListener* listener : toTell)
        listener->showTip(window, position, view);
}

void UToolTipCollection::addListener(UToolTipListener* listener)
{
    if (listener)
        listeners.push_back(listener);
}

void UToolTipCollection::removeListener(UToolTipListener* listener)
{
    // Drops every matching entry, so a listener that was added twice is gone after one call.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

UToolTipDisplay::UToolTipDisplay()
    : reservedField(nullptr), tipValue(new UStringValue()), tipView(nullptr), idleRegistered(false)
{
    UToolTipCollection::getInstance()->addListener(this);
}

UToolTipDisplay::~UToolTipDisplay()
{
    // Leaves the collection first, so no further showTip arrives. hideTip then ends the dependency
    // and the idle registration, and it still writes to tipValue, which is why the release comes
    // last.
    UToolTipCollection::getInstance()->removeListener(this);
    hideTip(nullptr, tipView);
    tipValue->release();
}

CmObject* UToolTipDisplay::getObjectByName(const char* name)
{
    return (name && cmNameEquals(name, "tipValue")) ? tipValue : nullptr;
}

void UToolTipDisplay::updateTipText(const UPoint& where)
{
    CmCString text;
    UToolTipCollection::getTipText(tipView, where, text);
    tipValue->setText(text.text());
}

void UToolTipDisplay::showTip(UWindow* window, const UPoint& position, UView* view)
{
    // Ending the earlier tip first keeps it to one dependency and one idle registration, even when
    // the same view is shown again.
    hideTip(window, tipView);
    if (!view)
        return;
    tipView = view;
    tipView->addDependent(this);
    // Without a controller the flag stays false: the text is still shown but does not follow the
    // mouse.
    if (!idleRegistered)
        if (UController* controller = UController::getInstance()) {
            controller->addIdleReceiver(this);
            idleRegistered = true;
        }
    mousePosition = position;
    // Kept in screen coordinates, because the idle pass compares it with getMousePosition.
    if (window)
        window->localToScreen(mousePosition);
    UPoint local(position);
    view->windowToLocal(local);
    updateTipText(local);
}

// Ignores both arguments and ends whatever tip is held; a second call does nothing.
void UToolTipDisplay::hideTip(UWindow*, UView*)
{
    if (!tipView)
        return;
    tipView->removeDependent(this);
    tipView = nullptr;
    if (idleRegistered)
        if (UController* controller = UController::getInstance())
            controller->removeIdleReceiver(this);
    idleRegistered = false;
    tipValue->setText("");
}

int32 UToolTipDisplay::handleMessage(FMessage& message)
{
    if (!message.isNamed("Idle"))
        return FController::handleMessage(message);
    UPoint mouse = UController::getMousePosition();
    if (mouse == mousePosition)
        return 1;
    mousePosition = mouse;
    if (tipView) {
        UPoint local(mouse);
        tipView->screenToLocal(local);
        updateTipText(local);
    }
    return 1;
}

void UToolTipDisplay::update(CmObject* subject, int32 changeCode)
{
    if (changeCode == UView::kChangeDestroyed && subject && subject == tipView)
        hideTip(nullptr, tipView);
}
