// The editing operations that both key-command editors (the built-in one and the one a skin lays out)
// carry out on the command manager: the key texts they show, taking a key from the command that holds it,
// removing and resetting keys, and making, naming and filling macros. Questions and refusals are asked and
// told through UAlert, so that both editors ask the same.
//
// Main thread only.
#pragma once

#include "core/CmCString.h"
#include "ui/platform/input/UKeyCode.h"

class GCommand;
class GCommandManager;
class GMacroCommand;

// The text of a key as the editors show it: a letter upper-cased, the names translated.
CmCString editorKeyText(const UKeyCode& key);
// "category - title" (each translated) of the command the key is bound to; empty when the key has no
// text or nothing holds it.
CmCString keyOwnerText(GCommandManager& manager, const UKeyCode& key);
// The translated texts of the command's keys in the manager's order, joined by the separator.
CmCString commandKeyTexts(GCommandManager& manager, const GCommand& command, const char* separator);
// The first key of the command's bindings, or the empty key.
UKeyCode firstKeyOf(GCommandManager& manager, const GCommand* command);

// Frees the key for another command. A key bound to an existing command goes only after the person
// agrees ("Assign"); that command's menus then show its remaining first key. False when refused.
bool takeKeyFromOtherCommand(GCommandManager& manager, const UKeyCode& key);
// Asks whether the key command of the shown key text goes; true on "Remove".
bool askToRemoveKey(const char* shownText);
// Removes the binding of the shown key text (parsed with translated names); true when one went.
bool removeShownKey(GCommandManager& manager, const char* shownText);
// The command's keys become its default keys. A default key held by another command is taken after the
// question when asked, else without one; refused keys are left out. The menus show the first key.
void resetKeysOf(GCommandManager& manager, GCommand& command, bool askBeforeTaking);
// Asks "Do you want to reset all key commands?" and, on "Reset All", gives every command its default keys
// and every menu its first key; true when reset.
bool askToResetAllKeys(GCommandManager& manager);

// The name of a new macro: "New Command", numbered ("New Command 2", ...) while a macro has the name.
extern const char* const kNewMacroName;
// A new empty macro in the category "Macro"; null while one of its macros has no step (one empty macro at
// a time) or when the manager makes none.
GMacroCommand* makeNewMacro(GCommandManager& manager);
// Whether the command may become a step of the macro (null: of macros at all); a refusal is told ("This
// command is not allowed to be used in a macro!", or that a macro cannot contain itself, directly or
// through other macros).
bool acceptsMacroStep(const GMacroCommand* macro, GCommand* step);
// A step as the macro editors show it: its category's title, " - " and its title; the title alone when
// the manager has no such category.
CmCString macroStepText(GCommandManager& manager, const GCommand& step);
// The macro's name and title become the name; its key bindings follow and the macro menus are rebuilt.
// False, changing nothing, for an empty name or one another macro has.
bool renameMacro(GCommandManager& manager, GMacroCommand& macro, const char* name);
