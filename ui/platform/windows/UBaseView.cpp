/*
 * Lets a view live in a view tree or in a window made for it, and moves it between the two.
 * setWindowState is the centre: it puts the view back into the tree, has makeWindow build the new
 * window, hands over the title, limits, controller and names kept in the view, and then adds the
 * view. Setters such as setSizeLimits keep their value and also pass it on through getOwnWindow.
 * View and window hold references to one another; the closing of the window, reported to
 * heldWindowListener, breaks that circle.
 */
#include "ui/platform/windows/UBaseView.h"

#include "app/UContextMenu.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/drawing/UCompositeRegion.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/dialogs/UDialog.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"

#include <windows.h>

#include <cstring>

namespace {

// The settings group of the name (version 0, made when missing); null for an empty name or a closed
// store.
FDefaults* baseViewSettings(const CmCString& name)
{
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool || name.isEmpty())
        return nullptr;
    return pool->getDefaults(name.text(), 0, true);
}

// The MDI client's top-left corner on the screen; (0, 0) without one.
UPoint baseViewClientOrigin()
{
    POINT origin = {0, 0};
    UController* ui = UController::getInstance();
    if (ui && ui->getClientWindow())
        ClientToScreen(ui->getClientWindow(), &origin);
    return UPoint(origin.x, origin.y);
}

} // namespace

UBaseView::UBaseView() {}

UBaseView::UBaseView(const URect& frame, uint32 style, const char* title)
    : UView(frame, title), windowStyle(style), sizeLimits(80, 20, 10000, 10000)
{
}

// The listener is not in the list, so its default initializer binds it to the new view. A copy
// therefore hears of its own windows and owes no release for the original's window or controller.
UBaseView::UBaseView(const UBaseView& other)
    : UView(other), windowStyle(other.windowStyle), windowKind(kInViewTree), menuFlags(other.menuFlags),
      settingsName(other.settingsName), helpTopic(other.helpTopic), templateName(other.templateName),
      builder(other.builder), maximizedFrame(other.maximizedFrame), sizeLimits(other.sizeLimits), background(other.background),
      baseFlags(other.baseFlags), scheme(other.scheme)
{
}

UBaseView::~UBaseView()
{
    // The listener goes first, so that a close set off by the release can't call back into a view
    // that is being destroyed. If the window closed earlier, heldWindow is already null and both
    // steps are skipped.
    if (heldWindow) {
        heldWindow->removeListener(&heldWindowListener);
        releaseHeldWindow();
    }
    removeAllViews();
    if (controller)
        controller->releaseRef();
    controller = nullptr;
}

//------------------------------------------------------------------------------------------------------------
// Helpers
//------------------------------------------------------------------------------------------------------------

bool UBaseView::isOnlyViewOf(const UWindow* window) const
{
    return window && window->getFirstChild() == this && window->getLastChild() == this;
}

UWindow* UBaseView::parentWindowOf() const
{
    return parent && parent->isTypeOf("UWindow") ? static_cast<UWindow*>(parent) : nullptr;
}

// Turns null as soon as a sibling joins the view; callers such as setPosition then act on the
// view's own frame. Code that needs the window in either case uses getWindow instead.
UWindow* UBaseView::getOwnWindow() const
{
    UWindow* window = getWindow();
    return isOnlyViewOf(window) ? window : nullptr;
}

void UBaseView::nameSubclassSettings()
{
    if (settingsName.isEmpty() && !isClass("UBaseView"))
        settingsName = getClassName();
}

bool UBaseView::controllerIsAsked(UWindow* window) const
{
    if (!controller)
        return false;
    CmObject* object = controller->asObject();
    // A view that is its own controller would otherwise send the message to itself without end.
    if (object == this)
        return false;
    return !window || !object || window->getController() != object;
}

//------------------------------------------------------------------------------------------------------------
// View overrides
//------------------------------------------------------------------------------------------------------------

bool UBaseView::storeAttributes(FAttributes& attributes)
{
    if (UWindow* window = getOwnWindow()) {
        CmObject* owner = window->getController();
        // The window is passed over when this view is its controller, so a window that hands the
        // call to its controller can't lead back here.
        if (owner && owner != this)
            window->storeAttributes(attributes);
        return true;
    }
    CmObject::storeAttributes(attributes);
    return true;
}

bool UBaseView::restoreAttributes(FAttributes& attributes)
{
    if (UWindow* window = getOwnWindow()) {
        CmObject* owner = window->getController();
        if (owner && owner != this)
            window->restoreAttributes(attributes);
        return true;
    }
    CmObject::restoreAttributes(attributes);
    return true;
}

int32 UBaseView::handleMessage(FMessage& message)
{
    UWindow* window = getWindow();
    bool ask = controllerIsAsked(window);
    // A non-zero answer from the controller replaces the view's own result, though the entry stays
    // in the menu. Otherwise 2 tells that the entry was added and 0 that it was not.
    if (message.isNamed("ContextMenu")) {
        bool added = false;
        UContextMenu* menu = cmCast<UContextMenu>(message.getObject("ContextMenu"));
        if ((menuFlags & kOffersWindowKind) && menu && parentWindowOf()) {
            UMenuItem* item = menu->addItem(CmTranslation::translate("Always on Top"), kAlwaysOnTopTag, this);
            item->setChecked(windowKind == kPanel);
            added = true;
        }
        CmObject* object = ask ? controller->asObject() : nullptr;
        if (ask && !(object && object->isTypeOf("GEditUnitController")))
            if (int32 answer = controller->handleMessage(message))
                return answer;
        return added ? 2 : 0;
    }
    if (message.isNamed("MenuSelect")) {
        if (ask)
            if (int32 answer = controller->handleMessage(message))
                return answer;
        if (message.getInt("Tag") != kAlwaysOnTopTag)
            return 0;
        // setWindowState closes the present window and gives up its reference on the view, so one
        // is held until the switch is done. For other kinds, such as a popup, nothing moves and
        // the answer is still 1.
        CmRef<UBaseView> alive(this);
        if (windowKind == kDocument)
            setWindowState(kPanel, false, true);
        else if (windowKind == kPanel)
            setWindowState(kDocument, false, true);
        return 1;
    }
    if (message.isNamed("SetActivePane")) {
        if (window && !helpTopic.isEmpty())
            window->setHelpTopic(helpTopic.text());
        if (ask)
            controller->handleMessage(message);
        return 1;
    }
    // Other messages go to the controller when the view shares its window or lies deeper in it. As
    // the sole view, or without a window, the view leaves them to CmObject.
    if (window && !isOnlyViewOf(window) && controller && controller->asObject() != this)
        return controller->handleMessage(message);
    return CmObject::handleMessage(message);
}

void UBaseView::show()
{
    UView::show();
    if (UWindow* window = getOwnWindow())
        window->show();
}

void UBaseView::hide()
{
    UView::hide();
    if (UWindow* window = getOwnWindow())
        window->hide();
}

UScheme* UBaseView::getScheme() const { return scheme ? scheme : UView::getScheme(); }

bool UBaseView::onMouseDown(const UPoint& where)
{
    if (controller && (baseFlags & kControllerFocus))
        if (UWindow* window = getWindow())
            window->setControllerFocus(controller->asObject());
    return UView::onMouseDown(where);
}

void UBaseView::setTitle(const char* text)
{
    UView::setTitle(text);
    if (UWindow* window = getOwnWindow())
        window->setTitle(text);
}

bool UBaseView::resizeChild(UView* child, const URect& childFrame, bool redraw)
{
    if (countChildren() != 1 || !child) {
        if (child)
            child->setFrame(childFrame, redraw);
        return true;
    }
    child->setFrame(childFrame, redraw);
    // Fitting the view must not lay out the child again, whose frame was just set. The earlier
    // state of the flag is put back, so a caller that had suspended the layout keeps it suspended.
    bool suspended = hasFlag(kLayoutSuspended);
    setLayoutSuspended(true);
    sizeToFit(0, 0);
    setLayoutSuspended(suspended);
    if (parent)
        return parent->resizeChild(this, frame, redraw);
    return true;
}

bool UBaseView::removed(UView* from)
{
    // This runs before UView::removed, while the view can still find its window. The focus is
    // cleared if it is still this controller, so that another view's focus is left alone.
    if (controller && (baseFlags & kControllerFocus))
        if (UWindow* window = getWindow())
            if (window->getControllerFocus() == controller->asObject())
                window->setControllerFocus(nullptr);
    return UView::removed(from);
}

bool UBaseView::attached(UView* to)
{
    if (UWindow* window = getWindow()) {
        if (!helpTopic.isEmpty())
            window->setHelpTopic(helpTopic.text());
        // A view among others leaves the outline to the view that speaks for the window.
        if (isOnlyViewOf(window))
            window->setWindowShape(getTemplateShape());
    }
    return UView::attached(to);
}

void UBaseView::setBuilder(UIWizard* wizard) { builder = CmRef<CmObject>(wizard); }

UIWizard* UBaseView::getBuilder() const { return static_cast<UIWizard*>(builder.get()); }

UWindowShape* UBaseView::getTemplateShape() const
{
    UIWizard* wizard = builder ? getBuilder() : UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    if (!description || templateName.isEmpty())
        return nullptr;
    UIElement* element = description->findTemplate(templateName.text());
    if (!element || element->getType() != UITemplateElement::kType)
        return nullptr;
    UITemplateElement* skinTemplate = static_cast<UITemplateElement*>(element);
    if (skinTemplate->getShape().isEmpty())
        return skinTemplate->getWindowShape(); // the background's outline, when it has one
    return description->getShape(skinTemplate->getShape().text());
}

void UBaseView::closeWindow()
{
    CmRef<UBaseView> alive(this); // closing gives back the window, which may hold the last reference
    if (UWindow* window = getWindow())
        window->close();
}

void UBaseView::releaseHeldWindow()
{
    // The member is cleared before the reference goes, so a second call, for instance from a close
    // set off by decRef, finds null and can't release twice.
    UWindow* window = heldWindow;
    heldWindow = nullptr;
    if (window)
        window->decRef();
}

void UBaseView::setHelpTopic(const char* topic)
{
    helpTopic = topic ? topic : "";
    if (UWindow* window = getOwnWindow())
        window->setHelpTopic(helpTopic.text());
}

//------------------------------------------------------------------------------------------------------------
// Own operations
//------------------------------------------------------------------------------------------------------------

bool UBaseView::storeState(int32 state, bool force)
{
    nameSubclassSettings();
    FDefaults* group = baseViewSettings(settingsName);
    if (!group)
        return false;
    int32 stored = 0;
    // Example: with 2 stored, storeState(1, false) leaves the 2 and answers false, while
    // storeState(1, true) writes 1.
    if (!force && group->getInt("State", &stored))
        return false;
    return group->setInt("State", state);
}

void UBaseView::setController(UHandler* handler)
{
    // The new handler is retained before the old one is released, and setting the same one again
    // changes no count. A window takes its controller when setWindowState makes it, so the
    // controller is to be set before that.
    if (handler != controller) {
        if (handler)
            handler->retain();
        if (controller)
            controller->releaseRef();
        controller = handler;
    }
    if (settingsName.isEmpty() && isClass("UBaseView") && controller && controller->asObject())
        settingsName = controller->asObject()->getClassName();
}

void UBaseView::setPosition(const UPoint& position)
{
    baseFlags |= kPositionSet;
    if (UWindow* window = getOwnWindow()) {
        UPoint p(position);
        // A panel is placed in screen coordinates, while callers count from the MDI client's
        // corner. With that corner at (100, 80), position (20, 30) puts the panel at (120, 110);
        // getPosition takes the corner off again.
        if (window->isTypeOf("UPanel")) {
            UPoint origin = baseViewClientOrigin();
            p.h += origin.h;
            p.v += origin.v;
        }
        window->setPosition(p);
        return;
    }
    URect moved = frame;
    moved.offset(position.h - frame.left, position.v - frame.top);
    setFrame(moved);
}

void UBaseView::getPosition(UPoint& out) const
{
    if (UWindow* window = getOwnWindow()) {
        window->getPosition(out);
        if (window->isTypeOf("UPanel")) {
            UPoint origin = baseViewClientOrigin();
            out.h -= origin.h;
            out.v -= origin.v;
        }
        return;
    }
    out = UPoint(0, 0);
    frameToScreen(out);
}

void UBaseView::setWindowSize(const UPoint& wanted)
{
    if (UWindow* window = getOwnWindow()) {
        window->setWindowSize(wanted);
        return;
    }
    setFrame(URect(frame.left, frame.top, frame.left + wanted.h, frame.top + wanted.v));
}

void UBaseView::getWindowSize(UPoint& out) const
{
    if (UWindow* window = getOwnWindow()) {
        window->getWindowSize(out);
        return;
    }
    out = UPoint(frame.getWidth(), frame.getHeight());
}

void UBaseView::setSizeLimits(const URect& limits)
{
    sizeLimits = limits;
    if (UWindow* window = getOwnWindow())
        window->setSizeLimits(limits);
}

void UBaseView::setMaximizedFrame(const URect& value)
{
    maximizedFrame = value;
    if (UWindow* window = getOwnWindow())
        window->setMaximizedFrame(value);
}

void UBaseView::setBackground(const UBrush& brush)
{
    // The present window is not told. The flag makes setWindowState pass the brush to the next
    // window, which otherwise gets no background from the view.
    background = brush;
    baseFlags |= kOwnBackgroundSet;
}

void UBaseView::setPlacementGiven(bool given)
{
    if (UWindow* window = getOwnWindow())
        window->setStateBits(UWindow::kPlacementGiven, given);
}

bool UBaseView::applyControllerFocus()
{
    UWindow* window = getWindow();
    if (!controller || !(baseFlags & kControllerFocus) || !window)
        return false;
    window->setControllerFocus(controller->asObject());
    return true;
}

void UBaseView::activateWindow()
{
    if (UWindow* window = getOwnWindow())
        window->activateWindow();
}

//------------------------------------------------------------------------------------------------------------
// Windowizing
//------------------------------------------------------------------------------------------------------------

UWindow* UBaseView::makeWindow(int32 state, const URect& area)
{
    const char* text = title.text() ? title.text() : "";
    UController* ui = UController::getInstance();
    switch (state) {
    case kDocument:
        return new UDocWindow(area, windowStyle, text);
    case kPanel: {
        URect inClient = area;
        UPoint origin = baseViewClientOrigin();
        inClient.offset(-origin.h, -origin.v);
        UPanel* panel = new UPanel(inClient, windowStyle, text);
        if (ui && ui->getFrameMode() == UController::kHiddenFrame)
            panel->setAlwaysOnTop(true);
        return panel;
    }
    case kPopup: {
        // A popup holds itself while open; the view's reference comes on top.
        UPopupWindow* popup = new UPopupWindow(area, windowStyle, text);
        popup->incRef();
        return popup;
    }
    case kDialog:
        return new UDialog(area, windowStyle, text);
    default:
        return nullptr;
    }
}

UWindow* UBaseView::setWindowState(int32 state, bool center, bool show)
{
    CmRef<UBaseView> alive(this);
    nameSubclassSettings();
    if (state == kStoredKind) {
        menuFlags |= kOffersWindowKind;
        state = kDocument;
        if (FDefaults* group = baseViewSettings(settingsName)) {
            // A kind a window is made of (the stored kind itself is none).
            int32 stored = kDocument;
            // The range 0 to 5 lets 4 through as well, so that value is refused separately. A
            // stored 2 gives a panel, a stored 0 takes the view back into the tree, and kDocument
            // stays when readInt answers false.
            if (group->readInt("State", kInViewTree, kDialog, stored)) {
                if (stored == kStoredKind)
                    group->refuse("State");
                else
                    state = stored;
            }
        }
        if (!(baseFlags & kPositionSet))
            center = true;
    }

    if (state == kInViewTree) {
        UWindow* window = parentWindowOf();
        windowKind = kInViewTree;
        if (!window)
            return nullptr;
        // The screen position is worked out while the view still hangs in the window. If it is
        // (400, 150) for a 300 by 200 view, the frame becomes (400, 150, 700, 350).
        UPoint screen(0, 0);
        frameToScreen(screen);
        URect copy = frame;
        copy.offset(screen.h - copy.left, screen.v - copy.top);
        // Matches the incRef made before addView, and is skipped if the view was not taken out.
        if (window->removeView(this))
            decRef(); // the window's reference
        window->close(); // gives back the held window
        setFrame(copy, true);
        return window;
    }

    UWindow* oldWindow = getWindow();
    UWindow* oldParent = oldWindow ? oldWindow->getParentWindow() : nullptr;
    // The detour through the tree leaves a windowed view with its frame in screen coordinates, and
    // makeWindow takes that frame as the new window's area. The two flags have no effect for this
    // kind.
    setWindowState(kInViewTree, true, true);
    // Saved now because the frame is set to start at (0, 0) once the view fills its window.
    UPoint topLeft(frame.left, frame.top);

    UWindow* window = makeWindow(state, frame);
    if (!window) {
        // A kind without window: the view stays in the view tree with the kind recorded.
        windowKind = state;
        return nullptr;
    }
    if (FDefaults* group = baseViewSettings(settingsName))
        group->setInt("State", state);

    window->setTitle(title.text() ? title.text() : "");
    window->setController(controller ? controller->asObject() : nullptr);
    window->setSettingsName(settingsName.text());
    window->setSizeLimits(sizeLimits);
    window->setMaximizedFrame(maximizedFrame);
    if (baseFlags & kOwnBackgroundSet)
        window->setBackground(background);
    window->activateToolTips(true);
    if (!helpTopic.isEmpty())
        window->setHelpTopic(helpTopic.text());

    // The view takes the size of the client area and is attached on all sides, so that it follows
    // when the window is resized.
    UPoint client;
    window->getWindowSize(client);
    setFrame(URect(0, 0, client.h, client.v), false);
    setAttach(kAttachAll);
    incRef(); // the window takes this reference over
    window->addView(this);
    heldWindow = window;
    window->addListener(&heldWindowListener);

    // setPosition reaches the window through getOwnWindow, so the view must have been added by
    // now. It also sets kPositionSet, which spares a later stored-kind call the forced centring.
    if (center)
        window->centerOnScreen();
    else
        setPosition(topLeft);
    if (oldParent && oldParent != window)
        window->setParentWindow(oldParent);
    if (show)
        window->show();
    // The controller hears of the window after it is set up and, if wanted, shown. getWindowKind
    // still answers kInViewTree when this message is sent, because the new kind is recorded
    // afterwards.
    if (controller) {
        FMessage windowized("Windowized");
        windowized.setObject("Window", window, false);
        controller->handleMessage(windowized);
    }
    windowKind = state;
    return window;
}
