// The port selection popup of a port value: its rows (the menu's entries), the connection texts and
// column widths, where it opens near the screen bottom, the row it starts at, a separator under the mouse
// counting as the entry below, and an option menu that opens it only with the "popupselect" style. On a
// real display: a click on the option menu opens it, the current port is checked, and a click on another
// port makes the value's target connect it.
#include "app/menus/UMenu.h"
#include "app/menus/UMenuItem.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/tests/CmTestWaitUntil.h"
#include "persistence/settings/FDefaultPool.h"
#include "studio/devices/PDevice.h"
#include "studio/midi/PMidiDevice.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiOutput.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortSelectionDef.h"
#include "studio/ports/PPortValue.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UFont.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UPopupListWindow.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace port_selection_test {

// Connects the bound port to the chosen one, as the setup dialog's controller does.
class Connector : public CmObject
{
    CM_CLASS_UNREGISTERED (Connector, CmObject)
public:
    // Reacts only to code 1 from a port value that has a bound port. Everything else is ignored
    // and not counted, so edits tells how many choices really arrived.
    void update(CmObject* subject, int32 code) override
    {
        PPortValue* value = cmCast<PPortValue>(subject);
        if (!value || code != 1 || !value->getBoundPort())
            return;
        ++edits;
        // The old connections go first, so the bound port ends with the chosen port alone. When
        // the choice is no port, getCurrentPort answers null and the bound port stays
        // disconnected, but the edit still counts.
        value->getBoundPort()->disconnectAll();
        if (PPort* port = value->getCurrentPort())
            value->getBoundPort()->connect(port);
    }
    int32 edits = 0;
};

// The running popup's table.
UMatrixView* runningMatrix()
{
    // Takes the popup window's first child as the table. The answer is null while no popup runs,
    // while it has no child yet, or when the child is something else, so responders can poll this
    // until the popup is up.
    UPopupListWindow* window = UPopupListWindow::getCurrentPopupList();
    return window && window->countChildren() > 0 ? cmCast<UMatrixView>(window->getChild(0)) : nullptr;
}

// The middle of a row's cell in the window coordinates of the table's window.
UPoint rowInWindow(UMatrixView* matrix, int32 column, int32 row)
{
    // The cell rectangle is in the coordinates of the table's client view and must be converted
    // before it is used as a mouse position. A cell from 0 to 100 across and 32 to 48 down gives
    // (50, 40) before the conversion.
    URect cell;
    matrix->getCellRect(column, row, cell);
    UPoint middle((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    matrix->getMatrixClient()->localToWindow(middle);
    return middle;
}

// Sets up one device with three source ports, a second with three inputs to connect them to, and a
// lone input bound to the value under test. A choice in the value travels to the connector, which
// changes the bound port's connections.
class PPortSelectionTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        hardware = new PDevice("PortSelectionTest Hardware", nullptr);
        hardware->setTitle("PortSelectionTest Hardware");
        // The order is part of the fixture: tests use sources[0] for Keys, sources[1] for Pads and
        // sources[2] for Drums, and expect Pads in the row after Keys.
        for (const char* name : {"Keys", "Pads", "Drums"}) {
            PMidiOutput* port = new PMidiOutput(hardware, name, "system");
            hardware->addOutput(port, true);
            sources.push_back(port);
        }
        sink = new PDevice("PortSelectionTest Sink", nullptr);
        for (const char* name : {"Engine", "Recorder", "Thru"})
            sink->addInput(new PMidiInput(sink, name, "system", nullptr, 0), true);
        // Belongs to no device, so TearDown has to release it separately.
        bound = new PMidiInput(nullptr, "Bound", nullptr, nullptr, 0);
        // Only the test's ports, whatever else the registry holds.
        PPortFilter filter(0, "midi");
        filter.owner = hardware;
        value = CmRef<PPortValue>::adopt(new PPortValue(bound, filter));
        // From here on a choice made in the value reaches the connector's update().
        value->setTarget(&connector, 0, false);
    }
    void TearDown() override
    {
        // The value lets go of its target and is dropped before the ports it refers to are
        // disconnected and released.
        value->setTarget(nullptr, 0, false);
        value = nullptr;
        bound->disconnectAll();
        bound->release();
        for (PPort* port : sources)
            port->disconnectAll();
        hardware->release();
        sink->release();
        // Releasing the devices can leave notices queued; they are delivered here so that none
        // reaches the next test.
        FDependencies::instance()->deliverDeferred();
        uctest::ControllerFixture::TearDown();
    }
    // The row of the entry with that title; -1 when none.
    int32 rowOf(const PPortSelectionDef& rows, const char* title) const
    {
        // The first row without an item ends the search, so the definition has to answer null past
        // its last entry. With two equal titles the upper row wins.
        for (int32 row = 0; rows.getItem(row); ++row)
            if (rows.getItem(row)->getTitle() == title)
                return row;
        return -1;
    }
    // The index follows the order in which SetUp adds the sink's inputs: Engine 0, Recorder 1,
    // Thru 2.
    PPort* engine() const { return sink->getInput(0); }
    PPort* recorder() const { return sink->getInput(1); }
    PPort* thru() const { return sink->getInput(2); }

    PDevice* hardware = nullptr;
    PDevice* sink = nullptr;
    std::vector<PPort*> sources;  // Keys, Pads, Drums
    PPort* bound = nullptr;
    Connector connector;
    CmRef<PPortValue> value;
};

} // namespace port_selection_test

using namespace port_selection_test;

TEST_F(PPortSelectionTest, TheConnectionTextNamesTwoPartnersThenDots)
{
    PPort* keys = sources[0];
    const struct
    {
        std::vector<PPort*> partners;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{engine()}, "[ Engine ] "},
        {{engine(), recorder()}, "[ Engine ] [ Recorder ] "},
        {{engine(), recorder(), thru()}, "[ Engine ] [ Recorder ] ..."},
    };
    for (const auto& c : cases) {
        // Each case starts from no connections. The partners are then connected in table order,
        // which is also the order their names take in the text.
        keys->disconnectAll();
        for (PPort* partner : c.partners)
            keys->connect(partner);
        // Filled beforehand, so the cases expecting an empty text show that the call clears what
        // was there instead of leaving it alone.
        CmCString text("unchanged");
        PPortSelectionDef::getConnectionText(keys, text);
        EXPECT_STREQ(c.text, text.text()) << c.partners.size() << " partners";
    }
    CmCString none("unchanged");
    PPortSelectionDef::getConnectionText(nullptr, none);
    EXPECT_STREQ("", none.text());
}

TEST_F(PPortSelectionTest, RowsAreTheMenuEntriesAndThePopupStartsAtTheCurrentOrAFreePort)
{
    PPort* keys = sources[0];
    PPort* pads = sources[1];
    // The three cases walk down the order of preference for the start row: the current port, else
    // the first port without a connection, else row 0.
    const struct
    {
        const char* name;
        std::vector<PPort*> connectedToEngine;
        PPort* boundTo;
        const char* startTitle;  // null: the first row
    } cases[] = {
        {"the current port", {}, pads, "Pads"},
        {"no current port: the first port without connection", {keys}, nullptr, "Pads"},
        {"no current port and every port connected: the first row", {keys, pads, sources[2]}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (PPort* port : sources)
            port->disconnectAll();
        bound->disconnectAll();
        for (PPort* port : c.connectedToEngine)
            port->connect(engine());
        if (c.boundTo)
            bound->connect(c.boundTo);
        // The bound port was connected directly, behind the value's back, so the value has to
        // catch up before its entries are built. Otherwise it would still hold the current port of
        // the previous case.
        value->updateFromBound();
        value->buildEntries();
        PPortSelectionDef rows(value.get());
        const int32 count = value->getMenu()->getLeafCount();
        // One entry for "Not Connected", one separator and three ports make 5. The checks below
        // rely on these rows, hence the assertion.
        ASSERT_GE(count, 5) << "Not Connected, a separator and the three ports";
        EXPECT_EQ(0, rowOf(rows, "Not Connected"));
        EXPECT_TRUE(rows.isSelectableRow(0));
        EXPECT_FALSE(rows.isSelectableRow(1)) << "the separator";
        EXPECT_FALSE(rows.isSelectableRow(count)) << "beyond the entries";
        // "Not Connected" is a selectable row that stands for no port, so a null port does not
        // mean that the row cannot be chosen.
        EXPECT_EQ(nullptr, rows.getPort(0));
        EXPECT_EQ(keys, rows.getPort(rowOf(rows, "Keys")));
        EXPECT_LT(rowOf(rows, "Keys"), rowOf(rows, "Pads"));
        // With "Not Connected" in row 0, the separator in row 1 and Keys in row 2, Pads is row 3.
        // That is the start both when Pads is current and when Keys is already taken by the
        // engine.
        EXPECT_EQ(c.startTitle ? rowOf(rows, c.startTitle) : 0, PPortSelectionDef::findStartRow(value.get()));
        value->clearEntries();
        EXPECT_EQ(0, value->getMenu()->getItemCount());
    }
}

TEST_F(PPortSelectionTest, TheNameColumnFitsTheBoldTitlesAndASecondColumnCarriesConnections)
{
    UScheme defaults;
    // Uses the current scheme when there is one and a default one otherwise, so fonts and metrics
    // are available without an application.
    const UScheme& scheme = UScheme::getCurrent() ? *UScheme::getCurrent() : defaults;
    const int32 rowHeight = scheme.getMetric(UScheme::kMetricListRowHeight);
    PPort* keys = sources[0];
    keys->setUserName("A port name long enough to be wider than a hundred pixels in bold");
    // Entries are built after the renaming so that they carry the long title. The same goes for
    // the second build below, after the name and the connections have changed.
    value->buildEntries();
    UFont bold(scheme.getFont(UScheme::kFontList));
    bold.setStyle(UFont::kBold);
    // Measured in bold because the column has to hold a title drawn that way, and bold text is
    // usually the wider one.
    const int32 longTitle = UDrawPort::measureStringWidth(bold, keys->getUserName().text());
    {
        CmRef<UColumnList> columns = CmRef<UColumnList>::adopt(PPortSelectionDef::createSelectionColumns(value.get()));
        EXPECT_EQ(1, columns->getColumnCount()) << "no port has connections";
        // The name column is the widest bold title plus a square of one row height for the check
        // mark plus 10 pixels. A title of 300 pixels with rows of 16 gives 326.
        EXPECT_EQ(longTitle + rowHeight + 10, columns->getColumn(0)->width);
    }
    // Takes the long name away again, which leaves "Not Connected" as the widest title and brings
    // the minimum width into play.
    keys->setUserName(nullptr);
    keys->connect(engine());
    keys->connect(recorder());
    value->buildEntries();
    CmRef<UColumnList> columns = CmRef<UColumnList>::adopt(PPortSelectionDef::createSelectionColumns(value.get()));
    ASSERT_EQ(2, columns->getColumnCount());
    const int32 widest = UDrawPort::measureStringWidth(bold, "Not Connected") + rowHeight + 10;
    // A title of 60 pixels with rows of 16 would give 86 and is raised to 100; one of 80 gives 106
    // and stays.
    EXPECT_EQ(std::max(100, widest), columns->getColumn(0)->width) << "at least 100 pixels";
    CmCString text;
    PPortSelectionDef::getConnectionText(keys, text);
    UFont plain(scheme.getFont(UScheme::kFontList));
    plain.setStyle(0);
    // The connection text is measured in the plain font and gets only the 10 pixels, without a
    // check square.
    EXPECT_EQ(UDrawPort::measureStringWidth(plain, text.text()) + 10, columns->getColumn(1)->width);
    value->clearEntries();
}

// Checks the placement arithmetic alone; no popup is opened, so the screen bottom can be a made-up
// number.
TEST(PPortSelectionPlacement, APopupNearTheScreenBottomMovesUpAndScrollsWhenItStillDoesNotFit)
{
    UScheme scheme;
    // The expectations are built from the scheme's own metrics, so they hold whatever row height,
    // margin and scroll bar width it carries.
    const int32 row = scheme.getMetric(UScheme::kMetricListRowHeight);
    const int32 margin = scheme.getMetric(UScheme::kMetricMargin);
    const int32 bar = scheme.getMetric(UScheme::kMetricScrollBarWidth);
    const int32 bottom = 768;
    // With rows of 16 and a margin of 4, five entries need 84 pixels. Opened at 758 above a bottom
    // of 768 they do not fit, so the top moves up to 768 - 84 = 684. A list that scrolls is
    // expected to be the scroll bar's width wider, and its height counts one row more than the
    // number that fits.
    const struct
    {
        const char* name;
        int32 entries;
        int32 openAt;
        int32 expectTop;
        int32 expectHeight;
        int32 expectWidth;
        bool expectScrolls;
    } cases[] = {
        {"fits below its point", 5, 100, 100, 5 * row + margin, 150, false},
        {"5 entries at the bottom open higher", 5, bottom - 10, bottom - 5 * row - margin, 5 * row + margin, 150,
         false},
        {"30 entries at the bottom: 12 rows fit and it scrolls", 30, bottom - 10, bottom - 12 * row - margin,
         13 * row + margin, 150 + bar, true},
        {"30 entries from the middle scroll at once", 30, bottom - 20 * row, bottom - 20 * row,
         ((20 * row - margin) / row + 1) * row + margin, 150 + bar, true},
        {"no entries", 0, 100, 100, margin, 150, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PPortSelectionDef::Placement placed =
            PPortSelectionDef::place(c.entries, 150, UPoint(40, c.openAt), bottom, scheme);
        // Only the vertical position may change; the popup keeps the horizontal position it was
        // asked to open at.
        EXPECT_EQ(40, placed.where.h);
        EXPECT_EQ(c.expectTop, placed.where.v);
        EXPECT_EQ(c.expectHeight, placed.frame.getHeight());
        EXPECT_EQ(c.expectWidth, placed.frame.getWidth());
        EXPECT_EQ(c.expectScrolls, placed.scrolls);
    }
}

TEST_F(PPortSelectionTest, OnlyThePopupSelectStyleOpensTheSelectionInPlaceOfTheMenu)
{
    // Both cases use the same value and the same click, so the style bit alone decides whether the
    // native menu or the popup list appears.
    const struct
    {
        const char* name;
        int32 style;
        int32 expectMenus;
        int32 expectLists;
    } cases[] = {
        {"the setup dialog's style: the plain menu", 0x10001, 1, 0},
        {"popupselect: the selection popup", UOptionMenu::kPopupSelect | 0x10001, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int32 menus = 0;
        // Stands in for the native menu so that nothing has to be clicked. It counts the call and
        // answers 0, which must leave the value untouched.
        UNativeMenu::TrackResponder previous = UNativeMenu::setTrackResponder([&](HMENU__*, const UPoint&) {
            ++menus;
            return int32(0);
        });
        int32 lists = 0;
        // Runs in rounds while a popup is open. The first round that finds the table counts it and
        // presses Esc; the lists == 0 check keeps that to one time. Answering false from round 5
        // on ends a popup that did not close.
        uctest::ModalResponderScope person([&](UWindow*, int32 round) {
            if (lists == 0 && runningMatrix()) {
                ++lists;
                UPopupListWindow::getCurrentPopupList()->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc, 0));
            }
            return round < 5;
        });
        auto menu = CmRef<UOptionMenu>::adopt(new UOptionMenu(URect(0, 0, 200, 20), c.style, value.get(), "", 0));
        // Does not return until the menu or the popup is finished, so the counters can be read
        // right after it.
        menu->onMouseDown(UPoint(2, 2));
        UNativeMenu::setTrackResponder(previous);
        EXPECT_EQ(c.expectMenus, menus);
        EXPECT_EQ(c.expectLists, lists);
        // Neither the menu's 0 nor the Esc key is a choice, so the connector must hear nothing in
        // either case.
        EXPECT_EQ(0, connector.edits);
        EXPECT_EQ(0, value->getMenu()->getItemCount()) << "the entries are cleared after the popup";
    }
}

TEST_F(PPortSelectionTest, ASeparatorUnderTheMouseCountsAsThePortBelowAndTheChoiceConnectsIt)
{
    PPort* keys = sources[0];
    // Takes Keys out of the free ports, so the popup starts at Pads. The start row and the row
    // picked later then differ, and the test can tell them apart.
    keys->connect(engine());
    auto menu = CmRef<UOptionMenu>::adopt(
        new UOptionMenu(URect(0, 0, 200, 20), UOptionMenu::kPopupSelect | 0x10001, value.get(), "", 0));
    // -2 means that the popup has not been answered yet. It differs from the -1 that rowOf gives
    // for a missing title.
    int32 startRow = -2;
    int32 rowCount = 0;
    int32 highlighted = -2;
    int32 keysRow = -1;
    int32 columns = 0;
    uctest::ModalResponderScope person([&](UWindow*, int32 round) {
        UMatrixView* matrix = runningMatrix();
        // The first round that finds the popup open answers it (a loaded machine may need more than one).
        if (startRow == -2 && matrix) {
            // The popup was opened for a port value with the popupselect style, so its table is
            // driven by a PPortSelectionDef and the cast needs no check.
            PPortSelectionDef* rows = static_cast<PPortSelectionDef*>(matrix->getDef());
            rowCount = matrix->getRowCount();
            startRow = matrix->getFirstSelectedRow();
            columns = matrix->getColumnList()->getColumnCount();
            keysRow = rowOf(*rows, "Keys");
            // The separator just above the first port.
            UPopupListWindow* window = UPopupListWindow::getCurrentPopupList();
            // With Keys in row 2 this points at row 1, the separator. The highlight must jump to
            // row 2 and not stay on the start row 3.
            window->onMouseMove(rowInWindow(matrix, 0, keysRow - 1));
            highlighted = matrix->getFirstSelectedRow();
            // Return takes the highlighted row and closes the popup, so everything the test wants
            // to know about the table is read before this.
            window->onKeyDown(UKeyCode(0, UKeyCode::kKeyReturn, 0));
        }
        // Limits the wait to 50 rounds, so a popup that never shows its table cannot hang the
        // test.
        return round < 50;
    });
    menu->onMouseDown(UPoint(2, 2));
    EXPECT_EQ(value->getMenu()->getItemCount(), 0);
    EXPECT_GE(rowCount, 5);
    EXPECT_EQ(2, columns) << "Keys is connected to the engine";
    EXPECT_EQ(keysRow + 1, startRow) << "no current port: the first free port, Pads";
    EXPECT_EQ(keysRow, highlighted);
    // The value holds the serial of the chosen port, not its row, so it does not depend on the
    // order of the entries.
    EXPECT_EQ(int32(keys->getSerial()), value->getValue());
    // Moving the highlight is no edit; only the Return key reports a choice, and it does so once.
    EXPECT_EQ(1, connector.edits);
    EXPECT_TRUE(bound->isConnectedTo(keys));
    EXPECT_TRUE(keys->isConnectedTo(bound));
    EXPECT_TRUE(keys->isConnectedTo(engine())) << "an output port feeds every partner";
    EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
}

//------------------------------------------------------------------------------------------------------------
// On a real display: the MIDI device's setup view hears the choice
//------------------------------------------------------------------------------------------------------------

namespace port_selection_test {

// Adds what real clicks and pixel checks need: a known scheme, made the default for windows, and a
// MIDI device whose setup view offers the ports of the base fixture and others.
class OnScreenPortSelection : public PPortSelectionTest
{
protected:
    void SetUp() override
    {
        PPortSelectionTest::SetUp();
        scheme = gesturetest::installKnownScheme();
        // The setup's window draws in the application's window scheme, which a document window makes current.
        savedDefault = UScheme::getDefault();
        UScheme::setDefault(scheme);
        device = new PMidiDevice("PortSelectionTest Device", "MIDI Device");
        device->addInput(new PMidiInput(device, "In", nullptr, nullptr, 0), false);
        // Settings stored under this device name by an earlier run could bring back old
        // connections. They are removed here and again in TearDown.
        FDefaultPool::instance()->removeDefaults(device->getName().text(), 0);
    }
    void TearDown() override
    {
        // Closed first, then its settings are removed while its name can still be read, and only
        // then released.
        device->close();
        FDefaultPool::instance()->removeDefaults(device->getName().text(), 0);
        device->release();
        // The window's scheme may still be the current one. It is taken out before the old default
        // returns and the fixture drops its reference.
        UScheme::setCurrent(nullptr);
        UScheme::setDefault(savedDefault);
        savedDefault = nullptr;
        scheme = nullptr;
        PPortSelectionTest::TearDown();
    }
    // Black pixels in the check square of the row.
    static int32 markPixels(HWND native, UMatrixView* matrix, int32 row)
    {
        URect cell;
        if (!matrix->getCellRect(0, row, cell))
            return -1;
        int32 count = 0;
        for (int32 y = cell.top; y < cell.bottom; ++y)
            for (int32 x = cell.left; x < cell.left + cell.getHeight(); ++x) {
                UPoint at(x, y);
                // Converted for each pixel, since the cell is in the table's client coordinates
                // and screenPixel is asked in those of the window.
                matrix->getMatrixClient()->localToWindow(at);
                count += uctest::screenPixel(native, at.h, at.v) == 0 ? 1 : 0;
            }
        return count;
    }

    CmRef<UScheme> scheme, savedDefault;
    PMidiDevice* device = nullptr;
};

} // namespace port_selection_test

TEST_F(OnScreenPortSelection, AClickOpensThePortsWithTheCurrentCheckedAndAClickOnAnotherConnectsIt)
{
    PPort* keys = sources[0];
    PPort* pads = sources[1];
    device->open();
    // Set before the setup view is created, so the view starts with Keys as its current port and
    // the popup has something to check.
    device->setInputConnection(keys);
    // Command 100 hands back the new setup view as a plain integer. The reference that comes with
    // it is taken over here, so the view is released at the end of the test.
    CmRef<PMidiSetupView> setup =
        CmRef<PMidiSetupView>::adopt(reinterpret_cast<PMidiSetupView*>(intptr_t(device->executeCommand(100))));
    ASSERT_NE(nullptr, setup.get());
    PPortValue* input = setup->getInputValue();
    ASSERT_EQ(keys, input->getCurrentPort());

    auto window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(100, 100, 500, 300), UWindow::kSystemMenu, "ports"));
    // The menu covers 10 to 260 across and 10 to 30 down in the window; the click further below at
    // (100, 20) has to stay inside it.
    UOptionMenu* menu = new UOptionMenu(URect(10, 10, 260, 30), UOptionMenu::kPopupSelect | 0x10001, input, "", 0);
    window->addView(menu);
    window->show();
    SetForegroundWindow(window->getWindowHandle());
    // Lets the window appear and come to the front before real mouse input is sent to the screen
    // position it occupies.
    uctest::pumpMessages(10);

    // The mark counters start at -1, so a measurement that never took place fails the checks
    // instead of looking like an empty square.
    int32 keysMarks = -1, padsMarks = -1, separatorMarks = -1, rowHeight = 0, rounds = 0;
    std::string keysConnections;
    bool clicked = false, gaveUp = false;
    // Whether the popup lies under the point, waited for within one round: the loop's rounds are counted,
    // a wait for the display is not.
    auto shownAt = [](HWND native, const UPoint& at) {
        // The window under the point may be a child of the popup, so its root window is what gets
        // compared.
        return testwait::until("the popup to lie under the point of the pads' row",
                               [&] { return GetAncestor(WindowFromPoint(POINT{at.h, at.v}), GA_ROOT) == native; });
    };
    // Goes through three stages: it idles for the first 20 rounds, then measures the popup and
    // sends the click, and from then on only waits for the click to arrive. Answering false ends
    // the popup, and gaveUp records that the click was not the reason.
    uctest::ModalResponderScope person([&](UWindow* popup, int32 round) {
        // Stays behind as the number of rounds used. The checks after the popup read from it
        // whether the popup opened, got as far as the measuring stage, or ran into its limit.
        rounds = round + 1;
        if (clicked) {
            gaveUp = !uctest::awaitInput("the click on the pads' row to reach the popup"); // through the display server
            return !gaveUp;
        }
        UMatrixView* matrix = runningMatrix();
        // The popup is given a few rounds to reach the display; the click waits until it lies under the
        // point.
        if (round >= 20 && matrix) {
            PPortSelectionDef* rows = static_cast<PPortSelectionDef*>(matrix->getDef());
            const int32 keysRow = rowOf(*rows, "Keys");
            const int32 padsRow = rowOf(*rows, "Pads");
            HWND native = popup->getWindowHandle();
            UPoint at = rowInWindow(matrix, 0, padsRow);
            // Goes from window to screen coordinates, because both WindowFromPoint and the
            // simulated click work on the screen.
            popup->clientToScreen(at);
            if (shownAt(native, at)) {
                SetForegroundWindow(native);
                // Paints the popup before its pixels are read, so the counts do not come from a
                // half-drawn window.
                popup->redraw(false);
                keysMarks = markPixels(native, matrix, keysRow);
                padsMarks = markPixels(native, matrix, padsRow);
                // The row above the first port is the separator. It is sampled as well to show
                // what a line leaves in the square where a check mark would be.
                separatorMarks = markPixels(native, matrix, keysRow - 1);
                URect cell;
                matrix->getCellRect(0, keysRow, cell);
                rowHeight = cell.getHeight();
                CmCString text;
                // Read before the click, which moves the preview's connection from Keys to Pads
                // and would change the text.
                PPortSelectionDef::getConnectionText(rows->getPort(keysRow), text);
                keysConnections = text.text();
                std::vector<INPUT> inputs;
                uctest::pushClick(inputs, POINT{at.h, at.v});
                // Real input arrives through the system's queue some time later, so clicked is set
                // at once and the following rounds wait for it.
                SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
                clicked = true;
                return true;
            }
            gaveUp = true;
            return false;
        }
        // Twenty rounds of 5 milliseconds give the popup about a tenth of a second or more to
        // reach the screen.
        Sleep(5);
        return true;
    });
    UPoint field(100, 20);
    window->clientToScreen(field);
    std::vector<INPUT> inputs;
    uctest::pushClick(inputs, POINT{field.h, field.v});
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
    ASSERT_TRUE(uctest::pumpUntil("the click on the option menu to open its popup", [&] { return rounds > 0; }));
    ASSERT_TRUE(uctest::pumpUntil("the popup to close", [] { return !UPopupListWindow::getCurrentPopupList(); }));

    // Measuring starts in round 20, which sets the counter to 21. A value of 20 or less means the
    // popup never got that far.
    ASSERT_GT(rounds, 20) << "the click on the option menu opened no popup";
    EXPECT_TRUE(clicked) << "the popup never lay under the point";
    EXPECT_FALSE(gaveUp) << "the popup ended only because the responder gave up";
    EXPECT_LT(rounds, int32(UController::kResponderRounds)) << "the popup ended only because its rounds ran out";
    EXPECT_GT(keysMarks, 0) << "the current port is checked";
    EXPECT_EQ(0, padsMarks);
    // The line is one pixel high and as long as the square is wide. As the square's width equals
    // the row height, that is also the number of black pixels.
    EXPECT_EQ(rowHeight, separatorMarks) << "the separator's line crosses the square";
    EXPECT_EQ("[ In ] [ Fake ] ", keysConnections) << "the device and the setup's preview listen to the keys";
    // The setup view connects its preview; the device keeps its connection until "Apply".
    EXPECT_EQ(pads, input->getCurrentPort());
    EXPECT_TRUE(setup->getPreviewInput()->isConnectedTo(pads));
    EXPECT_FALSE(setup->getPreviewInput()->isConnectedTo(keys));
    EXPECT_TRUE(pads->isConnectedTo(setup->getPreviewInput()));
    EXPECT_TRUE(device->getInput(0)->isConnectedTo(keys));
    EXPECT_EQ(nullptr, UPopupListWindow::getCurrentPopupList());
    window->close();
}
