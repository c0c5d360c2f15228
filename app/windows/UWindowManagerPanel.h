// The organizer panel "Organize Workspaces": the window manager's workspaces and the layouts of its current
// layout list (the workspace presets) in two lists, with buttons that add, remove, activate and copy
// entries between them and switches for the manager's options. Its look is the skin template
// "WindowManagerPanel"; the panel answers the template's named values and builds its two lists.
#pragma once

#include "core/CmRef.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValueList.h"
#include "ui/platform/windows/UPanel.h"

class UIDescription;
class UIElement;
class ULabel;
class UMatrixView;
class URect;
class UView;
class UWindowManager;

class UWindowManagerPanel : public UPanel
{
    CM_CLASS(UWindowManagerPanel, UPanel)
public:
    // The values' tags.
    enum Tag : int32 {
        kNewWorkspace = 0,
        kRemoveWorkspace = 1,
        kActivateWorkspace = 2,
        kNewLayout = 3,
        kRemoveLayout = 4,
        kRestoreLayout = 5,
        kUseIds = 6,
        kKeepOpen = 7,
        kProjectLayouts = 8,
        kOk = 9,
        kLayoutToWorkspace = 10,
        kWorkspaceToLayout = 11,
        kAutoInstantiate = 12
    };
    enum : uint32 { kPanelStyle = 0x430D3 };
    enum : int32 { kHeaderHeight = 16, kMaxHeight = 10000 };
    static const char* const kTemplateName;

    // Built from the skin template (an empty panel without it); a dependant of the window manager.
    UWindowManagerPanel();
    UWindowManagerPanel(const UWindowManagerPanel&) = delete;
    // Stores "Keep Open" in the settings group "Window Manager".
    ~UWindowManagerPanel();

    // The open panel brought to the front, or a new one shown with the keyboard focus. Without a skin
    // template of its own the built-in one is merged into the skin first.
    static void open();
    // The built-in skin text of the template.
    static const char* getBuiltInTemplateText();

    UMatrixView* createListView(const URect& frame, bool workspaces);
    // Redrawn when the number of rows still fits, else given the new count with no selection.
    void refreshList(UMatrixView* list);
    int32 getEntryCount(bool workspaces) const;

    UMatrixView* getWorkspaceList() const { return workspaceList; }
    UMatrixView* getLayoutList() const { return layoutList; }
    ULabel* getLayoutsTitle() const { return layoutsTitle; }
    UValueList& getValues() { return values; }
    UHandler* getHandler() { return &handler; }

    // The manager's changes refresh the lists; the values' changes run the panel's operations.
    void update(CmObject* subject, int32 changeCode) override;
    // The own reference an opened panel holds is given back.
    void close() override;

private:
    class HandlerPart : public UHandler
    {
    public:
        explicit HandlerPart(UWindowManagerPanel* owner) : owner(owner) {}
        CmObject* asObject() override;
        CmObject* getObjectByName(const char* name) override;
        // "workspaceList" and "layoutList".
        UView* createView(UIElement* element, UIDescription* description) override;
        // "layoutsTitle" is kept and titled.
        UView* viewCreated(UView* view, UIElement* element) override;

    private:
        UWindowManagerPanel* owner;
    };

    void buildFromTemplate();
    void valueChanged(UValue* value);
    // New entry: the row shown, selected and opened for naming.
    void addEntry(bool workspaces);
    void removeSelected(bool workspaces);
    void activateSelected(bool workspaces);
    void copySelected(bool fromWorkspaces);
    void titleLayouts();

    HandlerPart handler;
    UMatrixView* workspaceList = nullptr; // child views
    UMatrixView* layoutList = nullptr;
    ULabel* layoutsTitle = nullptr;
    UValueList values;
    CmRef<UWindowManager> manager; // the manager the panel shows, held while the panel lives
    bool holdsItself = false;
};
