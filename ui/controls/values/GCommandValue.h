// An on/off value whose target is a command of the application shell: a control bound to it fires the
// command when it turns the value on (the command's `update` does the firing). The value holds the
// command, so that one the manager removes meanwhile stays valid (and fires nothing).
#pragma once

#include "ui/controls/values/UValue.h"

class GCommand;

class GCommandValue : public UValue
{
    CM_CLASS(GCommandValue, UValue)
public:
    // Without a command, for creators that set the target afterwards.
    GCommandValue() {}
    // The command (null: none) as held target with tag 0.
    explicit GCommandValue(GCommand* command);
    // The registered command of the pair as held target; no target when none is registered.
    GCommandValue(const char* category, const char* name);
    // A copy holds the command too.
    GCommandValue(const GCommandValue& other) : UValue(other) {}
    ~GCommandValue() {}

    // The target when it is a command, else null.
    GCommand* getCommand() const;

private:
    void holdCommand(GCommand* command);
};
