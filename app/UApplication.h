// The application object: one per process. Its constructor creates the UI controller; run hands control
// to the controller's message loop. This is the part that the UI controller relies on; the application
// shell completes it (menus, documents, translation, splash, preferences).
#pragma once

#include "app/commands/GCommandManager.h"
#include "core/CmApplicationTexts.h"
#include "core/CmObject.h"
#include "core/CmTranslation.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/components/FHostContext.h"
#include "platform/url/FHttpLoginPrompt.h"
#include "ui/platform/UController.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/views/UWindowMover.h"

class UHandler;
class UIElement;
class UKeyCode;
class UView;
class UMenu;

class UApplication : public CmObject
{
    CM_CLASS_UNREGISTERED(UApplication, CmObject)

public:
    // windowMode: the controller's frame mode; name: the application name (null keeps the current one);
    // startHidden: the MDI frame is not shown by the controller.
    UApplication(int32 windowMode, const char* name, int32 startHidden) : startHidden(startHidden != 0), active(true)
    {
        instance() = this;
        if (name)
            CmApplicationTexts::name() = name;
        controller = new UController(windowMode);
        runHostClassRegistrations();
        FHostApplication host;
        host.receiver = static_cast<CmObject*>(this);
        host.frameWindow = []() -> void* {
            UController* c = UController::getInstance();
            return c && c->getFrameMode() == UController::kMdiFrame ? c->getFrameWindow() : nullptr;
        };
        host.isMainThread = &UController::isUIThread;
        FHostContext::install(&host);
        // Server logins of the HTTP client are asked on this (the UI) thread.
        setHttpLoginPrompt(&UCommonDialog::askHttpLogin);
    }
    UApplication(const UApplication& other)
        : CmObject(other), controller(other.controller), startHidden(other.startHidden), active(other.active)
    {
    }
    // Releases the window mover and the controller (which runs the termination hooks) and forgets the
    // global pointers.
    ~UApplication()
    {
        if (instance() == this) {
            if (getHttpLoginPrompt() == &UCommonDialog::askHttpLogin)
                setHttpLoginPrompt(nullptr);
            FHostContext::install(nullptr);
            UWindowMover::releaseGlobal();
            if (controller) {
                UController::clearInstance();
                controller->decRef();
            }
            instance() = nullptr;
        }
    }

    static UApplication* getInstance() { return instance(); }

    // The translator's start-up load (once per run of the program), the window mover, then the
    // controller's loop until the program ends.
    virtual void run()
    {
        CmTranslation::startupLoad();
        createWindowMover();
        if (controller && !controller->isQuitFlagSet())
            controller->run(this);
    }
    // The process-wide window mover that moves and resizes windows by the mouse (kept until the
    // application goes).
    virtual void createWindowMover() { UWindowMover::createGlobal(); }
    // Called by the controller when its loop starts.
    virtual void startup() {}
    virtual bool initialize() { return true; }
    virtual void setActive(bool state) { active = state; }
    virtual bool isActive() { return active; }
    virtual bool canQuit() { return true; }
    virtual CmCString getName() { return CmApplicationTexts::name(); }
    virtual void setName(const char* name) { CmApplicationTexts::name() = name ? name : ""; }
    // The window manager is restoring a layout: windows do not take the focus meanwhile.
    virtual bool isRestoringLayout() { return false; }
    // A key that no view took.
    virtual bool handleKeyCommand(const UKeyCode&) { return false; }
    // A usage-profile entry (category, name) grows by count. The base application keeps no usage profile,
    // so nothing is counted until a profiling application overrides this.
    virtual void profileAction(const char* /*category*/, const char* /*name*/, int32 /*count*/) {}
    // The view of a skin "control" element whose class no one registered; none here.
    virtual UView* createCustomView(UIElement* /*element*/, UHandler* /*controller*/) { return nullptr; }
    // A menu is going away: the application forgets it, and the command manager drops it from its macro
    // menus.
    virtual void removeMenu(UMenu* menu)
    {
        if (GCommandManager* commands = GCommandManager::getInstance())
            commands->removeMenu(menu);
    }

    // "AppStartedTwice" with "CommandLine": a second start; the frame comes forward.
    int32 handleMessage(FMessage& message) override
    {
        if (message.isNamed("AppStartedTwice")) {
            if (controller && controller->getFrameWindow() && controller->getFrameMode() == UController::kMdiFrame) {
                HWND frame = controller->getFrameWindow();
                if (IsIconic(frame))
                    ShowWindow(frame, SW_RESTORE);
                SetForegroundWindow(frame);
            }
            return 1;
        }
        return 0;
    }

    bool isStartHidden() const { return startHidden; }
    UController* getController() const { return controller; }

private:
    static UApplication*& instance()
    {
        static UApplication* application = nullptr;
        return application;
    }

    UController* controller;
    bool startHidden;
    bool active;
};
