// The window factories of outside components: the host class through which a component registers them,
// the wrapper that holds the component's factory, and the stand-in window component taking part in real
// layouts (captured, stored in the settings file, read back and restored), with the references of both
// sides counted down.
#include "app/tests/WindowLayoutTestSupport.h"
#include "app/windows/UPlugWindowFactory.h"
#include "app/windows/UPlugWindowInterfaces.h"
#include "app/windows/UPlugWindowManager.h"
#include "app/windows/UWindowFactory.h"
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/files/FFolderLocations.h"
#include "standins/components/StandinWindows.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/windows/UWindowServices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

using layouttest::WindowLayoutFile;
using layouttest::WindowLayouts;
using layouttest::positionOf;

namespace {

// The stand-in window component, loaded once, connected to the host for each test; at the end it lets
// the host go, and none of its objects may be left.
class PlugWindowFactories : public WindowLayoutFile
{
protected:
    void SetUp() override
    {
        WindowLayoutFile::SetUp(); // the application's start registers the host classes
        static StandinWindowEntry entry = nullptr;
        if (!entry) {
            CmCString program;
            FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
            const std::string path = std::string(program.getText()) + "\\WindowComponents\\StandinWindows.dll";
            HMODULE module = LoadLibraryA(path.c_str());
            ASSERT_NE(nullptr, module) << path;
            entry = reinterpret_cast<StandinWindowEntry>(GetProcAddress(module, "GetStandinWindowComponent"));
            ASSERT_NE(nullptr, entry);
        }
        component = entry();
        ASSERT_NE(nullptr, component);
        ASSERT_EQ(kResultOk, component->connect(FHostContext::instance()));
        factoriesBefore = UWindowManager::getInstance()->countFactories();
    }
    void TearDown() override
    {
        if (component) {
            EXPECT_EQ(kResultOk, component->disconnect()) << "the window manager object and the skin host went";
            EXPECT_EQ(0, component->countLiveObjects());
            EXPECT_EQ(0u, component->release());
        }
        WindowLayoutFile::TearDown();
    }
    UWindowPlane* panels() { return controller()->getDesktop()->getPanelPlane(); }
    // A window of the component, opened as a person would, and the kind its factories name.
    UWindow* openPlugWindow()
    {
        UWindow* window = UWindow::fromServices(component->openWindow());
        if (window)
            kind = window->getSettingsName().text();
        return window;
    }
    bool inPanels(UWindow* window)
    {
        for (int32 i = 0; i < panels()->countChildren(); ++i)
            if (panels()->getWindowAt(i) == window)
                return true;
        return false;
    }

    StandinWindowComponentInterface* component = nullptr;
    int32 factoriesBefore = 0;
    std::string kind;
};

} // namespace

// The application's start registers the host class.
class UPlugWindowManagerHost : public uctest::ControllerFixture
{
};

TEST_F(UPlugWindowManagerHost, TheHostClassAnswersTheInterfaceFirstAndTheObjectBehindIt)
{
    void* made = nullptr;
    ASSERT_EQ(kResultOk, hostCreateInstance(UPlugWindowManager::iid.bytes(), &made));
    auto* face = static_cast<IPlugWindowManager*>(made);
    auto* object = static_cast<UPlugWindowManager*>(face);
    EXPECT_EQ(static_cast<void*>(object), made) << "the interface comes first";
    EXPECT_STREQ("UPlugWindowManager", object->getClassName());
    EXPECT_TRUE(object->isTypeOf("UPlugWindowManager"));
    EXPECT_TRUE(object->isTypeOf("CmObject"));
    EXPECT_EQ(1, object->getRefCount());
    void* again = nullptr;
    ASSERT_EQ(kResultOk, face->queryInterface(UPlugWindowManager::iid.bytes(), &again));
    EXPECT_EQ(made, again);
    EXPECT_EQ(2, object->getRefCount());
    void* identity = nullptr;
    ASSERT_EQ(kResultOk, face->queryInterface(CmObject::iid.bytes(), &identity));
    EXPECT_EQ(static_cast<CmObject*>(object), identity);
    EXPECT_EQ(1u, face->release());
    EXPECT_EQ(0u, face->release());
}

TEST_F(PlugWindowFactories, AComponentRegistersAndUnregistersItsFactoryAndTheHostLetsItGo)
{
    UWindowManager* manager = UWindowManager::getInstance();
    ASSERT_EQ(kResultOk, component->registerFactory("Plug Kind"));
    ASSERT_EQ(factoriesBefore + 1, manager->countFactories());
    UWindowFactory* registered = manager->findFactoryById("Plug Kind");
    ASSERT_NE(nullptr, registered);
    EXPECT_STREQ("UPlugWindowFactory", registered->getClassName());
    EXPECT_TRUE(registered->isTypeOf("UWindowFactory"));
    EXPECT_EQ(2, registered->getRefCount()) << "the registration's and the window manager's";
    EXPECT_EQ(1, component->countLiveObjects()) << "the host holds the component's factory";

    // The host's own factories and unknown IDs are not the component's to remove.
    struct Case
    {
        const char* id;
        tresult answer;
    } cases[] = {{"Score", kResultFalse}, {"Nothing Like It", kResultFalse}, {"plug kind", kResultFalse},
                 {"Plug Kind", kResultOk}, {"Plug Kind", kResultFalse}};
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, component->unregisterFactory(c.id)) << c.id;
    EXPECT_EQ(factoriesBefore, manager->countFactories());
    EXPECT_NE(nullptr, manager->findFactoryById("Score"));
    EXPECT_EQ(0, component->countLiveObjects());
    EXPECT_STREQ("-2147024809/1", component->tryNullFactory()) << "no factory: refused, then not found";
    // A factory without an ID could never be unregistered: it is refused, not held.
    EXPECT_EQ(kInvalidArgument, component->registerFactory(nullptr));
    EXPECT_EQ(factoriesBefore, manager->countFactories());
    EXPECT_EQ(0, component->countLiveObjects());
}

TEST_F(PlugWindowFactories, OfTwoFactoriesWithOneIdTheFirstRegisteredIsRemovedFirst)
{
    UWindowManager* manager = UWindowManager::getInstance();
    ASSERT_EQ(kResultOk, component->registerFactory("Twin"));
    UWindowFactory* first = manager->findFactoryById("Twin");
    ASSERT_EQ(kResultOk, component->registerFactory("Twin"));
    EXPECT_EQ(first, manager->findFactoryById("Twin")) << "the first registered shadows the second";
    EXPECT_EQ(2, component->countLiveObjects());
    ASSERT_EQ(kResultOk, component->unregisterFactory("Twin"));
    UWindowFactory* second = manager->findFactoryById("Twin");
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(factoriesBefore + 1, manager->countFactories());
    EXPECT_EQ(manager->getFactory(factoriesBefore), second);
    EXPECT_EQ(1, component->countLiveObjects());
    ASSERT_EQ(kResultOk, component->unregisterFactory("Twin"));
    EXPECT_EQ(nullptr, manager->findFactoryById("Twin"));
    EXPECT_EQ(0, component->countLiveObjects());
}

TEST_F(PlugWindowFactories, AComponentsWindowLastsThroughTheLayoutFileAndComesBackWhereItWas)
{
    UWindowManager* manager = UWindowManager::getInstance();
    UWindow* window = openPlugWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_FALSE(kind.empty());
    ASSERT_EQ(kResultOk, component->registerFactory(kind.c_str()));
    UWindowFactory* factory = manager->findFactoryForWindow(window);
    ASSERT_NE(nullptr, factory);
    EXPECT_STREQ("UPlugWindowFactory", factory->getClassName());
    window->setPosition(UPoint(70, 50));

    component->clearHeard();
    ASSERT_GE(manager->newLayout(), 0);
    ASSERT_EQ(1, manager->getLayout(0)->countStates());
    EXPECT_EQ(kind, manager->getLayout(0)->getState(0)->getFactoryId().text());
    EXPECT_EQ("accept:" + kind + ":mine;", std::string(component->getHeard())) << "asked with the window's services";
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::saveLayouts());

    // The window closes; the layouts are read back from the file; activating the layout re-creates it.
    window->close();
    EXPECT_FALSE(inPanels(window));
    manager->removeLayout(0);
    ASSERT_EQ(FSettingsResult::kDone, UWindowManager::loadLayouts());
    ASSERT_EQ(1, manager->getLayoutCount());
    component->clearHeard();
    const int32 panelsBefore = panels()->countChildren();
    ASSERT_TRUE(manager->activateLayout(0));
    EXPECT_EQ("create:" + kind + ";", std::string(component->getHeard()));
    ASSERT_EQ(panelsBefore + 1, panels()->countChildren());
    UWindow* restored = panels()->getWindowAt(0);
    EXPECT_EQ(UPoint(70, 50), positionOf(restored));

    // A factory that finds its window open: that window takes the stored place, no second one is made.
    component->setCreateMode(StandinWindowComponentInterface::kReuseOpen);
    restored->setPosition(UPoint(5, 5));
    ASSERT_TRUE(manager->activateLayout(0));
    EXPECT_EQ(panelsBefore + 1, panels()->countChildren());
    EXPECT_TRUE(inPanels(restored));
    EXPECT_EQ(UPoint(70, 50), positionOf(restored));
    EXPECT_TRUE(restored->isVisible());

    EXPECT_EQ(kResultOk, component->unregisterFactory(kind.c_str()));
}

TEST_F(PlugWindowFactories, WhatIsNoWindowRestoresNothingAndIsLetGo)
{
    UWindowManager* manager = UWindowManager::getInstance();
    UWindow* window = openPlugWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(kResultOk, component->registerFactory(kind.c_str()));
    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Plug"));
    ASSERT_TRUE(layout->capture(0));
    ASSERT_EQ(1, layout->countStates());
    window->close();
    const int32 panelsBefore = panels()->countChildren();
    auto* factory = static_cast<UPlugWindowFactory*>(manager->findFactoryById(kind.c_str()).get());
    ASSERT_NE(nullptr, factory);
    for (int32 mode : {StandinWindowComponentInterface::kNothing, StandinWindowComponentInterface::kOwnObject,
                       StandinWindowComponentInterface::kSkinHost}) {
        SCOPED_TRACE(mode);
        component->setCreateMode(mode);
        component->clearHeard();
        EXPECT_TRUE(layout->restore(0));
        EXPECT_EQ("create:" + kind + ";", std::string(component->getHeard()));
        EXPECT_EQ(panelsBefore, panels()->countChildren());
        EXPECT_EQ(nullptr, factory->createWindow(0));
        EXPECT_EQ(1, component->countLiveObjects()) << "only the registered factory; its own object went";
    }
    EXPECT_EQ(kResultOk, component->unregisterFactory(kind.c_str()));
    // The skin host handed out as a window came back with no reference left over: TearDown's disconnect.
}

TEST_F(PlugWindowFactories, OnlyWindowsTheComponentAcceptsAreCapturedAndClosedByARestore)
{
    // A layout captured while none of the component's windows is open.
    auto without = CmRef<UWindowLayout>::adopt(new UWindowLayout("Without"));
    ASSERT_TRUE(without->capture(0));
    UWindow* window = openPlugWindow();
    ASSERT_NE(nullptr, window);
    ASSERT_EQ(kResultOk, component->registerFactory(kind.c_str()));
    UWindowFactory* factory = UWindowManager::getInstance()->findFactoryById(kind.c_str());
    struct Case
    {
        tresult answer;
        bool managed;
    } cases[] = {{kResultFalse, false}, {kResultOk, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        component->setAcceptAnswer(c.answer);
        auto state = CmRef<FAttributes>::adopt(new FAttributes());
        EXPECT_EQ(c.managed, factory->storeWindowState(window, *state, 0));
        auto captured = CmRef<UWindowLayout>::adopt(new UWindowLayout("Captured"));
        ASSERT_TRUE(captured->capture(0));
        EXPECT_EQ(c.managed ? 1 : 0, captured->countStates());
        EXPECT_TRUE(without->restore(0));
        EXPECT_EQ(c.managed, !inPanels(window)) << "closed by the restore";
    }
    EXPECT_EQ(kResultOk, component->unregisterFactory(kind.c_str()));
}

namespace {

// A window of a component, noting when it goes.
class HandedWindow : public UWindow
{
    CM_CLASS_UNREGISTERED(HandedWindow, UWindow)
public:
    HandedWindow(const char* kind, bool* gone) : UWindow(URect(0, 0, 120, 90), UWindow::kSizable), gone(gone)
    {
        setSettingsName(kind);
    }
    ~HandedWindow() { *gone = true; }
    bool* gone;
};

// A component's window factory in this process: its createWindow hands out a fresh window that only the
// host's reference holds, or the one window it keeps itself, each with one reference for the host.
class HandingFactory : public IPlugWindowFactory
{
public:
    explicit HandingFactory(bool keepsWindow) : keepsWindow(keepsWindow) {}
    tresult CM_COMCALL queryInterface(const FUIDBytes, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 CM_COMCALL addRef() override { return ++references; }
    uint32 CM_COMCALL release() override { return --references; }
    const char* CM_COMCALL getFactoryId() override { return "Handed"; }
    tresult CM_COMCALL acceptsWindow(UWindowServices*, int32) override { return kResultOk; }
    FInterface* CM_COMCALL createWindow(int32) override
    {
        gone = false;
        if (!keepsWindow)
            return (new HandedWindow("Handed", &gone))->getServices();
        if (!kept)
            kept = CmRef<UWindow>::adopt(new HandedWindow("Handed", &gone));
        kept->addRef();
        return kept->getServices();
    }

    bool keepsWindow;
    CmRef<UWindow> kept;
    bool gone = false;
    uint32 references = 1;
};

} // namespace

class PlugWindowHandedOver : public WindowLayouts
{
};

// By the interface's rule the returned window carries one reference for the host, whether the component
// made it for the call or still holds it: the host keeps that reference while the window is open and gives
// it back when the window closes.
TEST_F(PlugWindowHandedOver, AFreshOrAKeptWindowIsRestoredAndLetGoWhenItCloses)
{
    struct Case
    {
        bool keepsWindow;
        int32 referencesOpen; // the host's, and the component's when it keeps the window
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keepsWindow ? "kept by the component" : "fresh");
        HandingFactory plug(c.keepsWindow);
        UWindowManager* manager = UWindowManager::getInstance();
        auto factory = CmRef<UPlugWindowFactory>::adopt(new UPlugWindowFactory(&plug));
        ASSERT_EQ(factory.get(), manager->findFactoryById("Handed"));

        auto state = CmRef<FAttributes>::adopt(new FAttributes());
        UWindow* window = factory->restoreWindow(*state, 0);
        ASSERT_NE(nullptr, window) << "restored";
        EXPECT_FALSE(plug.gone);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(c.referencesOpen, window->getRefCount());
        EXPECT_TRUE(factory->isFactoryOf(window));
        if (c.keepsWindow) {
            // Handed again while open: the host keeps no second reference.
            EXPECT_EQ(window, factory->createWindow(0));
            EXPECT_EQ(c.referencesOpen, window->getRefCount());
        }

        window->close();
        if (c.keepsWindow) {
            EXPECT_FALSE(plug.gone);
            EXPECT_EQ(1, plug.kept->getRefCount()) << "only the component's own reference is left";
            // Shown again after closing, it is held again, and again let go.
            EXPECT_EQ(window, factory->restoreWindow(*state, 0));
            EXPECT_EQ(2, window->getRefCount());
            window->close();
            EXPECT_EQ(1, plug.kept->getRefCount());
            plug.kept = nullptr;
        }
        EXPECT_TRUE(plug.gone) << "no reference left over";

        ASSERT_TRUE(manager->removeFactory(factory.get()));
        factory = nullptr;
        EXPECT_EQ(1u, plug.references) << "the wrapper let the component's factory go";
    }
}
