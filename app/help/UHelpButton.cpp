/*
 * Ties a text button to the online help. The constructors make the button the target of its own
 * value, so a press comes back through update, which resets the value and asks the process-wide
 * UOnlineHelp for a topic. The key also goes to the button's window, on attachment and when
 * setTopic changes it.
 */
#include "app/help/UHelpButton.h"

#include "app/help/UOnlineHelp.h"
#include "core/CmTranslation.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"

UHelpButton::UHelpButton() : UHelpButton(URect(), 0, nullptr, nullptr) {}

UHelpButton::UHelpButton(const URect& frame, int32 kind, const char* title, const char* topic)
    : UTextButton(frame, kind, nullptr, title ? title : CmTranslation::translate("Help")), topic(topic ? topic : "")
{
    setTarget(this, 0);
}

UHelpButton::UHelpButton(const UHelpButton& other) : UTextButton(other), topic(other.topic) { setTarget(this, 0); }

bool UHelpButton::attached(UView* parentView)
{
    bool result = UTextButton::attached(parentView);
    UWindow* window = getWindow();
    if (window && !topic.isEmpty())
        window->setHelpTopic(topic.text());
    return result;
}

void UHelpButton::setTopic(const char* text)
{
    topic = text ? text : "";
    UWindow* window = getWindow();
    if (window && !topic.isEmpty())
        window->setHelpTopic(topic.text());
}

void UHelpButton::update(CmObject* subject, int32 changeCode)
{
    UTextButton::update(subject, changeCode);
    UOnlineHelp* help = UOnlineHelp::getInstance();
    // The reset below can call update again before it returns; with a minimum of 0 the nested call
    // stops here, so one press shows the help once.
    if (subject != value || changeCode != 1 || !help || value->getValue() == 0)
        return;
    // Back to rest first: the press reaches the button as the value's target and as its dependant.
    value->setValue(value->getMin());
    if (!topic.isEmpty()) {
        help->showTopic(topic.text());
        return;
    }
    UWindow* window = getWindow();
    if (window && !window->getHelpTopic().isEmpty())
        help->showTopic(window->getHelpTopic().text());
}
