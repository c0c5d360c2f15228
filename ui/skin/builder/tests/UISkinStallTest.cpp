// Small skins that ask for endless work, read from a skin folder by the skin manager and built from their
// template as a person's skin is: each build stops with its told failure, and the work it did (conditions
// and names asked, views made, title bytes copied, text measured) is within what it charged to its budget.
#include "ui/skin/builder/UIWizard.h"

#include "platform/files/FNPath.h"
#include "ui/platform/drawing/UPhysicalDrawDevice.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UISkinBudget.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/SkinVariableTestSupport.h"
#include "ui/skin/tests/SkinWorkCounter.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>

TEST(UISkinStall, EndlessSkinsFromASkinFolderStopWithAToldFailureAfterBoundedWork)
{
    std::string close;
    const std::string longVariable = nestedSkinVariables(6, close);
    std::string manyNames, manySettings;
    for (int32 i = 0; i < 4000; ++i) {
        manyNames += (i ? "|$v" : "$v") + std::to_string(i);
        manySettings += (i ? "|" : "") + std::to_string(i);
    }
    struct Case
    {
        const char* what;
        std::string templates; // besides the template "t", whose body this is
        std::string body;
    };
    const Case cases[] = {
        {"three nested loops of 10000 passes around a variant that makes nothing", "",
         "<for variable='$a' range='1,10000'><for variable='$b' range='1,10000'><for variable='$c' range='1,10000'>"
         "<variant condition='NOT WINDOWS'><view/></variant></for></for></for>"},
        {"six nested variables around a label titled with the last, in a loop of 2500 passes", "",
         "<for variable='$i' range='1,2500'>" + longVariable + "<label title='$5'/>" + close + "</for>"},
        {"the six nested variables titling 2500 labels of a size", "",
         "<for variable='$i' range='1,2500'>" + longVariable + "<label title='$5' size='0,0,5,5'/>" + close + "</for>"},
        {"4000 variables over a loop of 60000 labels", "",
         "<mutable variable='" + manyNames + "' setting='" + manySettings +
             "'><for variable='$i' range='1,60000'><label title='t'/></for></mutable>"},
        {"a 100 KB template title in 2000 views",
         "<template name='big' title='" + std::string(100000, 'x') + "' size='0,0,5,5'/>",
         "<for variable='$i' range='1,2000'><view name='big'/></for>"},
        {"a loop of 100000 views", "", "<for variable='$i' range='1,100000'><view size='0,0,1,1'/></for>"},
    };
    UISkinProgramWatch watch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkinTestFolder folder("skinstall");
        folder.write("skin.xml", "<skin><templates>" + c.templates + "<template name='t'>" + c.body +
                                     "</template></templates></skin>");
        UIWizard wizard;
        ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();

        // As a person's skin is built: the failure is told, nothing is handed on.
        UISkinWorkCounter controller;
        UISkinProgramWatch::alerts() = 0;
        UView* view = wizard.createView("t", &controller, nullptr);
        EXPECT_EQ(view, nullptr);
        EXPECT_STREQ(wizard.getErrorText().text(), "Skin too large to build!");
        EXPECT_STREQ(wizard.getContextText().text(), "t");
        EXPECT_EQ(UISkinProgramWatch::alerts(), 1);

        // Built again inside a budget of the test's own, the work done is set against what was charged.
        UISkinWorkCounter counted;
        UISkinBudgetScope budget("test");
        const int64 measuredBefore = UPhysicalDrawDevice::countMeasuredBytes();
        EXPECT_EQ(wizard.createView("t", &counted, nullptr), nullptr);
        const int64 measured = UPhysicalDrawDevice::countMeasuredBytes() - measuredBefore;
        const UISkinBudget& spent = budget.budget();
        EXPECT_TRUE(spent.isSpent());
        EXPECT_LE(spent.getSteps(), int64(UISkinBudget::kMaxSteps) + 1);
        EXPECT_LE(counted.tested + counted.names, spent.getSteps());
        EXPECT_LE(counted.views, int64(UISkinBudget::kMaxViews));
        EXPECT_LE(counted.titleBytes, spent.getBytes());
        // Measuring a byte of text in a font costs about what 64 bytes substituted do.
        EXPECT_LE(measured * 64, spent.getBytes());
        EXPECT_EQ(wizard.countVariables(), 0);
    }
}
