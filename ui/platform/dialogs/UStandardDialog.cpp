/*
 * Wraps a content view in a modal window with an OK button, optionally Cancel and help, and
 * reports whether the user confirmed. Both static run functions build the dialog, call runModal
 * and then read the cancelled flag, which starts out true. Button presses arrive in update: OK
 * asks the controller, clears the flag and closes, while Cancel requests the close and leaves the
 * flag alone. The dialog has to stay referenced until the flag has been read.
 */
#include "ui/platform/dialogs/UStandardDialog.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/schemes/UScheme.h"

CM_REGISTER_CLASS(UStandardDialog, 0);

namespace {

const char* ustandardTitle(const char* title, UView* content)
{
    // A null title falls back to the content's; an empty string counts as given and is kept.
    if (title)
        return title;
    return content ? content->getTitle().text() : "";
}

} // namespace

UStandardDialog::UStandardDialog(UView* content, uint32 dialogStyle, bool withCancel, const char* title,
                                 const char* helpKey, CmObject* windowController)
    : UModalDialog(content ? content->getFrame() : URect(), dialogStyle, ustandardTitle(title, content)),
      withCancel(withCancel)
{
    if (windowController)
        setController(windowController);
    bool skinned = isSkinned();
    // A skinned dialog gets neither margin nor button row height, so the content sits at (0, 0)
    // and the window takes its height from the content alone.
    int32 m = skinned ? 0 : getMetric(0);
    int32 bh = skinned ? 0 : getMetric(1);
    int32 bw = getMetric(2);

    int32 width = getWidth();
    int32 height = getHeight();
    if (content) {
        URect placed(m, m, m + content->getFrame().getWidth(), m + content->getFrame().getHeight());
        width = placed.getWidth();
        height = placed.getHeight();
        content->setFrame(placed, false);
        content->setAttach(UView::kAttachAll);
    }
    setLayoutSuspended(true);
    width += m;
    height += bh + 2 * m;
    int32 n = 1 + (withCancel ? 1 : 0) + (helpKey ? 1 : 0);
    // Room for n buttons with a margin before, between and after them: OK, Cancel and help make n
    // 3, giving 4 * m + 3 * bw. Narrow content gets a wider window.
    int32 minimum = (n + 1) * m + n * bw;
    if (width < minimum)
        width = minimum;
    setWindowSize(UPoint(width, height));
    setLayoutSuspended(false);
    // The content joins after the resize, so bringing the window to its first size does not
    // stretch it.
    if (content)
        addView(content);

    addStandardButtons(1, withCancel ? -1 : kNoCancel);
    if (helpKey && *helpKey)
        addHelpButton(helpKey);
    if (content)
        setSettingsName(content->getClassName());
    setSizeLimits(URect(getWidth(), getHeight(), 0x7FFFFFFF, 0x7FFFFFFF));
}

bool UStandardDialog::run(UView* content, uint32 dialogStyle, bool withCancel, const char* title)
{
    auto dialog = CmRef<UStandardDialog>::adopt(new UStandardDialog(content, dialogStyle, withCancel, title));
    dialog->runModal();
    return !withCancel || !dialog->cancelled;
}

bool UStandardDialog::runTemplate(const char* templateName, UHandler* controller, uint32 dialogStyle,
                                  const char* title, UIWizard* wizard, const char* windowName, UScheme* scheme)
{
    // Declared before the dialog, so it is destroyed after it: the scheme stays current while the
    // dialog is built, run and released.
    USchemeSwitch current(USchemeSwitch::kCurrentScheme, scheme ? scheme : UScheme::getDialogScheme());
    if (!wizard)
        wizard = UIWizard::getCurrent();
    UView* view = wizard->createView(templateName, controller, nullptr);
    if (!view)
        return false;

    UIDescription* description = wizard->peekDescription();
    UIElement* found = description ? description->findTemplate(templateName) : nullptr;
    UITemplateElement* element =
        found && found->isType(UITemplateElement::kType) ? static_cast<UITemplateElement*>(found) : nullptr;
    bool withCancel = false;
    const char* helpKey = nullptr;
    if (element) {
        withCancel = (element->getButtons() & UITemplateElement::kButtonCancel) != 0;
        if (!element->getHelp().isEmpty())
            helpKey = element->getHelp().text();
        if (!title && !element->getTitle().isEmpty())
            title = element->getTitle().text();
        if (dialogStyle == 0)
            dialogStyle = uint32(element->getStyle());
    }
    // Held in a local because title may point into its text until the dialog is constructed.
    const CmCString viewTitle(view->getTitle());
    if (!title)
        title = viewTitle.isEmpty() ? templateName : viewTitle.text();

    auto dialog = CmRef<UStandardDialog>::adopt(new UStandardDialog(view, dialogStyle, withCancel, title, helpKey,
                                                                    controller ? controller->asObject() : nullptr));
    // Replaces the content's class name that the constructor set.
    dialog->setSettingsName(windowName ? windowName : templateName);
    if (!dialog->getDefaultButton())
        dialog->takeDefaultButtonOf(view);
    if (element && element->hasSizeLimits())
        dialog->setSizeLimits(element->getSizeLimits());
    if (dialog->isSkinned())
        dialog->setTransparentSchemeColor("windowTransparency", scheme ? scheme : UScheme::getDialogScheme());
    dialog->runModal();
    return !withCancel || !dialog->cancelled;
}

int32 UStandardDialog::handleMessage(FMessage& message)
{
    if (message.isNamed("modal ok") || message.isNamed("modal cancel")) {
        cancelled = false;
        return 1;
    }
    return UModalDialog::handleMessage(message);
}

void UStandardDialog::update(CmObject* subject, int32 code)
{
    UValue* value = cmCast<UValue>(subject);
    // Below this check the tags are acted on just for a value above its minimum, such as a button
    // while pressed; the rest is left to the base class.
    if (!value || value->getValue() <= value->getMin()) {
        UModalDialog::update(subject, code);
        return;
    }
    if (value->getTag() == 1) {
        if (controller) {
            FMessage apply("modal apply");
            apply.setObject("Window", this, false);
            // Leaving here keeps the flag set, so a refused dialog can still be cancelled
            // afterwards.
            if (controller->handleMessage(apply) == -1)
                return;
        }
        // Cleared before close, since the run functions read the flag once the modal run ends.
        cancelled = false;
        close();
    } else if (value->getTag() == -1) {
        // The close may drop references to the dialog; the extra one keeps this object alive until
        // requestClose has returned.
        incRef();
        requestClose();
        decRef();
    }
}
