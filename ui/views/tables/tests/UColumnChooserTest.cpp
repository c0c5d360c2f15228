// The choose-columns dialog: the buttons and the width field that follow the selected row, moving,
// showing and hiding columns through the values the buttons are bound to, clicks on the check boxes and
// titles, live editing with Cancel restoring the backup, editing a copy until OK, the rows as the scheme
// draws them, and one modal run answered by a scripted person.
#include "core/CmRef.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnChooser.h"
#include "ui/views/tables/UColumnChooserDef.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace columnchoosertest {

// Column options of the test lists.
enum : int32 { kFixed = 1, kHideable = 2, kHidden = 4 };

// Columns 100 wide with a minimum of 20, numbered in order; each with its options.
CmRef<UColumnList> chooserColumns(std::vector<int32> options)
{
    // The list is made without kColumnsHideable, so a column may hide only through the flag set
    // below from its options.
    auto list = CmRef<UColumnList>::adopt(new UColumnList(UColumnList::kColumnsMovable | UColumnList::kColumnsInteractive));
    for (size_t i = 0; i < options.size(); ++i) {
        UColumn* column = list->addColumn(100, ("c" + std::to_string(i)).c_str(), 20,
                                          UColumnList::kAddLiteralTitle | ((options[i] & kFixed) ? UColumnList::kAddNotMovable : 0));
        column->setFlag(UColumn::kColumnHideable, (options[i] & kHideable) != 0);
        column->setFlag(UColumn::kColumnVisible, !(options[i] & kHidden));
    }
    return list;
}

// The columns' numbers from the first position to the last. A number stays with its column, so {1,
// 0, 2} says that the first two changed places.
std::vector<int32> chooserOrder(UColumnList* list)
{
    std::vector<int32> numbers;
    for (int32 i = 0; i < list->getColumnCount(); ++i)
        numbers.push_back(list->getColumn(i)->number);
    return numbers;
}

bool valueEnabled(UColumnChooser& chooser, const char* name)
{
    return cmCast<UValue>(chooser.getObjectByName(name))->isEnabled();
}

// Presses a button as the value it is bound to would be pressed: to its maximum, telling the target.
void press(UColumnChooser& chooser, const char* name) { chooser.setIntValueAndUpdateTarget(name, 1); }

// The control under the view bound to the value, searched depth first.
UControl* controlFor(UView* view, CmObject* value)
{
    // Each child is tested before its own children, and a control bound to another value is still
    // searched inside. The view handed in is not tested itself.
    for (int32 i = 0; i < view->countChildren(); ++i) {
        UView* child = view->getChild(i);
        if (auto control = cmCast<UControl>(child))
            if (control->getValueObject() == value)
                return control;
        if (UControl* found = controlFor(child, value))
            return found;
    }
    return nullptr;
}

// Notes the marks the scheme draws for the check boxes.
class MarkScheme : public UScheme
{
    CM_CLASS_UNREGISTERED(MarkScheme, UScheme)
public:
    bool drawPart(UDrawPort&, const URect& rect, int32 part, const char*) override
    {
        boxes.push_back(rect);
        parts.push_back(part);
        return true;
    }
    // Rectangle and colour go into two lists in step: marks[i] was asked for in colors[i].
    void drawCheckMark(UDrawPort&, const URect& rect, const UColor& color) override
    {
        marks.push_back(rect);
        colors.push_back(color);
    }
    std::vector<URect> boxes, marks;
    std::vector<int32> parts;
    std::vector<UColor> colors;
};

} // namespace columnchoosertest

using columnchoosertest::chooserColumns;
using columnchoosertest::chooserOrder;

class UColumnChooserTest : public uctest::ControllerFixture
{
protected:
    void TearDown() override
    {
        // The view is let go before the base fixture tears down. The click state and the current
        // scheme belong to their classes, not to one test, and would otherwise carry over into the
        // next.
        matrix = nullptr;
        UController::setDoubleClickState(-1);
        UScheme::setCurrent(nullptr);
        uctest::ControllerFixture::TearDown();
    }

    // A chooser over the list with its list view built.
    CmRef<UColumnChooser> chooserOver(UColumnList* list, bool live)
    {
        auto chooser = CmRef<UColumnChooser>::adopt(new UColumnChooser(list, live));
        // The fixture keeps the view, so in a test that loops the former case's view goes only
        // when this line replaces it, after the chooser that made it was let go at the end of its
        // round.
        matrix = CmRef<UMatrixView>::adopt(chooser->createColumnsView(URect(0, 0, 200, 300)));
        return chooser;
    }

    CmRef<UMatrixView> matrix;
};

TEST_F(UColumnChooserTest, TheListHasARowPerColumnAndIsMadeOnce)
{
    auto list = chooserColumns({0, 0, columnchoosertest::kHidden | columnchoosertest::kHideable});
    auto chooser = chooserOver(list, true);
    ASSERT_NE(nullptr, matrix.get());
    // The hidden third column gets a row too, hence 3 rows. The view's own two columns are the
    // check box, 20 wide, and the title, 100 wide.
    EXPECT_EQ(3, matrix->getRowCount());
    EXPECT_EQ(2, matrix->getColumnList()->getColumnCount());
    EXPECT_EQ(20, matrix->getColumnList()->findColumn(0)->width);
    EXPECT_EQ(100, matrix->getColumnList()->findColumn(1)->width);
    EXPECT_EQ(uint64(UColumnChooser::kListStyle), matrix->getStyle() & UColumnChooser::kListStyle);
    EXPECT_EQ(nullptr, chooser->createColumnsView(URect(0, 0, 10, 10))) << "one list per chooser";
    EXPECT_EQ(0, chooser->getSelectedRow()) << "the list keeps a selection";
}

TEST_F(UColumnChooserTest, TheButtonsAndTheWidthFollowTheSelectedRow)
{
    struct Case
    {
        int32 row;
        int32 width;
        bool up, down, show, hide;
    };
    // c0 movable, c1 not movable, c2 movable and hidden.
    const Case cases[] = {
        {0, 110, false, true, false, true},
        {1, 120, false, false, false, true},
        {2, 130, true, false, true, false},
    };
    auto list = chooserColumns({0, columnchoosertest::kFixed, columnchoosertest::kHidden | columnchoosertest::kHideable});
    // Widths 110, 120 and 130 tell the rows apart, so a field left at another row's width fails
    // the check.
    for (int32 i = 0; i < 3; ++i)
        list->getColumn(i)->width = 110 + 10 * i;
    auto chooser = chooserOver(list, true);
    // Up and Down depend on the selected column and its place, not on the neighbour: c0 may go
    // down although c1 below it is fixed, while c1 itself can go neither way. Show and Hide follow
    // visibility alone: Hide is on for c1 though that column is not hideable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        matrix->selectRow(c.row);
        EXPECT_EQ(c.row, chooser->getSelectedRow());
        EXPECT_EQ(c.width, chooser->getIntValue("width"));
        EXPECT_EQ(c.up, columnchoosertest::valueEnabled(*chooser, "up"));
        EXPECT_EQ(c.down, columnchoosertest::valueEnabled(*chooser, "down"));
        EXPECT_EQ(c.show, columnchoosertest::valueEnabled(*chooser, "show"));
        EXPECT_EQ(c.hide, columnchoosertest::valueEnabled(*chooser, "hide"));
    }
}

TEST_F(UColumnChooserTest, MoveUpAndDownMoveTheSelectedColumnAndSelectWhereItWent)
{
    struct Case
    {
        const char* name;
        std::vector<int32> options;
        int32 row;
        const char* button;
        std::vector<int32> order;
        int32 selected;
    };
    // A move refused by a fixed neighbour leaves the order, but the selection still goes to the
    // row aimed at: Down from row 0 onto the fixed c1 keeps {0, 1, 2} and selects row 1. At the
    // ends of the list there is no such row and the selection stays.
    const Case cases[] = {
        {"down", {0, 0, 0}, 0, "down", {1, 0, 2}, 1},
        {"up", {0, 0, 0}, 2, "up", {0, 2, 1}, 1},
        {"up on the first row", {0, 0, 0}, 0, "up", {0, 1, 2}, 0},
        {"down on the last row", {0, 0, 0}, 2, "down", {0, 1, 2}, 2},
        {"down onto a column that cannot move", {0, columnchoosertest::kFixed, 0}, 0, "down", {0, 1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = chooserColumns(c.options);
        auto chooser = chooserOver(list, true);
        matrix->selectRow(c.row);
        columnchoosertest::press(*chooser, c.button);
        EXPECT_EQ(c.order, chooserOrder(list));
        EXPECT_EQ(c.selected, chooser->getSelectedRow());
    }
}

TEST_F(UColumnChooserTest, OnlyHideableColumnsAreShownAndHidden)
{
    struct Case
    {
        const char* name;
        int32 options;
        std::function<void(UColumnChooser&, UMatrixDef*)> act;
        bool visible;
    };
    const URect cell(0, 0, 20, 16);
    // State 0 stands for a single click and 2 for a double click. In the check box column a single
    // click is enough; on the title only the double click hides the column.
    const Case cases[] = {
        {"a click on the check box", columnchoosertest::kHideable,
         [&](UColumnChooser&, UMatrixDef* def) {
             UController::setDoubleClickState(0);
             EXPECT_TRUE(def->onCellMouseDown(cell, 0, 0, 0));
         },
         false},
        {"a click on the check box of a column that cannot hide", 0,
         [&](UColumnChooser&, UMatrixDef* def) {
             UController::setDoubleClickState(0);
             def->onCellMouseDown(cell, 0, 0, 0);
         },
         true},
        {"a click on the title", columnchoosertest::kHideable,
         [&](UColumnChooser&, UMatrixDef* def) {
             UController::setDoubleClickState(0);
             def->onCellMouseDown(cell, 1, 0, 0);
         },
         true},
        {"a double click on the title", columnchoosertest::kHideable,
         [&](UColumnChooser&, UMatrixDef* def) {
             UController::setDoubleClickState(2);
             def->onCellMouseDown(cell, 1, 0, 0);
         },
         false},
        {"Hide", columnchoosertest::kHideable, [](UColumnChooser& c, UMatrixDef*) { columnchoosertest::press(c, "hide"); },
         false},
        {"Hide on a column that cannot hide", 0,
         [](UColumnChooser& c, UMatrixDef*) { columnchoosertest::press(c, "hide"); }, true},
        {"Show after Hide", columnchoosertest::kHideable,
         [](UColumnChooser& c, UMatrixDef*) {
             columnchoosertest::press(c, "hide");
             columnchoosertest::press(c, "show");
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = chooserColumns({c.options, 0});
        auto chooser = chooserOver(list, true);
        // Clicks name their row themselves, the Hide and Show presses act on the selected one, so
        // both come to column 0.
        matrix->selectRow(0);
        c.act(*chooser, matrix->getDef());
        EXPECT_EQ(c.visible, list->findColumn(0)->isVisible());
        // Show is on exactly when the column is hidden, so this also checks that a click in the
        // list brings the buttons up to date, not only a press.
        EXPECT_EQ(!c.visible, columnchoosertest::valueEnabled(*chooser, "show"));
        UController::setDoubleClickState(-1);
    }
}

TEST_F(UColumnChooserTest, AClickBelowTheLastRowIsNotTaken)
{
    auto list = chooserColumns({columnchoosertest::kHideable});
    auto chooser = chooserOver(list, true);
    // The list has one row, 0 to 16 high, so the click falls where row 1 would be; it must be
    // refused and leave column 0 as it was.
    EXPECT_FALSE(matrix->getDef()->onCellMouseDown(URect(0, 16, 20, 32), 0, 1, 0));
    EXPECT_TRUE(list->findColumn(0)->isVisible());
}

TEST_F(UColumnChooserTest, TheWidthFieldSizesTheSelectedColumnNotBelowItsMinimum)
{
    auto list = chooserColumns({0, 0});
    auto chooser = chooserOver(list, true);
    matrix->selectRow(1);
    chooser->setIntValueAndUpdateTarget("width", 150);
    EXPECT_EQ(150, list->findColumn(1)->width);
    // A width under the minimum is refused and not raised to it: after 150 the entry 10 leaves
    // 150, not 20.
    chooser->setIntValueAndUpdateTarget("width", 10);
    EXPECT_EQ(150, list->findColumn(1)->width) << "below the minimum of 20";
    EXPECT_EQ(100, list->findColumn(0)->width);
}

TEST_F(UColumnChooserTest, LiveEditsShowAtOnceACopyWaitsForOKAndCancelRestores)
{
    struct Case
    {
        const char* name;
        bool live;
        const char* end;
        std::vector<int32> orderWhileOpen;
        std::vector<int32> orderAfter;
        int32 widthAfter;
        bool visibleAfter;
        int32 signalsAtEnd;
    };
    // One signal comes when the last button changes the list and none when it does not: with live
    // edits that is Cancel, which puts the backup back, with a copy it is OK, which brings the
    // edits over.
    const Case cases[] = {
        {"live, OK keeps the edits", true, "ok", {1, 0, 2}, {1, 0, 2}, 150, false, 0},
        {"live, Cancel restores the backup", true, "cancel", {1, 0, 2}, {0, 1, 2}, 100, true, 1},
        {"a copy, OK copies it back", false, "ok", {0, 1, 2}, {1, 0, 2}, 150, false, 1},
        {"a copy, Cancel leaves the list", false, "cancel", {0, 1, 2}, {0, 1, 2}, 100, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = chooserColumns({columnchoosertest::kHideable, 0, 0});
        auto chooser = chooserOver(list, c.live);
        // Down takes column 0 to row 1 and the selection goes with it, so the width and Hide after
        // it still reach column 0. The checks below find that column by number, wherever it
        // stands.
        matrix->selectRow(0);
        columnchoosertest::press(*chooser, "down");
        chooser->setIntValueAndUpdateTarget("width", 150);
        columnchoosertest::press(*chooser, "hide");
        EXPECT_EQ(c.orderWhileOpen, chooserOrder(list));
        std::vector<std::string> log;
        auto listener = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
        // Attached only after the edits, so the log holds nothing but what the closing button
        // causes.
        list->addDependent(listener);
        columnchoosertest::press(*chooser, c.end);
        list->removeDependent(listener);
        EXPECT_EQ(c.orderAfter, chooserOrder(list));
        EXPECT_EQ(c.widthAfter, list->findColumn(0)->width);
        EXPECT_EQ(c.visibleAfter, list->findColumn(0)->isVisible());
        EXPECT_EQ(size_t(c.signalsAtEnd), log.size());
    }
}

TEST_F(UColumnChooserTest, RowsDrawACheckBoxWithAMarkGreyedForColumnsThatCannotHide)
{
    auto scheme = CmRef<columnchoosertest::MarkScheme>::adopt(new columnchoosertest::MarkScheme());
    scheme->initColors();
    UScheme::setCurrent(scheme);
    auto list = chooserColumns({columnchoosertest::kHideable, 0, columnchoosertest::kHideable | columnchoosertest::kHidden});
    auto chooser = chooserOver(list, true);
    drawtest::Canvas canvas(200, 60);
    matrix->setDrawDevice(canvas.device.get());
    UDrawPort port(matrix.get());
    UMatrixDef* def = matrix->getDef();
    for (int32 row = 0; row < 3; ++row)
        EXPECT_TRUE(def->drawCell(port, URect(0, row * 16, 20, row * 16 + 16), 0, row));
    // Row 3 has no column behind it, so nothing is drawn and the call answers false.
    EXPECT_FALSE(def->drawCell(port, URect(0, 48, 20, 64), 0, 3));
    // The view lives on in the fixture until TearDown while the canvas ends with this test, so the
    // device is taken back here.
    matrix->setDrawDevice(nullptr);
    // Each box is 13 by 13, 3 in and 1 down from the cell's corner, and 16 lower per row: 1, 17,
    // 33.
    EXPECT_EQ((std::vector<URect>{URect(3, 1, 16, 14), URect(3, 17, 16, 30), URect(3, 33, 16, 46)}), scheme->boxes);
    EXPECT_EQ((std::vector<int32>{7, 7, 7}), scheme->parts);
    // A mark sits 3 inside its box: 3 + 3 = 6 across and 1 + 3 = 4 down for row 0. Row 2 has none,
    // its column being hidden. Row 1 has one, as its column is visible, but in the inactive
    // colour, because that column cannot hide.
    EXPECT_EQ((std::vector<URect>{URect(6, 4, 13, 11), URect(6, 20, 13, 27)}), scheme->marks);
    ASSERT_EQ(2u, scheme->colors.size());
    EXPECT_EQ(scheme->getColor(UScheme::kColorDataFieldFore), scheme->colors[0]);
    EXPECT_EQ(scheme->getColor(UScheme::kColorLabelColorInactive), scheme->colors[1]);
}

TEST_F(UColumnChooserTest, TheDialogRunsModallyAndItsButtonsActOnTheList)
{
    struct Case
    {
        const char* name;
        bool live;
        bool pressOk;
        std::vector<int32> order;
    };
    // Moving row 1 up turns {0, 1, 2} into {1, 0, 2}. Esc ends the dialog as Cancel does: the copy
    // is dropped, or the backup put back.
    const Case cases[] = {
        {"a copy, Move Up then OK", false, true, {1, 0, 2}},
        {"a copy, Move Up then Esc", false, false, {0, 1, 2}},
        {"live, Move Up then Esc restores the backup", true, false, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = chooserColumns({0, 0, 0});
        auto chooser = CmRef<UColumnChooser>::adopt(new UColumnChooser(list, c.live));
        // Filled by the responder while the dialog runs and checked after it, so a responder that
        // is never called fails the test as well.
        std::string title, built;
        bool widthField = false;
        // Round 0 reads the dialog and presses Move Up, round 1 ends it. Later rounds do nothing,
        // and from round 20 on the answer turns false, which bounds the script should the dialog
        // stay open.
        uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
            if (round == 0) {
                title = window->getTitle().text();
                // The dialog is the built-in template's view with this controller's values and list.
                UView* content = window->countChildren() > 0 ? window->getChild(0) : nullptr;
                if (content && content->isTypeOf("UBaseView"))
                    built = static_cast<UBaseView*>(content)->getTemplateName().text();
                widthField = columnchoosertest::controlFor(window, chooser->getObjectByName("width")) != nullptr;
                EXPECT_NE(nullptr, chooser->getMatrix());
                chooser->getMatrix()->selectRow(1);
                UControl* up = columnchoosertest::controlFor(window, chooser->getObjectByName("up"));
                // A fatal assertion cannot stand in a lambda that returns bool, so the check goes
                // on and the `if` keeps a missing button from being used.
                EXPECT_NE(nullptr, up);
                if (up)
                    up->onMouseDown(UPoint(2, 2));
            } else if (round == 1) {
                if (c.pressOk) {
                    UControl* ok = columnchoosertest::controlFor(window, chooser->getObjectByName("ok"));
                    EXPECT_NE(nullptr, ok);
                    if (ok)
                        ok->onMouseDown(UPoint(2, 2));
                } else {
                    window->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
                }
            }
            return round < 20;
        });
        chooser->runDialog();
        EXPECT_EQ("Choose Columns", title);
        EXPECT_EQ("chooseColumnsDlg", built);
        EXPECT_TRUE(widthField);
        EXPECT_EQ(c.order, chooserOrder(list));
        EXPECT_FALSE(controller()->isModalRunning());
        EXPECT_EQ(nullptr, chooser->getMatrix()) << "the list went with the dialog";
    }
}
