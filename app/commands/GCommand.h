// A named operation of the program (category and name, such as "Edit"/"Copy") that menus, keys, controls
// and macros fire. The command does not carry itself out: firing builds an action with its category and
// name and sends it along the command dispatch chain, where a window, a registered handler or the
// application does the work; the same chain answers whether the command is available.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/platform/input/UKeyCode.h"

#include <vector>

class FAttributes;
class GCommandManager;

class GCommand : public CmObject
{
    CM_CLASS(GCommand, CmObject)
public:
    enum Flags : uint32 { kActive = 1, kUserSwitchable = 2 };

    GCommand();
    // The title defaults to the translated name.
    GCommand(const char* category, const char* name, const char* title = nullptr);
    // Titled with the translated name; the key becomes the first default key unless it is all zero.
    GCommand(const char* category, const char* name, const UKeyCode& key);
    GCommand(const GCommand& other);
    // Category, name, title, default keys and flags.
    GCommand& operator=(const GCommand& other);
    ~GCommand() {}

    // Fires the command with the packed key that fired it (0 for a menu or a call): > 0 done, 0 not taken,
    // < 0 failed or inactive.
    virtual int32 execute(int32 packedKey);
    // Whether the chain answers "CanInterpret" with > 0; a message's "MenuItem" is handed on as the
    // action's "CommandMenuItem".
    virtual bool canExecute(FMessage* message);
    // The user may switch the command off: flag kUserSwitchable and not one of the standard commands.
    virtual bool canDeactivate();

    // "MenuSelect" fires (1); "MenuCanSelect" answers 1 or -1 by `canExecute`.
    int32 handleMessage(FMessage& message) override;
    // A value it observes (as target) that becomes non-zero fires the command.
    void update(CmObject* subject, int32 changeCode) override;

    const CmCString& getCategory() const { return category; }
    const CmCString& getName() const { return name; }
    void setName(const char* text) { name = text ? text : ""; }
    const CmCString& getTitle() const { return title; }
    void setTitle(const char* text) { title = text ? text : ""; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    bool is(const char* category, const char* name) const;

    bool isActive() const { return (flags & kActive) != 0; }
    // Switching off only when `canDeactivate` allows it; otherwise the command stays active.
    void setActive(bool state);

    int32 getDefaultKeyCount() const { return int32(defaultKeys.size()); }
    // The all-zero key outside the list.
    UKeyCode getDefaultKey(int32 index) const;
    // False for the all-zero key.
    bool addDefaultKey(const UKeyCode& key);

    // Not "Edit"/"Undo" nor "Edit"/"Redo" (case-sensitive).
    static bool canBeMacroStep(const char* category, const char* name);
    // The standard File and Edit commands, which are never switched off.
    static bool isStandardCommand(const char* category, const char* name);
    // A copy of the last fired command outside the "File" category and other than "Key Commands".
    static GCommand& getLastCommand();

    // One entry of a category's "Commands" list: "Name", then the command's key texts as "Key" (one
    // text, or a text list for two or more; none without a binding).
    void storeEntry(GCommandManager& manager, FAttributes& attributes) const;

    // The manager removed the command: whoever still holds it can no longer fire it (execute answers 0
    // and the command is never available).
    virtual void retire() { retired = true; }
    bool isRetired() const { return retired; }

private:
    CmCString category;
    CmCString name;
    CmCString title;
    std::vector<UKeyCode> defaultKeys;
    uint32 flags;
    bool retired = false;
};
