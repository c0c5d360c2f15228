/*
 * Builds a skin template's view, sets it in a modal dialog and runs that dialog until a button or
 * closeDialog ends it. runDialog drives the work: createView gives the content, getTemplate tells
 * which buttons and help to add, and findControl looks up a default button inside the content. The
 * dialog member is set only while runDialog is at work, and both update and closeDialog test it
 * before acting. The controller is passed to the wizard and to the dialog as handler.
 */
#include "ui/views/plugins/UDialogController.h"

#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

namespace {

// The tag that stands for no OK and no Cancel button.
const int32 kNoButton = UModalDialog::kNoCancel;

} // namespace

// A null name becomes an empty one, which makes runDialog return at once.
UDialogController::UDialogController(const char* name, UScheme* viewScheme, UIWizard* skin)
    : templateName(name ? name : ""), scheme(viewScheme), wizard(skin ? skin : UIWizard::getCurrent())
{
}

UDialogController::~UDialogController() {}

void UDialogController::closeDialog()
{
    if (dialog)
        dialog->close();
}

// A value above its minimum counts as a press, so the change back to the minimum on release does
// not close the dialog. A press that closes is not passed on to the base class.
void UDialogController::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    if (dialog && value && value->getValue() > value->getMin() &&
        (value->getTag() == 1 || value->getTag() == -1)) {
        closeDialog();
        return;
    }
    CmObject::update(subject, code);
}

// The view passed in is not tested itself, only what lies below it. A child is tested before its
// own children, and a null view gives null.
UControl* UDialogController::findControl(UView* view, int32 tag)
{
    for (int32 i = 0; view && i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (child->isTypeOf("UControl") && static_cast<UControl*>(child)->getTag() == tag)
            return static_cast<UControl*>(child);
        if (UControl* found = findControl(child, tag))
            return found;
    }
    return nullptr;
}

UView* UDialogController::createView()
{
    return wizard->createView(templateName.getText(), this, nullptr);
}

// The type is checked before the cast, since findTemplate answers a plain UIElement.
UITemplateElement* UDialogController::getTemplate() const
{
    UIDescription* description = wizard->peekDescription();
    UIElement* element = description ? description->findTemplate(templateName.getText()) : nullptr;
    return element && element->isType(UITemplateElement::kType) ? static_cast<UITemplateElement*>(element) : nullptr;
}

void UDialogController::runDialog(uint32 style, const char* title)
{
    if (templateName.isEmpty())
        return;
    // Modal dialogs take the look of the current scheme while this one is built and runs.
    USchemeSwitch dialogScheme(USchemeSwitch::kDialogScheme, UScheme::getCurrent());

    // The local reference keeps the view alive until the function returns, past the release of the
    // dialog, which is declared later and so goes first.
    CmRef<UView> view = CmRef<UView>::adopt(createView());
    if (view && scheme && view->isTypeOf("UBaseView"))
        static_cast<UBaseView*>(view.get())->setScheme(scheme);

    CmRef<UModalDialog> running = CmRef<UModalDialog>::adopt(
        new UModalDialog(URect(), style, title ? title : CmTranslation::translate(templateName.getText())));
    dialog = running.get();
    dialog->setSettingsName(templateName.getText());
    dialog->setControllerHandler(this);

    const int32 m = dialog->getMetric(UScheme::kMetricMargin);
    if (view) {
        // One more reference for addView to take over, beside the local one.
        view->incRef();
        dialog->addView(view.get());
        const bool wasSuspended = dialog->hasFlag(UView::kLayoutSuspended);
        dialog->setLayoutSuspended(true);
        dialog->sizeToFit(m, m);
        dialog->setLayoutSuspended(wasSuspended);
        // Set after sizeToFit: from here the view follows the dialog's size, so the button room
        // below has to be added with layout suspended.
        view->setAttach(UView::kAttachAll);
        if (style & 0x1) {
            URect limits;
            dialog->getSizeLimits(limits);
            // The left and top fields of the limits carry the least width and height.
            limits.left = view->getFrame().getWidth();
            limits.top = view->getFrame().getHeight();
            dialog->setSizeLimits(limits);
        }
    }

    bool standardButtons = false;
    if (UITemplateElement* element = getTemplate()) {
        const int32 okTag = (element->getButtons() & UITemplateElement::kButtonOk) ? 1 : kNoButton;
        const int32 cancelTag = (element->getButtons() & UITemplateElement::kButtonCancel) ? -1 : kNoButton;
        const bool withHelp = !element->getHelp().isEmpty();
        const int32 n = (okTag != kNoButton) + (cancelTag != kNoButton) + (withHelp ? 1 : 0);
        if (n > 0) {
            const int32 bh = dialog->getMetric(UScheme::kMetricButtonHeight);
            const int32 bw = dialog->getMetric(UScheme::kMetricButtonWidth);
            const int32 width = dialog->getWidth();
            // Margins stand before, between and after the buttons. With a margin of 10, a button
            // width of 80 and two buttons, 3 * 10 + 2 * 80 = 190, so a dialog 150 wide grows to
            // 190 and one 300 wide stays.
            const int32 least = (n + 1) * m + n * bw;
            // The room is for the buttons: the view keeps its size.
            const bool wasSuspended = dialog->hasFlag(UView::kLayoutSuspended);
            dialog->setLayoutSuspended(true);
            dialog->setWindowSize(UPoint(width < least ? least : width, dialog->getHeight() + bh + 2 * m));
            dialog->setLayoutSuspended(wasSuspended);
        }
        if (okTag != kNoButton) {
            dialog->addStandardButtons(okTag, cancelTag);
            // A controller with buttons of its own keeps the row out.
            standardButtons = dialog->getDefaultButton() != nullptr;
        }
        if (withHelp)
            dialog->addHelpButton(element->getHelp().getText());
    }

    const int32 defaultTag = getDefaultButtonTag();
    // With the standard row in place and tag 1 wanted, the dialog already has its default button.
    // Otherwise the tag is looked up in the template's view, and when it is not found the default
    // stays as it was.
    if ((!standardButtons || defaultTag != 1) && defaultTag >= 0)
        if (UControl* button = findControl(view.get(), defaultTag))
            dialog->setDefaultButton(button);

    // Centred only now, after the size has its final value.
    dialog->centerOnScreen();
    dialog->runModal();
    // The dialog goes with the last reference below: nothing may reach it through this controller after.
    dialog = nullptr;
}
