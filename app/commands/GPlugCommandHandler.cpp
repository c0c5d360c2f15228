/*
 * Translates dispatch messages into calls on a component's interface and turns the results into 1,
 * 0 or -1. The constructor takes a reference on that interface and the destructor releases it;
 * with a null interface each message is answered with 0.
 */
#include "app/commands/GPlugCommandHandler.h"

#include "app/commands/GAction.h"
#include "app/commands/GCommandInterfaces.h"
#include "app/commands/GCommandManager.h"
#include "core/CmRef.h"
#include "core/FMessage.h"

GPlugCommandHandler::GPlugCommandHandler(GCommandHandlerInterface* component) : handler(component)
{
    if (handler)
        handler->addRef();
}

GPlugCommandHandler::~GPlugCommandHandler()
{
    if (handler)
        handler->release();
    handler = nullptr;
}

int32 GPlugCommandHandler::handleMessage(FMessage& message)
{
    if (!handler)
        return 0;
    GAction* action = cmCast<GAction>(message.getObject("Action"));
    const bool asking = message.isNamed("CanInterpret");
    if (asking || message.isNamed("Interpret")) {
        if (!action)
            return 0;
        // The component's call may drop the last reference to this wrapper, so one is held until
        // the result is mapped.
        CmRef<GPlugCommandHandler> self(this);
        const tresult result =
            handler->interpretCommand(action->getCategory().text(), action->getName().text(), asking);
        return result == kResultOk ? 1 : result == kResultFailed ? -1 : 0;
    }
    if (message.isNamed("EditorCanInterpret")) {
        void* editor = nullptr;
        // A successful query hands over a reference of its own, so the path below ends in release
        // even when the message carried no action.
        if (handler->queryInterface(GCommandManager::editorHandlerIid.bytes(), &editor) != kResultOk || !editor)
            return 0;
        GEditorCommandHandlerInterface* editorHandler = static_cast<GEditorCommandHandlerInterface*>(editor);
        int32 answer = 0;
        if (action)
            answer = editorHandler->canEditorInterpret(action->getCategory().text(), action->getName().text()) ==
                             kResultOk
                         ? 1
                         : 0;
        editorHandler->release();
        return answer;
    }
    return 0;
}
