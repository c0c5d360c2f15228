// The window layout tests' fixtures: document windows of a kind with their factories, a fixture that
// keeps a fresh window manager per test, and one whose settings files go to a folder of their own.
#pragma once

#include "app/tests/KeyCommandTestSupport.h"
#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace layouttest {

// A document window of a kind, noting when it is asked to close (it stays).
class KindWindow : public UWindow
{
    // Neither this class nor KindFactory is registered, so a test gets its objects by calling new
    // directly.
    CM_CLASS_UNREGISTERED(KindWindow, UWindow)
public:
    KindWindow(const char* kind, const URect& frame) : UWindow(frame, UWindow::kSizable), kind(kind) {}
    bool canClose() override
    {
        ++closeRequests;
        return false;
    }
    // The state is noted before the base class acts on it, and the base's result is passed on, so
    // activation works as in a plain UWindow.
    bool setActiveState(bool active) override
    {
        shownActive = active ? 1 : 0;
        return UWindow::setActiveState(active);
    }
    std::string kind;
    int32 closeRequests = 0;
    int32 shownActive = -1; // the last active state set, -1 before any
};

// Makes windows of one kind and recognises them by comparing that kind, so two factories of this
// one class can stand side by side, each claiming just its own windows.
class KindFactory : public UWindowFactory
{
    CM_CLASS_UNREGISTERED(KindFactory, UWindowFactory)
public:
    explicit KindFactory(const char* kind) : kind(kind) {}
    // The pointer belongs to the kind member, so it is good only while the factory lives and its
    // kind is unchanged.
    const char* getFactoryId() override { return kind.c_str(); }
    // The type test has to come first because the cast is unchecked. A "Mixer" window given to the
    // "Score" factory passes the type test and fails the comparison of kinds.
    bool isFactoryOf(UWindow* window) override
    {
        return window->isTypeOf("KindWindow") && static_cast<KindWindow*>(window)->kind == kind;
    }
    bool acceptsWindow(UWindow*, int32) override { return true; }
    UWindow* createWindow(int32) override
    {
        auto window = new KindWindow(kind.c_str(), URect(0, 0, 100, 80));
        UController::getInstance()->getDesktop()->getDocumentPlane()->addView(window);
        // The list takes no reference, so an entry may be used only while something else, such as
        // the document plane, keeps the window.
        created.push_back(window);
        return window;
    }
    std::string kind;
    std::vector<KindWindow*> created;
};

class WindowLayouts : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        // Done here as well as in TearDown, so a manager left from before cannot bring its layouts
        // or factories into the test.
        UWindowManager::destroyInstance();
        // The factories are only made here. A test that wants the manager to know them has to hand
        // them over itself.
        score = CmRef<KindFactory>::adopt(new KindFactory("Score"));
        mixer = CmRef<KindFactory>::adopt(new KindFactory("Mixer"));
    }
    void TearDown() override
    {
        UWindowPlane* plane = documents();
        // Taking index 0 until the plane is empty avoids stepping an index through a list that
        // shrinks. Each window is released after it has left the plane.
        while (plane && plane->countChildren() > 0) {
            UView* window = plane->getWindowAt(0);
            plane->removeView(window);
            window->release();
        }
        // The manager goes while the fixture still holds both factories. The base class comes last
        // because documents() reaches the plane through the controller.
        UWindowManager::destroyInstance();
        score = nullptr;
        mixer = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    UWindowPlane* documents() { return controller()->getDesktop()->getDocumentPlane(); }
    // A window of the kind in the document plane at the place, behind the others.
    KindWindow* open(const char* kind, int32 x, int32 y)
    {
        auto window = new KindWindow(kind, URect(0, 0, 100, 80));
        window->setPosition(UPoint(x, y));
        documents()->addView(window);
        return window;
    }
    // Reads the kinds in the plane's order, index 0 being the front: opening "Score" and then
    // "Mixer" gives Score, Mixer. The cast is unchecked, so the plane may hold nothing but
    // KindWindows when this is called.
    std::vector<std::string> frontToBack()
    {
        std::vector<std::string> kinds;
        for (int32 i = 0; i < documents()->countChildren(); ++i)
            kinds.push_back(static_cast<KindWindow*>(documents()->getWindowAt(i))->kind);
        return kinds;
    }
    // A stored layout of two states with the stacking entries given.
    static CmRef<FAttributes> storedLayout(const std::vector<int32>& zOrder)
    {
        auto stored = CmRef<FAttributes>::adopt(new FAttributes());
        stored->setCString("Name", "Stored", true);
        stored->addToObjectList("Window States", new UWindowState("Score"), true);
        // This entry is of another class, so the list has three entries but two states: "Mixer"
        // sits at list index 2 and is the second state.
        stored->addToObjectList("Window States", new UWindowLayout("not a state"), true);
        stored->addToObjectList("Window States", new UWindowState("Mixer"), true);
        // With an empty vector the loop does not run and no "Z-Order" entry is written at all.
        for (int32 position : zOrder)
            stored->addToIntList("Z-Order", position);
        return stored;
    }

    CmRef<KindFactory> score, mixer;
};

class WindowLayoutFile : public WindowLayouts
{
protected:
    void SetUp() override
    {
        WindowLayouts::SetUp();
        static int counter = 0;
        // Read before the name is replaced, since TearDown puts it back.
        previousFolderName = FFolderLocations::getApplicationFolderName();
        // The process id keeps test programs that run at the same time apart, and the counter
        // keeps the tests of one process apart: the first test in process 4120 uses
        // "layouts-test-4120-1".
        FFolderLocations::setApplicationFolderName(
            ("layouts-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter)).c_str());
        CmCString folder;
        ASSERT_TRUE(FFolderLocations::getFolder(1, folder));
        userFolder = folder.text();
        // Comes after the folder name is changed, so that the manager starts with the test's
        // folder in force.
        UWindowManager::initialize();
    }
    void TearDown() override
    {
        FNPath folder(userFolder.c_str(), FPath::kFolder);
        FNFileSystem::instance()->removeFolder(&folder, true);
        FFolderLocations::setApplicationFolderName(previousFolderName.text());
        WindowLayouts::TearDown();
    }
    FNPath userPath(const char* name) const
    {
        return FNPath(name, FNPath(userFolder.c_str(), FPath::kFolder), FPath::kFile);
    }
    // The names of the files and folders in the user folder.
    std::vector<std::string> userFiles() const
    {
        std::vector<std::string> files;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((userFolder + "\\*").c_str(), &found);
        // A failed search is reported as a test failure and gives an empty list. It returns before
        // FindClose, as there is no handle to close.
        EXPECT_NE(INVALID_HANDLE_VALUE, search) << userFolder;
        if (search == INVALID_HANDLE_VALUE)
            return files;
        // FindFirstFileA has already delivered the first entry, so the body runs once before
        // FindNextFileA is asked. The wildcard also matches "." and "..", which are left out.
        do {
            if (std::string(found.cFileName) != "." && std::string(found.cFileName) != "..")
                files.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return files;
    }
    CmCString previousFolderName;
    std::string userFolder;
};

inline UPoint positionOf(UWindow* window)
{
    UPoint at;
    window->getPosition(at);
    return at;
}


} // namespace layouttest
