/*
 * Runs a modal alert whose content comes from a skin template. The constructor takes the window
 * style from the template; run then creates the window, adds the message value, builds the
 * template's view with this controller and waits for the answer. hasTemplate tells beforehand
 * whether the skin offers the template.
 */
#include "app/alerts/UAlertController.h"

#include "app/alerts/UAlertWindow.h"
#include "core/CmRef.h"
#include "platform/UAlert.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UWaitCursor.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"

namespace ualertcontroller {

// Any missing link, from the wizard to the element, gives null; the type is checked because the
// cast itself checks nothing.
UITemplateElement* alertTemplate()
{
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    UIElement* element = description ? description->findTemplate(UAlertWindow::kTemplateName) : nullptr;
    return element && element->isType(UITemplateElement::kType) ? static_cast<UITemplateElement*>(element) : nullptr;
}

} // namespace ualertcontroller

using namespace ualertcontroller;

UAlertController::UAlertController()
    : window(nullptr), contentView(nullptr), descriptionText(nullptr), templateName(UAlertWindow::kTemplateName),
      windowStyle(0)
{
    if (UITemplateElement* element = alertTemplate())
        windowStyle = uint32(element->getStyle());
}

UAlertController::~UAlertController() { removeAll(); }

bool UAlertController::hasTemplate() { return alertTemplate() != nullptr; }

int32 UAlertController::runTemplate(const char* text, const char* button1, const char* button2, const char* button3)
{
    UAlertController controller;
    return controller.run(text, button1, button2, button3);
}

int32 UAlertController::run(const char* text, const char* button1, const char* button2, const char* button3)
{
    // Declared before the window that receives its address, so it outlives it.
    int32 answer = 0;
    auto alert = CmRef<UAlertWindow>::adopt(
        new UAlertWindow(&answer, text, button1, button2, button3, nullptr, windowStyle));
    window = alert.get();
    // Added before the view is created, so the value is there when the template is built with this
    // controller.
    UStringValue* message = addStringValue(nullptr, 0, UAlertWindow::kMessageValue);
    if (message)
        message->setText(text ? text : "");
    if (UView* view = UIWizard::getInstance()->createView(templateName.text(), this, nullptr))
        alert->adoptTemplateView(view);
    // The size reached with the template's view becomes the minimum, so this must follow
    // adoptTemplateView.
    alert->setSizeLimits(URect(alert->getWidth(), alert->getHeight(), 2147483647, 2147483647));

    UWaitCursor waitCursor(false);
    UController* ui = UController::getInstance();
    const bool wasSuspended = ui && ui->setIdleSuspended(true);
    alert->setAlwaysOnTop(UAlert::isAlwaysOnTop());
    alert->runModal();
    // Restores the earlier state instead of false, so an outer suspension survives a nested alert.
    if (ui)
        ui->setIdleSuspended(wasSuspended);
    window = nullptr;
    return answer;
}
