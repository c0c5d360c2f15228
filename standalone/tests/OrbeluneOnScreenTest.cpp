// The running program on a real display, as a new user meets it: the editor window and the setup dialog
// of the first start checked in pixels and through their views; the setup driven through the windows'
// own input (presses on the option menus and the routing matrix, a wheel step on the tempo) with the
// menus' choices made in place of the person; the engine follows, and a note played on the scripted
// MIDI keyboard reaches the driver's captured output through the running program.
#include "core/tests/CmTestWait.h"
#include "engine/audio/OrbeluneAudio.h"
#include "engine/audio/ZolPlugRouting.h"
#include "engine/drex/DrexHost.h"
#include "engine/midi/OrbeluneMidi.h"
#include "engine/plugin/ZolInterface.h"
#include "engine/plugin/ZolPlug.h"
#include "standalone/OrbeluneApplication.h"
#include "standalone/OrbeluneRoutingMatrix.h"
#include "standalone/OrbeluneSetup.h"
#include "standalone/OrbeluneSetupDialog.h"
#include "standalone/ZolPlugEditorWind.h"
#include "standalone/tests/StandaloneTestSupport.h"
#include "standins/instrument/ZolInstrumentEditorLayout.h"
#include "studio/midi/PMidiInput.h"
#include "studio/midi/PMmeMidiSystem.h"
#include "studio/tests/support/ScriptedMidiSystem.h"
#include "ui/controls/menus/UOptionMenu.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/text/UValueBox.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/drawing/UDrawPort.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/views/tables/UMatrixClient.h"
#include "ui/views/tables/UMatrixView.h"
#include "ui/views/text/ULabel.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace standalone_test;

// Null before the application exists and again once the dialog has closed. The wait conditions of
// the scripts rely on both, as they may be evaluated at either time.
OrbeluneSetupDialog* dialog() { return app() ? app()->getSetupDialog() : nullptr; }
OrbeluneSetup* setup() { return dialog() ? dialog()->getController() : nullptr; }
// Unlike the two helpers above, this one has no null check on the way. Call it only in steps that
// run while the dialog is open.
UValue* valueOf(const char* name) { return static_cast<UValue*>(setup()->getObjectByName(name)); }

// One wheel step up over the view.
void wheelUp(UView* view)
{
    // WM_MOUSEWHEEL carries screen coordinates, unlike the mouse button messages, so the centre of
    // the view is converted in place before it is packed.
    UPoint where(view->getWidth() / 2, view->getHeight() / 2);
    view->localToScreen(where);
    // The high word is the wheel movement, with one positive WHEEL_DELTA for a single notch; the
    // zero low word means no button or key is held. SendMessage returns after the window has
    // handled the message, so a caller can check the value at once.
    SendMessageA(view->getWindow()->getWindowHandle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA),
                 MAKELPARAM(where.h, where.v));
}

// The level of the last captured block of a driver channel (every sample of it), or NaN when it differs.
float lastBlockLevel(const StandinDriver& driver, int32 channel, int32 frames)
{
    const std::vector<float> samples = driver.capture(channel);
    // The two failures have their own results: -1 for fewer samples than one block, -2 for a block
    // that isn't constant. The expected levels are zero or above, so neither can match one, and
    // the failed comparison shows which case it was.
    if (samples.size() < size_t(frames))
        return -1.0f;
    // The first sample of the last block is the reference for the rest. With 128 captured samples
    // and 64 frames, that is index 64, and the loop compares up to index 127.
    const float level = samples[samples.size() - size_t(frames)];
    for (size_t i = samples.size() - size_t(frames); i < samples.size(); ++i)
        if (samples[i] != level)
            return -2.0f;
    return level;
}

std::string screenshotPath(const char* name)
{
    // GetTempPathA ends the folder with a backslash, so the file name can be appended as it is.
    char folder[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

class OnScreenProgram : public ProgramFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the scripted keyboard goes in, and the settings
        // are dropped last. The tests wait for a setup dialog that they never open themselves and
        // expect a tempo of 120, so each run has to be a first start.
        ProgramFixture::SetUp();
        installMidi(&keyboard);
        forgetSettings();
    }

    // Port 0 is "Keys", which the first test picks in the menu and then plays with play(0, ...).
    // "Pads" is a second port, so the menu has something besides the wanted one.
    ScriptedMidiSystem keyboard{{{"Keys"}, {"Pads"}}};
    StandinDriver driver;
    MenuChoices choices;
};

// Whether each channel of the colour (0xRRGGBB) lies between those of the two system colours: a pixel of
// a caption filled with one colour or a gradient between the two.
bool betweenSystemColours(uint32 colour, int32 from, int32 to)
{
    // GetSysColor gives a COLORREF, with red in the lowest byte, while the colour argument has red
    // in the highest. Each side is therefore taken apart in its own way before the channels are
    // compared.
    const COLORREF a = GetSysColor(from), b = GetSysColor(to);
    const int32 channels[3][3] = {{int32(colour >> 16 & 0xFF), GetRValue(a), GetRValue(b)},
                                  {int32(colour >> 8 & 0xFF), GetGValue(a), GetGValue(b)},
                                  {int32(colour & 0xFF), GetBValue(a), GetBValue(b)}};
    // The order of the two ends doesn't matter and both are included: ends of 200 and 10 accept
    // 10, 105 and 200 and refuse 201. Each channel is judged by itself, so a colour may pass
    // without lying exactly on the gradient.
    for (const auto& c : channels)
        if (c[0] < std::min(c[1], c[2]) || c[0] > std::max(c[1], c[2]))
            return false;
    return true;
}

// The pixel of the whole window (frame included) at window coordinates (0xRRGGBB; 0xFFFFFFFF when the
// window does not draw there).
uint32 windowPixel(HWND window, int32 x, int32 y)
{
    // The window DC has its origin at the outer top left corner, so the caption and the menu bar
    // can be reached, which a client DC would not allow.
    HDC dc = GetWindowDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    if (c == CLR_INVALID)
        return 0xFFFFFFFF;
    // Turns the COLORREF byte order round: 0x00332211 becomes 0x112233.
    return uint32(GetRValue(c)) << 16 | uint32(GetGValue(c)) << 8 | GetBValue(c);
}

TEST_F(OnScreenProgram, TheFirstStartShowsTheEditorAndTheSetupAndTheSetupDrivesTheEngine)
{
    // Must equal the bufferFrames given to the driver on the next line, as lastBlockLevel() uses
    // it to find where the last block begins.
    const int32 frames = 64;
    ASSERT_TRUE(driver.configure("bufferFrames=64"));
    // The steps are only recorded here. They execute inside script.run() at the end of the test,
    // so they may use the application although it is made further down.
    LoopScript script;
    script.add("the windows are painted", [] {}, [] {
        // The later pixel checks need a dialog that has been painted, not merely created. Each
        // pointer is tested before it is used because the condition can be asked while the program
        // is still starting.
        return dialog() && dialog()->isVisible() && (dialog()->getState() & UWindow::kPainted) &&
               app()->getPlugin() && app()->getPlugin()->getEditorWindow();
    });
    script.add("the editor window", [] {
        ZolPlugEditorWind* editor = static_cast<ZolPlugEditorWind*>(app()->getPlugin()->getEditorWindow());
        // A failed ASSERT inside a step returns from that lambda only; it does not leave the test
        // body.
        ASSERT_TRUE(IsWindowVisible(editor->getWindowHandle()));
        saveScreenshot(editor->getWindowHandle(), screenshotPath("orbelune-editor.png"));
        // The plug-in's editor draws its background into the child window.
        HWND child = static_cast<HWND>(app()->getPlugin()->getEditorHandle());
        HDC dc = GetDC(child);
        const COLORREF pixel = GetPixel(dc, 2, 2);
        ReleaseDC(child, dc);
        // The pixel is compared as GetPixel delivers it, so kEditorBackground has to be in
        // COLORREF order, not 0xRRGGBB as in clientPixel() comparisons.
        EXPECT_EQ(zolinst::kEditorBackground, uint32(pixel));
        // The menu bar is the editor window's.
        HMENU menu = GetMenu(editor->getWindowHandle());
        ASSERT_NE(nullptr, menu);
        ASSERT_EQ(2, GetMenuItemCount(menu));
        char title[32] = "";
        GetMenuStringA(menu, 0, title, sizeof title, MF_BYPOSITION);
        EXPECT_STREQ("&File", title);
        GetMenuStringA(menu, 1, title, sizeof title, MF_BYPOSITION);
        EXPECT_STREQ("&Help", title);
    });
    script.add("the setup dialog", [] {
        saveScreenshot(dialog()->getWindowHandle(), screenshotPath("orbelune-setup.png"));
        std::vector<UView*> menus, boxes, matrices;
        // The counts show that there are no extra controls; the lookups by value further down show
        // that each control is tied to the right setting.
        findViews(dialog(), "UOptionMenu", menus);
        findViews(dialog(), "UValueBox", boxes);
        findViews(dialog(), "UMatrixView", matrices);
        EXPECT_EQ(2u, menus.size());
        EXPECT_EQ(3u, boxes.size());
        ASSERT_EQ(1u, matrices.size());
        EXPECT_NE(nullptr, findControlOf(dialog(), "UOptionMenu", valueOf("drexDevice")));
        EXPECT_NE(nullptr, findControlOf(dialog(), "UOptionMenu", valueOf("midiInput")));
        for (const char* name : {"tempo", "sigNumerator", "sigDenominator"})
            EXPECT_NE(nullptr, findControlOf(dialog(), "UValueBox", valueOf(name))) << name;
        // The wheel step near the end starts from this value and expects 121.
        EXPECT_EQ(120, valueOf("tempo")->getValue());
        // The labels are whole: their text, in their font on the dialog's own drawing device, fits them.
        std::vector<UView*> labelViews;
        findViews(dialog(), "ULabel", labelViews);
        int32 checked = 0;
        for (UView* view : labelViews) {
            ULabel* label = static_cast<ULabel*>(view);
            if (label->getTitle() != "Tempo" && label->getTitle() != "Time Sign.")
                continue;
            // Counted so that a renamed or absent label fails the test instead of skipping the
            // checks in the loop.
            ++checked;
            UDrawPort port(label);
            port.setFont(label->getFont());
            EXPECT_LE(port.getStringWidth(label->getTitle().text()), label->getWidth()) << label->getTitle().text();
            // A measured width of zero would satisfy the comparison above, so it is ruled out
            // here.
            EXPECT_GT(port.getStringWidth(label->getTitle().text()), 0);
        }
        EXPECT_EQ(2, checked);

        // The matrix: the plug-in's four outputs, the driver's channels numbered from 1, rows coloured by
        // speaker (left grey 222, right grey 240).
        UMatrixView* matrix = static_cast<UMatrixView*>(matrices[0]);
        // The matrix found in the window must be the one the controller holds, because later steps
        // reach it through setup().
        EXPECT_EQ(matrix, setup()->getMatrixView());
        ASSERT_EQ(4, matrix->getRowCount());
        OrbeluneRoutingMatrix* table = static_cast<OrbeluneRoutingMatrix*>(matrix->getDef());
        const char* names[] = {"Main L", "Main R", "Aux 1 L", "Aux 1 R"};
        const char* labels[] = {"L", "R", "L", "R"};
        // Four outputs share two channels, so the routes start over after the second: outputs 0
        // and 2 go to channel 1, outputs 1 and 3 to channel 2. The level expected from the first
        // note depends on this.
        const char* routes[] = {"01: Standin Out 1", "02: Standin Out 2", "01: Standin Out 1", "02: Standin Out 2"};
        for (int32 row = 0; row < 4; ++row) {
            EXPECT_STREQ(names[row], table->getCellText(0, row).text());
            EXPECT_STREQ(labels[row], table->getCellText(1, row).text());
            EXPECT_STREQ(routes[row], table->getCellText(2, row).text());
        }
        const uint32 colours[] = {0xDEDEDE, 0xF0F0F0};
        for (int32 row = 0; row < 2; ++row) {
            URect cell;
            ASSERT_TRUE(matrix->getCellRect(1, row, cell));
            // Near the right edge and the top of the cell, to read the background and not the
            // text. The point is then converted from the matrix client to the window, as
            // clientPixel() is given the dialog.
            UPoint inside(cell.right - 2, cell.top + 1);
            matrix->getMatrixClient()->localToWindow(inside);
            EXPECT_EQ(colours[row], clientPixel(dialog(), inside.h, inside.v)) << "row " << row;
        }
    });
    script.add("choose the second driver", [this] {
        UView* menu = findControlOf(dialog(), "UOptionMenu", valueOf("drexDevice"));
        // Set before the click, because the choice is made while the menu is open, within the
        // click itself.
        choices.pick = "Drex Standin Second Driver";
        click(menu, UPoint(4, menu->getHeight() / 2));
        EXPECT_NE(std::find(choices.offered.begin(), choices.offered.end(), "Drex Multimedia Driver"),
                  choices.offered.end());
        char name[32] = "";
        ASSERT_TRUE(DrexHost::getInstance()->getDriverName(name, -1));
        EXPECT_STREQ("Drex Standin Second Driver", name);
        EXPECT_TRUE(alerts.messages.empty());
        OrbeluneRoutingMatrix* table = static_cast<OrbeluneRoutingMatrix*>(setup()->getMatrixView()->getDef());
        // The second driver has to bring more than two outputs, since a later step routes to the
        // third one.
        EXPECT_EQ(4, table->getDriverOutputCount());
    });
    script.add("choose the MIDI input", [this] {
        UView* menu = findControlOf(dialog(), "UOptionMenu", valueOf("midiInput"));
        choices.pick = "Keys";
        click(menu, UPoint(4, menu->getHeight() / 2));
        // "Not Connected" plus the two scripted ports make at least three. The ASSERT also keeps
        // the access to the first entry valid.
        ASSERT_GE(choices.offered.size(), 3u);
        EXPECT_EQ("Not Connected", choices.offered[0]);
        PMidiInput* input = OrbeluneMidi::getInstance()->getInput();
        ASSERT_EQ(1, input->getConnectionCount());
        EXPECT_STREQ("Keys", input->getConnection(0)->getName().text());
    });
    script.add("a note on the default routes", [this, frames] {
        // 0x90 is a note-on on the first MIDI channel, here for note 60 with velocity 100.
        keyboard.play(0, {ScriptedMidiSystem::shortMessage(1, 0x90, 60, 100)});
        EXPECT_EQ(2, driver.step(2));
        // Marker audio: output n carries (n + 1) / 64 while a note sounds; channel 0 sums outputs 0 and 2.
        EXPECT_EQ(4.0f / 64, lastBlockLevel(driver, 0, frames));
        EXPECT_FALSE(DrexHost::getInstance()->isOutputActive(2)) << "nothing is routed to the third channel";
    });
    script.add("route the first output to the third channel", [this, frames] {
        UMatrixView* matrix = setup()->getMatrixView();
        URect cell;
        // The column comes first, then the row: column 2 holds the route, row 0 is "Main L".
        ASSERT_TRUE(matrix->getCellRect(2, 0, cell));
        choices.pick = "03: Standin Out 3";
        click(matrix->getMatrixClient(), UPoint(cell.left + 4, cell.top + 4));
        // The menu numbers channels from 1 and the routing from 0, so "03" is stored as 2.
        EXPECT_EQ(2, OrbeluneAudio::getInstance()->getRouting()->getChannel(0))
            << testing::PrintToString(choices.offered);
        EXPECT_TRUE(DrexHost::getInstance()->isOutputActive(2));
        // The driver restarted with the new channel active (which ends the sounding notes): a new note.
        keyboard.play(0, {ScriptedMidiSystem::shortMessage(2, 0x90, 62, 100)});
        EXPECT_EQ(2, driver.step(2));
        // With output 0 moved away, only output 2 is left on the first channel, hence 3/64 where
        // it was 4/64. The missing 1/64 must turn up on the third channel.
        EXPECT_EQ(3.0f / 64, lastBlockLevel(driver, 0, frames));
        EXPECT_EQ(1.0f / 64, lastBlockLevel(driver, 2, frames));
        // 0x80 is the note-off for note 62. The marker audio sounds only while a note does, so the
        // level has to fall to exactly zero.
        keyboard.play(0, {ScriptedMidiSystem::shortMessage(3, 0x80, 62, 0)});
        EXPECT_EQ(2, driver.step(2));
        EXPECT_EQ(0.0f, lastBlockLevel(driver, 2, frames));
    });
    script.add("a wheel step on the tempo", [this] {
        UView* box = findControlOf(dialog(), "UValueBox", valueOf("tempo"));
        wheelUp(box);
        EXPECT_EQ(121, valueOf("tempo")->getValue()) << "one beat a step";
        // Emptied after the wheel step, so that blocks processed at the old tempo can't be
        // mistaken for the one driven next.
        instrument()->clearLog();
        EXPECT_EQ(1, driver.step(1));
        // One entry more than the log holds, so the buffer is never empty. The loop goes by the
        // count that readLog() returns, not by the size of the vector.
        std::vector<ZolInstrumentLogEntry> entries(size_t(instrument()->logCount()) + 1);
        const int32 count = instrument()->readLog(0, entries.data(), int32(entries.size()));
        bool seen = false;
        for (int32 i = 0; i < count; ++i)
            if (entries[i].kind == kZolLogProcess) {
                seen = true;
                EXPECT_EQ(121.0, entries[i].time.tempo);
            }
        // Without this, a log with no process entry would pass, as the tempo is compared only
        // inside the loop.
        EXPECT_TRUE(seen);
    });
    script.add("close the dialog and quit", [] {
        UView* close = findControlOf(dialog(), "UControl", valueOf("close"));
        ASSERT_NE(nullptr, close);
        click(close, UPoint(close->getWidth() / 2, close->getHeight() / 2));
    });
    // A step of its own that waits, so the test doesn't assume the dialog has gone by the time the
    // click returns.
    script.add("the dialog is gone", [] {}, [] { return dialog() == nullptr; });
    ProgramApplication* application = makeApplication();
    const bool ended = script.run(application);
    application->release();
    EXPECT_TRUE(ended) << script.stuckAt;
    // Compares the finished steps with the recorded ones, so a program that ends early can't pass
    // with steps left out. The alerts are printed as a likely explanation.
    EXPECT_EQ(script.steps.size(), script.done.size()) << testing::PrintToString(alerts.messages);
    EXPECT_EQ(1u, alerts.questions.size());
    printf("screenshots: %s, %s\n", screenshotPath("orbelune-editor.png").c_str(),
           screenshotPath("orbelune-setup.png").c_str());
}

TEST_F(OnScreenProgram, TheEditorWindowHasItsCaptionCloseBoxAndFrameAboveTheMenuBar)
{
    // Filled by the caption step and used by the two after it, which is why they capture it by
    // reference and depend on the order of the steps.
    ZolPlugEditorWind* editor = nullptr;
    LoopScript script;
    script.add("the windows are painted", [] {}, [] {
        ZolPlug* plugin = app() ? app()->getPlugin() : nullptr;
        UWindow* window = plugin ? static_cast<UWindow*>(plugin->getEditorWindow()) : nullptr;
        return dialog() && (dialog()->getState() & UWindow::kPainted) && window &&
               (window->getState() & UWindow::kPainted);
    });
    script.add("the caption, close box and frame", [&editor] {
        editor = static_cast<ZolPlugEditorWind*>(app()->getPlugin()->getEditorWindow());
        HWND handle = editor->getWindowHandle();
        const LONG style = GetWindowLongA(handle, GWL_STYLE);
        // WS_CAPTION consists of two bits, so the masked style is compared with the whole mask; a
        // test for nonzero would accept a window with only a border.
        EXPECT_EQ(LONG(WS_CAPTION | WS_SYSMENU), style & (WS_CAPTION | WS_SYSMENU));
        EXPECT_EQ(LONG(WS_MINIMIZEBOX), style & WS_MINIMIZEBOX);
        char name[ZolPlug::kNameSize] = "";
        // The expected title is asked of the plug-in itself, so the check holds whatever the
        // plug-in is called.
        ASSERT_EQ(1, app()->getPlugin()->dispatch(kZolOpGetEffectName, 0, 0, name));
        char text[64] = "";
        GetWindowTextA(handle, text, sizeof text);
        EXPECT_STREQ(name, text);
        // FALSE fetches the system menu in its present state, where TRUE would reset it to the
        // default.
        const UINT closeState = GetMenuState(GetSystemMenu(handle, FALSE), SC_CLOSE, MF_BYCOMMAND);
        // A missing item is reported as -1, which has all bits set. It is excluded first so that
        // it isn't read as a greyed Close.
        ASSERT_NE(UINT(-1), closeState) << "the system menu offers Close";
        EXPECT_EQ(0u, closeState & (MF_GRAYED | MF_DISABLED));

        // The editor keeps its full size below the menu bar.
        ZolRect* rect = nullptr;
        app()->getPlugin()->dispatch(kZolOpEditorGetRect, 0, 0, &rect, 0.0f);
        ASSERT_NE(nullptr, rect);
        RECT client;
        GetClientRect(handle, &client);
        // A client rectangle starts at 0, 0, so right and bottom are its width and height. It
        // leaves out the menu bar, which therefore must not have taken height from the editor.
        EXPECT_EQ(rect->right - rect->left, client.right);
        EXPECT_EQ(rect->bottom - rect->top, client.bottom);

        // In pixels: the caption band between the frame's top and the menu bar is drawn in the caption
        // colours (away from the title text and the buttons), the menu bar below it is not.
        MENUBARINFO bar = {};
        // GetMenuBarInfo needs the size filled in beforehand and fails without it.
        bar.cbSize = sizeof bar;
        ASSERT_TRUE(GetMenuBarInfo(handle, OBJID_MENU, 0, &bar));
        RECT outer;
        GetWindowRect(handle, &outer);
        const int32 width = outer.right - outer.left;
        // Both rectangles are in screen coordinates, so the difference is a height within the
        // window. With the window's top at 100 and the bar's at 131, it is 31.
        const int32 captionBottom = bar.rcBar.top - outer.top;
        ASSERT_GE(captionBottom, GetSystemMetrics(SM_CYCAPTION)) << "no room for a caption above the menu bar";
        // Half a caption height above the menu bar: with 31 from above and a caption of 23, the
        // row is 31 - 11 = 20.
        const int32 y = captionBottom - GetSystemMetrics(SM_CYCAPTION) / 2;
        // Whether the window is active decides the pair of caption colours, so the check doesn't
        // depend on which window has the activation.
        const bool active = GetActiveWindow() == handle;
        const int32 from = active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
        const int32 to = active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION;
        // Samples the stretch from 40 to 75 per cent of the width, every fourth pixel; for a width
        // of 800 that is x 320 to 596.
        for (int32 x = width * 2 / 5; x < width * 3 / 4; x += 4) {
            const uint32 pixel = windowPixel(handle, x, y);
            EXPECT_TRUE(betweenSystemColours(pixel, from, to)) << "x " << x << ": " << std::hex << pixel;
        }
        const uint32 menuPixel = windowPixel(handle, width * 3 / 5, (bar.rcBar.top + bar.rcBar.bottom) / 2 - outer.top);
        EXPECT_FALSE(betweenSystemColours(menuPixel, from, to)) << std::hex << menuPixel;
        saveScreenshot(handle, screenshotPath("orbelune-editor-caption.png"));
    });
    script.add("the close box asks the quit question; cancelled", [this, &editor] {
        // The answer is prepared before the message is sent, because the question is asked and
        // answered before SendMessageA returns. Here 2 cancels; the next step quits with 1.
        alerts.answers = {2};
        SendMessageA(editor->getWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        // An ASSERT, as the following lines read the first question.
        ASSERT_EQ(1u, alerts.questions.size());
        EXPECT_NE(std::string::npos, alerts.questions[0].find("Do you want to quit"));
        EXPECT_NE(std::string::npos, alerts.questions[0].find(editor->getTitle().text()));
        EXPECT_TRUE(IsWindowVisible(editor->getWindowHandle()));
        EXPECT_EQ(editor, app()->getPlugin()->getEditorWindow());
    });
    script.add("the close box quits", [this, &editor] {
        alerts.answers = {1};
        SendMessageA(editor->getWindowHandle(), WM_SYSCOMMAND, SC_CLOSE, 0);
        // The questions add up over the steps, so this is one for the cancelled close and one for
        // this close. The editor isn't touched again after the message, as it may be gone.
        EXPECT_EQ(2u, alerts.questions.size());
    });
    ProgramApplication* application = makeApplication();
    // In this test the last step ends the program through its own close box, unlike the first
    // test, whose steps only close the dialog.
    const bool ended = script.run(application, testwait::kHangGuardMs, false);
    application->release();
    EXPECT_TRUE(ended) << script.stuckAt;
    EXPECT_EQ(script.steps.size(), script.done.size()) << testing::PrintToString(alerts.messages);
    EXPECT_EQ(2u, alerts.questions.size()) << "asked once a close, not again by the application's quit";
}

// Records whether the splash took the activation as it opened.
class SplashActivationApplication : public ProgramApplication
{
    CM_CLASS_UNREGISTERED(SplashActivationApplication, ProgramApplication)
public:
    explicit SplashActivationApplication(const char* name) : ProgramApplication(name) {}
    void showAbout(bool asSplash) override
    {
        // Calls the program's own implementation directly, so the splash that is examined is the
        // real one, whatever the test base class does in its override.
        OrbeluneApplication::showAbout(asSplash);
        UWindow* splash = asSplash ? getSplashWindow() : nullptr;
        if (splash && splash->getWindowHandle()) {
            // Kept apart from splashActive, which is also false when no splash has opened. The
            // activation is read right after opening, before a later window can change it.
            splashOpened = true;
            splashActive = GetActiveWindow() == splash->getWindowHandle();
        }
    }
    bool splashOpened = false;
    bool splashActive = false;
};

// The splash is shown without activation (so that closing it waits for no window manager); the editor
// window is still activated.
TEST_F(OnScreenProgram, TheSplashOpensWithoutActivationAndTheEditorWindowIsActivated)
{
    // Made here and not by makeApplication(), because the test reads the two flags of this class.
    SplashActivationApplication* application = new SplashActivationApplication(applicationName().c_str());
    HWND active = nullptr, editorWindow = nullptr;
    LoopScript script;
    script.add("the editor window is up", [&active, &editorWindow] {
        // Both handles are taken while the program runs and compared after it has ended; only
        // their values are needed then.
        active = GetActiveWindow();
        editorWindow = static_cast<UWindow*>(app()->getPlugin()->getEditorWindow())->getWindowHandle();
    }, [] { return app() && app()->getPlugin() && app()->getPlugin()->getEditorWindow(); });
    const bool ended = script.run(application);
    // Copied before release(), after which the application may no longer be accessed.
    const bool opened = application->splashOpened, splashActive = application->splashActive;
    application->release();
    ASSERT_TRUE(ended) << script.stuckAt;
    // Must hold before the next check means anything, since a splash that never opened would also
    // count as not activated.
    ASSERT_TRUE(opened);
    EXPECT_FALSE(splashActive);
    EXPECT_EQ(editorWindow, active);
}

} // namespace
