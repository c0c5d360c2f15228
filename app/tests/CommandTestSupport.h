// Helpers of the command tests: a handler that answers the command messages as the test says and logs
// what reached it, an executor that logs the action's messages, and a scope that leaves the process-wide
// command manager as it found it.
#pragma once

#include "app/commands/GAction.h"
#include "app/commands/GCommandManager.h"
#include "core/CmObject.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace cmdtest {

// "<tag>:<message>" for a message that carries an action, with " <category>/<name>" appended.
inline std::string describe(const std::string& tag, FMessage& message)
{
    std::string entry = tag + ":" + message.getName();
    if (GAction* action = cmCast<GAction>(message.getObject("Action")))
        entry += std::string(" ") + action->getCategory().text() + "/" + action->getName().text();
    return entry;
}

// Answers "Interpret" and "CanInterpret" with its own numbers, every other message with 0.
class ScriptedHandler : public CmObject
{
    CM_CLASS_UNREGISTERED(ScriptedHandler, CmObject)
public:
    ScriptedHandler(std::vector<std::string>* log, const char* tag, int32 interpretAnswer = 0, int32 canAnswer = 0)
        : log(log), tag(tag), interpretAnswer(interpretAnswer), canAnswer(canAnswer)
    {
    }
    int32 handleMessage(FMessage& message) override
    {
        if (log)
            log->push_back(describe(tag, message));
        if (onMessage)
            onMessage(message);
        if (message.isNamed("Interpret")) {
            if (GAction* action = cmCast<GAction>(message.getObject("Action")))
                lastAction = CmRef<GAction>::adopt(action->duplicate());
            return interpretAnswer;
        }
        if (message.isNamed("CanInterpret"))
            return canAnswer;
        return 0;
    }

    std::vector<std::string>* log;
    std::string tag;
    int32 interpretAnswer;
    int32 canAnswer;
    std::function<void(FMessage&)> onMessage;
    CmRef<GAction> lastAction; // a copy of the last interpreted action (texts and attributes)
};

// Logs "<tag>:<message>" for the action's messages; marks the action undoable on "Execute" when told,
// and answers "Get Action Description" with its own answer after appending its text.
class LoggingExecutor : public CmObject
{
    CM_CLASS_UNREGISTERED(LoggingExecutor, CmObject)
public:
    LoggingExecutor(std::vector<std::string>* log, const char* tag, bool makesUndoable = true)
        : log(log), tag(tag), makesUndoable(makesUndoable)
    {
    }
    int32 handleMessage(FMessage& message) override
    {
        if (log)
            log->push_back(tag + ":" + message.getName());
        GAction* action = cmCast<GAction>(message.getObject("Action"));
        if (message.isNamed("Execute") && makesUndoable && action)
            action->setUndoable(true);
        if (message.isNamed("Get Action Description")) {
            if (CmString* text = cmCast<CmString>(message.getObject("String")))
                text->append(tag.c_str());
            return descriptionAnswer;
        }
        return 1;
    }

    std::vector<std::string>* log;
    std::string tag;
    bool makesUndoable;
    int32 descriptionAnswer = 1;
};

// Empties the process-wide manager's registry before and after the test and removes the handlers the
// test added.
class ManagerScope
{
public:
    ManagerScope()
    {
        manager()->removeAll();
        manager()->setRegistrationLocked(false);
    }
    ~ManagerScope()
    {
        for (CmObject* handler : added)
            manager()->removeHandler(handler);
        manager()->removeAll();
        manager()->setRegistrationLocked(false);
        GCommandManager::setAlternateKeySetLoader(nullptr);
    }
    static GCommandManager* manager() { return GCommandManager::getInstance(); }
    void addHandler(CmObject* handler)
    {
        manager()->addHandler(handler);
        added.push_back(handler);
    }

private:
    std::vector<CmObject*> added;
};

} // namespace cmdtest
