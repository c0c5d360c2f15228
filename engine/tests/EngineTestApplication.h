// The UI controller in the engine tests, made as the application makes it: an application object in the
// hidden frame mode builds it, and destroying that object tears it down (termination hooks included).
// The application name is the engine tests' own, so that a controller of another test program running
// at the same time is never taken for a first instance.
#pragma once

#include "app/UApplication.h"
#include "core/CmObject.h"
#include "core/FMessage.h"
#include "platform/tests/FStartupHooksAside.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/input/UTimer.h"

namespace enginetest {

const char* const kEngineTestAppName = "EngineTestApp";

class TestController
{
public:
    TestController() : app(new UApplication(UController::kHiddenFrame, kEngineTestAppName, 0)) {}
    ~TestController() { app->destroy(1); }
    TestController(const TestController&) = delete;
    TestController& operator=(const TestController&) = delete;

    UController* get() const { return app->getController(); }
    UController* operator->() const { return get(); }

    // The application's loop (UApplication::run) until something sets the quit flag; a guard timer sets
    // it after `limitMs` so that a quit that never comes fails the test instead of hanging it. True when
    // the loop ended before the guard fired.
    bool runUntilQuit(uint32 limitMs)
    {
        Guard* guard = new Guard(get());
        UTimer* timer = get()->addTimer(guard, 0, limitMs);
        {
            // The test program's start-up hooks stay for the tests after this one.
            fstartup_test::StartupHooksAside aside;
            app->run();
        }
        get()->removeTimer(timer);
        bool ended = !guard->fired;
        guard->release();
        return ended;
    }

private:
    class Guard : public CmObject
    {
        CM_CLASS_UNREGISTERED(Guard, CmObject)
    public:
        explicit Guard(UController* controller) : controller(controller) {}
        int32 handleMessage(FMessage& message) override
        {
            if (!message.isNamed("Timer"))
                return 0;
            fired = true;
            controller->quit();
            return 1;
        }
        UController* controller;
        bool fired = false;
    };

    UApplication* app;
};

} // namespace enginetest
