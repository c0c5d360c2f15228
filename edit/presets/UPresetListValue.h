// The observable value behind every preset control. Its integer is a flat index into the presets of one
// list and its sub-lists (breadth first: the list's own presets, then those of each sub-list, then of their
// sub-lists ...), followed by one separator and the commands of each command provider. Setting it recalls
// the preset at that index; the value stores the current state as a preset (asking for a name), renames
// and removes the current preset. The presets capture either a target object, followed through a preset
// pointer (object mode: a copy of the object; attribute mode: its attributes), or whatever the owner's
// handler makes and takes. Main thread only.
#pragma once

#include "core/CmCString.h"
#include "edit/presets/FPresetPointer.h"
#include "edit/presets/UPresetInterfaces.h"
#include "ui/controls/values/UValue.h"

class FPresetList;
class UHostListInterface;
class UMenu;
class UPoint;
class UIWizard;

class UPresetListValue : public UValue
{
    CM_CLASS(UPresetListValue, UValue)
public:
    // Recall modes: attributes of the target, or copies of the target object (any other number).
    enum RecallMode : uint16 { kAttributeMode = 1, kObjectMode = 2 };

    // Asks the person for a name (title, prompt, text in and out); true when confirmed.
    typedef bool (*NameAskHook)(const char* title, const char* prompt, CmCString& text);

    // Index -1, object mode, no target, list, handler, providers or namer.
    UPresetListValue();
    // Presets made and taken by the handler (not counted); the list is acquired.
    UPresetListValue(uint32 context, FPresetList* list, UPresetHandler* handler);
    // Presets of the target (may be null); the index starts at the preset whose object equals it.
    UPresetListValue(CmObject* target, FPresetList* list, uint16 recallMode);
    // Index, mode, target, context, handler and namer; a list hold and provider references of its own.
    UPresetListValue(const UPresetListValue& other);
    ~UPresetListValue();

    // Replaces the question for a name (tests); answers the hook it replaces, null restores the dialog.
    static NameAskHook setNameAskHook(NameAskHook hook);
    // Asks for a name through the hook or the text-entry dialog (title, field label, text in and out); the
    // dialog comes from the skin manager given (null: the current one).
    static bool askPresetName(const char* title, const char* prompt, CmCString& text, UIWizard* skin = nullptr);

    //--- UValue
    // Recalls the preset (again when it is the current one) or runs a provider's command.
    void setValue(int32 value) override;
    int32 getValue() const override { return index; }
    int32 getMin() const override;
    int32 getMax() const override;
    void toString(CmCString& out) const override;
    // Renames the current preset to the text, without a question and without a signal.
    void CM_COMCALL setString(const char* text) override;
    // "MenuSelect" selects its "Tag"; every message counts as handled.
    int32 handleMessage(FMessage& message) override;
    // The target changed: in object mode the index follows the preset equal to it.
    void update(CmObject* subject, int32 changeCode) override;

    //--- Preset operations
    // Store and rename ask for the name with the skin manager of the view that asks (null: the current one).
    virtual bool storePreset(const char* title, UIWizard* skin = nullptr);
    virtual bool removeCurrentPreset();
    virtual bool renameCurrentPreset(UIWizard* skin = nullptr);
    virtual bool isCurrentPresetModifiable();

    bool recallCurrentPreset();
    // -3 empty or to be asked again, -2 cancelled, -1 free, i >= 0 overwrite preset i of the list.
    int32 checkPresetName(FPresetList* list, const CmCString& name, bool mayOverwrite);
    // The flat index to (list holding it, local index); left as given when the list has no sub-lists or
    // the index is below its own count.
    static bool resolveIndex(int32& index, FPresetList*& list);
    bool getCurrentPreset(FPresetList*& list, int32& localIndex) const;
    // The flat index of the sub-list's first preset: 0 for the list itself, -1 outside the tree.
    int32 indexOfList(FPresetList* subList) const;
    // Presets in the whole tree.
    int32 countListPresets() const;
    // Appends a provider (with a reference of the list's own).
    void addCommandProvider(FInterface* provider);

    // Fills the menu (a new one for the caller when null) with the presets of the list tree, lists in the
    // order of the flat index: each list's menu first gets a submenu per sub-list, titled with its ID, then
    // one item per preset, titled with its name, tagged with its flat index and aimed at the target; the
    // current preset is checked. separatorFirst puts "~-~" before the first entry. Null without a list.
    static UMenu* buildPresetMenu(FPresetList* root, int32 current, CmObject* target, UMenu* menu, bool separatorFirst);
    // The preset menu of this value's list, the current preset checked and the value as target.
    UMenu* buildMenu();
    // Pops up the preset menu of the list (nothing checked) at the screen point: the chosen preset's
    // object, a reference for the caller; null when nothing was chosen or the preset has no object.
    static CmObject* popupPresetMenu(const UPoint& where, FPresetList* root);

    void setNamer(UPresetNamer* newNamer) { namer = newNamer; }
    UPresetNamer* getNamer() const { return namer; }
    UPresetHandler* getHandler() const { return handler; }
    // An owner that goes away before the value takes its handler back with null.
    void setHandler(UPresetHandler* newHandler) { handler = newHandler; }
    FPresetList* getList() const { return list; }
    CmObject* getPresetTarget() const { return pointer.getTarget(); }
    uint32 getContext() const { return context; }
    uint16 getRecallMode() const { return recallMode; }

private:
    void takeList(FPresetList* newList);
    void makeProviderList();
    // Object mode over a target and a list that is not a folder: the index follows the target's changes.
    bool followsTarget() const;
    // The provider whose block (its separator, then its commands; the first block starts at `start`)
    // holds the value, with a reference the caller releases; `local` is -1 for the separator.
    UPresetCommandInterface* findCommandEntry(int32 value, int32 start, int32& local) const;
    // The index of the first own preset whose object equals the target, or -1.
    int32 findTargetPreset();
    // The object to store for this value, a new reference; null when there is none.
    CmObject* makePresetObject(CmObject* fromHandler, FPresetList* into);
    bool askName(const char* title, CmCString& name, UIWizard* skin);

    int32 index;
    uint16 recallMode;
    FPresetPointer pointer;
    uint32 context;
    FPresetList* list;            // acquired
    UPresetHandler* handler;      // not counted
    UHostListInterface* providers; // one reference
    UPresetNamer* namer;          // not counted
};
