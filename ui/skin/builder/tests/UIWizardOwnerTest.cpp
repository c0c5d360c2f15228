// What a view built by a skin manager opens (common dialogs, dialog controllers, its window's outline)
// comes from that skin manager's skin, also while another skin manager is current.
#include "ui/skin/builder/UIWizard.h"

#include "core/CmCString.h"
#include "core/CmRef.h"
#include "ui/controls/values/UValue.h"
#include "ui/platform/dialogs/UCommonDialog.h"
#include "ui/platform/dialogs/UModalDialog.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIViewElements.h"
#include "ui/skin/tests/SkinOwnerTestSupport.h"
#include "ui/views/layout/UView.h"
#include "ui/views/plugins/UDialogController.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UIWizardOwnerTest : public skinowner::Fixture
{
};

// The title of the common dialog's template view that askString showed, or "" for none.
std::string askedTemplate(UIWizard* skin)
{
    return skinowner::askedTemplateOf([&] {
        CmCString text("start");
        EXPECT_FALSE(UCommonDialog::askString("Ask", "Prompt", "Label", text, false, skin));
    });
}

} // namespace

TEST_F(UIWizardOwnerTest, AViewsSkinManagerIsTheOneThatBuiltItsTemplate)
{
    auto built = CmRef<UView>::adopt(other->createView("panel", nullptr, nullptr));
    ASSERT_TRUE(built);
    UView* inner = built->getChild(0);
    ASSERT_NE(inner, nullptr);
    auto loose = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10), "loose"));
    // A template view built into a view of another skin manager answers for its own views.
    auto nested = CmRef<UBaseView>::adopt(current->buildTemplate(
        static_cast<UITemplateElement*>(current->getDescription()->findTemplate("Setup")), nullptr, nullptr));
    ASSERT_TRUE(nested);
    auto child = new UView(URect(0, 0, 5, 5), "child");
    nested->addView(child);
    nested->incRef(); // the parent's reference
    inner->addView(nested.get());

    struct Case
    {
        const char* name;
        const UView* view;
        UIWizard* expected;
    };
    const Case cases[] = {
        {"the template's view", built.get(), other.get()},
        {"a view inside it", inner, other.get()},
        {"a view two levels down", inner->getChild(0), other.get()},
        {"a template built into it by another", child, current.get()},
        {"a view no skin manager built", loose.get(), current.get()},
        {"no view", nullptr, current.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UIWizard::getBuilderOf(c.view), c.expected);
    }
}

TEST_F(UIWizardOwnerTest, TheViewKeepsItsSkinManagerWhileItLives)
{
    const int32 before = other->getRefCount();
    auto built = CmRef<UView>::adopt(other->createView("panel", nullptr, nullptr));
    ASSERT_TRUE(built);
    EXPECT_EQ(other->getRefCount(), before + 1);
    built.reset();
    EXPECT_EQ(other->getRefCount(), before);
}

// A common dialog asked for a view built by a skin manager that is not current shows that skin manager's
// "CommonDialog" template and takes its style; without one given, the current skin manager's.
TEST_F(UIWizardOwnerTest, ACommonDialogOpenedFromAViewTakesTheTemplateOfItsSkinManager)
{
    auto built = CmRef<UView>::adopt(other->createView("panel", nullptr, nullptr));
    ASSERT_TRUE(built);
    auto plain = CmRef<UIWizard>::adopt(new UIWizard());
    ASSERT_TRUE(plain->loadDescriptionText("<skin><templates><template name='x'/></templates></skin>"));
    const uint32 given = 0x4;
    struct Case
    {
        const char* name;
        UIWizard* skin;
        const char* shown;
        uint32 style;
    };
    const Case cases[] = {
        {"the view's skin manager", UIWizard::getBuilderOf(built->getChild(0)), "ask of other",
         0x400F2 | 0x40 | UCommonDialog::kTemplateStyleBit},
        {"a skin manager without the template", plain.get(), "", given | UCommonDialog::kCommonStyleBits},
        {"none given", nullptr, "ask of current", 0x400F2 | 0x40 | UCommonDialog::kTemplateStyleBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(askedTemplate(c.skin), c.shown);
        EXPECT_EQ(UCommonDialog::getCommonDialogStyle(given, c.skin), c.style);
    }
}

// A dialog controller builds from the skin manager it was made with, else from the one current when it
// was made, even when another is current by the time it builds.
TEST_F(UIWizardOwnerTest, ADialogControllerBuildsWithTheSkinManagerItWasMadeWith)
{
    struct Case
    {
        const char* name;
        bool givenOther;
        bool otherCurrentWhenMade;
        const char* title;
    };
    const Case cases[] = {
        {"given, another current when it builds", true, false, "setup of other"},
        {"made while the other was current", false, true, "setup of other"},
        {"made while the application's was current", false, false, "setup of current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIWizard::setCurrent(c.otherCurrentWhenMade ? other.get() : current.get());
        auto controller =
            CmRef<UDialogController>::adopt(new UDialogController("Setup", nullptr, c.givenOther ? other.get() : nullptr));
        UIWizard::setCurrent(c.otherCurrentWhenMade ? current.get() : other.get());
        UITemplateElement* element = controller->getTemplate();
        ASSERT_NE(element, nullptr);
        EXPECT_STREQ(element->getTitle().text(), c.title);
        auto view = CmRef<UView>::adopt(controller->createView());
        ASSERT_TRUE(view);
        EXPECT_STREQ(view->getTitle().text(), c.title);
        UIWizard::setCurrent(current.get());
    }
}

// A window's outline comes from the template of the skin manager that built its view.
TEST_F(UIWizardOwnerTest, ATemplateViewsWindowShapeComesFromItsSkinManager)
{
    auto templateOf = [](UIWizard* skin) {
        return static_cast<UITemplateElement*>(skin->getDescription()->findTemplate("panel"));
    };
    auto otherShape = CmRef<URegion>::adopt(new URegion(URect(0, 0, 50, 50)));
    templateOf(other.get())->setWindowShape(otherShape.get());
    auto built = CmRef<UView>::adopt(other->createView("panel", nullptr, nullptr));
    ASSERT_TRUE(built);
    ASSERT_TRUE(built->isTypeOf("UBaseView"));
    EXPECT_EQ(static_cast<UBaseView*>(built.get())->getTemplateShape(), otherShape.get());
}
