// A table whose rows live in a component: the definition draws cells and answers clicks by asking the
// component's cell model by row and column name; the columns (name, kind, alignment, bitmap) come from
// the skin. It belongs to a UMatrixValue and keeps the row count while no view is bound.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"
#include "ui/views/plugins/UComponentInterfaces.h"
#include "ui/views/tables/UMatrixDef.h"

#include <vector>

class UBitmap;
class UMatrixValue;

// One column of a component table.
class UPlugColDef : public CmObject
{
    CM_CLASS_UNREGISTERED(UPlugColDef, CmObject)
public:
    // The low 16 bits of the kind are the cell kind; the high bits say how the cell takes the mouse.
    enum : uint32 {
        kText = 1,       // "text"
        kCounter = 2,    // "counter": the row number
        kCheckBox = 4,   // "checkbox"
        kCheckMark = 8,  // "checkmark"
        kBitmap = 16,    // "bitmap"
        kKindMask = 0xFFFF,
        kEdit = 0x10000,       // "edit": the cell takes the mouse
        kDoubleClick = 0x20000 // "doubleclick": only a double click
    };

    // The bitmap gains a reference (null allowed).
    UPlugColDef(const char* name, uint32 kind, int32 alignment, UBitmap* bitmap);
    UPlugColDef(const UPlugColDef& other);
    ~UPlugColDef();

    const CmCString& getName() const { return name; }
    uint32 getKind() const { return kind; }
    uint32 getCellKind() const { return kind & kKindMask; }
    int32 getAlignment() const { return alignment; }
    UBitmap* getBitmap() const { return bitmap; }

private:
    CmCString name;
    uint32 kind;
    int32 alignment;
    UBitmap* bitmap;
};

class UPlugMatrixDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UPlugMatrixDef, UMatrixDef)
public:
    // The owner is not counted: it owns the definition.
    explicit UPlugMatrixDef(UMatrixValue* owner);
    UPlugMatrixDef(const UPlugMatrixDef&) = delete;
    ~UPlugMatrixDef();

    void addColumn(const char* name, uint32 kind, int32 alignment, UBitmap* bitmap);
    // The first column of that name in the default case mode; -1 when none.
    int32 findColumn(const char* name) const;
    void removeAllColumns();
    int32 countColumns() const { return int32(columns.size()); }
    UPlugColDef* getColumn(int32 index) const;

    // The model gains a reference; the old one is given back.
    void setModel(UPlugMatrixModel* model);
    UPlugMatrixModel* getModel() const { return model; }
    // With a view: its count (a redraw of every row when the count is the same); the count is kept.
    void setRowCount(int32 count);
    // The view's count, else the kept one.
    int32 getRowCount() const;
    UMatrixValue* getOwner() const { return owner; }
    // The owner goes before the definition: clicks are no longer answered.
    void forgetOwner() { owner = nullptr; }

    //--- CmObject: the end of an in-place text edit (a "UStringValue" subject).
    void update(CmObject* subject, int32 changeCode) override;

    //--- UMatrixDef
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    bool selectRow(int32 row) override;
    void setView(UMatrixView* newView) override;

private:
    // The model's answers; false when it has none.
    bool readText(int32 row, const char* column, const char*& text) const;
    bool readFlag(int32 row, const char* column, uint8& flag) const;

    UPlugMatrixModel* model;
    UMatrixValue* owner;
    std::vector<UPlugColDef*> columns;
    int32 rowCount;
};
