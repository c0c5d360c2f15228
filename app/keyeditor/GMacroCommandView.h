// The macro panel of the built-in key-command editor: the macros of the category "Macro" in one list, the
// steps of the selected macro in another, and the buttons that make, delete and name macros and add the
// editor's current command as a step or remove one. A macro never takes itself as a step, directly or
// through other macros: such a step is refused with a message.
#pragma once

#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/layout/UView.h"

class GCommandCategory;
class GCommandEditorView;
class GCommandManager;
class GMacroCommand;
class GMacroCommandView;
class UMatrixView;

class GMacroCommandListDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(GMacroCommandListDef, UMatrixDef)
public:
    enum : int32 { kRenameTag = 5100 };

    GMacroCommandListDef(GMacroCommandView* panel, GCommandEditorView* editorView);
    GMacroCommandListDef(const GMacroCommandListDef& other);
    ~GMacroCommandListDef();

    // The row count becomes the number of macros.
    bool refresh() override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // A double click on a macro's cell starts naming it in place.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    bool selectRow(int32 row) override;
    bool deselectRow(int32 row) override;
    const char* getRowText(int32 row) override;
    // The in-place edit's text names the macro at the current row; the manager's changes refresh the rows.
    void update(CmObject* subject, int32 code) override;

    // Opens the in-place edit on the row's cell.
    void beginRename(const URect& cell, int32 row);
    // The macro at the first selected row, or null.
    GMacroCommand* getSelectedMacro() const;
    GMacroCommand* getMacro(int32 row) const;
    GCommandCategory* getCategory();
    void forgetPanel() { panel = nullptr; }

private:
    GMacroCommandView* panel;        // not owned
    GCommandEditorView* editorView;  // not owned
    GCommandCategory* category = nullptr;
    int32 renamedRow = -1;
    CmObject* renameValue = nullptr; // the value of the open in-place edit (identity only)
};

class GMacroStepListDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(GMacroStepListDef, UMatrixDef)
public:
    explicit GMacroStepListDef(GMacroCommandListDef* macros) : macros(macros) {}
    GMacroStepListDef(const GMacroStepListDef& other) : UMatrixDef(other), macros(other.macros) {}
    ~GMacroStepListDef() {}

    // The row count becomes the selected macro's step count.
    bool refresh() override;
    // The step's category title, " - " and its title.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    const char* getRowText(int32 row) override;

    CmCString getStepText(int32 row) const;

private:
    GMacroCommandListDef* macros; // not owned
    CmCString rowText;
};

class GMacroCommandView : public UView
{
    CM_CLASS_UNREGISTERED(GMacroCommandView, UView)
public:
    enum Tag : int32 { kNewMacroTag = 5000, kDeleteMacroTag = 5001, kAddCommandTag = 5002, kRemoveCommandTag = 5003 };
    // The name of a new macro.
    static const char* const kNewMacroName; // "New Command"

    GMacroCommandView(const URect& frame, GCommandEditorView* editorView);
    GMacroCommandView(const GMacroCommandView&) = delete;
    ~GMacroCommandView();

    // The manager: the macro list refreshes; the buttons by tag.
    void update(CmObject* subject, int32 code) override;

    // The buttons' operations; false when nothing changed.
    bool newMacro();
    bool deleteMacro();
    bool addCommand();
    bool removeCommand();
    // The step list follows the macro list's selection.
    void macroSelectionChanged();

    UMatrixView* getMacroList() const { return macroList; }
    UMatrixView* getStepList() const { return stepList; }
    GMacroCommandListDef* getMacroDef() const { return macroDef; }

private:
    GCommandEditorView* editorView; // not owned
    GCommandManager* manager;
    UMatrixView* macroList = nullptr;
    UMatrixView* stepList = nullptr;
    GMacroCommandListDef* macroDef = nullptr; // the macro list's
};
