// The table of the service components: one row per component that the service manager's categories hold
// (gathered when the table is made), with a check box that switches the component on or off, its name,
// vendor, module file and folder, the vendor's web and mail links and its version. Switching starts or
// stops the service and saves every available flag; a press on a link opens the page or starts a mail.
#pragma once

#include "core/CmCString.h"
#include "ui/views/tables/UMatrixDef.h"

#include <vector>

class FComponentDescription;
class FServiceManager;
class UColumnList;
class UMatrixView;
class UScheme;

class UComponentInfoDef : public UMatrixDef
{
    CM_CLASS_UNREGISTERED(UComponentInfoDef, UMatrixDef)
public:
    // The columns by number.
    enum Column : int32 { kActive, kName, kVendor, kFile, kPath, kWebsite, kContact, kVersion, kColumnCount };
    // Room beside a title or a cell text.
    enum : int32 { kTextMargin = 8, kTextInset = kTextMargin / 2 };

    // The rows: the services the manager (null: the process-wide one) gathers now. The manager is not held.
    explicit UComponentInfoDef(FServiceManager* manager = nullptr);
    UComponentInfoDef(const UComponentInfoDef& other);
    ~UComponentInfoDef() {}

    int32 countRows() const { return int32(rows.size()); }
    // Null outside the rows.
    FComponentDescription* getDescription(int32 row) const;
    // The untranslated title of a column; null outside.
    static const char* getColumnName(int32 column);
    // The text a cell shows: "" for the check box column and outside the rows; the folder without its
    // trailing backslash; the web address without a leading "http://" and the mail address without a
    // leading "mailto:".
    CmCString getCellText(int32 column, int32 row) const;
    // A web page in the website column or a valid mail address in the contact column.
    bool isLinkCell(int32 column, int32 row) const;
    // Flips the component's available flag: switched on, its service starts (unless it runs already),
    // and when it cannot the user is told and the flag goes back off; switched off, a running service
    // stops, and when it refuses the flag goes back on. Every available flag is saved and the row redrawn.
    // False outside the rows.
    bool toggleActive(int32 row);
    // The page of the website cell opens, or a mail to the contact address starts (about the
    // component's name); false when the cell holds no link or the system could not follow it.
    bool followLink(int32 column, int32 row);
    // The columns: titles translated, the check box column as wide as its title and every other column
    // as wide as its widest cell text, each with the margin; titles measured in the scheme's column font,
    // cells in its list font. A new list for the caller.
    UColumnList* createColumns(const UScheme& scheme) const;

    //--- UMatrixDef
    // The check box, else the text (links in the scheme's list font underlined, in the hyperlink colour
    // unless the row is selected).
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override;
    // The check box switches, the links are followed; other presses go on.
    bool onCellMouseDown(const URect& cell, int32 column, int32 row, int32 request) override;
    // The pointing hand over a link, the default cursor elsewhere.
    bool onMouseOverCell(int32 column, int32 row) override;

private:
    FServiceManager* manager;
    std::vector<FComponentDescription*> rows;
};

// A table view over the components of the service manager (null: the process-wide one), sized to its
// columns and rows; a new view for the caller, or null when no category has a component.
UMatrixView* createComponentInfoView(FServiceManager* manager = nullptr);
