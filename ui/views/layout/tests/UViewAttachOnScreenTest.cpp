// Attach and remove notices on a real native window: the visible views of a shown window hear when it is
// shown and when its native window goes, views added or shown while it exists hear at once, hidden views
// hear nothing.
#include "core/CmRef.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace uviewattachtest {

class NoticeView : public UView
{
    CM_CLASS_UNREGISTERED(NoticeView, UView)
public:
    NoticeView(const char* name, std::vector<std::string>* log) : UView(URect(0, 0, 20, 20), name), log(log) {}
    bool attached(UView* parent) override
    {
        log->push_back(std::string("+") + getTitle().text());
        return UView::attached(parent);
    }
    bool removed(UView* parent) override
    {
        log->push_back(std::string("-") + getTitle().text());
        return UView::removed(parent);
    }
    std::vector<std::string>* log;
};

NoticeView* add(UView* parent, const char* name, std::vector<std::string>* log)
{
    NoticeView* view = new NoticeView(name, log);
    parent->addView(view);
    return view;
}

class OnScreenViewAttach : public uctest::ControllerFixture
{
protected:
    HWND newNativeWindow()
    {
        HWND handle = CreateWindowExA(0, "STATIC", "attach", WS_POPUP | WS_VISIBLE, 50, 50, 120, 80, nullptr,
                                      nullptr, nullptr, nullptr);
        EXPECT_NE(handle, nullptr);
        return handle;
    }
};

TEST_F(OnScreenViewAttach, NoticesFollowTheNativeWindow)
{
    std::vector<std::string> log;
    auto window = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 120, 80), 0, "attach"));
    NoticeView* panel = add(window.get(), "panel", &log);
    add(panel, "inner", &log);
    NoticeView* hidden = add(window.get(), "hidden", &log);
    hidden->hide();
    EXPECT_TRUE(log.empty()); // no native window yet: nobody is attached

    HWND native = newNativeWindow();
    window->setWindowHandle(native);
    EXPECT_TRUE(log.empty()); // a window is hidden until it is shown
    window->show();
    EXPECT_EQ(log, (std::vector<std::string>{"+panel", "+inner"}));
    EXPECT_TRUE(panel->isAttached());

    log.clear();
    add(panel, "late", &log);
    hidden->show();
    panel->hide();
    panel->show();
    EXPECT_EQ(log, (std::vector<std::string>{"+late", "+hidden", "-panel", "-inner", "-late", "+panel", "+inner",
                                             "+late"}));

    // The native window goes: every visible view hears it once.
    log.clear();
    window->setWindowHandle(nullptr);
    DestroyWindow(native);
    EXPECT_EQ(log, (std::vector<std::string>{"-panel", "-inner", "-late", "-hidden"}));
    EXPECT_FALSE(panel->isAttached());

    // A window that closes tells its views once, and not again when it is released.
    log.clear();
    auto closing = CmRef<UWindow>::adopt(new UWindow(URect(0, 0, 120, 80), 0, "closing"));
    add(closing.get(), "only", &log);
    closing->setWindowHandle(newNativeWindow());
    closing->show();
    closing->close();
    closing = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{"+only", "-only"}));
}

} // namespace uviewattachtest
