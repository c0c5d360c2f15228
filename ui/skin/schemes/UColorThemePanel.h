// The colour theme editor: a panel that lists the current theme's items (a swatch and the id) above a
// preset view that stores and recalls the theme's presets. A click on
// a swatch picks the item's colour with the colour selector, applied live to the scheme and to every theme
// bitmap; a click on an id renames the item (an empty name removes it); the last row adds an item, with
// the scheme colour ids offered. At most one editor is open; a skin reload or a theme switch closes it.
// When the theme's stored state could not be read, the first edit tells the user that it will not be
// kept.
#pragma once

#include "edit/presets/UPresetInterfaces.h"
#include "ui/platform/windows/UPanel.h"
#include "ui/skin/schemes/UColorThemeManager.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/layout/UView.h"

class UColorTheme;
class UColorThemeItem;
class UMatrixView;
class UPresetListValue;

// The list's rows: the theme's items, then the "add" row. Column 0 the swatch, column 1 the id.
class UColorThemeMatrixDef : public UMatrixDef
{
    CM_CLASS_AS_BASE(UColorThemeMatrixDef, UMatrixDef)
public:
    explicit UColorThemeMatrixDef(UColorTheme* theme);
    UColorThemeMatrixDef(const UColorThemeMatrixDef&) = delete;
    ~UColorThemeMatrixDef() {}

    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Swatch: the colour selector; id: rename or remove; the add row's id: a new item.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    // The colour selector changed while its dialog is open: the item takes the colour and the theme is
    // applied.
    void update(CmObject* subject, int32 code) override;

    UColorTheme* getTheme() const { return theme; }
    UColorThemeItem* getEditedItem() const { return editedItem; }
    // The rows: the items and the add row.
    void refreshRowCount();

private:
    // The user hears once that edits of a theme whose stored state cannot be read are not kept.
    void warnIfNotKept();

    UColorTheme* theme;          // the manager owns it
    UColorThemeItem* editedItem; // while the colour dialog is open
    bool warned;
};

// The list of the theme's items over a preset view of the theme's presets; told of every applied theme.
class UColorThemeView : public UView, public UColorThemeListener
{
    CM_CLASS_AS_BASE(UColorThemeView, UView)
public:
    // The list fills the view but for the bottom 60 pixels, where the preset view stands.
    enum : int32 { kPresetRoom = 60 };

    UColorThemeView(const URect& frame, UColorTheme* theme);
    UColorThemeView(const UColorThemeView&) = delete;
    ~UColorThemeView();

    // The row count follows the theme; the list redraws unless the item's colour dialog is open.
    void themeChanged(UColorTheme* theme, UColorThemeItem* item) override;

    UMatrixView* getList() const;
    // The value of the theme's presets; null when the theme has no preset list.
    UPresetListValue* getPresetValue() const { return presetValue; }

private:
    // Makes and takes the theme's preset data through the theme manager.
    class ThemePresets : public UEmbeddedPresetHandler
    {
    public:
        explicit ThemePresets(UColorTheme* theme) : theme(theme) {}
        CmObject* CM_COMCALL createPresetObject(uint32 context) override;
        void CM_COMCALL applyPresetObject(uint32 context, CmObject* object) override;

    private:
        UColorTheme* theme; // the manager owns it
    };
    ThemePresets presetData;
    UPresetListValue* presetValue; // one reference
};

class UColorThemePanel : public UPanel, public UIWizardListener
{
    CM_CLASS_UNREGISTERED(UColorThemePanel, UPanel)
public:
    // A 400 x 300 panel titled "Color Theme" with the list of the current theme and a Close button. The
    // panel keeps its first reference for itself until it closes.
    UColorThemePanel();
    UColorThemePanel(const UColorThemePanel&) = delete;
    ~UColorThemePanel() {}

    // The Close button (its value, tag 0, switched on) closes the panel later.
    void update(CmObject* subject, int32 code) override;
    // A reloaded skin closes the panel later.
    void descriptionChanged() override;
    // The panel gives back its own reference once closed.
    void close() override;

    UColorThemeView* getThemeView() const { return themeView; }

private:
    UColorThemeView* themeView; // a child of the panel
    bool holdsItself;
};
