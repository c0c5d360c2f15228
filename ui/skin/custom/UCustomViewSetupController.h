// The "Setup..." dialog of a custom view, built from the skin template "CustomViewSetup": the items that
// are not fixed in two lists, shown ("visibleItems") and hidden ("hiddenItems"), with the values
// "showItems" and "hideItems" that move the selected items across and "moveUp" and "moveDown" that move
// the selected shown items among the shown ones. Every change goes to the custom view at once.
#pragma once

#include "edit/presets/UPresetInterfaces.h"
#include "ui/controls/values/UValueList.h"
#include "ui/views/plugins/UDialogController.h"
#include "ui/views/tables/UMatrixDef.h"

#include <vector>

class UCustomSettingsItem;
class UCustomViewSettings;
class UHandler;
class UIWizard;
class UPresetController;

// One of the two lists: the items of the settings that are not fixed and whose hidden mark is the list's,
// in display order.
class UCustomItemListDef : public UMatrixDef
{
    CM_CLASS_AS_BASE(UCustomItemListDef, UMatrixDef)
public:
    UCustomItemListDef(UCustomViewSettings* settings, bool hidden);
    UCustomItemListDef(const UCustomItemListDef&) = delete;
    ~UCustomItemListDef() {}

    // The row-th listed item; null past the end. The rows are listed once after each `countRows`,
    // `reload` or `itemsMoved`, not walked for each row.
    UCustomSettingsItem* getItemAtRow(int32 row) const;
    int32 countRows() const;
    // The settings' items changed order or marks without a reload yet.
    void itemsMoved() { rowsListed = false; }
    // The view's row count follows the items; with redraw an unchanged count redraws every row.
    void reload(bool redraw);
    // Column 0: the item's title, 3 pixels in; an unavailable item in grey.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    const char* getRowText(int32 row) override;

    bool isHiddenList() const { return hidden; }

private:
    void listRows() const;

    UCustomViewSettings* settings; // not owned: the controller holds them
    bool hidden;
    mutable std::vector<UCustomSettingsItem*> rows; // the listed items in row order
    mutable bool rowsListed = false;
};

class UCustomViewSetupController : public UDialogController
{
    CM_CLASS_AS_BASE(UCustomViewSetupController, UDialogController)
public:
    enum Tag : int32 { kShowItems = 100, kHideItems = 101, kMoveUp = 102, kMoveDown = 103 };

    // Depends on the settings (and holds a reference) while it lives. The skin manager builds the dialog
    // (null: the current one).
    UCustomViewSetupController(const char* templateName, UCustomViewSettings* settings, UIWizard* skin = nullptr);
    UCustomViewSetupController(const UCustomViewSetupController&) = delete;
    ~UCustomViewSetupController();

    // The settings changed (a preset): both lists reload. A value: OK (1) closes, 100-103 act.
    void update(CmObject* subject, int32 code) override;

    //--- UHandler
    // The four values by name.
    CmObject* getObjectByName(const char* name) override;
    // The two lists for the view elements "visibleItems" and "hiddenItems".
    UView* createView(UIElement* element, UIDescription* description) override;
    using UDialogController::createView;
    // "Preset": the preset controller of the settings' preset list (made on first request), for settings
    // with a name; null otherwise.
    UHandler* getSubHandler(const char* name) override;

    UCustomItemListDef* getShownList() const { return shownList; }
    UCustomItemListDef* getHiddenList() const { return hiddenList; }
    UValue* getValue(int32 tag) { return values.findValue(tag); }
    UCustomViewSettings* getSettings() const { return settings; }

private:
    void moveAcross(bool show);
    void moveWithin(bool up);

    UValueList values;
    UCustomItemListDef* shownList;  // the matrix view owns it
    UCustomItemListDef* hiddenList; // the matrix view owns it
    UCustomViewSettings* settings;  // one reference

    // Makes and takes the preset data of the settings for the preset value.
    class SettingsPresets : public UEmbeddedPresetHandler
    {
    public:
        explicit SettingsPresets(UCustomViewSettings* settings) : settings(settings) {}
        CmObject* CM_COMCALL createPresetObject(uint32 context) override;
        void CM_COMCALL applyPresetObject(uint32 context, CmObject* object) override;

    private:
        UCustomViewSettings* settings;
    };
    SettingsPresets presetData;
    UPresetController* presetController; // one reference, made on first request
};
