// The busy message pump on the controller's clock: it dispatches a queued message at most every 250 ms,
// delivers deferred change signals and pending paints at most every 30 ms in between, keeps the idle
// passes out of the turn, and never waits for a message when none is queued.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/tests/CmTestWait.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/platform/input/UController.h"
#include "ui/views/display/UProgressIntValue.h"
#include "ui/views/display/UProgressPump.h"
#include "ui/views/tests/ProgressTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uprogresspumptest {

using progresstest::MessageWindow;

const UINT kProbe = WM_APP + 7;

bool timerRan = false;

void CALLBACK guardTimer(HWND, UINT, UINT_PTR, DWORD) { timerRan = true; }

class ProgressPumpTest : public progresstest::ProgressFixture
{
protected:
    void SetUp() override
    {
        progresstest::ProgressFixture::SetUp();
        watched = CmRef<UIntValue>::adopt(new UIntValue(0, 1000));
        listener = cmNew<uctest::LogReceiver>(&log, "");
        watched->addDependent(listener.get());
    }
    void TearDown() override
    {
        watched->removeDependent(listener.get());
        watched = nullptr;
        listener = nullptr;
        progresstest::ProgressFixture::TearDown();
    }

    // A deferred change signal waits; answers whether the pump delivered it.
    bool pumpDelivers()
    {
        log.clear();
        watched->setValue(watched->getValue() + 1);
        pumpBusyMessages();
        bool delivered = !log.empty();
        FDependencies::instance()->deliverDeferred();
        return delivered;
    }

    CmRef<UIntValue> watched;
    CmRef<uctest::LogReceiver> listener;
    std::vector<std::string> log;
};

TEST_F(ProgressPumpTest, DispatchesEvery250MsAndDeliversEvery30MsInBetween)
{
    MessageWindow window;
    ASSERT_NE(window.handle, nullptr);
    const uint32 start = input.ticks;
    struct Step
    {
        const char* name;
        uint32 at; // milliseconds after the start
        bool dispatched;
        bool delivered;
    };
    // The first turn dispatches: the start is far beyond any earlier dispatch.
    const std::vector<Step> steps = {
        {"the first turn dispatches the queued message", 0, true, true},
        {"40 ms later: deferred signals only", 40, false, true},
        {"20 ms after the delivery: nothing", 60, false, false},
        {"30 ms after the delivery is not above 30: nothing", 70, false, false},
        {"31 ms after the delivery", 71, false, true},
        {"250 ms after the dispatch is not above 250", 250, false, true},
        {"251 ms after the dispatch", 251, true, true},
        {"40 ms after the last delivery", 290, false, true},
        {"the clock runs back behind the last delivery (it wrapped): delivers", 260, false, true},
        {"1 ms after that delivery: nothing", 261, false, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        input.ticks = start + step.at;
        MessageWindow::received().clear();
        window.post(kProbe);
        EXPECT_EQ(step.delivered, pumpDelivers());
        EXPECT_EQ(step.dispatched, MessageWindow::received() == std::vector<UINT>({kProbe}));
        drainQueue();
    }
}

TEST_F(ProgressPumpTest, ReturnsAtOnceWhenDueButNothingIsQueued)
{
    // Nothing may wake a waiting turn but this timer: the controller's idle timer is stopped, the
    // queue empty. A pump that waited for a message would take the timer's message and run it.
    HWND frame = controller()->getFrameWindow();
    if (frame)
        KillTimer(frame, 1);
    drainQueue();
    timerRan = false;
    // Due only after a hang guard: a pump that dispatches what is queued never finds it there, however
    // slowly the test runs.
    UINT_PTR guard = SetTimer(nullptr, 0, testwait::kHangGuardMs, &guardTimer);
    ASSERT_NE(guard, 0u);

    input.ticks += 100000;
    pumpBusyMessages();
    input.ticks += 300;
    pumpBusyMessages();
    EXPECT_FALSE(timerRan) << "the pump waited for a message";

    KillTimer(nullptr, guard);
    if (frame)
        SetTimer(frame, 1, 10, nullptr);
}

TEST_F(ProgressPumpTest, IdlePassesStaySuspendedDuringTheTurnAndTheStateComesBack)
{
    std::vector<std::string> idleLog;
    auto receiver = cmNew<uctest::LogReceiver>(&idleLog, "");
    controller()->addIdleReceiver(receiver.get());
    for (bool suspendedBefore : {false, true}) {
        SCOPED_TRACE(suspendedBefore ? "suspended before" : "running before");
        controller()->setIdleSuspended(suspendedBefore);
        idleLog.clear();
        input.ticks += 100000;
        pumpBusyMessages(); // dispatches
        input.ticks += 40;
        pumpBusyMessages(); // delivers and processes pending paints and timers
        for (const std::string& entry : idleLog)
            EXPECT_EQ(std::string::npos, entry.find("Idle")) << entry;
        EXPECT_EQ(suspendedBefore, controller()->setIdleSuspended(false));
    }
    controller()->removeIdleReceiver(receiver.get());
}

TEST_F(ProgressPumpTest, EveryProgressValueChangeRunsThePump)
{
    MessageWindow window;
    auto progress = CmRef<UProgressIntValue>::adopt(new UProgressIntValue());
    EXPECT_EQ(0, progress->getMin());
    EXPECT_EQ(1, progress->getMax());
    progress->setMax(100);
    input.ticks += 100000;
    window.post(kProbe);
    progress->setValue(10);
    EXPECT_EQ(10, progress->getValue());
    EXPECT_EQ(std::vector<UINT>({kProbe}), MessageWindow::received());
}

} // namespace uprogresspumptest
