// The component information table: its rows and cells, switching services on and off with the flags
// saved, the links opened through the shell, the hand cursor over links, the drawing of check boxes and
// links, and the view made to fit its columns.
#include "core/CmRef.h"
#include "core/CmTranslation.h"
#include "persistence/settings/FDefaultPool.h"
#include "platform/UAlert.h"
#include "platform/components/FServiceManager.h"
#include "platform/files/FNShell.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/plugins/UComponentInfoDef.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/tests/ComponentInfoTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace componentinfo_test {

// Shell calls and alerts arrive through plain function pointers, so their records have to be
// global. SetUp empties both for each test.
std::vector<std::string> gShellItems;
std::vector<std::string> gAlerts;

// Joins the verb and the file into one line and treats null as empty. Parameters add a mark, so a
// link opened with any would not match the expected line. The 42 reads as success, since the
// Windows shell call reports errors with values up to 32.
intptr_t recordExecute(const char* verb, const char* file, const char* parameters, const char*, int32)
{
    gShellItems.push_back(std::string(verb ? verb : "") + " " + (file ? file : "") + (parameters ? " +parameters" : ""));
    return 42;
}

// Starting a program is refused outright, so a test run cannot launch one.
bool refuseStart(const char*, char*, void*) { return false; }

void recordAlert(const char* message) { gAlerts.push_back(message ? message : ""); }

// Two colours put into the scheme by SetUp and searched for pixel by pixel in the drawing test.
// They have to differ from each other and from the white background.
const uint32 kHyperlink = 0xC00060;
const uint32 kMark = 0x00A000;

// The flag starts at -1, which is neither saved state. An entry that was not written therefore
// cannot pass for a service switched off.
int32 savedFlag(const char* category, const char* name)
{
    int32 flag = -1;
    FDefaultPool::instance()->getInt(FComponentRegistry::availableGroup(category).getText(), name, &flag);
    return flag;
}

// The service runs inside a loaded module, out of reach of the test's variables, so it reports
// through the process environment that both share. An unset variable reads as an empty text.
std::string serviceState()
{
    char text[32] = {};
    GetEnvironmentVariableA(STANDIN_SERVICE_STATE, text, sizeof text);
    return text;
}

} // namespace componentinfo_test

namespace cit = componentinfo_test;

// Builds a service manager over a registry that the tests share, with the shell, the alerts and
// the colour scheme replaced. Whatever a test changes in shared state has to be undone in
// TearDown, or the next test starts from different flags.
class UComponentInfo : public gesturetest::GestureFixture
{
protected:
    void SetUp() override
    {
        GestureFixture::SetUp();
        scheme = gesturetest::installKnownScheme();
        scheme->setColor(UScheme::kColorHyperlink, UColor(cit::kHyperlink));
        scheme->setColor(UScheme::kColorDataFieldFore, UColor(cit::kMark));
        previousShell = FNShell::install({&cit::recordExecute, &cit::refuseStart});
        previousAlert = UAlert::setShowHook(&cit::recordAlert);
        cit::gShellItems.clear();
        cit::gAlerts.clear();
        // A fresh control block, so that a refused stop or an instance count from an earlier test
        // does not carry over.
        cit::control() = cit::ServiceControl();
        manager = new FServiceManager(&cit::registry());
        manager->addCategory("Info Test", nullptr);
    }
    void TearDown() override
    {
        // Released before the count is checked, because the manager is what keeps the running
        // services alive.
        manager->release();
        EXPECT_EQ(cit::control().alive, 0) << "a service instance outlived its manager";
        for (const char* category : {"Service", "Info Test"}) {
            // The descriptions belong to the shared registry and keep their state after the
            // manager has gone. Each is switched on again, and the saved flags of both categories
            // are removed.
            for (int32 i = 0; i < cit::registry().countComponents(category); ++i)
                cit::registry().findComponent(category, i)->setAvailable(true);
            FDefaultPool::instance()->removeDefaults(FComponentRegistry::availableGroup(category).getText(), 0);
        }
        UAlert::setShowHook(previousAlert);
        FNShell::install(previousShell);
        // The current scheme is unset while the fixture still holds its reference, so no pointer
        // to a dying scheme stays current.
        UScheme::setCurrent(nullptr);
        GestureFixture::TearDown();
    }

    // Tests look rows up by service name, so they do not depend on the order of the rows. The
    // result is -1 when no row has the name.
    static int32 rowOf(const UComponentInfoDef& def, const char* name)
    {
        for (int32 row = 0; row < def.countRows(); ++row)
            if (def.getDescription(row)->getName().compare(name) == 0)
                return row;
        return -1;
    }
    // The table in the window, one reference held by the window.
    UMatrixView* placeView()
    {
        // Making the view can give null when there is nothing to show, and the null is passed on
        // without being placed in the window.
        UMatrixView* view = createComponentInfoView(manager);
        return view ? place(view) : nullptr;
    }
    // A point inside a cell of the view's client.
    static UPoint cellPoint(UMatrixView* view, int32 column, int32 row)
    {
        // Three pixels in from the left and top edges, which falls within the cell and clear of
        // its border with the neighbours.
        int32 left = 0, right = 0;
        view->getColumnList()->getColumnExtent(column, left, right);
        return UPoint(left + 3, view->getRowTop(row) + 3);
    }

    CmRef<UScheme> scheme;
    FServiceManager* manager = nullptr;
    FNShellCalls previousShell;
    UAlert::ShowHook previousAlert = nullptr;
};

TEST_F(UComponentInfo, RowsAreTheServicesOfEveryCategoryWithTheirTexts)
{
    UComponentInfoDef def(manager);
    ASSERT_EQ(def.countRows(), 4);
    // "Service" first (sorted by name), then the category added later.
    const std::string components = cit::componentsFolder();
    const std::string program = cit::programFolder();
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    // The part after the last backslash. The services of the test program have to show this name,
    // whatever the program file is called.
    const std::string exeName = std::strrchr(exe, '\\') + 1;
    struct Row
    {
        const char* name;
        const char* vendor;
        std::string file;
        std::string path;
        const char* website;
        const char* contact;
        const char* version;
        bool webLink;
        bool mailLink;
    } rows[] = {
        {"Refusing Service", STANDIN_VENDOR, "StandinTools.dll", components, "standin.invalid", STANDIN_EMAIL, "1.2.3", true, true},
        {"Standin Service", STANDIN_VENDOR, "StandinTools.dll", components, "standin.invalid", STANDIN_EMAIL, "1.2.3", true, true},
        // Neither a file URL nor a text without an at sign is a link; both are shown as they are.
        {"Failing", "Info Maker", exeName, program, "file:///C:/Windows/system32/calc.exe", "nobody", "", false, false},
        {"Steady", "Info Maker", exeName, program, "steady.invalid/home", "steady@info.invalid", "2.0", true, true},
    };
    for (int32 row = 0; row < 4; ++row) {
        const Row& r = rows[row];
        // This list and the one below run in parallel, so entry i of one belongs to entry i of the
        // other. A new column has to be added to both at the same position, and the loop's 7
        // raised with them.
        const UComponentInfoDef::Column text[] = {UComponentInfoDef::kName, UComponentInfoDef::kVendor, UComponentInfoDef::kFile,
                                                  UComponentInfoDef::kPath, UComponentInfoDef::kWebsite,
                                                  UComponentInfoDef::kContact, UComponentInfoDef::kVersion};
        const std::string expected[] = {r.name, r.vendor, r.file, r.path, r.website, r.contact, r.version};
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(def.getCellText(text[i], row).getText(), expected[i]) << r.name << " column " << text[i];
        // The state is drawn as a check box, so the cell has no text at all.
        EXPECT_STREQ(def.getCellText(UComponentInfoDef::kActive, row).getText(), "") << r.name;
        EXPECT_EQ(def.isLinkCell(UComponentInfoDef::kWebsite, row), r.webLink) << r.name;
        EXPECT_EQ(def.isLinkCell(UComponentInfoDef::kContact, row), r.mailLink) << r.name;
        EXPECT_FALSE(def.isLinkCell(UComponentInfoDef::kName, row)) << r.name;
    }
    // Valid rows run from 0 to 3. One below and one above give null, an empty text or a refused
    // switch, and not a read outside the table.
    EXPECT_EQ(def.getDescription(-1), nullptr);
    EXPECT_EQ(def.getDescription(4), nullptr);
    EXPECT_STREQ(def.getCellText(UComponentInfoDef::kName, 4).getText(), "");
    EXPECT_FALSE(def.toggleActive(4));
    EXPECT_STREQ(UComponentInfoDef::getColumnName(UComponentInfoDef::kWebsite), "Website");
    EXPECT_EQ(UComponentInfoDef::getColumnName(UComponentInfoDef::kColumnCount), nullptr);
}

// Runs one service after another through its states. After each switch the flag, the running
// instance, the alerts so far and the saved setting are checked together, because all four have to
// agree.
TEST_F(UComponentInfo, SwitchingStartsOrStopsTheServiceAndSavesEveryFlag)
{
    UComponentInfoDef def(manager);
    // Emptied first, so that the state read at the end must come from this test's own switching.
    SetEnvironmentVariableA(STANDIN_SERVICE_STATE, "");
    // The order matters, since each step starts from what the previous one left, and alerts is a
    // running total. "Failing" shows it: it begins as available, so the first switch turns it off
    // quietly. The second tries to start it, fails, raises the total to 1 and leaves it off.
    struct Step
    {
        const char* name;
        const char* category;
        bool refuseTerminate;
        bool available;
        bool running;
        size_t alerts;
    } steps[] = {
        {"Steady", "Info Test", false, false, false, 0},  // on but not running: off without a stop
        {"Steady", "Info Test", false, true, true, 0},    // started
        {"Steady", "Info Test", true, true, true, 0},     // its stop is refused: it stays on and runs
        {"Steady", "Info Test", false, false, false, 0},  // stopped
        {"Failing", "Info Test", false, false, false, 0}, // switched off
        {"Failing", "Info Test", false, false, false, 1}, // cannot start: the user is told, it stays off
        {"Standin Service", "Service", false, false, false, 1},
        {"Standin Service", "Service", false, true, true, 1}, // the module's service runs
    };
    for (const Step& step : steps) {
        const int32 row = rowOf(def, step.name);
        ASSERT_GE(row, 0) << step.name;
        // Set again before every switch, so the refusal holds for the third step and not for the
        // stop that follows it.
        cit::control().refuseTerminate = step.refuseTerminate;
        // The result tells that the row could be handled, not that the state changed: it is true
        // even when a stop is refused or a start fails.
        EXPECT_TRUE(def.toggleActive(row));
        FComponentDescription* description = def.getDescription(row);
        EXPECT_EQ(description->isAvailable(), step.available) << step.name;
        EXPECT_EQ(manager->getService(description->getClassId()) != nullptr, step.running) << step.name;
        EXPECT_EQ(cit::gAlerts.size(), step.alerts) << step.name;
        // The saved flag follows the state actually reached. After the refused stop it is 1, and
        // after the failed start it is 0.
        EXPECT_EQ(cit::savedFlag(step.category, step.name), step.available ? 1 : 0) << step.name;
    }
    EXPECT_EQ(cit::gAlerts.back(), "The Component failed to initialize!");
    EXPECT_EQ(cit::serviceState(), "initialized");
    // The flags of the components nobody switched are saved as well.
    EXPECT_EQ(cit::savedFlag("Service", "Refusing Service"), 1);
    // A second switch of the same service takes the other direction, and the module reports its
    // stop through the environment.
    EXPECT_TRUE(def.toggleActive(rowOf(def, "Standin Service")));
    EXPECT_EQ(cit::serviceState(), "terminated");
}

// Presses go through the client's real mouse handling, so the mapping from a point to a column and
// row is tested along with the action.
TEST_F(UComponentInfo, PressesSwitchAndFollowLinksThroughTheShell)
{
    UMatrixView* view = placeView();
    ASSERT_NE(view, nullptr);
    auto def = static_cast<UComponentInfoDef*>(view->getDef());
    UMatrixClient* client = view->getMatrixClient();
    const int32 steady = rowOf(*def, "Steady");
    const int32 failing = rowOf(*def, "Failing");
    const int32 refusing = rowOf(*def, "Refusing Service");

    // The service is available but not running in a fresh manager, so one press just clears the
    // flag. The press on the name that follows must leave it cleared.
    click(client, cellPoint(view, UComponentInfoDef::kActive, steady));
    EXPECT_FALSE(def->getDescription(steady)->isAvailable());
    click(client, cellPoint(view, UComponentInfoDef::kName, steady)); // no switch elsewhere
    EXPECT_FALSE(def->getDescription(steady)->isAvailable());

    struct Press
    {
        int32 column, row;
        const char* item; // null: the shell is not asked
    } presses[] = {
        {UComponentInfoDef::kWebsite, refusing, "open " STANDIN_URL},
        {UComponentInfoDef::kContact, refusing, "open mailto:components@standin.invalid?subject=Refusing%20Service"},
        {UComponentInfoDef::kWebsite, steady, "open http://steady.invalid/home"},
        {UComponentInfoDef::kContact, steady, "open mailto:steady@info.invalid?subject=Steady"},
        {UComponentInfoDef::kWebsite, failing, nullptr}, // a file URL is never handed to the shell
        {UComponentInfoDef::kContact, failing, nullptr},
        {UComponentInfoDef::kVersion, steady, nullptr},
    };
    for (const Press& press : presses) {
        cit::gShellItems.clear();
        click(client, cellPoint(view, press.column, press.row));
        if (press.item) {
            // A fatal check, because the next line reads the first entry. Exactly one entry also
            // rules out a press that is handled twice.
            ASSERT_EQ(cit::gShellItems.size(), 1u) << press.item;
            EXPECT_EQ(cit::gShellItems[0], press.item);
        } else {
            EXPECT_TRUE(cit::gShellItems.empty()) << press.column << "/" << press.row;
        }
    }
}

// The order of the moves alternates between links and other cells, so the hand must be taken away
// again as well as shown.
TEST_F(UComponentInfo, TheHandCursorShowsOverLinksOnly)
{
    UMatrixView* view = placeView();
    ASSERT_NE(view, nullptr);
    auto def = static_cast<UComponentInfoDef*>(view->getDef());
    UMatrixClient* client = view->getMatrixClient();
    // Held for the whole test and compared by address, which relies on the same cursor object
    // being given out for the same identifier.
    auto hand = CmRef<UCursor>::adopt(UCursor::getCursor(UCursor::kPointHand));
    struct Over
    {
        int32 column;
        const char* name;
        bool hand;
    } moves[] = {
        {UComponentInfoDef::kWebsite, "Steady", true},   {UComponentInfoDef::kName, "Steady", false},
        {UComponentInfoDef::kContact, "Steady", true},   {UComponentInfoDef::kContact, "Failing", false},
        {UComponentInfoDef::kWebsite, "Failing", false}, {UComponentInfoDef::kWebsite, "Standin Service", true},
        {UComponentInfoDef::kActive, "Standin Service", false},
    };
    for (const Over& over : moves) {
        client->onMouseMove(cellPoint(view, over.column, rowOf(*def, over.name)));
        // Away from a link the expected cursor is null, not some arrow object.
        EXPECT_EQ(controller()->getCursor(), over.hand ? hand.get() : nullptr) << over.name << " column " << over.column;
    }
}

// Counts pixels of an exact colour inside single cells, so the test does not depend on the shape
// of the tick or of the letters.
TEST_F(UComponentInfo, CheckBoxesAndLinksAreDrawnInTheSchemeColours)
{
    UMatrixView* view = placeView();
    ASSERT_NE(view, nullptr);
    auto def = static_cast<UComponentInfoDef*>(view->getDef());
    const int32 steady = rowOf(*def, "Steady");
    const int32 failing = rowOf(*def, "Failing");
    // Set on the description directly. This empties the box without going through the switch, so
    // no service is stopped and no flag is saved.
    def->getDescription(failing)->setAvailable(false);
    UMatrixClient* client = view->getMatrixClient();
    // The links move into the window.
    for (int32 column : {UComponentInfoDef::kName, UComponentInfoDef::kVendor, UComponentInfoDef::kFile, UComponentInfoDef::kPath})
        view->getColumnList()->setWidth(column, 20);
    const int32 width = view->getColumnList()->getVisibleWidth();
    // The top of the row after the last one is the bottom of the table.
    const int32 height = view->getRowTop(def->countRows());
    // The client draws in the coordinates of its window (the window's origin is the screen's).
    UPoint origin(0, 0);
    client->localToScreen(origin);
    // Drawing lands at the client's screen position, so the canvas has to cover that offset as
    // well as the table. The same offset is added when pixels are read back.
    drawtest::Canvas canvas(origin.h + width, origin.v + height);
    // Walks the cell from its left and top edges up to, but not including, the next column and the
    // next row, so neighbouring cells do not add to the count.
    auto countIn = [&](int32 column, int32 row, uint32 rgb) {
        int32 left = 0, right = 0;
        view->getColumnList()->getColumnExtent(column, left, right);
        int32 n = 0;
        for (int32 y = view->getRowTop(row); y < view->getRowTop(row + 1); ++y)
            for (int32 x = left; x < right; ++x)
                n += canvas.pixel(origin.h + x, origin.v + y) == rgb ? 1 : 0;
        return n;
    };
    auto paint = [&] {
        canvas.clear(drawtest::kWhite);
        client->setDrawDevice(canvas.device);
        client->draw(URect(0, 0, width, height));
        // The device is taken off after each drawing, so the client does not hold on to it once
        // the canvas is gone.
        client->setDrawDevice(nullptr);
    };
    paint();
    EXPECT_GT(countIn(UComponentInfoDef::kActive, steady, cit::kMark), 0);   // ticked
    // The mark colour is used for the tick and not for the frame of the box, so an empty box has
    // no such pixel.
    EXPECT_EQ(countIn(UComponentInfoDef::kActive, failing, cit::kMark), 0);  // empty box
    EXPECT_GT(countIn(UComponentInfoDef::kWebsite, steady, cit::kHyperlink), 0);
    EXPECT_GT(countIn(UComponentInfoDef::kContact, steady, cit::kHyperlink), 0);
    EXPECT_EQ(countIn(UComponentInfoDef::kWebsite, failing, cit::kHyperlink), 0); // no link: plain text
    EXPECT_EQ(countIn(UComponentInfoDef::kName, steady, cit::kHyperlink), 0);
    // A selected row draws its links in the selection's text colour.
    view->selectRow(steady);
    paint();
    // The same cell held link-coloured pixels before the row was selected. Zero here shows that
    // the selection's colour replaced the link colour.
    EXPECT_EQ(countIn(UComponentInfoDef::kWebsite, steady, cit::kHyperlink), 0);
}

namespace componentinfo_test {

// Every title translated to a longer text.
const char* longerTitle(const char* key)
{
    static std::vector<std::string>* kept = new std::vector<std::string>();
    for (const std::string& s : *kept)
        if (s == std::string("<") + key + ">")
            return s.c_str();
    kept->push_back(std::string("<") + key + ">");
    return kept->back().c_str();
}

// Only the first entry is supplied. It puts the key in angle brackets, so "Website" is shown as
// "<Website>".
const CmTranslationFunctions kLongerTitles = {&longerTitle, nullptr, nullptr, nullptr};

} // namespace componentinfo_test

// Measures each text with the same fonts as the view and expects the widths to match exactly, so a
// changed font or margin shows up here.
TEST_F(UComponentInfo, TheViewFitsTranslatedTitlesAndCellTexts)
{
    // The translation is in place just while the view is made, which is when the titles are taken.
    // It is put back before the first fatal check, so a failing test does not leave it installed.
    const CmTranslationFunctions* previous = CmTranslation::install(&cit::kLongerTitles);
    auto view = CmRef<UMatrixView>::adopt(createComponentInfoView(manager));
    CmTranslation::install(previous);
    ASSERT_NE(view.get(), nullptr);
    auto def = static_cast<UComponentInfoDef*>(view->getDef());
    EXPECT_EQ(view->getRowCount(), 4);
    EXPECT_NE(view->getHeaderView(), nullptr);
    UColumnList* columns = view->getColumnList();
    ASSERT_EQ(columns->getColumnCount(), int32(UComponentInfoDef::kColumnCount));
    const UFont& titleFont = scheme->getFont(UScheme::kFontColumn);
    UFont cellFont(scheme->getFont(UScheme::kFontList));
    // The style is cleared on a copy, since cell texts are measured plain. The scheme's own list
    // font stays as it was.
    cellFont.setStyle(0);
    for (int32 column = 0; column < UComponentInfoDef::kColumnCount; ++column) {
        UColumn* shown = columns->findColumn(column);
        ASSERT_NE(shown, nullptr);
        const std::string title = std::string("<") + UComponentInfoDef::getColumnName(column) + ">";
        EXPECT_EQ(shown->getTitle().getText(), title);
        int32 widest = 0;
        // The check box column has no cell texts, so its title decides the width. In the other
        // columns the longest cell text decides it.
        if (column == UComponentInfoDef::kActive)
            widest = UDrawPort::measureStringWidth(titleFont, title.c_str());
        else
            for (int32 row = 0; row < def->countRows(); ++row)
                widest = std::max(widest, UDrawPort::measureStringWidth(cellFont, def->getCellText(column, row).getText()));
        // The margin is 8 pixels beyond the widest text: a text of 60 pixels gives a column of 68.
        EXPECT_EQ(shown->width, widest + 8) << title;
    }
    // The widest path is the components folder of the module's rows.
    EXPECT_EQ(columns->findColumn(UComponentInfoDef::kPath)->width,
              UDrawPort::measureStringWidth(cellFont, cit::componentsFolder().c_str()) + 8);
    // The view must be at least as large as its four rows and its visible columns. Larger is
    // accepted, since the header and borders take room too.
    EXPECT_GE(view->getWidth(), columns->getVisibleWidth());
    EXPECT_GE(view->getHeight(), view->getRowTop(4));
}

// An empty table gives no view at all, so a caller has to expect null, as placeView does.
TEST_F(UComponentInfo, NoViewWithoutAnyComponent)
{
    // Declared before the manager, so it is destroyed after it and the manager's pointer stays
    // valid throughout.
    cit::OwnRegistry empty;
    FServiceManager lonely(&empty);
    // Adding a category succeeds even though the registry has no component for it, so the null
    // that follows comes from the missing rows.
    EXPECT_TRUE(lonely.addCategory("Info Test", nullptr));
    EXPECT_EQ(createComponentInfoView(&lonely), nullptr);
    // The table definition itself can still be made over an empty manager; it just has no rows.
    UComponentInfoDef def(&lonely);
    EXPECT_EQ(def.countRows(), 0);
}
