// A loaded component's command handler in the dispatch chain: "Interpret" and "CanInterpret" become calls
// of the component's GCommandHandlerInterface, "EditorCanInterpret" a call of its
// GEditorCommandHandlerInterface when it offers one. The wrapper holds the component's interface.
#pragma once

#include "core/CmObject.h"

class GCommandHandlerInterface;

class GPlugCommandHandler : public CmObject
{
    CM_CLASS_UNREGISTERED(GPlugCommandHandler, CmObject)
public:
    // Holds the interface (null: a wrapper that answers nothing).
    explicit GPlugCommandHandler(GCommandHandlerInterface* handler);
    GPlugCommandHandler(const GPlugCommandHandler&) = delete;
    GPlugCommandHandler& operator=(const GPlugCommandHandler&) = delete;
    ~GPlugCommandHandler();

    // "Interpret"/"CanInterpret": the component's kResultOk gives 1, kResultFailed -1, anything else 0.
    // "EditorCanInterpret": 1 when the component's editor takes the command, else 0.
    int32 handleMessage(FMessage& message) override;

    GCommandHandlerInterface* getHandler() const { return handler; }

private:
    GCommandHandlerInterface* handler;
};
