// A real popup menu on a real display: keys sent through the system's input queue while the native menu
// loop runs choose an entry or dismiss the menu, and the popup answers as it does when the track
// responder picks the same entry.
#include "app/menus/UMenu.h"
#include "app/menus/UNativeMenu.h"
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "core/tests/CmTestWait.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UScreenTestWindow.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace umenupopuptest {

class PopupTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(PopupTarget, CmObject)
public:
    int32 handleMessage(FMessage& message) override
    {
        log.push_back(std::string(message.getName()) + ":" + std::to_string(message.getInt("Tag")));
        return 1;
    }
    std::vector<std::string> log;
};

// The keys the menu loop is to receive, sent by a timer that fires inside the loop; a second timer ends
// the menu should the keys not arrive, so the test never waits for a person.
std::vector<WORD>& pendingKeys()
{
    static std::vector<WORD> keys;
    return keys;
}

int& endMenuCalls()
{
    static int calls = 0;
    return calls;
}

void CALLBACK sendKeys(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    std::vector<INPUT> inputs;
    for (WORD key : pendingKeys()) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        inputs.push_back(input);
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT));
}

void CALLBACK endMenu(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    ++endMenuCalls();
    EndMenu();
}

class OnScreenMenuPopup : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(100, 100, 400, 300), UWindow::kSystemMenu, "popup"));
        window->show();
        SetForegroundWindow(window->getWindowHandle());
        pump();
        menu.addItem("First", 10, &target);
        menu.addItem("Second", 20, &target);
        menu.addItem("Third", 30, &target);
    }
    void TearDown() override
    {
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    void pump() { uctest::pumpMessages(5); }
    // Pops the menu up with the keys queued for its loop; the menu is ended from outside only when the
    // keys never reach it (the hang guard).
    int32 popupWithKeys(std::vector<WORD> keys, int32* tag)
    {
        pendingKeys() = keys;
        endMenuCalls() = 0;
        UINT_PTR keyTimer = SetTimer(nullptr, 0, 150, &sendKeys);
        UINT_PTR safety = SetTimer(nullptr, 0, testwait::kHangGuardMs, &endMenu);
        const int32 answer = menu.popup(UPoint(150, 150), -1, tag);
        KillTimer(nullptr, keyTimer);
        KillTimer(nullptr, safety);
        return answer;
    }

    CmRef<UDocWindow> window;
    PopupTarget target;
    UMenu menu{"popup"};
};

} // namespace umenupopuptest

using namespace umenupopuptest;

TEST_F(OnScreenMenuPopup, KeysInTheNativeLoopChooseAsTheResponderDoes)
{
    struct Case
    {
        const char* what;
        std::vector<WORD> keys;
        int32 answer;
        int32 tag;
        std::vector<std::string> sent;
    } cases[] = {
        {"second entry", {VK_DOWN, VK_DOWN, VK_RETURN}, 1, 20, {"MenuSelect:20"}},
        {"dismissed", {VK_ESCAPE}, -1, -7, {}},
    };
    for (const Case& c : cases) {
        target.log.clear();
        int32 tag = -7;
        EXPECT_EQ(c.answer, popupWithKeys(c.keys, &tag)) << c.what;
        EXPECT_EQ(0, endMenuCalls()) << c.what << ": the keys never reached the menu";
        EXPECT_EQ(c.tag, tag) << c.what;
        EXPECT_EQ(c.sent, target.log) << c.what;
        EXPECT_FALSE(menu.isRealized()) << c.what;

        // The same choice through the responder.
        target.log.clear();
        const UMenuItem* wanted = c.answer >= 0 ? menu.getItemByFlatIndex(c.answer) : nullptr;
        UNativeMenu::TrackResponder previous =
            UNativeMenu::setTrackResponder([wanted](HMENU__*, const UPoint&) { return wanted ? wanted->getId() : 0; });
        int32 seamTag = -7;
        EXPECT_EQ(c.answer, menu.popup(UPoint(150, 150), -1, &seamTag)) << c.what;
        UNativeMenu::setTrackResponder(previous);
        EXPECT_EQ(c.tag, seamTag) << c.what;
        EXPECT_EQ(c.sent, target.log) << c.what;
    }
}
