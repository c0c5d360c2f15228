// Two skin managers for tests of what a view opens: the current one (standing for the application's) and
// one that is not current (a skin host's or a component's). Their skins give the templates the same
// names and tell them apart by their titles.
#pragma once

#include "core/CmRef.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>

namespace skinowner {

// "panel" (with views "inner" and "deep"), "CommonDialog" and "Setup", titled "... of <who>".
inline std::string skinText(const char* who)
{
    const std::string w(who);
    return "<skin><templates>"
           "<template name='panel' title='panel of " + w + "' size='0,0,200,100'>"
           "<view name='inner' size='10,10,100,50'><view name='deep' size='0,0,20,20'/></view></template>"
           "<template name='CommonDialog' title='ask of " + w + "' style='dialogstyle|title' size='0,0,300,60'>"
           "<edit name='userinput' size='10,30,280,20'/></template>"
           "<template name='Setup' title='setup of " + w + "' size='0,0,120,40'/>"
           "</templates></skin>";
}

// "current" is current during the test; the one current before comes back at the end.
class Fixture : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        current = CmRef<UIWizard>::adopt(new UIWizard());
        other = CmRef<UIWizard>::adopt(new UIWizard());
        ASSERT_TRUE(current->loadDescriptionText(skinText("current").c_str()));
        ASSERT_TRUE(other->loadDescriptionText(skinText("other").c_str()));
        saved = UIWizard::setCurrent(current.get());
    }
    void TearDown() override
    {
        UIWizard::setCurrent(saved);
        uctest::ControllerFixture::TearDown();
    }

    CmRef<UIWizard> current;
    CmRef<UIWizard> other;
    UIWizard* saved = nullptr;
};

// The title of the template view of the common dialog the action opened (cancelled at once), "" for a
// dialog without one, "not asked" when none opened.
template <class Action> std::string askedTemplateOf(Action action)
{
    std::string shown = "not asked";
    uctest::ModalResponderScope scope([&](UWindow* window, int32 round) {
        if (round > 0)
            return round < 5;
        UCommonDialog* dialog = static_cast<UCommonDialog*>(window);
        shown = dialog->getTemplateView() ? dialog->getTemplateView()->getTitle().text() : "";
        dialog->onKeyDown(UKeyCode(0, UKeyCode::kKeyEsc));
        return true;
    });
    action();
    return shown;
}

} // namespace skinowner
