// Component tables: the table value and its definition over the stand-in table model, bound to a matrix
// view or not.
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixValue.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/plugins/UPlugCall.h"
#include "ui/views/plugins/UPlugMatrixDef.h"
#include "ui/views/tests/StandinViewSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace umatrixvaluetest {

using standinviews_test::make;

// A matrix view that records the requests the table passes on.
class RecordingView : public UMatrixView
{
    CM_CLASS_UNREGISTERED(RecordingView, UMatrixView)
public:
    // The row height of 16 given here is only a start value, since bindView sets 10 afterwards.
    RecordingView(UMatrixDef* def, UColumnList* columns) : UMatrixView(URect(0, 0, 200, 100), kRowSelection, def, columns, 16, 0)
    {
    }
    void setRowCount(int32 count) override
    {
        calls.push_back("setRowCount(" + std::to_string(count) + ")");
        UMatrixView::setRowCount(count);
    }
    void invalidateRow(int32 row) override
    {
        calls.push_back("invalidateRow(" + std::to_string(row) + ")");
        UMatrixView::invalidateRow(row);
    }
    // Unlike the two overrides above, this one does not pass the request on, so the view neither
    // scrolls nor moves its current row; the test reads only the recorded arguments.
    void showCurrentRow(int32 column, int32 row) override
    {
        calls.push_back("showCurrentRow(" + std::to_string(column) + "," + std::to_string(row) + ")");
    }
    std::vector<std::string> calls;
};

class Target : public CmObject
{
    CM_CLASS_UNREGISTERED(Target, CmObject)
public:
    // Keeps the codes in the order they arrive, so a test sees both how often it was told and with
    // what.
    void update(CmObject*, int32 code) override { codes.push_back(code); }
    std::vector<int32> codes;
};

class MatrixValueTest : public standinviews_test::StandinViewTest
{
protected:
    // Builds the table through the value's own definition, without a view. The columns get the
    // numbers 0 to 5 in the order they are added, and the tests use these numbers directly, so a
    // new column belongs at the end.
    void SetUp() override
    {
        standinviews_test::StandinViewTest::SetUp();
        scheme = gesturetest::installKnownScheme();
        value = CmRef<UMatrixValue>::adopt(new UMatrixValue());
        table = value->getMatrixInterface();
        model = make<UPlugMatrixModel>(kStandinViewMatrixModelWords);
        ASSERT_NE(model, nullptr);
        UPlugMatrixDef* def = value->getDef();
        def->addColumn("Name", UPlugColDef::kText | UPlugColDef::kEdit, 0, nullptr);
        def->addColumn("#", UPlugColDef::kCounter | UPlugColDef::kEdit, 0, nullptr);
        def->addColumn("On", UPlugColDef::kCheckBox | UPlugColDef::kEdit, 0, nullptr);
        // The only column besides the second "Name" without kEdit, which makes it the refused case
        // when a click asks for an edit.
        def->addColumn("Mark", UPlugColDef::kCheckMark, 0, nullptr);
        def->addColumn("Pic", UPlugColDef::kBitmap | UPlugColDef::kEdit | UPlugColDef::kDoubleClick, 0, nullptr);
        // A second column of the same name: looking up "Name" has to give number 0, the first of
        // them, and not 5.
        def->addColumn("Name", UPlugColDef::kText, 0, nullptr);
    }
    void TearDown() override
    {
        // The view and the value are dropped by hand, before the model is released and the base
        // class tears down; left to the member destructors they would go only after all of that.
        view = nullptr;
        value = nullptr;
        plugRelease(model);
        UScheme::setCurrent(nullptr);
        standinviews_test::StandinViewTest::TearDown();
    }
    // A view bound to the value's definition, as a skin binds it.
    void bindView()
    {
        UPlugMatrixDef* def = value->getDef();
        def->incRef(); // the view takes over a reference of its own
        auto columns = new UColumnList(0);
        // Columns are copied in the definition's order, so column n of the view is column n of the
        // definition and one number serves for both.
        for (int32 i = 0; i < def->countColumns(); ++i)
            columns->addColumn(30, def->getColumn(i)->getName().text());
        view = CmRef<RecordingView>::adopt(new RecordingView(def, columns));
        view->setRowHeight(10);
    }

    CmRef<UScheme> scheme;
    CmRef<UMatrixValue> value;
    UPlugMatrixInterface* table = nullptr;
    UPlugMatrixModel* model = nullptr;
    CmRef<RecordingView> view;
};

TEST_F(MatrixValueTest, RowCountIsKeptUntilAViewIsBound)
{
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(table->getRowCount(), 0);
    EXPECT_EQ(table->setRowCount(5), kResultOk);
    EXPECT_EQ(table->getRowCount(), 5);
    // The value runs over row numbers, so its maximum is one less than the count: 5 rows give 4.
    EXPECT_EQ(value->getMax(), 4);
    EXPECT_EQ(table->getFirstSelectedRow(), -1);
    EXPECT_EQ(table->isRowSelected(0), kResultFalse);
    value->setMax(20); // nothing without a view
    EXPECT_EQ(value->getMax(), 4);
    EXPECT_EQ(value->getDef()->findColumn("Name"), 0);
    // Names are compared with case.
    EXPECT_EQ(value->getDef()->findColumn("name"), -1);

    bindView();
    // The count set while no view existed is handed to the view as it is bound.
    EXPECT_EQ(view->getRowCount(), 5);
    view->calls.clear();
    table->setRowCount(5); // the same count redraws every row
    table->setRowCount(7);
    // An unchanged count shows up as invalidateRow(-1), where -1 stands for all rows, and not as
    // another setRowCount; only the change to 7 is passed on as a count.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"invalidateRow(-1)", "setRowCount(7)"}));
    // The other direction of the same rule: a maximum of 9 makes 10 rows.
    value->setMax(9);
    EXPECT_EQ(view->getRowCount(), 10);
    EXPECT_EQ(value->getMax(), 9);

    // The selection is the value.
    EXPECT_EQ(value->getValue(), -1);
    value->setValue(3);
    EXPECT_EQ(value->getValue(), 3);
    EXPECT_EQ(table->isRowSelected(3), kResultOk);
    // A row of -1 means all rows here, for selecting and deselecting alike; row 9, the last of the
    // ten, is the probe.
    table->selectRow(-1);
    EXPECT_EQ(table->isRowSelected(9), kResultOk);
    table->deselectRow(-1);
    EXPECT_EQ(table->getFirstSelectedRow(), -1);
    table->selectRow(6);
    table->deselectRow(6);
    EXPECT_EQ(table->isRowSelected(6), kResultFalse);

    view->calls.clear();
    // The column is looked up by name: "On" is number 2, while a name that is not found falls back
    // to column 0 and the row is still shown.
    table->showCell("On", 4);
    table->showCell("Unknown", 5);
    table->invalidateRow(2);
    EXPECT_EQ(view->calls, (std::vector<std::string>{"showCurrentRow(2,4)", "showCurrentRow(0,5)", "invalidateRow(2)"}));
}

TEST_F(MatrixValueTest, CellsComeFromTheModel)
{
    bindView();
    drawtest::Canvas canvas(60, 20);
    view->setDrawDevice(canvas.device.get());
    struct Case
    {
        int32 column;
        int32 row;
        bool withModel;
        // What drawCell returns, as opposed to inked, which tells whether pixels changed. The two
        // differ for a check mark that is not set and for a missing picture: the cell counts as
        // drawn but stays white.
        bool drawn;
        bool inked;
    } cases[] = {
        {0, 0, true, true, true},    // a text
        {0, 1, true, false, false},  // the model has no text: blank
        {1, 0, true, true, true},    // the row number
        {2, 0, true, true, true},    // a check box, checked
        {2, 1, true, true, true},    // a check box, empty
        {3, 1, true, true, false},   // a check mark without its flag
        {4, 0, true, true, false},   // a picture column without picture
        {2, 7, true, false, false},  // the model has no flag
        {9, 0, true, false, false},  // no such column
        {0, 0, false, false, false}, // no model
    };
    for (const Case& c : cases) {
        // Set anew for each case, since the last one takes the model away.
        table->setModel(c.withModel ? model : nullptr);
        canvas.clear(drawtest::kWhite);
        {
            // The inner block ends the port's life before the pixels are read back.
            UDrawPort port(view.get());
            EXPECT_EQ(value->getDef()->drawCell(port, URect(0, 0, 60, 20), c.column, c.row), c.drawn)
                << c.column << "/" << c.row;
        }
        EXPECT_EQ(!canvas.inked().isEmpty(), c.inked) << c.column << "/" << c.row;
    }
    // The canvas ends with this test but the view lives on until TearDown, so the device has to be
    // taken off the view first.
    view->setDrawDevice(nullptr);
}

TEST_F(MatrixValueTest, ClicksSetFlagsAndOpenEditors)
{
    bindView();
    table->setModel(model);
    UPlugMatrixDef* def = value->getDef();
    const URect cell(0, 0, 30, 10);
    struct Case
    {
        int32 column;
        int32 row;
        bool handled;
        // The exact calls the model must see, in order. An empty string means that the definition
        // refused the press without asking the model at all.
        const char* logged;
        bool redrawn;
    } cases[] = {
        {2, 0, true, "model.getFlag(0,On);model.setFlag(0,On,0);", true},
        {2, 0, true, "model.getFlag(0,On);model.setFlag(0,On,1);", true},
        {2, 2, true, "model.getFlag(2,On);model.setFlag(2,On,1);", false}, // taken as handled, no redraw
        {1, 0, false, "", false},                                          // the row number
        {3, 0, false, "", false},                                          // not editable
        {4, 0, false, "model.getFlag(0,Pic);", false},                     // not a double click
        {0, 1, false, "model.getText(1,Name);", false},                    // no text to edit
        {9, 0, false, "", false},
    };
    for (const Case& c : cases) {
        clearLog();
        view->calls.clear();
        EXPECT_EQ(def->onCellMouseDown(cell, c.column, c.row, 0), c.handled) << c.column << "/" << c.row;
        EXPECT_EQ(log(), c.logged) << c.column << "/" << c.row;
        EXPECT_EQ(!view->calls.empty(), c.redrawn) << c.column << "/" << c.row;
    }

    // A disabled value or no model answers nothing.
    static_cast<UValueInterface*>(value.get())->setEnabled(false);
    // Cleared once for both presses below, so the empty log at the end shows that neither the
    // disabled value nor the table without a model reached the model.
    clearLog();
    EXPECT_FALSE(def->onCellMouseDown(cell, 2, 0, 0));
    static_cast<UValueInterface*>(value.get())->setEnabled(true);
    table->setModel(nullptr);
    EXPECT_FALSE(def->onCellMouseDown(cell, 2, 0, 0));
    EXPECT_EQ(log(), "");
}

TEST_F(MatrixValueTest, EditedTextGoesToTheModel)
{
    bindView();
    // Without the rows, row 2 would not exist when it is made the current one below.
    table->setRowCount(3);
    table->setModel(model);
    // An edited text arrives without a cell, so the definition takes the row and column from the
    // view's current cell; this is where the 2 and the "Name" in the log come from.
    view->setCurrentRow(2);
    view->setCurrentColumn(0);
    struct Case
    {
        const char* text;
        bool redrawn;
    } cases[] = {{"new name", true}, {"refuse", false}};
    for (const Case& c : cases) {
        auto edited = CmRef<UStringValue>::adopt(new UStringValue());
        edited->setText(c.text);
        clearLog();
        view->calls.clear();
        // Plays the change notice of an editor's value by hand, so no real editor has to be open.
        value->getDef()->update(edited.get(), 1);
        EXPECT_EQ(log(), std::string("model.setText(2,Name,") + c.text + ");");
        // The row is redrawn only when the model takes the text; for "refuse" the recorded calls
        // must differ from that single redraw.
        EXPECT_EQ(view->calls == std::vector<std::string>{"invalidateRow(2)"}, c.redrawn) << c.text;
    }
}

TEST_F(MatrixValueTest, SelectionTellsTheTargetAndComponentsReachTheTable)
{
    Target target;
    value->setTarget(&target, 0, false);
    // No view is bound in this test: the definition tells the target of a selection all the same.
    EXPECT_TRUE(value->getDef()->selectRow(1));
    EXPECT_EQ(target.codes, std::vector<int32>{1});
    // The target lives on this function's stack, so it is detached before the value could outlive
    // it.
    value->setTarget(nullptr, 0, false);

    // Through the host class registry, as a component makes one.
    const FUID cid(kUMatrixValueClassWords[0], kUMatrixValueClassWords[1], kUMatrixValueClassWords[2],
                   kUMatrixValueClassWords[3]);
    void* made = nullptr;
    ASSERT_EQ(hostCreateInstance(cid.bytes(), &made), 0);
    auto valueInterface = static_cast<FInterface*>(made);
    // Adds no reference of its own. The count of 2 checked below is made up of the one from
    // hostCreateInstance and the one from plugQuery.
    UValue* host = UValue::fromInterface(valueInterface);
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isClass("UMatrixValue"));
    auto part = plugQuery<UPlugMatrixInterface>(valueInterface);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(host->getRefCount(), 2);
    part->setModel(model);
    part->setRowCount(2);
    EXPECT_EQ(host->getMax(), 1);
    // Each of the two references is given back through the interface it was obtained by; host
    // holds none and must not be used after the second release.
    part->release();
    valueInterface->release();
}

} // namespace umatrixvaluetest
