// The controller of an editor window: its editing units (the first added is active), the editor window
// and its frame view with an optional tool bar on top, the action processor that makes the editor's edits
// undoable, the window's notices and the commands that reach the window, and the tools the units offer
// with the one selected for the whole editor (an index into the tool list that a group of tool buttons,
// the tool box popup and the commands share) and its cursor over the viewer under the mouse. It is the
// window's controller and the skin builder's handler, answers the window-control values ("window.*") and
// keeps one "Controller" item per unit with the window's stored attributes.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "core/containers/CmLinkedList.h"
#include "ui/controls/handlers/UHandler.h"

class FAttributes;
class FDefaults;
class GAction;
class GActionProcessorBase;
class GCommandManager;
class GEditUnitController;
class GTool;
class UBaseView;
class UContextMenu;
class UDocWindow;
class UIntValue;
class UMenu;
class URadioGroup;
class URect;
class UView;
class UWindow;
class UWindowController;

class GEditController : public CmObject, public UHandler, public UStateStore
{
    CM_CLASS_UNREGISTERED(GEditController, CmObject)
public:
    // The tag of the tool-index value.
    enum : int32 { kToolIndexTag = 500000 };
    enum Flags : uint32 {
        kNoContextMenuCommands = 0x1, // the editor's commands are not added to context menus
        kNoActionProcessor = 0x2      // getActionProcessor answers null
    };
    // The minimum size of an editor window whose active unit names none.
    enum : int32 { kMinimumWidth = 300, kMinimumHeight = 150 };
    // The height of a tool bar that has none of its own.
    enum : int32 { kToolbarHeight = 30 };

    GEditController();
    ~GEditController();

    // The tool index selects its tool; a tool's option reaches the viewers' copies.
    void update(CmObject* subject, int32 changeCode) override;
    // Every unit, in list order, as the next item of the list "Controller".
    bool storeAttributes(FAttributes& attributes) override;
    // The units from the successive "Controller" items (a unit without one stays as it is); creates no unit.
    bool restoreAttributes(FAttributes& attributes) override;
    // The window's notices, the edit and tool commands, "Select Tool"; the rest goes to the units.
    int32 handleMessage(FMessage& message) override;

    //--- UHandler
    void retain() override { incRef(); }
    void releaseRef() override { decRef(); }
    CmObject* asObject() override { return this; }
    // The window-control values, else the first unit's answer.
    CmObject* getObjectByName(const char* name) override;
    bool testCondition(const char* name) override;
    UHandler* getSubHandler(const char* name) override;
    // A view element named "toolGroup": the tool group over its rectangle; else the first unit's view.
    UView* createView(UIElement* element, UIDescription* description) override;
    // The first unit's answer that differs from the view given.
    UView* viewCreated(UView* view, UIElement* element) override;
    // Every unit hears of each template built for the editor.
    void templateBuilt(UView* view, UIElement* element) override;
    UStateStore* getStateArchiver() override { return this; }

    //--- UStateStore: the controller's attributes.
    bool storeState(FAttributes& attributes) override { return storeAttributes(attributes); }
    bool restoreState(FAttributes& attributes) override { return restoreAttributes(attributes); }

    //--- Slots.
    // The editor window over the frame view: content rectangle inside the frame's insets, the frame's
    // window style with the style given, the title, help topic, size limits and settings name.
    virtual UDocWindow* createEditorWindow(const URect& frame, int32 style);
    // A base view with the tool bar (when the single unit has one) on top of the unit's view.
    virtual UBaseView* createFrame(const URect& frame);
    virtual UView* getToolbarView();
    virtual UView* createUnitView(const URect& frame);
    // In: the window frame. Out: minimum width, minimum height, maximum width, maximum height (left, top,
    // right, bottom). The active unit's minimum, else 300 wide and kMinimumHeight high; at most 1.5 screens.
    virtual bool getSizeLimits(URect& limits);
    virtual void windowSized(const URect&, const URect&) {}
    virtual bool getWindowTitle(CmCString& out);
    virtual bool getSettingsName(CmCString& name, int32& version);
    virtual void updateWindowTitle();
    virtual bool getHelpTopic(CmCString& out);
    // Appends the unit (the list takes over the reference); the first becomes active; the tool range is
    // recomputed and the first tool selected. False when the unit is already there.
    virtual bool addUnitController(GEditUnitController* unit);
    virtual bool removeUnitController(GEditUnitController* unit);
    virtual bool setActiveUnit(GEditUnitController* unit);
    // Null with kNoActionProcessor; else the own processor, or the program's default one.
    virtual GActionProcessorBase* getActionProcessor();
    // Takes over the caller's reference; the previous own processor is released.
    virtual void setActionProcessor(GActionProcessorBase* processor);
    // Told true when a separator drag begins and false when it ends; nothing here.
    virtual void setManipulating(bool) {}
    // The application's current processor follows the editor's; the units hear it too.
    virtual bool windowActivated(bool active);
    // Replaces the container's "__Toolbar__" child by the tool bar (none: only removes it).
    virtual bool installToolbar(UView* toolbar, UView* container);
    // Every unit gets the tool; then the cursor follows.
    virtual void selectTool(GTool* tool);
    // "Next Tool", "Previous Tool", "Tool 1" to "Tool 10" or a tool's own name: selects that tool, or
    // moves the selected one to its next option. False when the command is not a tool's.
    virtual bool interpretToolCommand(GAction* action, bool checkOnly);
    // Told true when a gesture that asks for it, or an accepted drag, begins over a viewer of the editor
    // and false when it ends; nothing here.
    virtual void reservedHookB(bool) {}

    GEditUnitController* getUnitAt(int32 index) const;
    GEditUnitController* getActiveUnit() const { return activeUnit; }
    int32 countUnits() const { return units.getCount(); }
    // The first unit's window, else the desktop's window of this controller.
    UWindow* getWindow() const;
    // The settings group of getSettingsName, else the active unit's.
    FDefaults* getDefaults();
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 value) { flags = value; }
    // The container's child titled "__Toolbar__".
    static UView* findToolbar(UView* container);

    //--- Context menus (GEditControllerMenus.cpp).
    // The available command items of the source menu (and its submenus) into the context menu: one as
    // "<menu> - <item>", more in a submenu titled like the menu; one separator before the first group when
    // the context menu held items already.
    static void addAvailableCommands(UContextMenu* contextMenu, UMenu* menu, GEditController* editor,
                                     bool* separatorPending, UMenu* parent);
    // The editor answers the query above 0, else a command handler's editor route takes it.
    static bool canInterpretHere(GEditController* editor, FMessage& query);

    // The tools of all units in unit order, one per exact class (the first found); hidden ones only when
    // asked. Not counted. True when any.
    bool collectTools(CmLinkedList& out, bool withHidden) const;
    bool hasToolChoice() const;
    void resetToolIndex();
    // Selects the tool at the index; an index outside the tool list changes nothing.
    void setToolIndex(int32 index);
    UIntValue* getToolIndex() const { return toolIndex; }
    // The first tool of that exact class; nothing when none.
    void selectToolByClass(const char* className);
    // The selected tool's option index; 0 without a tool.
    int32 getToolOption() const;
    void setToolOption(int32 optionIndex);
    // Each named tool's option index under its name, and "SelectedToolIndex"; false without tools.
    bool storeToolState(FAttributes& attributes) const;
    // A stored index outside the tool list, or of a hidden tool, selects the first tool.
    bool restoreToolState(FAttributes& attributes);
    // The selected tool's cursor over the viewer under the mouse.
    void updateToolCursor();
    // A radio group of tool buttons on toolIndex, one per tool in list order (a hidden tool's button
    // has no size and takes no place); null without tools.
    URadioGroup* createToolGroup(const URect& frame);
    // With more than one tool: a "Tool" command item per shown tool, titled and with its option's icon.
    void addToolCommands(UContextMenu* menu);
    // Opens the tool box popup at the mouse; rightClick: it opened on a right click.
    void openToolPopup(bool rightClick);

    // Whether a right click opens the tool box (see "RightMouseClick"); off until a person turns it on.
    static bool getPopupToolboxOnRightClick() { return popupToolboxOnRightClick; }
    static void setPopupToolboxOnRightClick(bool on) { popupToolboxOnRightClick = on; }
    // True only while a right click tries the context menu before the tool box.
    static bool isToolboxPopupActive() { return toolboxPopupActive; }
    // "Popup Toolbox on right Click" on the preference page "Editing", "Tools" (when there is a preference
    // manager).
    static void registerToolboxPreference();

private:
    GEditController(const GEditController&) = delete;
    // The tool at toolIndex's value (hidden ones counted); null when none.
    GTool* selectedTool() const;
    // "Edit" Undo and Redo; -2 for any other command.
    int32 interpretEditCommand(GAction* action, bool checkOnly);
    // The message to every unit still there when its turn comes, each held while it is told.
    void tellUnits(FMessage& message);
    // The message to the units: the active one first; an answer 2 executes the action.
    int32 passToUnits(FMessage& message);
    // "ContextMenu": the available commands of the window's menus (else of the categories), then the
    // active unit; -1 only when the unit refuses.
    int32 addContextMenuCommands(FMessage& message);
    // A right click that asks for the tool box: the context menu of a view below first, else the tool
    // box; 0 when the click is not the tool box's.
    int32 rightClickToolbox(FMessage& message);
    void addCategoryCommands(UContextMenu* contextMenu, GCommandManager* manager, bool* separatorPending);

    GActionProcessorBase* actionProcessor;
    UIntValue* toolIndex;
    UWindowController* windowController;
    uint32 flags;
    CmLinkedList units;
    GEditUnitController* activeUnit;

    static bool popupToolboxOnRightClick;
    static bool toolboxPopupActive;
};
