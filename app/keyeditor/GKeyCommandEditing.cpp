/*
 * Holds the key and macro operations that work directly on the command manager, along with the
 * questions they put to the user. Bindings are found by key or by a command's category and name,
 * and are turned into text in one place. Taking a key away and resetting a command's keys both
 * finish by handing the menus the first key still bound, so the bindings must be changed before
 * that key is looked up. The macro functions create, check, describe and rename macros.
 */
#include "app/keyeditor/GKeyCommandEditing.h"

#include "app/commands/GCommand.h"
#include "app/commands/GCommandCategory.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommand.h"
#include "app/commands/GMacroCommand.h"
#include "app/menus/UCommandMenuItem.h"
#include "core/CmRef.h"
#include "core/CmTextBuilder.h"
#include "core/CmTranslation.h"
#include "core/containers/CmArray.h"
#include "platform/UAlert.h"

const char* const kNewMacroName = "New Command";

namespace key_command_editing {

const char* const kMacroCategory = "Macro";
const int32 kMaxQuestion = 255;
const int32 kMaxNumberedNames = 1000;

// The category's title when the manager has it, else the translated name.
const char* categoryTitle(GCommandManager& manager, const CmCString& name)
{
    GCommandCategory* category = manager.findCategory(name.text());
    return category ? category->getTitle().text() : CmTranslation::translate(name.text());
}

} // namespace key_command_editing

// The key passes through menuKeyOf before it becomes text, so every text built here shows a key in
// that same form.
CmCString editorKeyText(const UKeyCode& key)
{
    CmCString text;
    menuKeyOf(key).toString(text, true);
    return text;
}

// Empty when the key has no text or no binding. A binding whose command cannot be found is still
// described, by its translated name in place of the title.
CmCString keyOwnerText(GCommandManager& manager, const UKeyCode& key)
{
    CmCString text;
    if (editorKeyText(key).isEmpty())
        return text;
    GKeyCommand* binding = manager.findKeyCommand(key);
    if (!binding)
        return text;
    GCommand* command = manager.findCommand(binding->getCategory().text(), binding->getName().text());
    text.format("%s - %s", key_command_editing::categoryTitle(manager, binding->getCategory()),
                command ? command->getTitle().text() : CmTranslation::translate(binding->getName().text()));
    return text;
}

CmCString commandKeyTexts(GCommandManager& manager, const GCommand& command, const char* separator)
{
    CmTextBuilder keys;
    CmArray bindings(0, 4);
    manager.getKeyCommands(command.getCategory().text(), command.getName().text(), bindings);
    for (int32 i = 0; i < bindings.getCount(); ++i) {
        // The separator goes before each key but the first: two keys joined with "; " give "first;
        // second", and a command without keys gives an empty text.
        if (i > 0)
            keys.add(separator);
        keys.add(editorKeyText(static_cast<GKeyCommand*>(bindings.at(i))->getKey()).text());
    }
    CmCString text;
    if (!keys.moveTo(text))
        return {}; // out of memory: no text rather than a part of one
    return text;
}

// An empty key stands for "no command" or "no binding"; the first entry is read only after
// getKeyCommands has reported success.
UKeyCode firstKeyOf(GCommandManager& manager, const GCommand* command)
{
    CmArray bindings(0, 4);
    if (!command || !manager.getKeyCommands(command->getCategory().text(), command->getName().text(), bindings))
        return UKeyCode();
    return static_cast<GKeyCommand*>(bindings.at(0))->getKey();
}

// Returns true when the key is free for the caller to assign, and false only when the user
// declines, in which case nothing has changed. A binding whose command no longer exists is dropped
// without a question.
bool takeKeyFromOtherCommand(GCommandManager& manager, const UKeyCode& key)
{
    GKeyCommand* binding = manager.findKeyCommand(key);
    if (!binding)
        return true;
    // The reference keeps the holder usable after its binding is removed, when its menu key is
    // still to be updated.
    CmRef<GCommand> holder(manager.findCommand(binding->getCategory().text(), binding->getName().text()));
    if (holder) {
        CmCString question;
        question.format("\"%s\" is already used as key command by \"%s->%s\".\nDo you want to reassign this existing "
                        "key command?",
                        editorKeyText(key).text(), key_command_editing::categoryTitle(manager, binding->getCategory()),
                        holder->getTitle().text());
        if (question.length() > key_command_editing::kMaxQuestion)
            question = CmCString(question, key_command_editing::kMaxQuestion);
        if (UAlert::ask(question.text(), CmTranslation::translate("Assign"), CmTranslation::translate("Cancel"),
                        nullptr, nullptr) != 1)
            return false;
    }
    manager.removeKeyCommand(key);
    // Looked up after the removal: a holder with two keys that loses the first now shows the
    // second, and one that loses its only key gets an empty key.
    if (holder)
        manager.updateMenuKeys(holder.get(), firstKeyOf(manager, holder.get()));
    return true;
}

bool askToRemoveKey(const char* shownText)
{
    CmCString question;
    question.format("Do you want to remove this key command\n\"%s\" ?", shownText ? shownText : "");
    return UAlert::ask(question.text(), CmTranslation::translate("Remove"), CmTranslation::translate("Cancel"),
                       nullptr, nullptr) == 1;
}

bool removeShownKey(GCommandManager& manager, const char* shownText)
{
    UKeyCode key;
    // Reads the shown text back into a key, with the same flag that editorKeyText passes when
    // writing it. Text that yields no key returns false and leaves the bindings alone.
    key.fromString(shownText ? shownText : "", true);
    return !key.isEmpty() && manager.removeKeyCommand(key);
}

void resetKeysOf(GCommandManager& manager, GCommand& command, bool askBeforeTaking)
{
    CmRef<GCommand> held(&command);
    // The command's own bindings go first, so a default key it still held is not met below as a
    // conflict with itself.
    manager.removeKeyCommandsOf(command.getCategory().text(), command.getName().text());
    for (int32 i = 0; i < command.getDefaultKeyCount(); ++i) {
        const UKeyCode key = command.getDefaultKey(i);
        if (key.isEmpty())
            continue;
        if (askBeforeTaking) {
            // Declining gives up this one key only. With two defaults and the first refused, the
            // second is still bound and becomes the menu key.
            if (!takeKeyFromOtherCommand(manager, key))
                continue;
        } else if (GKeyCommand* binding = manager.findKeyCommand(key)) {
            // Without asking, the key is taken from its holder in the same order: hold the
            // command, remove the binding, then update its menu key.
            CmRef<GCommand> holder(manager.findCommand(binding->getCategory().text(), binding->getName().text()));
            manager.removeKeyCommand(key);
            if (holder)
                manager.updateMenuKeys(holder.get(), firstKeyOf(manager, holder.get()));
        }
        manager.addKeyCommand(command.getCategory().text(), command.getName().text(), key);
    }
    manager.updateMenuKeys(&command, firstKeyOf(manager, &command));
}

bool askToResetAllKeys(GCommandManager& manager)
{
    if (UAlert::ask(CmTranslation::translate("Do you want to reset all key commands?"),
                    CmTranslation::translate("Reset All"), CmTranslation::translate("Cancel"), nullptr, nullptr) != 1)
        return false;
    // The menus are refreshed after the reset, so that they pick up the restored bindings.
    manager.resetKeys();
    manager.refreshMenuKeys();
    return true;
}

// Returns null while a macro without steps exists, so unused new macros do not pile up, and also
// when no free name is found.
GMacroCommand* makeNewMacro(GCommandManager& manager)
{
    GCommandCategory* category = manager.findCategory(key_command_editing::kMacroCategory);
    for (int32 i = 0; category && i < category->getCommandCount(); ++i) {
        GMacroCommand* macro = cmCast<GMacroCommand>(category->getCommandAt(i));
        if (macro && macro->getStepCount() == 0)
            return nullptr;
    }
    // A kept macro of the default name would be found again: the new one gets a number.
    CmCString name(kNewMacroName);
    // Numbering starts at 2: with "New Command" and "New Command 2" taken, the result is "New
    // Command 3". The last number tried is 999, and since the loop can end on a name that is
    // taken, the check is repeated below.
    for (int32 n = 2; manager.findCommand(key_command_editing::kMacroCategory, name.text()) && n < key_command_editing::kMaxNumberedNames; ++n)
        name.format("%s %d", kNewMacroName, n);
    if (manager.findCommand(key_command_editing::kMacroCategory, name.text()))
        return nullptr;
    return manager.addMacro(name.text(), name.text());
}

// A missing step is refused silently, the other refusals show an alert. Without a macro the circle
// check is skipped.
bool acceptsMacroStep(const GMacroCommand* macro, GCommand* step)
{
    if (!step)
        return false;
    if (!GCommand::canBeMacroStep(step->getCategory().text(), step->getName().text())) {
        UAlert::show(CmTranslation::translate("This command is not allowed to be used in a macro!"));
        return false;
    }
    // If macro A already runs macro B, adding A to B is refused here, since each would then run
    // the other.
    if (macro && macro->wouldCloseCircle(step)) {
        UAlert::show(CmTranslation::translate("A macro cannot contain itself, neither directly nor through other macros!"));
        return false;
    }
    return true;
}

CmCString macroStepText(GCommandManager& manager, const GCommand& step)
{
    CmCString text;
    if (GCommandCategory* category = manager.findCategory(step.getCategory().text()))
        text.format("%s - %s", category->getTitle().text(), step.getTitle().text());
    else
        text = step.getTitle();
    return text;
}

bool renameMacro(GCommandManager& manager, GMacroCommand& macro, const char* name)
{
    if (!name || !*name)
        return false;
    GCommand* other = manager.findCommand(key_command_editing::kMacroCategory, name);
    // Finding the macro itself is no clash, so setting its present name again is accepted.
    if (other && other != &macro)
        return false;
    CmRef<GMacroCommand> held(&macro);
    // A copy of the old name is taken while the macro still has it, as the manager needs both
    // names to move the bindings.
    const CmCString oldName(macro.getName());
    // Through the manager, so that the macro's key bindings follow its new name.
    manager.renameCommand(key_command_editing::kMacroCategory, oldName.text(), name);
    macro.setTitle(name);
    macro.setName(name);
    // Comes last, when title and name are both set, so that the menus are rebuilt with the new
    // ones.
    manager.refreshMacroMenus();
    return true;
}
