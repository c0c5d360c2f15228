/*
 * Shows one set of settings as a row or column of item views and ties those settings to the life
 * of the view. takeSettings connects the two and marks the stored state as still to be restored;
 * the next attachment restores it and builds the items, and the destructor stores it again. Plain
 * settings open their menu from a mouse press, extended ones add it to a ContextMenu message. The
 * extended view gets its settings from a layouts object, which later swaps them through
 * replaceSettings.
 */
#include "ui/skin/custom/UCustomView.h"

#include "app/UContextMenu.h"
#include "app/menus/UMenu.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/containers/CmLinkedList.h"
#include "platform/UAlert.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/skin/custom/UCustomGroupView.h"
#include "ui/skin/custom/UCustomViewLayouts.h"
#include "ui/skin/custom/UCustomViewSettings.h"

namespace ucustomview_detail {

const UTranslatableText kStateNotKept = {
    "The stored layout of this view cannot be read. Your changes apply now but will not be saved."};

// Row or column by the settings, always with the common cross size.
uint32 layoutFlags(const UCustomViewSettings* settings)
{
    // Null settings give a row, so a view without settings still has a valid layout.
    const bool vertical = settings && (settings->getFlags() & UCustomViewSettings::kVertical);
    return (vertical ? URowColumnLayout::kVertical : URowColumnLayout::kHorizontal) | URowColumnLayout::kSameCross;
}

} // namespace ucustomview_detail

namespace ucv = ucustomview_detail;

//------------------------------------------------------------------------------------------------------------
// UCustomView
//------------------------------------------------------------------------------------------------------------

UCustomView::UCustomView(UCustomViewSettings* newSettings, UHandler* handler, const URect& frame)
    : UView(frame), layout(ucv::layoutFlags(newSettings)), settings(nullptr), viewFlags(0)
{
    takeSettings(newSettings, handler, true);
}

UCustomView::~UCustomView()
{
    // The state is stored while the view is still attached to the settings, and the member is
    // cleared before the reference is dropped, so nothing run by the release finds a stale
    // pointer.
    if (UCustomViewSettings* held = settings) {
        // A state that cannot be stored is one that could not be read: told when the view restored it.
        (void)held->storeState();
        held->detachView();
        settings = nullptr;
        held->decRef();
    }
}

void UCustomView::takeSettings(UCustomViewSettings* newSettings, UHandler* handler, bool withLayout)
{
    // The old pointer is overwritten without a release, so a caller that replaces settings must
    // release the former ones itself, as selectLayout does.
    settings = newSettings;
    if (!settings)
        return;
    settings->attachView(this, handler, withLayout ? &layout : nullptr);
    setFlag(kOwnSecondaryClick, !settings->isExtended());
    viewFlags |= kRestorePending;
}

void UCustomView::setRestorePending(bool on)
{
    viewFlags = on ? uint16(viewFlags | kRestorePending) : uint16(viewFlags & ~kRestorePending);
}

bool UCustomView::attached(UView* parentView)
{
    const bool result = UView::attached(parentView);
    if ((viewFlags & kRestorePending) && settings) {
        // Cleared before the work starts, so a later attachment does not restore again over
        // choices made since. The extra reference keeps the settings alive through the alert and
        // the rebuild.
        viewFlags &= ~kRestorePending;
        CmRef<UCustomViewSettings> held(settings);
        held->restoreState();
        // As the theme editor: the person learns that changes to this view will not be kept.
        if (held->isStoredStateUnreadable())
            UAlert::show(ucv::kStateNotKept.getText());
        held->rebuild();
    }
    if (UView* first = getFirstChild())
        if (first->isTypeOf("UCustomGroupView"))
            static_cast<UCustomGroupView*>(first)->updateSizeLimits();
    return result;
}

bool UCustomView::resizeChild(UView* child, const URect& frame, bool redraw)
{
    const URect before(child->getFrame());
    UView::resizeChild(child, frame, redraw);
    // The frame that the base call left is compared, not the requested one, so a resize without
    // effect returns false and causes no new layout.
    if (child->getFrame() == before)
        return false;
    layout.layout(*this);
    return true;
}

int32 UCustomView::handleMessage(FMessage& message)
{
    if (message.isNamed("ContextMenu")) {
        CmObject* object = message.getObject("ContextMenu");
        if (!settings || !settings->isExtended() || (settings->getFlags() & UCustomViewSettings::kNoMenu) || !object ||
            !object->isTypeOf("UContextMenu"))
            return 0;
        static_cast<UContextMenu*>(object)->addItemObject(settings->buildContextMenu());
        return 2;
    }
    if (message.isNamed("UExpandViewAware"))
        return 1;
    return 0;
}

bool UCustomView::onMouseDown(const UPoint& where)
{
    if (!settings || settings->isExtended() || UController::getMouseDownButtons() != 4)
        return UView::onMouseDown(where);
    if (UController* ui = UController::getInstance()) {
        // Both keys must be down to bypass the menu: with Alt alone the masked value is just kAlt,
        // which differs from both, and the press goes on below.
        const int32 both = UController::kAlt | UController::kCtrl;
        if ((ui->getModifiers() & both) == both)
            return UView::onMouseDown(where);
    }
    CmRef<UCustomView> alive(this);
    UView* under = findViewAt(where, true);
    // A view under the point that carries the flag gets the press through the base dispatch first;
    // the search below follows when there is no such view or the press was not handled.
    if (under && under->hasFlag(kOwnSecondaryClick) && UView::onMouseDown(where))
        return true;

    UPoint screen(where);
    localToScreen(screen);
    CmLinkedList nested;
    nested.setOwnership(CmContainer::kReferOnly);
    collectViews("UCustomView", &nested, true);
    CmLinkedListIterator it(&nested);
    while (!it.done()) {
        auto inner = static_cast<UCustomView*>(it.next());
        // Both conversions change the point in place, so each nested view starts from a fresh
        // copy.
        UPoint local(where);
        localToWindow(local);
        inner->windowToLocal(local);
        if (inner->hitTest(local)) {
            if (UCustomViewSettings* innerSettings = inner->getSettings())
                innerSettings->showContextMenu(screen);
            return true;
        }
    }
    settings->showContextMenu(screen);
    return true;
}

//------------------------------------------------------------------------------------------------------------
// UExtCustomView
//------------------------------------------------------------------------------------------------------------

UExtCustomView::UExtCustomView(UCustomViewLayouts* viewLayouts, UHandler* handler, const URect& frame)
    : UCustomView(viewLayouts ? viewLayouts->createCurrentSettings() : nullptr, handler, frame), layouts(viewLayouts)
{
    if (!layouts)
        return;
    // The view adds its own reference to the layouts, unlike the settings, whose reference it
    // takes over from createCurrentSettings.
    layouts->incRef();
    layouts->setView(this, handler);
}

UExtCustomView::~UExtCustomView()
{
    if (!layouts)
        return;
    UCustomViewLayouts* held = layouts;
    layouts = nullptr;
    // The base destructor releases the settings only after this body, so their name can still be
    // read here. The layouts may outlive the view and must forget it before the reference goes.
    held->rememberLayout(settings ? settings->getName().text() : "");
    held->setView(nullptr, nullptr);
    held->decRef();
}

void UExtCustomView::replaceSettings(UCustomViewSettings* newSettings, UHandler* handler)
{
    takeSettings(newSettings, handler, true);
}

int32 UExtCustomView::handleMessage(FMessage& message)
{
    if (message.isNamed("ContextMenu") && layouts) {
        CmObject* object = message.getObject("ContextMenu");
        if (!object || !object->isTypeOf("UContextMenu"))
            return 0;
        static_cast<UContextMenu*>(object)->addItemObject(layouts->buildLayoutMenu());
        // The base answer is ignored: the layout menu has been added already, so the answer is 2
        // even when the settings add no menu.
        UCustomView::handleMessage(message);
        return 2;
    }
    return UCustomView::handleMessage(message);
}
