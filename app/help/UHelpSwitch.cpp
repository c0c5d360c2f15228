/*
 * Ties a text switch to the online help. The constructors make the switch the target of its value,
 * so switching it on reaches update, which sets the value back and then hands the key to
 * UOnlineHelp. While there is no help object, update leaves the value as it is.
 */
#include "app/help/UHelpSwitch.h"

#include "app/help/UOnlineHelp.h"
#include "core/CmTranslation.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UWindow.h"

UHelpSwitch::UHelpSwitch() : UHelpSwitch(URect(), nullptr, nullptr, nullptr) {}

UHelpSwitch::UHelpSwitch(const URect& frame, const char* title, const char* topic, UValue* value)
    : UTextSwitch(frame, nullptr, title ? title : CmTranslation::translate("Help"), kSwitchStyle, value),
      topic(topic ? topic : "")
{
    setTarget(this, 0);
}

UHelpSwitch::UHelpSwitch(const UHelpSwitch& other) : UTextSwitch(other), topic(other.topic) { setTarget(this, 0); }

bool UHelpSwitch::attached(UView* parentView)
{
    bool result = UTextSwitch::attached(parentView);
    UWindow* window = getWindow();
    if (window && !topic.isEmpty())
        window->setHelpTopic(topic.text());
    return result;
}

void UHelpSwitch::update(CmObject* subject, int32 changeCode)
{
    UTextSwitch::update(subject, changeCode);
    UOnlineHelp* help = UOnlineHelp::getInstance();
    if (subject != value || changeCode != 1 || !help || value->getValue() == 0)
        return;
    // Back to rest first: the switch hears of the change as the value's target and as its dependant.
    value->setValue(value->getMin());
    // There is no fallback to the window's topic here: the switch's own key goes out, empty or
    // not.
    help->showTopic(topic.text());
}
