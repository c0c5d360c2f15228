// Resource references (data and cursor resources of a module, found by name or number), the modal lock
// (owner retained, its top-level native window disabled once, panels hidden while locked, the process
// count) and the idle switch.
#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/input/UIdleSwitch.h"
#include "ui/platform/dialogs/UModalLock.h"
#include "ui/platform/bitmaps/UResourceRef.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/windows/UWindowPlane.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace umodallocktest {


const char kResourceText[] = "resource bytes\n";

std::string readAll(FMemoryStream& stream)
{
    std::string out(size_t(stream.getSize()), '\0');
    stream.read(&out[0], stream.getSize());
    return out;
}


TEST(UResourceRef, DataResourcesByNameAndNumber)
{
    const int32 expected = int32(std::strlen(kResourceText));
    UResourceRef named(UResourceRef::kData, "UITESTDATA");
    UResourceRef numbered(UResourceRef::kData, 4711, GetModuleHandleA(nullptr));
    for (UResourceRef* ref : {&named, &numbered}) {
        EXPECT_EQ(ref->getSize(), expected);
        auto stream = CmRef<FMemoryStream>::adopt(ref->openStream());
        ASSERT_NE(stream.get(), nullptr);
        EXPECT_FALSE(stream->ownsBlock());
        EXPECT_EQ(readAll(*stream), kResourceText);
        // The module's bytes are read-only: a write is refused and the bytes stay.
        stream->rewind();
        EXPECT_EQ(stream->write("X", 1), 0);
        EXPECT_FALSE(stream->setSize(2));
        stream->rewind();
        EXPECT_EQ(readAll(*stream), kResourceText);
    }

    // Missing resources and kinds: no stream, size 0.
    UResourceRef missing(UResourceRef::kData, "NOSUCHDATA");
    EXPECT_EQ(missing.getSize(), 0);
    EXPECT_EQ(missing.openStream(), nullptr);
    UResourceRef otherModule(UResourceRef::kData, "UITESTDATA", GetModuleHandleA("kernel32.dll"));
    EXPECT_EQ(otherModule.openStream(), nullptr);
    EXPECT_EQ(otherModule.getSize(), 0);
    UResourceRef cursorKind(UResourceRef::kCursor, "UITESTDATA");
    EXPECT_EQ(cursorKind.getSize(), 0);
    EXPECT_EQ(named.loadCursor(), nullptr); // only a cursor reference loads a cursor
}

TEST(UResourceRef, CursorResourcesOfTheProgram)
{
    UResourceRef own(UResourceRef::kCursor, 1002);
    EXPECT_NE(own.loadCursor(), nullptr);
    // Only the low 16 bits of the id count.
    UResourceRef wide(UResourceRef::kCursor, 0x10000 + 1002);
    EXPECT_EQ(wide.loadCursor(), own.loadCursor());
    UResourceRef absent(UResourceRef::kCursor, 999);
    EXPECT_EQ(absent.loadCursor(), nullptr);
}


class ModalLockTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        topLevel = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
        inner = CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 100, 100, topLevel, nullptr, nullptr, nullptr);
        window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 100, 100), 0, "owner"));
        window->setWindowHandle(inner);
        view = new UView(URect(10, 10, 20, 20));
        window->addView(view);
        panel = new UWindow(URect(0, 0, 50, 50), 0, "panel");
        controller()->getDesktop()->getPanelPlane()->addView(panel);
    }
    void TearDown() override
    {
        controller()->getDesktop()->getPanelPlane()->removeView(panel);
        panel->decRef();
        window->setWindowHandle(nullptr);
        window = nullptr;
        DestroyWindow(topLevel);
        uctest::ControllerFixture::TearDown();
    }

    HWND topLevel = nullptr;
    HWND inner = nullptr;
    CmRef<UWindow> window;
    UView* view = nullptr;
    UWindow* panel = nullptr;
};


TEST_F(ModalLockTest, LockDisablesTheTopLevelWindowOnceAndUnlockUndoesIt)
{
    const int32 count = UModalLock::getModalCount();
    const int32 refs = window->getRefCount();
    {
        UModalLock lock;
        lock.lock(view);
        EXPECT_EQ(lock.getOwner(), window.get());
        EXPECT_EQ(window->getRefCount(), refs + 1);
        EXPECT_EQ(lock.getDisabledWindow(), topLevel); // up the chain past the child window
        EXPECT_FALSE(IsWindowEnabled(topLevel));
        EXPECT_TRUE(IsWindowEnabled(inner));
        EXPECT_EQ(UModalLock::getModalCount(), count + 1);
        EXPECT_FALSE(panel->hasFlag(UView::kVisible));

        // A second lock counts and retains nothing more.
        lock.lock(window.get());
        EXPECT_EQ(UModalLock::getModalCount(), count + 1);
        EXPECT_EQ(window->getRefCount(), refs + 1);

        // While a lock is held the panels stay hidden through an activation of the application.
        controller()->setApplicationActive(false);
        controller()->setApplicationActive(true);
        EXPECT_FALSE(panel->hasFlag(UView::kVisible));

        lock.unlock();
        EXPECT_TRUE(IsWindowEnabled(topLevel));
        EXPECT_EQ(lock.getDisabledWindow(), nullptr);
        EXPECT_EQ(lock.getOwner(), nullptr);
        EXPECT_EQ(window->getRefCount(), refs);
        EXPECT_EQ(UModalLock::getModalCount(), count);
        EXPECT_TRUE(panel->hasFlag(UView::kVisible));

        lock.unlockIfLocked(); // nothing held: nothing happens
        EXPECT_EQ(UModalLock::getModalCount(), count);

        // A lock that goes while held gives everything back.
        lock.lock(view);
        EXPECT_FALSE(IsWindowEnabled(topLevel));
    }
    EXPECT_TRUE(IsWindowEnabled(topLevel));
    EXPECT_EQ(UModalLock::getModalCount(), count);
    EXPECT_EQ(window->getRefCount(), refs);
}

TEST_F(ModalLockTest, OwnerIsTheActiveWindowWithoutViewAndNothingWithoutEither)
{
    const int32 count = UModalLock::getModalCount();
    UModalLock lock;
    UView detached(URect(0, 0, 5, 5));
    lock.lock(&detached); // a view outside any window, no active window
    EXPECT_FALSE(lock.isLocked());
    EXPECT_EQ(UModalLock::getModalCount(), count);

    controller()->setActiveWindow(window.get(), true);
    lock.lock(nullptr);
    EXPECT_EQ(lock.getOwner(), window.get());
    EXPECT_FALSE(IsWindowEnabled(topLevel));
    lock.unlock();
    EXPECT_TRUE(IsWindowEnabled(topLevel));
    controller()->setActiveWindow(window.get(), false);

    // An owner without native window is locked and counted, with nothing to disable.
    auto bare = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 10, 10), 0, "bare"));
    lock.lock(bare.get());
    EXPECT_EQ(lock.getOwner(), bare.get());
    EXPECT_EQ(lock.getDisabledWindow(), nullptr);
    EXPECT_EQ(UModalLock::getModalCount(), count + 1);
    lock.lock(bare.get());
    EXPECT_EQ(UModalLock::getModalCount(), count + 1);
    lock.unlock();
    EXPECT_EQ(UModalLock::getModalCount(), count);
    EXPECT_EQ(bare->getRefCount(), 1);
}

TEST_F(ModalLockTest, IdleSwitchRegistersOnlyOnAChange)
{
    std::vector<std::string> log;
    auto receiver = CmRef<uctest::LogReceiver>::adopt(new uctest::LogReceiver(&log));
    {
        UIdleSwitch idle(receiver.get());
        idle.enableIdle(true);
        idle.enableIdle(true);
        EXPECT_TRUE(idle.isIdleEnabled());
        controller()->idle(false);
        EXPECT_EQ(receiver->count, 1); // registered once, so called once
        idle.enableIdle(false);
        idle.enableIdle(false);
        controller()->idle(false);
        EXPECT_EQ(receiver->count, 1);
        idle.enableIdle(true);
    }
    // The switch took the receiver off the list when it went.
    controller()->idle(false);
    EXPECT_EQ(receiver->count, 1);
}

} // namespace umodallocktest
