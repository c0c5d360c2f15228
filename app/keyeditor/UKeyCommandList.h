// The key list of the command editors: one row per key command record of a container its owner keeps,
// with the key (translated key text), the category and the command in three columns. A key pressed in
// the list selects the first row bound to that key.
#pragma once

#include "ui/views/tables/UMatrixDef.h"
#include "ui/views/tables/UMatrixView.h"

class CmContainer;
class CmIterator;
class GKeyCommand;
class UColumnList;

class UKeyCommandListDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UKeyCommandListDef, UMatrixDef)
public:
    // The container (not owned) holds GKeyCommand records.
    explicit UKeyCommandListDef(CmContainer* records);
    UKeyCommandListDef(const UKeyCommandListDef& other);
    ~UKeyCommandListDef();

    void beginRows() override;
    void nextRow() override;
    void endRows() override;
    bool followsRows() const override { return true; }
    // Column 0 the key, 1 the category, 2 the command, 3 pixels in from the cell's left edge.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // The record's command text.
    const char* getRowText(int32 row) override;
    // A key that a row holds selects that row.
    bool onKeyDown(UKeyCode key) override;

    CmContainer* getRecords() const { return records; }
    // The record of the row, or null.
    GKeyCommand* getRecord(int32 row) const;
    // The text of a cell, as drawn.
    CmCString getCellText(int32 column, int32 row) const;

private:
    CmContainer* records;
    CmIterator* rowIterator = nullptr;
};

class UMatrixKeyView : public UMatrixView
{
    CM_CLASS_UNREGISTERED(UMatrixKeyView, UMatrixView)
public:
    // Takes over the definition and the column list.
    UMatrixKeyView(const URect& frame, uint64 style, UKeyCommandListDef* definition, int32 options,
                   UColumnList* columns);
    UMatrixKeyView(const UMatrixKeyView& other);
    ~UMatrixKeyView() {}

    // The first row whose record holds the key (normalised and packed) becomes the only selected row and
    // comes into view; false when no row holds it.
    bool selectKey(const UKeyCode& key);
    bool onKeyDown(UKeyCode key) override;

    CmContainer* getRecords() const { return records; }

    // The settings group of the column layout.
    static const char* const kSettingsGroup; // "ListKeyDialog"
    // The stored column list of "ListKeyDialog" (a copy) when it is usable, else the three default
    // columns "Keys", "Categories", "Commands". The caller owns it.
    static UColumnList* newColumnList();

private:
    CmContainer* records;
};
