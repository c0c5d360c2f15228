// The editor's views built by the skin builder with the edit controller as their controller: an editor
// window builds them in the window scheme whatever scheme a template left current, and every unit hears of
// each template built for the editor.
#include "core/CmRef.h"
#include "edit/controllers/GEditController.h"
#include "edit/controllers/GEditUnitController.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A unit whose view is a skin template built with its editor as controller; it notes the templates it
// hears of.
class SkinnedUnit : public GEditUnitController
{
    CM_CLASS_UNREGISTERED(SkinnedUnit, GEditUnitController)
public:
    SkinnedUnit(UIWizard* wizard, const char* templateName) : wizard(wizard), templateName(templateName) {}
    UView* createView(const URect&) override
    {
        GEditController* editor = getEditController();
        return templateName ? wizard->createView(templateName, editor, nullptr) : nullptr;
    }
    void templateBuilt(UView*, UIElement* element) override { heard.push_back(element->getName().getText()); }

    UIWizard* wizard;
    const char* templateName;
    std::vector<std::string> heard;
};

// A skin of two templates: the unit's view with a button that takes its size and look from the current
// scheme, and a panel.
class EditorSkin
{
public:
    EditorSkin()
    {
        const std::string text = "<skin><templates>"
                                 "<template name=\"unit\" size=\"0,0,300,200\">"
                                 "<button name=\"go\" title=\"Go\" size=\"4,4,0,0\"/></template>"
                                 "<template name=\"panel\" size=\"0,0,100,50\"/>"
                                 "</templates></skin>";
        UIDescriptionReader reader(text.c_str(), int32(text.size()));
        EXPECT_TRUE(reader.parse(nullptr));
        auto description = CmRef<UIDescription>::adopt(reader.take(true));
        wizard.setDescription(description.get());
    }

    UIWizard wizard;
};

// Keeps the process-wide default and current schemes and puts them back.
class SchemesAside
{
public:
    SchemesAside() : savedDefault(UScheme::getDefault()), savedCurrent(UScheme::getCurrent()) {}
    ~SchemesAside()
    {
        UScheme::setDefault(savedDefault);
        UScheme::setCurrent(savedCurrent != savedDefault ? savedCurrent.get() : nullptr);
    }

private:
    CmRef<UScheme> savedDefault;
    CmRef<UScheme> savedCurrent;
};

CmRef<UScheme> schemeWithButtons(int32 width, int32 height)
{
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->setMetric(UScheme::kMetricButtonWidth, width);
    scheme->setMetric(UScheme::kMetricButtonHeight, height);
    return scheme;
}

} // namespace

TEST(GEditController, TheEditorWindowBuildsItsViewsInTheWindowScheme)
{
    uctest::TestApplication app(UController::kHiddenFrame);
    SchemesAside aside;
    EditorSkin skin;
    CmRef<UScheme> windowLook = schemeWithButtons(71, 23);
    CmRef<UScheme> templateLook = schemeWithButtons(99, 41);
    UScheme::setDefault(windowLook);
    struct Case
    {
        bool inWindow;
        UScheme* look; // the scheme of the button built for the unit
        URect button;
    } const cases[] = {
        {true, windowLook.get(), URect(4, 4, 75, 27)},
        // The frame alone goes where its caller puts it: it is built in the scheme current now.
        {false, templateLook.get(), URect(4, 4, 103, 45)},
    };
    for (const Case& c : cases) {
        // A template's scheme stays current after its build.
        UScheme::setCurrent(templateLook);
        auto controller = CmRef<GEditController>::adopt(new GEditController());
        SkinnedUnit* unit = new SkinnedUnit(&skin.wizard, "unit");
        controller->addUnitController(unit);
        UDocWindow* window = nullptr;
        CmRef<UBaseView> frame;
        if (c.inWindow)
            window = controller->createEditorWindow(URect(100, 100, 600, 500), 0);
        else
            frame = CmRef<UBaseView>::adopt(controller->createFrame(URect(0, 0, 400, 300)));
        UView* top = window ? static_cast<UView*>(window) : frame.get();
        UView* button = uctest::findViewOfClass(top, "UTextButton");
        ASSERT_NE(nullptr, button) << c.inWindow << ": the scheme's standard button";
        EXPECT_EQ(c.button, button->getFrame()) << c.inWindow;
        EXPECT_EQ(c.look, UScheme::getCurrent()) << c.inWindow;
        EXPECT_EQ(c.look, button->getScheme()) << c.inWindow << ": it draws in that look";
        EXPECT_EQ(std::vector<std::string>{"unit"}, unit->heard) << c.inWindow;
        if (window) {
            const bool override = UWindow::setCloseOverride(true);
            window->close();
            UWindow::setCloseOverride(override);
        }
    }
}

TEST(GEditController, EveryUnitHearsOfEachTemplateTheBuilderMakesForTheEditor)
{
    EditorSkin skin;
    auto controller = CmRef<GEditController>::adopt(new GEditController());
    SkinnedUnit* first = new SkinnedUnit(&skin.wizard, nullptr);
    SkinnedUnit* second = new SkinnedUnit(&skin.wizard, nullptr);
    controller->addUnitController(first);
    controller->addUnitController(second);
    auto panel = CmRef<UView>::adopt(skin.wizard.createView("panel", controller.get(), nullptr));
    ASSERT_TRUE(panel);
    auto unitView = CmRef<UView>::adopt(skin.wizard.createView("unit", controller.get(), nullptr));
    ASSERT_TRUE(unitView);
    const std::vector<std::string> both{"panel", "unit"};
    EXPECT_EQ(both, first->heard);
    EXPECT_EQ(both, second->heard) << "not only the first or the active unit";
    EXPECT_EQ(nullptr, skin.wizard.createView("missing", controller.get(), nullptr));
    EXPECT_EQ(both, first->heard) << "no template, nothing built, nothing heard";
}
