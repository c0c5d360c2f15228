// The MIDI port setup on a real display (the program itself offers no place to open it): opened through
// the application, a port renamed in place and another hidden through the matrix, the renamed port chosen as the MIDI
// input; the names and the hidden state are kept in "Port Setup" and come back at the next starts, also
// for a port that is absent at one start; the reset shows every port under its system name again.
#include "core/CmRef.h"
#include "engine/midi/OrbeluneMidi.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/settings/FSettingsFile.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbelunePortSetupWindow.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMidiPortSetup.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/ports/PPort.h"
#include "studio/ports/PPortRegistry.h"
#include "studio/ports/PPortSetupDef.h"
#include "studio/tests/support/ScriptedMidiSystem.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/text/UTextEdit.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace port_setup_screen {

using namespace standalone_test;

// Null while there is no application or no open setup dialog, so a step can compare the result
// with null. setupValue() uses it unchecked and may be called only while the dialog is open.
OrbeluneSetupDialog* dialog() { return app() ? app()->getSetupDialog() : nullptr; }
OrbelunePortSetupWindow* portWindow() { return app() ? app()->getPortSetupWindow() : nullptr; }
// The cast is unchecked: the name has to be that of a UValue in the dialog's controller.
UValue* setupValue(const char* name)
{
    return static_cast<UValue*>(dialog()->getController()->getObjectByName(name));
}

// Accepts null, so it can serve as a step's wait condition before the window exists. Visibility
// alone is not enough, since the steps that follow read pixels and click cells.
bool painted(UWindow* window) { return window && window->isVisible() && (window->getState() & UWindow::kPainted); }

// Searches the window's views anew on each call, so no step holds a matrix pointer from an earlier
// run. Without a window or a matrix the result is null, which portRows() passes on.
UMatrixView* portMatrix()
{
    std::vector<UView*> found;
    if (portWindow())
        findViews(portWindow(), "UMatrixView", found);
    return found.empty() ? nullptr : static_cast<UMatrixView*>(found[0]);
}

PPortSetupDef* portRows() { return portMatrix() ? static_cast<PPortSetupDef*>(portMatrix()->getDef()) : nullptr; }

// The matrix row of the MIDI input port of that system name; -1 when it has none.
int32 rowOf(const char* name)
{
    // Null rows end the loop before its first pass and give -1. The isSource() test keeps an
    // output of the same name from matching, and comparing system names lets a renamed port still
    // be found.
    PPortSetupDef* rows = portRows();
    for (int32 row = 0; rows && row < rows->getRowCount(); ++row)
        if (rows->getPort(row)->isSource() && rows->getPort(row)->getSystemName() == name)
            return row;
    return -1;
}

// Asks the registry and not the matrix, so the tests can compare what the window shows with the
// port itself. Hidden ports are found too; null means that the port is absent from this run.
PPort* portNamed(const char* name)
{
    PPortRegistry* registry = PPortRegistry::instance();
    for (int32 i = 0; i < registry->getPortCount(); ++i) {
        PPort* port = registry->getPort(i);
        if (port->hasRole("system") && port->isSource() && port->getSystemName() == name)
            return port;
    }
    return nullptr;
}

// A press on the cell of the matrix.
void clickCell(int32 column, int32 row)
{
    UMatrixView* matrix = portMatrix();
    URect cell;
    // A failed assertion leaves this helper but not the calling step, which goes on to its next
    // line.
    ASSERT_TRUE(matrix->getCellRect(column, row, cell));
    click(matrix->getMatrixClient(), UPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
}

// The pixels of the check colour in the "Visible" box of the row.
int32 checkPixels(int32 row)
{
    // A cell without a rectangle gives -1 and not 0, so a check for "no mark" cannot pass merely
    // because the row was not there.
    UMatrixView* matrix = portMatrix();
    URect cell;
    if (!matrix->getCellRect(PPortSetupDef::kVisible, row, cell))
        return -1;
    // The count reads pixels from the window, so a change made just before has to be drawn first.
    portWindow()->redraw(false);
    const UColor mark(UColor::kBlue);
    // Colour parts are reduced to their upper 8 bits and packed as red, green, blue to match
    // clientPixel(): a part of 0xFFFF becomes 0xFF, and as red it lands at 0xFF0000.
    const uint32 colour = (uint32(mark.getRed() >> 8) << 16) | (uint32(mark.getGreen() >> 8) << 8) | uint32(mark.getBlue() >> 8);
    int32 count = 0;
    for (int32 y = cell.top; y < cell.bottom; ++y)
        for (int32 x = cell.left; x < cell.right; ++x) {
            // localToWindow() converts the point in place, so each pixel starts from a fresh one.
            UPoint at(x, y);
            matrix->getMatrixClient()->localToWindow(at);
            count += clientPixel(portWindow(), at.h, at.v) == colour ? 1 : 0;
        }
    return count;
}

// The records of "Port Setup" as "system name=user name,hidden".
std::vector<std::string> storedSetup()
{
    std::vector<std::string> out;
    CmRef<FAttributes> root = CmRef<FAttributes>::adopt(new FAttributes());
    // A file that cannot be loaded yields an empty list, which fails against the expected records.
    if (!loadAttributesFromFile(PPortRegistry::kSetupFile, PPortRegistry::kSetupRoot, root.get()))
        return out;
    const int32 count = root->getListCount("Settings");
    for (int32 i = 0; i < count; ++i) {
        FAttributes* record = root->getNextSubAttributes("Settings");
        if (!record)
            break;
        CmCString id, user;
        record->getString("ID", id);
        record->getString("UserName", user);
        // Stays 0 when the record has no "Hidden" entry, so such a port counts as visible.
        int32 hidden = 0;
        record->getInt32("Hidden", hidden);
        // Records of other ports are skipped. The order of the file is kept, and the comparisons
        // in the test depend on it: Keys before Pads.
        if (id == "I|Windows MIDI|Keys" || id == "I|Windows MIDI|Pads")
            out.push_back(std::string(id.text()) + "=" + user.text() + "," + std::to_string(hidden));
        // The loop gives back its reference to the record once the texts are copied into the list.
        record->release();
    }
    return out;
}

class OnScreenPortSetup : public ProgramFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. Forgetting the settings removes names left by earlier
        // tests and makes the first run a first start, which opens the setup dialog that the MIDI
        // input step uses.
        ProgramFixture::SetUp();
        installMidi(&both);
        forgetSettings();
    }

    // Handed over by address, so both systems are fixture members and outlive the three runs.
    ScriptedMidiSystem both{{{"Keys"}, {"Pads"}}};
    ScriptedMidiSystem keysOnly{{{"Keys"}}};
    StandinDriver driver;
    MenuChoices choices;
};

TEST_F(OnScreenPortSetup, NamesAndHiddenPortsAreSetInTheMatrixAndComeBackAfterARestart)
{
    // Three complete program runs follow, and the names and hidden states pass between them
    // through the settings file.
    LoopScript first;
    first.add("open the port setup", [] { app()->openPortSetup(); });
    first.add("the port setup window is painted", [] {}, [] { return painted(portWindow()); });
    first.add("the matrix lists the keyboard's ports", [] {
        char folder[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, folder);
        saveScreenshot(portWindow()->getWindowHandle(), std::string(folder) + "orbelune-port-setup.png");
        ASSERT_NE(nullptr, portRows());
        ASSERT_GE(rowOf("Keys"), 0);
        ASSERT_GE(rowOf("Pads"), 0);
        EXPECT_LT(rowOf("Keys"), rowOf("Pads")) << "sorted by system name";
        EXPECT_GT(checkPixels(rowOf("Pads")), 0) << "the visible box is ticked";
    });
    first.add("rename the keys in place", [] {
        clickCell(PPortSetupDef::kShowAs, rowOf("Keys"));
        UTextEdit* edit = cmCast<UTextEdit>(portMatrix()->getEditControl());
        ASSERT_NE(nullptr, edit);
        HWND field = edit->getCell().getWindowHandle();
        ASSERT_NE(nullptr, field);
        // Selects the whole field, so the typed characters replace its content instead of adding
        // to it.
        SendMessageA(field, EM_SETSEL, 0, -1);
        for (const char* c = "Stage Keys"; *c; ++c)
            SendMessageA(field, WM_CHAR, WPARAM(*c), 1);
        // Return ends the edit. The last argument follows the WM_KEYDOWN layout: repeat count 1 in
        // the low word, scan code 0x1C above it.
        SendMessageA(field, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    });
    first.add("the keys show their new name", [] {
        // The condition below is waited for first, so the name is compared once the edit has
        // reached the port.
        EXPECT_STREQ("Stage Keys", portNamed("Keys")->getUserName().text());
    }, [] { return portNamed("Keys") && !portNamed("Keys")->getUserName().isEmpty(); });
    first.add("hide the pads", [this] {
        const int32 row = rowOf("Pads");
        clickCell(PPortSetupDef::kVisible, row);
        EXPECT_FALSE(portNamed("Pads")->isVisible());
        EXPECT_TRUE(alerts.questions.empty()) << "an unconnected port hides without a question";
    });
    first.add("the pads' box is drawn without its check", [] { EXPECT_EQ(0, checkPixels(rowOf("Pads"))); });
    first.add("the MIDI input offers the renamed keys and not the hidden pads", [this] {
        UView* menu = findControlOf(dialog(), "UOptionMenu", setupValue("midiInput"));
        ASSERT_NE(nullptr, menu);
        // Set before the click, because the menu is opened and answered during it; the offered
        // titles are checked right after.
        choices.pick = "Stage Keys";
        click(menu, UPoint(4, menu->getHeight() / 2));
        ASSERT_FALSE(choices.offered.empty());
        EXPECT_EQ("Not Connected", choices.offered.front());
        EXPECT_EQ("Stage Keys", choices.offered.back()) << testing::PrintToString(choices.offered);
        // The old system name must be gone as well, not just the hidden port.
        for (const std::string& title : choices.offered)
            EXPECT_TRUE(title != "Pads" && title != "Keys") << title;
        PMidiInput* input = OrbeluneMidi::getInstance()->getInput();
        ASSERT_EQ(1, input->getConnectionCount());
        EXPECT_EQ(portNamed("Keys"), input->getConnection(0));
    });
    ASSERT_TRUE(runProgram(first)) << first.stuckAt;
    EXPECT_EQ(first.steps.size(), first.done.size());
    // Read after the program has ended. Keys has a user name and is visible, hence "=Stage
    // Keys,0"; Pads has no user name and is hidden, hence "=,1".
    EXPECT_EQ((std::vector<std::string>{"I|Windows MIDI|Keys=Stage Keys,0", "I|Windows MIDI|Pads=,1"}), storedSetup());

    // The next start without the pads: the keys keep their name and stay the input; the pads' setup is kept.
    PMmeMidiSystem::set(&keysOnly);
    LoopScript second;
    second.add("open the port setup", [] { app()->openPortSetup(); });
    second.add("the keys alone, under their name", [] {
        EXPECT_STREQ("Stage Keys", portNamed("Keys")->getUserName().text());
        // The port is missing from both the registry and the matrix, yet its record must still be
        // in the file after this run.
        EXPECT_EQ(nullptr, portNamed("Pads"));
        EXPECT_EQ(-1, rowOf("Pads"));
        PMidiInput* input = OrbeluneMidi::getInstance()->getInput();
        ASSERT_EQ(1, input->getConnectionCount());
        EXPECT_EQ(portNamed("Keys"), input->getConnection(0));
    }, [] { return painted(portWindow()); });
    ASSERT_TRUE(runProgram(second)) << second.stuckAt;
    EXPECT_EQ((std::vector<std::string>{"I|Windows MIDI|Keys=Stage Keys,0", "I|Windows MIDI|Pads=,1"}), storedSetup());

    // The pads come back hidden; the reset shows both under their system names.
    PMmeMidiSystem::set(&both);
    LoopScript third;
    third.add("open the port setup", [] { app()->openPortSetup(); });
    third.add("the pads are back, hidden", [] {
        ASSERT_NE(nullptr, portNamed("Pads"));
        EXPECT_FALSE(portNamed("Pads")->isVisible());
        // Hiding a port does not take away its row, so its box can be examined and ticked again.
        ASSERT_GE(rowOf("Pads"), 0);
        EXPECT_EQ(0, checkPixels(rowOf("Pads")));
    }, [] { return painted(portWindow()); });
    third.add("reset every port", [this] {
        // The answer has to be ready before the click, since the question is asked while the click
        // is handled.
        alerts.answers = {1};
        UView* button = findControlOf(portWindow(), "UControl", portWindow()->getResetValue());
        ASSERT_NE(nullptr, button);
        click(button, UPoint(button->getWidth() / 2, button->getHeight() / 2));
        ASSERT_FALSE(alerts.questions.empty());
        EXPECT_EQ("This will reset all port names and make all ports visible!", alerts.questions.back());
        EXPECT_TRUE(portNamed("Pads")->isVisible());
        EXPECT_STREQ("", portNamed("Keys")->getUserName().text());
    });
    ASSERT_TRUE(runProgram(third)) << third.stuckAt;
    // The reset keeps both records and empties them: no user name, hidden 0.
    EXPECT_EQ((std::vector<std::string>{"I|Windows MIDI|Keys=,0", "I|Windows MIDI|Pads=,0"}), storedSetup());
}

} // namespace port_setup_screen
