// The port setup matrix: one row per port that a filter selects (hidden ports too), sorted by device,
// direction and system name, with the columns device, direction, system name, the name the user gave the
// port ("Show As", edited in place), visibility (a check box) and state. It follows the port registry: every
// registration, rename and visibility change rebuilds the rows. Main thread only.
#pragma once

#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "studio/ports/PPortFilter.h"
#include "ui/views/tables/UMatrixDef.h"

class PPort;
class UColumnList;
class UValue;

class PPortSetupDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(PPortSetupDef, UMatrixDef)
public:
    enum Column : int32 { kDevice, kDirection, kSystemName, kShowAs, kVisible, kState, kColumnCount };

    // A copy of the filter that shows hidden ports too; a dependant of the registry.
    explicit PPortSetupDef(const PPortFilter& filter);
    // The same rows with references of its own; not a dependant of the registry.
    PPortSetupDef(const PPortSetupDef& other);
    ~PPortSetupDef();

    // The six columns, titled; the caller's reference.
    static UColumnList* createColumns();

    void rebuildRows();
    int32 getRowCount() const { return rows.getCount(); }
    // Null outside the rows.
    PPort* getPort(int32 row) const;
    const PPortFilter& getFilter() const { return filter; }

    // From the registry: the rows again; from the in-place editor's value: the name of the port the editor
    // was opened on, wherever its row is now (none once the port has left the rows).
    void update(CmObject* subject, int32 changeCode) override;
    void setView(UMatrixView* newView) override;
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // "Visible" (plain clicks only) hides or shows the port, asking first when hiding disconnects it;
    // "Show As" opens the name editor.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;

protected:
    // The view learns the row count while its window holds back its updates.
    void showRowCount();
    // The ports connected to the port, those of the merged input left out.
    static void collectDisconnected(PPort* port, CmArray& out);

    CmArray rows;  // retains its ports
    PPortFilter filter;
    bool followsRegistry;
    CmRef<PPort> editedPort;     // the port the name editor was opened on
    CmRef<UValue> editedValue;  // that editor's value
};
