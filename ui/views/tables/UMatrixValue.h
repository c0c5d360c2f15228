// An integer value whose number is the selected row of a matrix view and whose range is 0 .. row count
// - 1. It owns the component table definition the view shows; a component reaches both through the
// value's table interface, or makes a value through the host class registry.
#pragma once

#include "core/FInterface.h"
#include "ui/controls/values/UValue.h"
#include "ui/views/plugins/UComponentInterfaces.h"

class UPlugMatrixDef;
class UMatrixView;

class UMatrixValue : public UValue
{
    CM_CLASS(UMatrixValue, UValue)
public:
    // Makes the definition, with the value as its owner.
    UMatrixValue();
    UMatrixValue(const UMatrixValue&) = delete;
    // Gives the definition back.
    ~UMatrixValue();

    // The host class registration: a new value's UValueInterface.
    static void registerHostClass();

    UPlugMatrixDef* getDef() const { return link; }
    UPlugMatrixInterface* getMatrixInterface() { return &matrixPart; }

    //--- CmObject: the table identifier gives the table part, the rest is the value's.
    tresult CM_COMCALL queryInterface(const FUIDBytes iid, void** obj) override;

    //--- UValue
    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override { return 0; }
    void setMin(int32) override {}
    int32 getMax() const override;
    void setMax(int32 value) override;

private:
    class MatrixPart : public FInterfacePart<UPlugMatrixInterface, UMatrixValue>
    {
    public:
        using FInterfacePart::FInterfacePart;
        tresult CM_COMCALL setModel(UPlugMatrixModel* model) override;
        tresult CM_COMCALL setRowCount(int32 count) override;
        tresult CM_COMCALL invalidateRow(int32 row) override;
        tresult CM_COMCALL selectRow(int32 row) override;
        tresult CM_COMCALL deselectRow(int32 row) override;
        int32 CM_COMCALL getRowCount() override;
        tresult CM_COMCALL isRowSelected(int32 row) override;
        int32 CM_COMCALL getFirstSelectedRow() override;
        tresult CM_COMCALL showCell(const char* column, int32 row) override;

    private:
        UMatrixView* view() const;
    };

    MatrixPart matrixPart;
    UPlugMatrixDef* link;
};
