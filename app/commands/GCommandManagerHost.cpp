// The command manager's host interface: what loaded components do with commands, and the host class
// through which they find it.
#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GPlugCommandHandler.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/FMessenger.h"
#include "core/containers/CmIterator.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/platform/input/UController.h"

#include <vector>

namespace gcommandhost {

// The manager is looked up when the getter is called, not when it is registered, so the
// registration can stand before there is a manager; the getter then answers null.
FInterface* hostGetter() { return GCommandManager::getHostInterface(); }

// Ties the id of the manager's interface to the getter, and so depends on no manager object of its
// own.
FHostClassRegistrar gHostClass([] { registerHostClass(GCommandManager::hostIid.bytes(), &hostGetter); });

// Gives "" for a string without text, so a caller that is told kResultOk gets a pointer it can
// read. No copy is made: the pointer holds only as long as the string it came from stays
// unchanged.
const char* textOf(const CmCString& text) { return text.text() ? text.text() : ""; }

// The category at the index, or null.
GCommandCategory* categoryAt(const GCommandManager& manager, int32 index)
{
    // Only negative indices are turned away here; the upper end is left to getCategoryAt.
    return index >= 0 ? manager.getCategoryAt(index) : nullptr;
}

// The command at the indices, or null.
GCommand* commandAt(const GCommandManager& manager, int32 category, int32 command)
{
    GCommandCategory* group = categoryAt(manager, category);
    // A category that is not found answers null before the command index is looked at. As above,
    // only the lower bound is tested here.
    return group && command >= 0 ? group->getCommandAt(command) : nullptr;
}

// The registered command of the pair, else a command of the pair made for this call alone.
CmRef<GCommand> commandFor(const GCommandManager& manager, const char* category, const char* name)
{
    // A registered command gets a further reference, a new one is adopted with the reference it
    // was born with. Either way the caller's CmRef gives back exactly one, which removes the
    // temporary command but leaves the registered one to its category.
    CmRef<GCommand> command(manager.findCommand(category, name));
    if (!command)
        command = CmRef<GCommand>::adopt(new GCommand(category, name, static_cast<const char*>(nullptr)));
    return command;
}

} // namespace gcommandhost

using namespace gcommandhost;

const FUID GCommandManager::hostIid(GCommandManagerInterface::iidWords[0], GCommandManagerInterface::iidWords[1],
                                    GCommandManagerInterface::iidWords[2], GCommandManagerInterface::iidWords[3]);
const FUID GCommandManager::handlerIid(GCommandHandlerInterface::iidWords[0], GCommandHandlerInterface::iidWords[1],
                                       GCommandHandlerInterface::iidWords[2], GCommandHandlerInterface::iidWords[3]);
const FUID GCommandManager::editorHandlerIid(GEditorCommandHandlerInterface::iidWords[0],
                                             GEditorCommandHandlerInterface::iidWords[1],
                                             GEditorCommandHandlerInterface::iidWords[2],
                                             GEditorCommandHandlerInterface::iidWords[3]);

// The answer points at a part inside the manager itself, so it must not be used after the manager
// is gone. No reference is added here, unlike in queryInterface.
GCommandManagerInterface* GCommandManager::getHostInterface()
{
    GCommandManager* manager = getInstance();
    return manager ? &manager->hostPart : nullptr;
}

// The host id is answered with the host part, not with the manager object; another id, or a null
// `obj`, goes on to CmObject.
tresult CM_COMCALL GCommandManager::queryInterface(const FUIDBytes iid, void** obj)
{
    if (obj && FUID::equal(iid, hostIid.bytes())) {
        // The reference is counted on the part that is handed out, and before the caller sees it,
        // so the caller's later release has its match.
        hostPart.addRef();
        *obj = static_cast<GCommandManagerInterface*>(&hostPart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

// The command is made without a title. kResultFalse means that addCommand gave no command, and no
// flags are touched then.
tresult CM_COMCALL GCommandManager::HostPart::registerCommand(const char* category, const char* name)
{
    GCommand* command = owner->addCommand(category, name, nullptr);
    if (!command)
        return kResultFalse;
    // Clears this one flag and keeps the others. The cast comes before the complement, so that the
    // mask is formed in the unsigned type: with a flag bit of 4, flags of 6 would become 2.
    command->setFlags(command->getFlags() & ~uint32(GCommand::kUserSwitchable));
    return kResultOk;
}

tresult CM_COMCALL GCommandManager::HostPart::unregisterCommand(const char* category, const char* name)
{
    // The outcome is not passed on: the component gets kResultOk whether or not the pair was
    // registered.
    owner->removeCommand(category, name);
    return kResultOk;
}

tresult CM_COMCALL GCommandManager::HostPart::addCommandHandler(GCommandHandlerInterface* handler)
{
    // The wrapper's reference stays with the list entry until the component removes its handler; one left
    // at exit is not released, as its component may be gone by then.
    owner->handlers.append(new GPlugCommandHandler(handler));
    return kResultOk;
}

// Finds the wrapper made by addCommandHandler by comparing the handler pointer it holds. One call
// takes out one wrapper, so a handler that was added twice needs two calls; kResultFalse says that
// no wrapper held it.
tresult CM_COMCALL GCommandManager::HostPart::removeCommandHandler(GCommandHandlerInterface* handler)
{
    for (CmLinkedListIterator it(&owner->handlers); !it.done(); it.next()) {
        // Entries of the list that are no component wrappers give null here and are passed over.
        GPlugCommandHandler* wrapper = cmCast<GPlugCommandHandler>(it.current());
        if (wrapper && wrapper->getHandler() == handler) {
            // The entry leaves the list first, as the release gives back the reference from
            // addCommandHandler and may end the wrapper. The return follows at once because the
            // iterator still stands on the removed entry.
            owner->handlers.removeObject(wrapper);
            wrapper->release();
            return kResultOk;
        }
    }
    return kResultFalse;
}

// On the main thread the command runs inside this call and the result tells how it went. On
// another thread the call only posts the pair, so kResultOk there says nothing about whether a
// command was found or ran.
tresult CM_COMCALL GCommandManager::HostPart::executeCommand(const char* category, const char* name)
{
    if (!UController::isUIThread()) {
        // Never fired here, and the registry is not walked here: the manager looks the pair up and fires
        // its command during the main thread's next delivery; nothing runs when it is not registered then.
        if (FMessenger* messenger = FMessenger::instance()) {
            FMessage* message = new FMessage(kPostedCommandMessage);
            message->setString("Category", category ? category : "");
            // Null texts travel as empty ones, so the receiver finds both members in the message.
            message->setString("Name", name ? name : "");
            messenger->post(owner, message);
        }
        return kResultOk;
    }
    // The reference keeps the command alive through execute, even if running it leads to its
    // removal from the registry.
    CmRef<GCommand> command = commandFor(*owner, category, name);
    const int32 answer = command->execute(0);
    // Only 1 counts as done and only -1 as failed; another answer, such as 0, becomes
    // kResultFalse.
    return answer == 1 ? kResultOk : answer == -1 ? kResultFailed : kResultFalse;
}

tresult CM_COMCALL GCommandManager::HostPart::canExecuteCommand(const char* category, const char* name)
{
    // A command made just for this question lives until the end of the expression, long enough for
    // canExecute. An unregistered pair is thus asked about like a registered one.
    return commandFor(*owner, category, name)->canExecute(nullptr) ? kResultOk : kResultFalse;
}

int32 CM_COMCALL GCommandManager::HostPart::getCategoryCount() { return owner->getCategoryCount(); }

tresult CM_COMCALL GCommandManager::HostPart::getCategoryName(int32 category, const char** name)
{
    GCommandCategory* group = categoryAt(*owner, category);
    // On a bad index or a null `name` nothing is written, so the caller's pointer keeps its
    // earlier value.
    if (!group || !name)
        return kInvalidArgument;
    *name = textOf(group->getName());
    return kResultOk;
}

// Walks the categories in order and answers the first match, or -1. A null name is compared as "".
// The index is good only while the categories stay as they are.
int32 CM_COMCALL GCommandManager::HostPart::findCategoryIndex(const char* name)
{
    for (int32 i = 0; i < owner->getCategoryCount(); ++i)
        if (owner->getCategoryAt(i)->getName() == (name ? name : ""))
            return i;
    return -1;
}

tresult CM_COMCALL GCommandManager::HostPart::getCategoryTitle(int32 category, const char** title)
{
    GCommandCategory* group = categoryAt(*owner, category);
    if (!group || !title)
        return kInvalidArgument;
    *title = textOf(group->getTitle());
    return kResultOk;
}

int32 CM_COMCALL GCommandManager::HostPart::getCommandCount(int32 category)
{
    GCommandCategory* group = categoryAt(*owner, category);
    // An unknown category answers -1, which keeps it apart from a category that holds no commands
    // and answers 0.
    return group ? group->getCommandCount() : -1;
}

tresult CM_COMCALL GCommandManager::HostPart::getCommandName(int32 category, int32 command, const char** name)
{
    GCommand* found = commandAt(*owner, category, command);
    if (!found || !name)
        return kInvalidArgument;
    *name = textOf(found->getName());
    return kResultOk;
}

tresult CM_COMCALL GCommandManager::HostPart::getCommandTitle(int32 category, int32 command, const char** title)
{
    GCommand* found = commandAt(*owner, category, command);
    if (!found || !title)
        return kInvalidArgument;
    *title = textOf(found->getTitle());
    return kResultOk;
}

int32 CM_COMCALL GCommandManager::HostPart::findCommandIndex(int32 category, const char* name)
{
    GCommandCategory* group = categoryAt(*owner, category);
    if (!group)
        return kInvalidArgument;
    // The index found is the one getCommandName and getCommandTitle take with the same category,
    // until commands are added or removed.
    for (int32 i = 0; i < group->getCommandCount(); ++i)
        if (group->getCommandAt(i)->getName() == (name ? name : ""))
            return i;
    return -1;
}

// The category and the name are given together or not at all.
tresult CM_COMCALL GCommandManager::HostPart::getLastCommand(const char** category, const char** name)
{
    if (!category || !name)
        return kInvalidArgument;
    const GCommand& last = GCommand::getLastCommand();
    // A last command lacking either text counts as none: kResultFalse, with both of the caller's
    // pointers untouched.
    if (last.getCategory().isEmpty() || last.getName().isEmpty())
        return kResultFalse;
    *category = textOf(last.getCategory());
    *name = textOf(last.getName());
    return kResultOk;
}
