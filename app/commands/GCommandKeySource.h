// The application's key commands as the text editors see them: the key bound to a command is its first
// binding in the command manager, and running a command fires the registered command through the command
// chain as its key would.
#pragma once

#include "ui/views/text/UTextEditorView.h"

class GCommandKeySource : public UKeyCommandSource
{
public:
    GCommandKeySource() {}
    ~GCommandKeySource() {}

    // False without a command manager or without a binding.
    bool findKey(const char* category, const char* name, UKeyCode& out) override;
    // False without a command manager, for a command it does not know, or one that is switched off.
    bool executeKeyCommand(const char* category, const char* name) override;
};
