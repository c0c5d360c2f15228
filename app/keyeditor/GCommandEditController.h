// The key-command editor that a skin lays out: the controller of the dialog built from the skin template
// "KeyCommands". It makes the views the template names ("commandTree", "keyList", "keyInput",
// "macroView", "altKeySetList"), answers the named values the template's controls are bound to, the
// condition "macroCommands" and the sub-controller "Preset" (key-command presets), and carries out the
// edits through the same operations as the built-in editor. Every edit reaches the command manager at
// once; "ok" also saves the bindings to the settings file. The view named "macroControls" is shown and
// hidden as a whole by "showMacros".
#pragma once

#include "core/CmRef.h"
#include "edit/presets/UPresetInterfaces.h"
#include "ui/controls/values/UValueList.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/plugins/UDialogController.h"

class FAttributes;
class GAlternateKeySets;
class GCommand;
class GCommandInformer;
class GCommandManager;
class GMacroCommand;
class GMacroCommandInformer;
class GTree;
class GTreeEntry;
class GTreeView;
class GTreeViewer;
class UKeyCodeEdit;
class UPresetController;
class UStringList;
class UStringValue;
class UValue;

class GCommandEditController : public UDialogController
{
    CM_CLASS_UNREGISTERED(GCommandEditController, UDialogController)
public:
    enum Tag : int32 {
        kOkTag = 1, kKeyListTag = 1002, kNewMacroTag = 5000, kDeleteMacroTag = 5001, kAddToMacroTag = 5002,
        kResetAllTag = 10000, kShowMacrosTag = 10001, kExpandAllTag = 10002, kCollapseAllTag = 10003,
        kAssignedCommandTag = 10004, kFindCommandFromKeyTag = 10005, kRemoveKeyCommandTag = 10006,
        kAssignKeyCommandTag = 10007, kResetCurrentTag = 10008, kSearchTextTag = 10009, kSearchTag = 10010,
        kStorageFilterTag = 10011, kImportKeyFileTag = 10012, kStoreAlternateSetTag = 10013,
        kDeleteAlternateSetTag = 10014, kLoadAlternateSetTag = 10015
    };
    enum : uint32 { kDialogStyle = 0x3001 };
    static const char* const kTemplateName; // "KeyCommands"
    // The program's own "KeyCommands" template (and the preset row it shows), for a skin without one.
    static const char* const kSkinText;

    explicit GCommandEditController(GCommandManager* manager, const char* templateName = kTemplateName);
    ~GCommandEditController();

    // The application's skin description (its skin manager's, which builds the dialog) holds a template
    // named "KeyCommands".
    static bool hasSkinTemplate();
    // Merges kSkinText into the application's skin description unless it has a "KeyCommands" template
    // already; true when the description has one afterwards.
    static bool installSkinTemplate();
    // Runs the dialog modally, titled "Key Commands".
    void run();

    //--- UHandler
    CmObject* getObjectByName(const char* name) override;
    bool testCondition(const char* name) override;
    UHandler* getSubHandler(const char* name) override;
    UView* createView(UIElement* element, UIDescription* description) override;
    using UDialogController::createView;
    UView* viewCreated(UView* view, UIElement* element) override;
    void templateBuilt(UView* view, UIElement* element) override;
    // "Before Open", "Before Close", "MsgWindowSized" and "Interpret" of "File"/"Key Commands".
    int32 handleMessage(FMessage& message) override;
    // The values by tag, the command tree's viewer, the key entry field and renamed macros.
    void update(CmObject* subject, int32 code) override;

    //--- The operations of the values
    void assignKey();
    void removeKey();
    void resetCurrent();
    void resetAll();
    void findCommandFromKey();
    // Selects the next command whose title (or, for a category's first command, the category's title)
    // matches the search text, from behind the selection and then once more from the top.
    void search();
    void setStorageFilter(bool shown);
    bool importKeyFile();
    void refreshAlternateSetList();
    bool storeAlternateSet();
    bool deleteAlternateSet();
    bool loadAlternateSet();
    bool newMacro();
    bool deleteMacro();
    bool addToMacro();
    void showMacroControls(bool show);
    bool areMacroControlsShown() const;

    // The "KeyCommands" object a set or a preset stores: with the "Store" column shown only the marked
    // commands, else everything; false when nothing is marked.
    bool collectKeyCommands(FAttributes& attributes);
    // After an import, a reset or a preset: the trees (the macro tree when asked) and the key list.
    void refresh(bool withMacroTree);
    // Selects the command's entry in the command tree and shows it; false when it has none.
    bool selectCommand(GCommand* command);
    // The command of the command tree's current entry, or null.
    GCommand* getSelectedCommand() const;

    UValue* getValue(int32 tag) { return values.findValue(tag); }
    GCommandManager* getManager() const { return manager; }
    GCommandInformer* getCommandInformer() const { return commandInformer.get(); }
    GMacroCommandInformer* getMacroInformer() const { return macroInformer.get(); }
    GTreeViewer* getCommandViewer() const { return commandViewer.get(); }
    GTreeViewer* getMacroViewer() const { return macroViewer.get(); }
    UStringList* getKeyList() const { return keyList.get(); }
    UStringList* getSetList() const { return setList.get(); }
    UKeyCodeEdit* getKeyInput() const { return keyInput.get(); }
    UView* getMacroControls() const { return macroControls.get(); }
    bool isChanged() const { return changed; }

private:
    // The entry over the object among the entry's direct sub-entries, filling them first; null without one.
    static GTreeEntry* subEntryOf(GTree* tree, GTreeEntry* parent, const CmObject* object);
    void refillKeyList();
    void showAssignedCommand();
    void refreshMacroTrees();
    bool selectMacroEntry(GTreeEntry* entry);
    // Removes the macro controls from their parent or puts them back, closing or opening the gap.
    void moveMacroControls(bool show);
    // Moves the place of the hidden controls by the parent's size change since the last call, as its
    // layout would move them by their attachment.
    void followParentSize();
    // The selected command becomes the last command; the views are no longer heard.
    void dialogClosing();
    void forgetViews();

    // Makes and takes the key commands of a preset.
    class KeyCommandPresets : public UEmbeddedPresetHandler
    {
    public:
        explicit KeyCommandPresets(GCommandEditController* owner) : owner(owner) {}
        CmObject* CM_COMCALL createPresetObject(uint32 context) override;
        void CM_COMCALL applyPresetObject(uint32 context, CmObject* object) override;

    private:
        GCommandEditController* owner;
    };

    GCommandManager* manager; // not owned
    UValueList values;
    CmRef<GCommandInformer> commandInformer;
    CmRef<GMacroCommandInformer> macroInformer;
    CmRef<GTreeView> commandTree;
    CmRef<GTreeViewer> commandViewer;
    CmRef<GTreeViewer> macroViewer;
    CmRef<UStringList> keyList;
    CmRef<UStringList> setList;
    CmRef<UKeyCodeEdit> keyInput;
    CmRef<UView> showMacrosView;
    CmRef<UView> macroControls;
    CmRef<UView> macroParent;
    // Where the hidden macro controls would stand, and the parent's size that place belongs to.
    URect macroPlace;
    URect parentSize;
    CmRef<GAlternateKeySets> sets;
    KeyCommandPresets presetData;
    UPresetController* presetController = nullptr; // one reference, made on first request
    bool changed = false;
    bool closing = false;
};
