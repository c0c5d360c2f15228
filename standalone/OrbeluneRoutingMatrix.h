// The table of the setup dialog's routing matrix: one row per output of the instrument plug-in, with the
// output's name, its speaker label and the Drex driver output it is mixed into. A press on a row's driver
// output offers the driver's outputs in a menu; the choice changes the engine's routing at once.
#pragma once

#include "core/CmCString.h"
#include "ui/views/tables/UMatrixDef.h"

#include <vector>

class OrbeluneRoutingMatrix : public UMatrixDef
{
    CM_CLASS_AS_BASE(OrbeluneRoutingMatrix, UMatrixDef)
public:
    enum Column : int32 { kOutputColumn = 0, kLabelColumn = 1, kDriverColumn = 2 };
    enum : int32 { kTextInset = 2 };

    // The running audio engine's plug-in outputs and speaker labels, and the open driver's outputs.
    OrbeluneRoutingMatrix();
    OrbeluneRoutingMatrix(const OrbeluneRoutingMatrix& other) = default;
    ~OrbeluneRoutingMatrix() {}

    // "%02d: %s" for each output channel of the open driver (numbered from 1).
    void refreshDriverOutputs();

    // The row's background by its speaker label, and the text of the column.
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // Column 2: the driver's outputs in a menu, the row's route checked; a new choice routes the row.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;

    // The text of a cell (empty outside the lists).
    CmCString getCellText(int32 column, int32 row) const;
    // The named colour of the row's background.
    int32 getRowColor(int32 row) const;
    // Routes the row to the driver output; the driver follows when that output was not active.
    void routeRow(int32 row, int32 driverOutput);
    int32 getDriverOutputCount() const { return int32(driverOutputNames.size()); }

private:
    std::vector<CmCString> outputNames;
    std::vector<CmCString> speakerLabels;
    std::vector<CmCString> driverOutputNames;
};
