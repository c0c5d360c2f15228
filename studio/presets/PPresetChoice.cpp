/*
 * Shows a device node's current preset and turns a press into a choice of another. onMouseDown
 * starts an in-place rename or calls doPresetChoice, which runs a popup menu itself or hands over
 * to showBrowser. While the browser is built from its template, createView and viewCreated connect
 * its tree and filter field to one PPresetChoiceInformer. The menu writes the chosen global number
 * to the bound value, whereas in the browser the informer does the loading. The informer is kept
 * from one opening to the next until syncValue binds another value.
 */
#include "studio/presets/PPresetChoice.h"

#include "app/UApplication.h"
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "core/CmRef.h"
#include "edit/treeview/GTreeView.h"
#include "edit/treeview/GTreeViewer.h"
#include "edit/trees/GTree.h"
#include "studio/devices/PDeviceNode.h"
#include "studio/devices/PPresetChoiceValue.h"
#include "studio/presets/PPresetBank.h"
#include "studio/presets/PPresetChoiceInformer.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UPopupWindow.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/layout/UView.h"

#include <algorithm>

namespace preset_choice {

// The browser's tree viewer: the root entry hidden; the tree view's style and header height.
const uint32 kTreeOptions = 0x2;
const int32 kTreeStyle = 0x802;
const int32 kTreeHeaderHeight = 16;
// The browser popup's style.
const uint32 kBrowserStyle = 0x1800;

void profile(const char* name)
{
    if (UApplication* application = UApplication::getInstance())
        application->profileAction("DevicePresetChoice", name, 1);
}

} // namespace preset_choice

using namespace preset_choice;

PPresetChoice::PPresetChoice(const URect& frame, int32 style, PDeviceNode* owner)
    : UValueBox(frame, style, nullptr, nullptr, 0), owner(owner), informer(nullptr), treeViewer(nullptr)
{
    syncValue();
    // Focus stands for renaming: onMouseDown switches it on for a double click, and onFocusLost
    // switches it off again.
    setFocusable(false);
}

// The informer is not taken over, because the pointer stands for one counted reference and both
// destructors would release it.
PPresetChoice::PPresetChoice(const PPresetChoice& other)
    : UValueBox(other), UHandler(), owner(other.owner), informer(nullptr), treeViewer(nullptr)
{
}

PPresetChoice::~PPresetChoice() { dropInformer(); }

void PPresetChoice::dropInformer()
{
    if (informer)
        informer->release();
    informer = nullptr;
    // getTreeViewer checks this pointer against the informer's viewers, so it means nothing once
    // the informer is gone.
    treeViewer = nullptr;
}

PDeviceNode* PPresetChoice::presetNode() const
{
    if (!owner)
        return nullptr;
    PDeviceNode* node = owner->getPresetNode(0);
    return node ? node : owner;
}

void PPresetChoice::syncValue()
{
    PDeviceNode* node = presetNode();
    if (UValue* value = node ? node->getPresetChoiceValue() : nullptr) {
        // The menu path calls this each time it runs, so an unchanged value must leave the
        // informer in place.
        if (getValueObject() == value)
            return;
        setValueObject(value);
        // The informer was built over the bank of the node that was current then. getInformer
        // makes one for the present node when it is next needed.
        dropInformer();
        return;
    }
    if (!getValueObject() || !getValueObject()->isTypeOf("UStringValue")) {
        auto empty = CmRef<UStringValue>::adopt(new UStringValue());
        setValueObject(empty);
    }
}

PPresetChoiceInformer* PPresetChoice::getInformer()
{
    if (!informer) {
        PDeviceNode* node = presetNode();
        PPresetBank* bank = node ? node->getPresetChoice(0) : nullptr;
        // The reference that comes with the new object belongs to this field until dropInformer
        // releases it.
        if (bank)
            informer = new PPresetChoiceInformer(bank, node);
    }
    return informer;
}

GTreeViewer* PPresetChoice::getTreeViewer() const
{
    // The viewer leaves its informer when the browser goes.
    if (!informer || !treeViewer)
        return nullptr;
    // The stored pointer may outlive its viewer, so here it is only compared by address and never
    // followed.
    for (int32 i = 0; i < informer->countViewers(); ++i)
        if (informer->getViewer(i) == treeViewer)
            return treeViewer;
    return nullptr;
}

bool PPresetChoice::onMouseDown(const UPoint& where)
{
    UController* controller = UController::getInstance();
    if (controller && controller->getFocusView() == this)
        return false; // the in-place rename takes it
    if (!getSize().pointInside(where))
        return UValueBox::onMouseDown(where);
    // Keeps the control alive until this method returns, even if the choice leads to its last
    // other reference being released.
    CmRef<PPresetChoice> hold(this);
    UValue* value = getValueObject();
    auto choice = value && value->isTypeOf("PPresetChoiceValue") ? static_cast<PPresetChoiceValue*>(value) : nullptr;
    // A value of another type, such as the empty text that syncValue sets, cannot be disabled and
    // counts as enabled.
    const bool enabled = !choice || choice->isEnabled();
    if ((getStyle() & kRenameStyle) && choice && choice->getBank() && enabled && choice->getBank()->canRenamePreset() &&
        controller && controller->isDoubleClick()) {
        setFocusable(true);
        controller->setFocusView(this);
        return true;
    }
    if (enabled)
        doPresetChoice();
    return true;
}

void PPresetChoice::onFocusLost()
{
    UValueBox::onFocusLost();
    setFocusable(false);
}

bool PPresetChoice::doPresetChoice()
{
    PDeviceNode* node = presetNode();
    PPresetBank* bank = node ? node->getPresetChoice(0) : nullptr;
    if (!node || !bank)
        return false;
    CmRef<PPresetChoice> hold(this);
    profile("doPresetChoice");
    const int32 count = bank->countPresets();
    const bool small = bank->countSubBanks() == 0 && count <= kMenuLimit;
    // Without sub-banks 30 presets still get the menu and 31 get the browser. A choice kind above
    // 1 gets the browser whatever the size.
    if (owner->getPresetChoiceKind() > 1 || !small) {
        UPoint below(0, getHeight());
        localToScreen(below);
        showBrowser(below);
        return true;
    }
    // The choice is written to the control's own value at the end, so that must be the node's
    // current value before the menu opens.
    syncValue();
    UPoint corner(getSize().left, getSize().bottom);
    localToScreen(corner);
    auto menu = CmRef<UMenu>::adopt(new UMenu(nullptr, 0, nullptr));
    UValue* presetValue = node->getPresetChoiceValue();
    const int32 current = presetValue ? presetValue->getValue() : bank->getCurrentPresetIndex(node);
    int32 preselected = UMenu::kNoDefaultTag;
    for (int32 i = 0; i < count; ++i) {
        const char* name = bank->getPresetName(i);
        // Tags start at 1 so that the initial tag 0 can mean that nothing was chosen. Local preset
        // 0 has tag 1, and the range check after the popup relies on this.
        UMenuItem* item = menu->addItem(name ? name : "", i + 1, nullptr, nullptr, 0);
        if (item && bank->getGlobalIndex(i) == current) {
            item->setChecked(true);
            preselected = i + 1;
        }
    }
    int32 tag = 0;
    UMenuItem* chosen = nullptr;
    if (menu->popup(corner, -1, &tag, preselected, &chosen) < 0)
        return false;
    if (tag < 1 || tag > count)
        return false;
    // The value holds global numbers, so the tag goes back to a local number first: tag 3 is local
    // 2, to which getGlobalIndex adds the bank's offset.
    if (UValue* value = getValueObject())
        value->setIntValue(bank->getGlobalIndex(tag - 1));
    return true;
}

// On a screen from 0 to 1000, a press at 600 leaves a room of 400, so the frame runs from 600 to
// 1000. A press at 800 leaves 200, less than the required 300, so the height becomes 500 and the
// frame runs from 282 to 782, 18 above the press.
URect PPresetChoice::browserFrame(const UPoint& point, const URect& screen)
{
    const int32 screenHeight = screen.bottom - screen.top;
    const int32 room = screen.bottom - point.v - screen.top;
    int32 height = std::min(room, int32(screenHeight * 0.5));
    bool above = false;
    if (height < int32(screenHeight * 0.3)) {
        height = int32(screenHeight * 0.5);
        above = true;
    }
    const int32 top = above ? point.v - height - kAboveGap : point.v;
    return URect(point.h, top, point.h + kBrowserWidth, top + height);
}

void PPresetChoice::showBrowser(const UPoint& screenPoint)
{
    if (!owner)
        return;
    CmRef<PPresetChoice> hold(this);
    PPresetChoiceInformer* browserInformer = getInformer();
    if (!browserInformer)
        return;
    CmRef<PPresetChoiceInformer> held(browserInformer);
    if (GTree* tree = browserInformer->getTree())
        tree->reset();
    // createView sets this again while the template is built. Cleared first, it stays null if the
    // template has no usable "tree" element, and no old viewer gets the focus below.
    treeViewer = nullptr;
    UIWizard* wizard = UIWizard::getInstance();
    UView* view = wizard ? wizard->createView("PopupPresetBrowser", static_cast<UHandler*>(this), nullptr) : nullptr;
    if (!view)
        return;
    const URect frame = browserFrame(screenPoint, UDesktop::getScreenRect());
    view->setFrame(URect(0, 0, frame.getWidth(), frame.getHeight()), false);
    // Closing the popup drops the reference it holds on itself while open.
    auto popup = new UPopupWindow(frame, kBrowserStyle, nullptr);
    popup->setFocusView(treeViewer);
    popup->setStateBits(UWindow::kClosesOnDeactivation, true);
    popup->addView(view);
    // Done before the popup is shown, so that it opens with the current preset's entry already in
    // view.
    browserInformer->selectCurrentPreset();
    popup->show();
    if (UController* controller = UController::getInstance())
        if (treeViewer)
            controller->setFocusView(treeViewer);
    if (UWindow* window = getWindow())
        window->addChildWindow(popup);
}

UView* PPresetChoice::createView(UIElement* element, UIDescription*)
{
    // Only a view element named "tree" is built here, and null is the answer for the rest of the
    // template.
    if (!element || element->getName() != "tree" || !element->isType(UIViewElement::kType))
        return nullptr;
    PPresetChoiceInformer* browserInformer = getInformer();
    if (!browserInformer)
        return nullptr;
    URect rect;
    static_cast<UIViewElement*>(element)->getRect(rect);
    auto view = new GTreeView(rect, browserInformer, kTreeOptions, kTreeStyle, kTreeHeaderHeight);
    treeViewer = view->getTreeViewer();
    return view;
}

UView* PPresetChoice::viewCreated(UView* view, UIElement* element)
{
    if (view && element && element->getName() == "filter" && view->isTypeOf("UTextEdit")) {
        auto field = static_cast<UTextEdit*>(view);
        UValue* value = field->getValueObject();
        if (value && value->isTypeOf("UStringValue"))
            static_cast<UStringValue*>(value)->setText(PPresetChoiceInformer::getFilterText().text());
        // The field gets its starting text before the informer becomes its target, so the informer
        // is connected for later edits. Those reach it through update as a UStringValue.
        if (PPresetChoiceInformer* browserInformer = getInformer())
            field->setTarget(browserInformer, 0);
    }
    return view;
}
