/*
 * Turns a fired command into an action and hands it on to be interpreted. Menu messages, observed
 * values and direct calls meet in `execute`, which records the command as the last one, builds the
 * action from category and name, and either interprets it at once or posts it to the command
 * manager while the controller is dispatching idle work. `canExecute` puts the matching question
 * with a temporary action and carries nothing out. Both turn a retired command away before doing
 * anything else.
 */
#include "app/commands/GCommand.h"

#include "app/UApplication.h"
#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/input/UController.h"

CM_REGISTER_CLASS(GCommand, 1);

namespace {

// Null is turned into an empty text on the way in and on the way out, so the constructors can
// assign the result directly.
const char* translatedName(const char* name)
{
    const char* text = CmTranslation::translate(name ? name : "");
    return text ? text : "";
}

} // namespace

GCommand::GCommand() : flags(kActive | kUserSwitchable) {}

// Only a null title is replaced by the translated name; an empty one stays empty, and `execute`
// then describes the action by the command's name.
GCommand::GCommand(const char* category, const char* name, const char* title)
    : category(category ? category : ""), name(name ? name : ""), title(title ? title : translatedName(name)),
      flags(kActive | kUserSwitchable)
{
}

GCommand::GCommand(const char* category, const char* name, const UKeyCode& key)
    : category(category ? category : ""), name(name ? name : ""), title(translatedName(name)),
      flags(kActive | kUserSwitchable)
{
    addDefaultKey(key);
}

// The retired state is not copied: a copy of a retired command starts out unretired.
GCommand::GCommand(const GCommand& other)
    : CmObject(other), category(other.category), name(other.name), title(other.title),
      defaultKeys(other.defaultKeys), flags(other.flags)
{
}

GCommand& GCommand::operator=(const GCommand& other)
{
    if (this != &other) {
        category = other.category;
        name = other.name;
        title = other.title;
        defaultKeys = other.defaultKeys;
        flags = other.flags;
    }
    return *this;
}

GCommand& GCommand::getLastCommand()
{
    // Made on the first call. Until a command has been recorded, its category and name are empty.
    static GCommand last;
    return last;
}

bool GCommand::is(const char* otherCategory, const char* otherName) const
{
    return category == (otherCategory ? otherCategory : "") && name == (otherName ? otherName : "");
}

bool GCommand::isStandardCommand(const char* category, const char* name)
{
    static const char* const fileCommands[] = {"PageSetup", "Print", "Close",       "New",         "Open", "Save",
                                               "Save As",   "Revert", "Preferences", "Key Commands", "Quit"};
    static const char* const editCommands[] = {"Undo", "Redo", "Cut", "Copy", "Paste"};
    CmCString group(category ? category : "");
    CmCString command(name ? name : "");
    // The group decides which list is searched: "Edit"/"Copy" is standard, "File"/"Copy" is not.
    if (group == "File") {
        for (const char* standard : fileCommands)
            if (command == standard)
                return true;
    } else if (group == "Edit") {
        for (const char* standard : editCommands)
            if (command == standard)
                return true;
    }
    return false;
}

bool GCommand::canBeMacroStep(const char* category, const char* name)
{
    CmCString group(category ? category : "");
    CmCString command(name ? name : "");
    if (group.compare("Edit", kCaseSensitive) != 0)
        return true;
    return command.compare("Undo", kCaseSensitive) != 0 && command.compare("Redo", kCaseSensitive) != 0;
}

bool GCommand::canDeactivate()
{
    return (flags & kUserSwitchable) && !isStandardCommand(category.text(), name.text());
}

void GCommand::setActive(bool state)
{
    // A refused switch-off takes the same branch as switching on, so it also sets an active flag
    // that `setFlags` had cleared.
    if (!state && canDeactivate())
        flags &= ~uint32(kActive);
    else
        flags |= kActive;
}

UKeyCode GCommand::getDefaultKey(int32 index) const
{
    return index >= 0 && index < int32(defaultKeys.size()) ? defaultKeys[size_t(index)] : UKeyCode();
}

bool GCommand::addDefaultKey(const UKeyCode& key)
{
    if (key.isEmpty())
        return false;
    // A key already listed counts as success but is not stored twice; false is left for the empty
    // key alone.
    for (const UKeyCode& known : defaultKeys)
        if (known.isEqual(key))
            return true;
    defaultKeys.push_back(key);
    return true;
}

int32 GCommand::execute(int32 packedKey)
{
    if (retired)
        return 0;
    // Recorded before the active check, so a switched-off command also becomes the last one.
    // "File"/"Open" is left out by its category, "Key Commands" by its name in whatever category.
    if (!(category == "File") && !(name == "Key Commands"))
        getLastCommand() = *this;
    if (!isActive())
        return -1;
    if (UApplication* application = UApplication::getInstance()) {
        CmCString profileCategory("GCommandFire-");
        profileCategory.append(category);
        application->profileAction(profileCategory.text(), name.text(), 1);
    }

    GAction* action = new GAction(category.text(), name.text());
    action->setDescription(title.isEmpty() ? name.text() : title.text());
    // The detour through uint32 keeps a key with its top bit set positive: 0x80000000 is stored as
    // 2147483648, not as a negative number. For key 0 the attribute is left out.
    if (packedKey != 0)
        action->setInt("KeyCommand", int64(uint32(packedKey)));

    UController* controller = UController::getInstance();
    GCommandManager* manager = GCommandManager::getInstance();
    FMessenger* messenger = FMessenger::instance();
    // While idle work is being dispatched the action is only posted, and the 1 returned means
    // accepted, not done. Without a manager or messenger it is interpreted directly. The release
    // below belongs to the direct path alone; here the action goes with the message.
    if (controller && controller->isDispatchingIdle() && manager && messenger) {
        FMessage* message = new FMessage("PerformAction");
        message->setObject("Action", action, true);
        messenger->post(manager, message, false);
        messenger->skipNextDispatch();
        return 1;
    }
    int32 result = action->interpret();
    action->release();
    return result;
}

bool GCommand::canExecute(FMessage* message)
{
    if (retired)
        return false;
    GAction action(category.text(), name.text());
    if (message)
        if (CmObject* item = message->getObject("MenuItem"))
            action.setObject("CommandMenuItem", item, false);
    return action.canInterpret();
}

int32 GCommand::handleMessage(FMessage& message)
{
    if (message.isNamed("MenuSelect")) {
        // Firing may lead to this command being removed from its category, so it holds itself
        // until `execute` has returned.
        CmRef<GCommand> self(this);
        execute(0);
        return 1;
    }
    if (message.isNamed("MenuCanSelect"))
        return canExecute(&message) ? 1 : -1;
    return 0;
}

void GCommand::update(CmObject* subject, int32)
{
    // The change code is not looked at: a notification fires whenever the value is non-zero at
    // that moment, and a return to zero does nothing.
    if (UValue* value = cmCast<UValue>(subject))
        if (value->getValue() != 0)
            execute(0);
}
