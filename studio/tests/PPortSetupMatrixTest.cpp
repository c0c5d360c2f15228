// The port setup matrix over the registry: its rows sorted and following the registry, its cells, the
// "Visible" box that hides a port (asking when that disconnects it, keeping the merged input's connection),
// the "Show As" name taken from the in-place editor, and the MIDI port setup device's panel, reset and icon.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "platform/UAlert.h"
#include "studio/devices/PDevice.h"
#include "studio/devices/PStudio.h"
#include "studio/midi/PMergedMidiInput.h"
#include "studio/midi/PMidiPortSetup.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortFilter.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/ports/PPortSetupDef.h"
#include "ui/controls/buttons/UCheckBox.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UStringValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UColumn.h"
#include "ui/views/tables/UColumnList.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A port of a type and role of the test's choice; a source port unless asked for an input.
class MatrixTestPort : public PMultiOutput
{
    CM_CLASS_UNREGISTERED (MatrixTestPort, PMultiOutput)
public:
    // Keeps the two pointers without copying the text, so type and role must outlive the port. The
    // tests pass string literals.
    MatrixTestPort(CmObject* owner, const char* name, const char* t, const char* r, bool input = false)
        : PMultiOutput(owner, name), type(t), role(r)
    {
        if (input)
            flags |= kPortIsInput;
    }
    const char* getType() const override { return type; }
    const char* getRole() const override { return role; }
    const char* type;
    const char* role;
};

// A MIDI interface of the test: it answers its time stamp choice.
class StampDevice : public PDevice
{
    CM_CLASS_UNREGISTERED (StampDevice, PDevice)
public:
    StampDevice(const char* name) : PDevice(name, nullptr) { setTitle(name); }
    // Answers its own value for the time stamp name and leaves other names to PDevice. The panel
    // test compares addresses with this member to tell which device a check box belongs to.
    CmObject* getObjectByName(const char* name) override
    {
        return CmCString(name) == "useSystemTimestamp" ? &stamp : PDevice::getObjectByName(name);
    }
    UValue stamp;
};

// The messages of the questions asked so far, in order. They live outside the fixture because
// answer() is a free function without access to it; SetUp empties both lists.
std::vector<std::string> askedQuestions;
// Answers for the coming questions, used up from the front. Once the list is empty, each question
// is answered with 1.
std::vector<int32> nextAnswers;

// Takes the place of the alert box, so no test waits for a person. With {2} queued, the first
// question gets 2 (cancel) and the next one 1 (agree).
int32 answer(const char* message, const char*, const char*, const char*, bool*)
{
    askedQuestions.push_back(message ? message : "");
    if (nextAnswers.empty())
        return 1;
    const int32 chosen = nextAnswers.front();
    nextAnswers.erase(nextAnswers.begin());
    return chosen;
}

// Owns the devices and the unregistered partners a test creates, and routes alert questions to
// answer() while the test runs.
class PPortSetupMatrix : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hook is shared by the whole program, so the previous one is kept and put back in
        // TearDown.
        previousAsk = UAlert::setAskHook(&answer);
        askedQuestions.clear();
        nextAnswers.clear();
    }
    void TearDown() override
    {
        // All connections are cut before the ports at their other ends go: the partners first,
        // then each device's ports just before that device is released. The partners are released
        // last.
        for (PPort* port : extra)
            port->disconnectAll();
        for (PDevice* device : devices) {
            for (int32 i = 0; i < device->countOutputs(); ++i)
                device->getOutput(i)->disconnectAll();
            for (int32 i = 0; i < device->countInputs(); ++i)
                device->getInput(i)->disconnectAll();
            device->release();
        }
        for (PPort* port : extra)
            port->release();
        // Notices left over from the releases are delivered while the test's hook is still in
        // place, so a question raised by them would not open a real alert.
        FDependencies::instance()->deliverDeferred();
        UAlert::setAskHook(previousAsk);
    }
    // Every device made here is a StampDevice, which is what allows the static_cast in the panel
    // test. The list holds the reference that TearDown releases.
    PDevice* device(const char* name)
    {
        PDevice* made = new StampDevice(name);
        devices.push_back(made);
        return made;
    }
    // The port goes to its owner and is registered. It is not added to extra, because TearDown
    // reaches it through the device's ports.
    PPort* add(PDevice* owner, const char* name, const char* type, bool input = false, const char* role = "system")
    {
        PPort* port = new MatrixTestPort(owner, name, type, role, input);
        if (input)
            owner->addInput(port, true);
        else
            owner->addOutput(port, true);
        return port;
    }
    // An unregistered partner of a role.
    PPort* partner(const char* name, const char* role)
    {
        // Created as an input so that a source port can connect to it. It has no device, so the
        // list is what keeps it for TearDown.
        PPort* port = new MatrixTestPort(nullptr, name, "matrixtest", role, true);
        extra.push_back(port);
        return port;
    }
    // The value of the name editor open in the matrix, null when none is open.
    static UStringValue* editedValue(UMatrixView& view)
    {
        // Both steps are checked casts, so an edit control of another kind or one with another
        // value also gives null.
        UTextEdit* edit = cmCast<UTextEdit>(view.getEditControl());
        return edit ? cmCast<UStringValue>(edit->getValueObject()) : nullptr;
    }
    // Turns each row into "device|direction|system name". Source ports read "In", so Alpha's
    // source port z becomes "Alpha|In|z".
    static std::vector<std::string> rowNames(const PPortSetupDef& def)
    {
        std::vector<std::string> out;
        for (int32 row = 0; row < def.getRowCount(); ++row) {
            CmCString device;
            def.getPort(row)->getDeviceName(device);
            out.push_back(std::string(device.text()) + "|" + (def.getPort(row)->isSource() ? "In" : "Out") + "|" +
                          def.getPort(row)->getSystemName().text());
        }
        return out;
    }

    std::vector<PDevice*> devices;
    std::vector<PPort*> extra;
    UAlert::AskHook previousAsk = nullptr;
};

TEST_F(PPortSetupMatrix, RowsAreSortedByDeviceDirectionAndNameAndFollowTheRegistry)
{
    PDevice* zeta = device("Zeta");
    PDevice* alpha = device("Alpha");
    // Added out of order on purpose, so that the expected list can only come from sorting by
    // device, then direction, then name.
    add(zeta, "b", "matrixtest");
    add(alpha, "y", "matrixtest", true);
    add(alpha, "x", "matrixtest", true);
    add(alpha, "z", "matrixtest");
    PPort* hidden = add(zeta, "a", "matrixtest");
    hidden->setVisible(false);
    // Has another type than the filter asks for and must not show up among the rows.
    add(alpha, "other type", "othertype");

    PPortSetupDef def(PPortFilter(2, "matrixtest"));
    // Source ports ("In") before input ports, hidden ports listed too.
    EXPECT_EQ((std::vector<std::string>{"Alpha|In|z", "Alpha|Out|x", "Alpha|Out|y", "Zeta|In|a", "Zeta|In|b"}),
              rowNames(def));
    EXPECT_EQ(2, def.getFilter().visibilitySelector);

    // A port registered later is listed once the registry's notice arrives.
    add(alpha, "a", "matrixtest");
    FDependencies::instance()->deliverDeferred();
    EXPECT_EQ("Alpha|In|a", rowNames(def).front());
    // The five rows from before plus the new one. Rows 0 to 5 are valid, and an index on either
    // side of them answers null.
    EXPECT_EQ(6, def.getRowCount());
    EXPECT_EQ(nullptr, def.getPort(6));
    EXPECT_EQ(nullptr, def.getPort(-1));
}

TEST_F(PPortSetupMatrix, AudioPortsKeepTheirRegistrationOrderWithinADevice)
{
    PDevice* card = device("Card");
    // Sorting by name would give Out 1, Out 2, Out 3; registering them as 3, 1, 2 shows that audio
    // ports are left in the order they came.
    for (const char* name : {"Out 3", "Out 1", "Out 2"})
        add(card, name, "audio");
    PPortFilter filter(2, "audio");
    // "audio" is a type the program's own ports may have too, so the filter is narrowed to the
    // test's device.
    filter.owner = card;
    PPortSetupDef def(filter);
    EXPECT_EQ((std::vector<std::string>{"Card|In|Out 3", "Card|In|Out 1", "Card|In|Out 2"}), rowNames(def));
}

TEST_F(PPortSetupMatrix, TheColumnsAreTheSixOfThePortSetup)
{
    CmRef<UColumnList> columns = CmRef<UColumnList>::adopt(PPortSetupDef::createColumns());
    const struct {
        const char* title;
        int32 width;
    } expected[] = {{"Device", 100}, {"I/O", 35}, {"Port System Name", 190}, {"Show As", 150}, {"Visible", 50}, {"State", 50}};
    // The loop below reads columns 0 to 5, so a wrong count has to stop the test here.
    ASSERT_EQ(6, columns->getColumnCount());
    for (int32 i = 0; i < 6; ++i) {
        EXPECT_STREQ(expected[i].title, columns->getColumn(i)->getTitle().text()) << i;
        EXPECT_EQ(expected[i].width, columns->getColumn(i)->width) << i;
    }
}

TEST_F(PPortSetupMatrix, HidingAPortAsksOnlyWhenItDisconnectsAndKeepsTheMergedInput)
{
    PDevice* midi = device("Hide Device");
    PPort* keys = add(midi, "Keys", "matrixtest");
    PPort* merged = partner("All", "merged");
    PPort* engine = partner("Engine", "virtual");
    PPortSetupDef def(PPortFilter(2, "matrixtest"));
    const URect cell(0, 0, 50, 16);
    // All clicks in this test go to row 0, so it must be Keys and not a port from elsewhere.
    ASSERT_EQ(keys, def.getPort(0));

    // Connected only to the merged input: no question, the connection stays.
    ASSERT_TRUE(keys->connect(merged));
    EXPECT_TRUE(def.onCellMouseDown(cell, PPortSetupDef::kVisible, 0, 0));
    EXPECT_TRUE(askedQuestions.empty());
    EXPECT_FALSE(keys->isVisible());
    EXPECT_TRUE(keys->isConnectedTo(merged));
    // Showing it again asks nothing either.
    EXPECT_TRUE(def.onCellMouseDown(cell, PPortSetupDef::kVisible, 0, 0));
    EXPECT_TRUE(keys->isVisible());

    // Connected to the engine: the question; "Cancel" changes nothing, "Hide" disconnects, then hides.
    ASSERT_TRUE(keys->connect(engine));
    // The cases run on the same port without a reset. The two answers that change nothing come
    // first; the one that hides and disconnects has to be last, since there would be no connection
    // left to ask about.
    const struct {
        int32 answer;
        bool hidden;
    } cases[] = {{2, false}, {0, false}, {1, true}};
    for (const auto& c : cases) {
        askedQuestions.clear();
        nextAnswers = {c.answer};
        EXPECT_TRUE(def.onCellMouseDown(cell, PPortSetupDef::kVisible, 0, 0));
        // Exactly one question for each click, and a failure here keeps the next line from reading
        // an empty list.
        ASSERT_EQ(1u, askedQuestions.size()) << c.answer;
        EXPECT_EQ("The port is currently used!\nHiding it will disconnect it.", askedQuestions[0]);
        EXPECT_EQ(c.hidden, !keys->isVisible()) << c.answer;
        EXPECT_EQ(!c.hidden, keys->isConnectedTo(engine)) << c.answer;
        // Even the agreed hiding cuts only the connection to the engine; the merged input stays
        // connected.
        EXPECT_TRUE(keys->isConnectedTo(merged)) << c.answer;
    }
    // Clicks with other flags, and rows without a port, are not the box's.
    EXPECT_FALSE(def.onCellMouseDown(cell, PPortSetupDef::kVisible, 0, 1));
    // A row past the end still answers true, although there is no port to change. Only the other
    // flags give false.
    EXPECT_TRUE(def.onCellMouseDown(cell, PPortSetupDef::kVisible, 5, 0));
}

TEST_F(PPortSetupMatrix, TheEditedNameBecomesTheUserNameAndTheSystemNameClearsIt)
{
    PDevice* midi = device("Name Device");
    PPort* keys = add(midi, "Keys", "matrixtest");
    // The definition is handed to the view and gets no release of its own; the test uses the
    // pointer only while the view lives.
    PPortSetupDef* def = new PPortSetupDef(PPortFilter(2, "matrixtest"));
    CmRef<UMatrixView> view = CmRef<UMatrixView>::adopt(
        new UMatrixView(URect(0, 0, 400, 100), 0x6001A, def, PPortSetupDef::createColumns(), 16, 0));
    EXPECT_EQ(1, view->getRowCount());
    const URect cell(0, 0, 150, 16);
    // The order matters: "Keys" is typed while the user name is still "Stage Keys", so an empty
    // user name afterwards shows that typing the system name clears it. The port is then shown as
    // "Keys" again.
    const struct {
        const char* typed;
        const char* userName;
        const char* shown;
    } cases[] = {{"Stage Keys", "Stage Keys", "Stage Keys"}, {"Keys", "", "Keys"}, {"Piano", "Piano", "Piano"}};
    for (const auto& c : cases) {
        // A click in the "Show As" column opens the name editor on that cell, which is where the
        // next line finds its value.
        EXPECT_TRUE(def->onCellMouseDown(cell, PPortSetupDef::kShowAs, 0, 0));
        ASSERT_NE(nullptr, editedValue(*view)) << c.typed;
        // Sets the text and notifies the definition the way a finished edit does; setting the text
        // alone would not rename the port.
        editedValue(*view)->setTextAndUpdateTarget(c.typed);
        EXPECT_STREQ(c.userName, keys->getUserName().text()) << c.typed;
        CmCString shown;
        keys->getDisplayName(shown);
        EXPECT_STREQ(c.shown, shown.text()) << c.typed;
    }
    // A value that is not the editor's takes no name.
    UStringValue other;
    other.setText("Elsewhere");
    // Calls update() directly with a value no editor uses. The definition has to compare the
    // sender with its open editor, otherwise Keys would become "Elsewhere".
    def->update(&other, 1);
    EXPECT_STREQ("Piano", keys->getUserName().text());
}

TEST_F(PPortSetupMatrix, TheTypedNameGoesToTheEditedPortWhenAnotherRegistersBeforeIt)
{
    PDevice* midi = device("Rename Device");
    PPort* keys = add(midi, "Keys", "matrixtest");
    PPortSetupDef* def = new PPortSetupDef(PPortFilter(2, "matrixtest"));
    CmRef<UMatrixView> view = CmRef<UMatrixView>::adopt(
        new UMatrixView(URect(0, 0, 400, 100), 0x6001A, def, PPortSetupDef::createColumns(), 16, 0));
    view->setCurrentRow(0);
    view->setCurrentColumn(PPortSetupDef::kShowAs);
    // Opens the editor while Keys is in row 0, which ties the edit to Keys before the rows move.
    EXPECT_TRUE(def->onCellMouseDown(URect(0, 0, 150, 16), PPortSetupDef::kShowAs, 0, 0));
    UStringValue* typed = editedValue(*view);
    ASSERT_NE(nullptr, typed);

    // "Bass" registers while the editor is open and takes row 0.
    PPort* bass = add(midi, "Bass", "matrixtest");
    FDependencies::instance()->deliverDeferred();
    ASSERT_EQ(bass, def->getPort(0));
    ASSERT_EQ(keys, def->getPort(1));
    // Keys is in row 1 by now. Looking up row 0 when the name arrives would rename Bass, so the
    // edit must remember the port and not the row.
    typed->setTextAndUpdateTarget("Stage Keys");
    EXPECT_STREQ("Stage Keys", keys->getUserName().text());
    EXPECT_STREQ("", bass->getUserName().text());

    // A port that left the rows while its editor was open takes no name.
    EXPECT_TRUE(def->onCellMouseDown(URect(0, 0, 150, 16), PPortSetupDef::kShowAs, 0, 0));
    typed = editedValue(*view);
    ASSERT_NE(nullptr, typed);
    // Keeps Bass alive after the device has let it go, so that its user name can still be read
    // below.
    CmRef<PPort> held(bass);
    midi->removeOutput(bass);
    FDependencies::instance()->deliverDeferred();
    ASSERT_EQ(1, def->getRowCount());
    typed->setTextAndUpdateTarget("Gone");
    EXPECT_STREQ("", bass->getUserName().text());
    EXPECT_STREQ("Stage Keys", keys->getUserName().text());
}

TEST_F(PPortSetupMatrix, TheMergedColumnTicksTheSourcesMergedAndHoldsTheMergedInput)
{
    PDevice* midi = device("Merge Device");
    PPort* keys = add(midi, "Keys", "midi");
    PPort* synth = add(midi, "Synth", "midi", true);
    PPortFilter systemMidi(2, "midi");
    systemMidi.addIncludedRole("system");
    {
        // Without a merged input: the six columns only.
        PMidiPortMatrixDef plain(systemMidi);
        EXPECT_EQ(nullptr, plain.getMergedInput());
        CmRef<UColumnList> columns = CmRef<UColumnList>::adopt(plain.createMidiColumns());
        EXPECT_EQ(6, columns->getColumnCount());
    }

    PStudio* studio = new PStudio();
    PMergedMidiInput* merged = new PMergedMidiInput();
    ASSERT_TRUE(studio->addDevice(merged, 0));
    merged->incRef();  // the test's own, to watch the count
    const int32 before = merged->getRefCount();
    {
        PMidiPortMatrixDef def(systemMidi);
        ASSERT_EQ(merged, def.getMergedInput());
        // The definition holds one reference of its own. That reference is what the end of this
        // test relies on when the studio gives the merged input up.
        EXPECT_EQ(before + 1, merged->getRefCount());
        CmRef<UColumnList> columns = CmRef<UColumnList>::adopt(def.createMidiColumns());
        ASSERT_EQ(7, columns->getColumnCount());
        EXPECT_STREQ("In 'All Inputs'", columns->getColumn(PMidiPortMatrixDef::kMergedColumn)->getTitle().text());
        // The rows are searched because other system MIDI ports, such as those of the machine, can
        // be listed around the test's own.
        int32 keysRow = -1, synthRow = -1;
        for (int32 row = 0; row < def.getRowCount(); ++row) {
            keysRow = def.getPort(row) == keys ? row : keysRow;
            synthRow = def.getPort(row) == synth ? row : synthRow;
        }
        ASSERT_GE(keysRow, 0);
        ASSERT_GE(synthRow, 0);
        const URect cell(0, 0, 50, 16);
        // The clicks build on each other. The first excludes Keys; a click with request 1 and one
        // on Synth, an input port, change nothing; the last takes the exclusion back. That gives
        // true, true, true, false.
        const struct {
            int32 row;
            int32 request;
            bool keysExcluded;
        } clicks[] = {{keysRow, 0, true}, {keysRow, 1, true}, {synthRow, 0, true}, {keysRow, 0, false}};
        for (const auto& click : clicks) {
            EXPECT_TRUE(def.onCellMouseDown(cell, PMidiPortMatrixDef::kMergedColumn, click.row, click.request));
            EXPECT_EQ(click.keysExcluded, merged->isExcluded(keys)) << click.row << " " << click.request;
        }
        EXPECT_FALSE(merged->isExcluded(synth));

        // The studio lets the merged input go while the matrix is shown: the matrix still has it.
        EXPECT_TRUE(studio->removeDevice(merged));
        // Gives up the test's own reference, so from here on the merged input is reached only
        // through the definition.
        merged->release();
        // Keys was included after the last click above, so one more click excludes it, provided
        // the merged input is still there.
        EXPECT_TRUE(def.onCellMouseDown(cell, PMidiPortMatrixDef::kMergedColumn, keysRow, 0));
        EXPECT_TRUE(def.getMergedInput()->isExcluded(keys));
        def.getMergedInput()->setExcluded(keys, false);
    }
    studio->release();
}

TEST_F(PPortSetupMatrix, ThePanelHasOneTimestampBoxPerInterfaceAndTheResetShowsEveryPortAgain)
{
    // Cast back to the real type, because the checks below need the address of each device's stamp
    // value.
    StampDevice* first = static_cast<StampDevice*>(device("Stamp One"));
    StampDevice* second = static_cast<StampDevice*>(device("Stamp Two"));
    PPort* a = add(first, "A", "midi");
    PPort* b = add(first, "B", "midi", true);
    PPort* c = add(second, "C", "midi");
    // A merged port is no system port: its device gets no box.
    StampDevice* merged = static_cast<StampDevice*>(device("Stamp Merged"));
    add(merged, "All", "midi", false, "merged");

    PMidiPortSetupDevice setup;
    EXPECT_STREQ("MidiPort", setup.getName().text());
    EXPECT_STREQ("MIDI Port Setup", setup.getTitle().text());
    CmRef<UView> panel = CmRef<UView>::adopt(setup.createSetupPanel());
    ASSERT_NE(nullptr, panel.get());
    std::vector<std::string> titles;
    int32 matrices = 0;
    // Walks the panel's direct children and sorts them into time stamp boxes and the one matrix.
    for (int32 i = 0; i < panel->countChildren(); ++i) {
        UView* child = panel->getChild(i);
        if (UCheckBox* box = cmCast<UCheckBox>(child)) {
            // Only boxes of the test's devices are collected, since MIDI interfaces of the machine
            // may add their own.
            if (box->getValueObject() == &first->stamp || box->getValueObject() == &second->stamp)
                titles.push_back(box->getTitle().text());
            EXPECT_NE(&merged->stamp, box->getValueObject());
        } else if (UMatrixView* matrix = cmCast<UMatrixView>(child)) {
            ++matrices;
            PPortSetupDef* def = cmCast<PPortSetupDef>(matrix->getDef());
            ASSERT_NE(nullptr, def);
            // The view must show as many rows as its definition has, whatever other ports are
            // registered.
            EXPECT_EQ(def->getRowCount(), matrix->getRowCount());
            EXPECT_EQ(UView::kAttachAll, matrix->getAttach());
        }
    }
    EXPECT_EQ(1, matrices);
    // Stamp One has two ports, A and B, but gets a single box: the boxes count devices, not ports.
    EXPECT_EQ((std::vector<std::string>{"Use System Timestamp for 'Stamp One' Inputs",
                                        "Use System Timestamp for 'Stamp Two' Inputs"}),
              titles);

    // The reset: cancelled, nothing; agreed, every system port visible under its system name.
    a->setUserName("Renamed");
    b->setVisible(false);
    c->setUserName("Other");
    // 2 cancels and 1 agrees. restart() answers true in both cases, so only the state of the ports
    // tells them apart.
    nextAnswers = {2};
    EXPECT_TRUE(setup.restart());
    EXPECT_STREQ("Renamed", a->getUserName().text());
    EXPECT_FALSE(b->isVisible());
    nextAnswers = {1};
    EXPECT_TRUE(setup.restart());
    // One question from each restart, the cancelled one included; index 1 is the second.
    ASSERT_EQ(2u, askedQuestions.size());
    EXPECT_EQ("This will reset all port names and make all ports visible!", askedQuestions[1]);
    EXPECT_STREQ("", a->getUserName().text());
    EXPECT_STREQ("", c->getUserName().text());
    EXPECT_TRUE(b->isVisible());
    // The setup command answers a panel.
    UView* commanded = reinterpret_cast<UView*>(intptr_t(setup.executeCommand(PMidiPortSetupDevice::kSetupCommand)));
    ASSERT_NE(nullptr, commanded);
    commanded->release();
    EXPECT_EQ(0, setup.executeCommand(101));
}

} // namespace

TEST_F(PPortSetupMatrix, ThePortSetupDeviceShowsTheSkinsMidiTrackBitmapAsItsIconAndOtherDevicesNone)
{
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    // The unusual size of 16 by 12 lets the icon be recognised later by its width and height.
    files->files["track.bmp"] = bmpFile(16, 12);
    // Held by a reference so that the description survives being replaced in the loop; the wizard
    // is shared, so it gets this one back at the end.
    CmRef<UIDescription> saved = UIWizard::getInstance()->peekDescription();
    auto setup = CmRef<PMidiPortSetupDevice>::adopt(new PMidiPortSetupDevice());
    PDevice* plain = device("Plain");
    const struct
    {
        const char* name;
        const char* resources;  // null: no skin
        bool expectIcon;
    } cases[] = {
        {"no skin", nullptr, false},
        {"a skin without the bitmap", "<bitmap name=\"bmOther\" path=\"track.bmp\"/>", false},
        {"a skin with it", "<bitmap name=\"bmMidiTrack\" path=\"track.bmp\"/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without resources the reference stays empty, and the next line sets the wizard to no
        // skin at all.
        CmRef<UIDescription> skin = c.resources ? readResources(c.resources, files.get()) : CmRef<UIDescription>();
        UIWizard::getInstance()->setDescription(skin.get());
        UBitmap* icon = setup->getIcon();
        EXPECT_EQ(c.expectIcon, icon != nullptr);
        if (icon) {
            // The icon is the skin's own bitmap object and not a copy, so the pointers are
            // compared and the test releases nothing.
            EXPECT_EQ(skin->getBitmap("bmMidiTrack", true), icon);
            EXPECT_EQ(16, icon->getWidth());
            EXPECT_EQ(12, icon->getHeight());
        }
        // Checked in each case, so a plain device has no icon even while the skin holds the
        // bitmap.
        EXPECT_EQ(nullptr, plain->getIcon());
    }
    UIWizard::getInstance()->setDescription(saved.get());
}
