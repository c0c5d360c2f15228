// The process-wide registry of commands and key bindings, and the owner of the command dispatch chain.
// Commands are registered by (category, name) in categories; key bindings map a key to a command by name
// and stay sorted by category and name; bindings restored for commands that are not registered yet wait
// as pending bindings until the command arrives. Every "Interpret" and "CanInterpret" travels
// `dispatchCommandMessage`: the running modal dialog alone, else the front panel, the front document
// window, the registered handlers (the manager first) and last the application.
//
// Main thread only.
#pragma once

#include "app/commands/GCommandInterfaces.h"
#include "app/commands/GKeyCommand.h"
#include "core/CmObject.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNameIndex.h"
#include "core/containers/CmOrderedArray.h"
#include "ui/platform/input/UKeyCode.h"

#include <unordered_map>

class CmCString;
class CmContainer;
class CmIterator;
class FArchive;
class FAttributes;
class FMessage;
class GCommand;
class GCommandCategory;
class GMacroCommand;
class UMenu;
class UWindow;

// One row of a table of commands with their default keys.
struct GDefaultKeyCommand
{
    const char* category;
    const char* name;
    UKeyCode key;
};

// The dispatch chain: the answer of the first station that answers other than 0 (the modal dialog's
// answer is final even when it is 0); 0 when nobody took the message.
int32 dispatchCommandMessage(FMessage& message);

class GCommandManager : public CmObject
{
    CM_CLASS(GCommandManager, CmObject)
public:
    enum Flags : uint32 { kStoreKeyCommands = 1, kMacroSupport = 4 };
    // Key codes of the modifier keys themselves, which fire nothing.
    enum : uint8 { kShiftKeyCode = 54, kCtrlKeyCode = 55, kAltKeyCode = 56 };

    // The first manager ever made becomes the process-wide one and its own first handler.
    GCommandManager();
    GCommandManager(const GCommandManager&) = delete;
    GCommandManager& operator=(const GCommandManager&) = delete;
    ~GCommandManager();

    // The process-wide manager (made at start-up); null once it has gone at exit.
    static GCommandManager* getInstance();

    //--- Registry
    GCommandCategory* findCategory(const char* name) const;
    GCommand* findCommand(const char* category, const char* name) const;
    // Appends a new category. True.
    bool addCategory(const char* name);
    // Removes the category of that name with its commands (no macro keeps one as a step); false either
    // way.
    bool removeCategory(const char* name);
    // The registered command (its title unchanged), else a new one titled with the title or the translated
    // name; null while registration is locked.
    GCommand* addCommand(const char* category, const char* name, const char* title = nullptr);
    // A new command with the key as default key when one is given, else with the title.
    GCommand* newCommand(const char* category, const char* name, const UKeyCode* key, const char* title);
    // Files the command (the category takes the caller's reference) and applies its pending bindings.
    GCommand* insertCommand(GCommand* command);
    // Registers or finds the command; the key joins its default keys and is bound (unless all zero).
    GCommand* addCommandWithKey(const char* category, const char* name, const UKeyCode& key);
    void addDefaultKeyCommands(const GDefaultKeyCommand* table, int32 count);
    void removeCommand(const char* category, const char* name);
    // The command's name and title become the new name; its bindings follow.
    void renameCommand(const char* category, const char* oldName, const char* newName);
    // The caller deletes the iterator.
    CmIterator* newCategoryIterator() const;
    GCommandCategory* getCategoryAt(int32 index) const;
    int32 getCategoryCount() const { return categories.getCount(); }
    // Every binding, pending binding, command and category.
    void removeAll();
    // While locked, the registering calls above do nothing and answer null.
    void setRegistrationLocked(bool state) { registrationLocked = state; }
    bool isRegistrationLocked() const { return registrationLocked; }

    //--- Key bindings
    // True for the all-zero key (nothing bound); false when another binding has the key already.
    bool addKeyCommand(const char* category, const char* name, const UKeyCode& key);
    GKeyCommand* findKeyCommand(const UKeyCode& key) const;
    bool removeKeyCommand(const UKeyCode& key);
    // Appends the command's bindings in binding order; true when it has any.
    bool getKeyCommands(const char* category, const char* name, CmContainer& out) const;
    bool removeKeyCommandsOf(const char* category, const char* name);
    // The translated key texts of the command joined by ", "; false when it has no binding.
    bool getKeyText(const char* category, const char* name, CmCString& out) const;
    bool clearKeyCommands();
    // Rebuilds the bindings from the default keys of the registered commands; pending bindings go.
    bool resetKeys();
    // Fires the command bound to a key that no view and no menu took; true when the key counts as taken.
    bool executeKeyCommand(const UKeyCode& key);
    // A binding restored for a command that is not registered yet (the list takes the reference).
    void addPendingKeyCommand(GKeyCommand* binding);
    int32 getKeyCommandCount() const { return keyCommands.getCount(); }
    GKeyCommand* getKeyCommandAt(int32 index) const;
    int32 getPendingKeyCommandCount() const { return pendingKeyCommands.getCount(); }

    //--- Menus
    // Shows the key in every menu item whose target is the command, in the controller's menu bar and in
    // the menu bars of the desktop's windows.
    void updateMenuKeys(GCommand* command, const UKeyCode& key);
    // The same for each command of the table with its key, in one walk over the menus.
    void updateMenuKeys(const std::unordered_map<GCommand*, UKeyCode>& keys);
    // Every menu item whose target is a command shows that command's first key, or none.
    void refreshMenuKeys();
    // With macro support: a new menu "Macros" listing the macros, kept up to date; null otherwise.
    UMenu* createMacroMenu();
    // Empties the menu and, with macro support, lists each macro with its first key.
    void buildMacroMenu(UMenu* menu);
    void refreshMacroMenus();
    // A menu that goes leaves the macro menus; true when it was one.
    bool removeMenu(UMenu* menu);

    //--- Macros (without macro support these do nothing and answer null)
    void setMacroSupport(bool state);
    bool hasMacroSupport() const { return (flags & kMacroSupport) != 0; }
    // The registered macro of that name, null when "Macro"/name is another kind of command; else a new
    // macro.
    GMacroCommand* addMacro(const char* name, const char* title);
    // Registers or finds the macro; the key joins its default keys and is bound (unless all zero).
    GMacroCommand* addMacroWithKey(const char* name, const UKeyCode& key);

    //--- The key-command editor
    // With false runs the key-command editor modally: the one the skin lays out when the skin has a
    // "KeyCommands" template, else the built-in one (with true nothing happens); 0.
    int32 showEditor(bool quiet);

    //--- Handlers and dispatch
    // Appends unless an equal object is listed already.
    void addHandler(CmObject* handler);
    void removeHandler(CmObject* handler);
    bool hasHandler(const CmObject* handler) const { return handlers.containsIdentical(handler); }
    // Offers the message's action as "EditorCanInterpret" to the handlers; the first that claims it (> 0)
    // gets the message itself. True when that answer is > 0. The window is not looked at.
    bool editorInterpret(UWindow* window, FMessage& message);
    // "Toggle Alternate Key Commands" (any category) and "PerformAction".
    int32 handleMessage(FMessage& message) override;

    // Replaces the loader of the next alternate key set (null: the alternate key sets' own).
    typedef bool (*AlternateKeySetLoader)(GCommandManager& manager);
    static void setAlternateKeySetLoader(AlternateKeySetLoader loader);

    uint32 getFlags() const { return flags; }

    //--- The host command interface offered to components
    // The interface part (counting nothing: the manager lives for the whole run).
    GCommandManagerInterface* getInterfacePart() { return &hostPart; }
    // The process-wide manager's part, or null without one; the getter of the host class.
    static GCommandManagerInterface* getHostInterface();
    // The host command interface (its part), then CmObject's.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;
    static const FUID hostIid;
    static const FUID handlerIid;
    static const FUID editorHandlerIid;
    // What a component's executeCommand from another thread posts to the manager: "Category" and "Name"
    // (texts) of the command to fire on the main thread.
    static constexpr const char* kPostedCommandMessage = "ExecutePostedCommand";

    //--- Storage: the object "KeyCommands" ("Categories" with each command's keys, then "Macros")
    // Every category with its commands and their key texts, then the macros (with macro support). False
    // when the object holds more than a restore takes (storedFormFits).
    bool storeAttributes(FAttributes& attributes) override;
    // Macros first (a registered macro of the same name takes the stored steps in place, so that other
    // macros, menu items and values keep it), then the listed commands' keys replace theirs; commands the
    // object does not list keep their keys. False, restoring nothing, when a run of a macro would then
    // fire more than GMacroRunBound::kMaxFiredCommands commands (the person is told); true otherwise.
    bool restoreAttributes(FAttributes& attributes) override;
    // "Macros" for the macros of the category "Macro" (with macro support); false when the object holds
    // more than a restore takes.
    [[nodiscard]] bool storeMacros(FAttributes& attributes);
    // "Macros" for the given commands that are macros with a name; false when the object holds more than a
    // restore takes.
    [[nodiscard]] bool storeMacroList(FAttributes& attributes, const CmContainer& macros);
    // Whether a restore takes the whole stored object: at most kMaxStoredEntries categories, commands in a
    // category and macros, kMaxStoredKeys keys of a command and kMaxStoredSteps steps of a macro.
    static bool storedFormFits(FAttributes& attributes);
    // The older binary form: a count, then category, name and key of each binding. A form that does not
    // read whole is told ("Could not read keycommands") and changes nothing.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    // Writes the settings file "Key Commands" now; false when the file could not be written.
    [[nodiscard]] bool saveKeyCommands();
    // The settings store's callbacks: the bindings and macros read after the store was restored (the
    // settings file, else once the older "Key Commands.bin" beside the program), written before it is
    // saved. Both do nothing while the flag kStoreKeyCommands is clear.
    static void restoreKeyCommands();
    static void storeKeyCommands();
    // Registers both with the settings store (done by a start-up initializer).
    static bool installSettingsCallbacks();

    // Bounds of what a restore takes from a stored object; the store refuses more.
    enum : int32 { kMaxStoredEntries = 10000, kMaxStoredKeys = 64, kMaxStoredSteps = 1000 };

private:
    // The command leaves the registry: no macro keeps it as a step and it fires nothing any more.
    void retireCommand(GCommand* command);
    void restoreMacros(FAttributes& attributes);
    // With the object's macros in place of the registered ones of their names, no run fires more than
    // the bound.
    bool storedMacrosKeepRunBound(FAttributes& attributes) const;
    void restoreKeyBindings(FAttributes& attributes);

    friend int32 dispatchCommandMessage(FMessage& message);
    // The answer of the first handler (in order) that answers other than 0.
    int32 askHandlers(FMessage& message);
    // Asks the handlers in order until one answers other than 0 (positiveOnly: more than 0); that handler
    // (null when none) with its answer (0 when none).
    CmObject* askEachHandler(FMessage& message, int32& answer, bool positiveOnly);
    void insertKeyCommand(GKeyCommand* binding);
    // Bindings are filed in the ordered array and by their keys together, and leave both together.
    void removeKeyCommandAt(int32 index);
    void removeAllKeyCommands();
    // The index of the command's first binding, or -1.
    int32 firstBindingIndexOf(const char* category, const char* name) const;
    // Pending bindings are filed in the list and in their index together, and leave them together.
    void appendPendingKeyCommand(GKeyCommand* binding);
    void removeAllPendingKeyCommands();
    // The first binding of the command, or null.
    GKeyCommand* firstKeyCommandOf(const char* category, const char* name) const;

    class HostPart : public GCommandManagerInterface
    {
    public:
        explicit HostPart(GCommandManager* owner) : owner(owner) {}
        tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override { return owner->queryInterface(iid, obj); }
        uint32 CM_COMCALL addRef() override { return 1; }
        uint32 CM_COMCALL release() override { return 1; }
        tresult CM_COMCALL registerCommand(const char* category, const char* name) override;
        tresult CM_COMCALL unregisterCommand(const char* category, const char* name) override;
        tresult CM_COMCALL addCommandHandler(GCommandHandlerInterface* handler) override;
        tresult CM_COMCALL removeCommandHandler(GCommandHandlerInterface* handler) override;
        tresult CM_COMCALL executeCommand(const char* category, const char* name) override;
        tresult CM_COMCALL canExecuteCommand(const char* category, const char* name) override;
        int32 CM_COMCALL getCategoryCount() override;
        tresult CM_COMCALL getCategoryName(int32 category, const char** name) override;
        int32 CM_COMCALL findCategoryIndex(const char* name) override;
        tresult CM_COMCALL getCategoryTitle(int32 category, const char** title) override;
        int32 CM_COMCALL getCommandCount(int32 category) override;
        tresult CM_COMCALL getCommandName(int32 category, int32 command, const char** name) override;
        tresult CM_COMCALL getCommandTitle(int32 category, int32 command, const char** title) override;
        int32 CM_COMCALL findCommandIndex(int32 category, const char* name) override;
        tresult CM_COMCALL getLastCommand(const char** category, const char** name) override;

    private:
        GCommandManager* owner;
    };

    HostPart hostPart;
    CmLinkedList handlers;
    CmArray categories;
    CmNameIndex categoriesByName;
    CmLinkedList macroMenus;
    CmOrderedArray keyCommands;
    // Each bound key's count of bindings and the first of them in the array.
    struct BoundKey
    {
        GKeyCommand* first = nullptr;
        int32 count = 0;
    };
    std::unordered_map<uint32, BoundKey> bindingsByKey;
    CmLinkedList pendingKeyCommands;
    CmNameIndex pendingByCommand; // the pending bindings by their category and command name
    uint32 flags;
    bool registrationLocked;
};
