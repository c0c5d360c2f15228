// Nothing of a skin reaches the program before the whole skin was read and is put in use: a skin that
// fails on any road (its own text, an include, a pack, a reload, a description text) leaves the
// translator, the default scheme and the skin manager as they were, and checking or listing skins changes
// nothing and shows nothing.
#include "ui/skin/builder/UIWizard.h"

#include "core/CmRef.h"
#include "persistence/archive/FResourceArchive.h"
#include "platform/files/FNPath.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/skin/files/FSkinManager.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIDescriptionOptions.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const kUIRefusalTranslations =
    "<StringTable><String Key=\"Refused\"><de>Abgelehnt</de></String></StringTable>";

// A skin with a scheme colour, a template and a translation file, then `tail` (before the end tag).
std::string uiRefusalSkin(const std::string& header, const std::string& tail)
{
    return "<skin><header><info name=\"Skin-Name\" value=\"Refused\"/><translations file=\"lang.xml\"/>" + header +
           "</header><scheme><color name=\"panelback\" value=\"#FF0000\"/><size name=\"buttonheight\" value=\"77\"/>"
           "</scheme><templates><template name=\"refused\" size=\"0,0,10,10\"/></templates>" +
           tail + "</skin>";
}

class UISkinRefusal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        savedScheme = UScheme::getDefault();
        scheme.assignAdopt(new UScheme());
        scheme->initColors();
        UScheme::setDefault(scheme.get());
        hasPanelback = scheme->findColor("panelback", panelback);
        buttonHeight = scheme->getMetric(UScheme::metricIndexOf("buttonheight"));
        folder.write("lang.xml", kUIRefusalTranslations);
    }
    void TearDown() override { UScheme::setDefault(savedScheme.get()); }

    // Nothing of a skin reached the program: no text went to the translator and the default scheme kept
    // its colour and metric.
    void expectProgramUnchanged(const std::string& road)
    {
        SCOPED_TRACE(road);
        EXPECT_TRUE(UISkinProgramWatch::texts().empty());
        UColor color;
        EXPECT_EQ(scheme->findColor("panelback", color), hasPanelback);
        EXPECT_TRUE(!hasPanelback || color == panelback);
        EXPECT_EQ(scheme->getMetric(UScheme::metricIndexOf("buttonheight")), buttonHeight);
    }

    // The folder's files packed into an archive beside them.
    void pack(const char* name)
    {
        SkinTestFolder source("refusalsrc");
        source.write("skin.xml", folder.read("skin.xml"));
        source.write("lang.xml", kUIRefusalTranslations);
        if (folder.exists("part.xml"))
            source.write("part.xml", folder.read("part.xml"));
        FNPath archivePath = folder.path(name);
        auto archive = CmRef<FResourceArchive>::adopt(new FResourceArchive(&archivePath));
        FNPath from = source.path("", FPath::kFolder);
        ASSERT_TRUE(archive->writeDirectory(&from, FResourceArchive::kRecurse, nullptr, nullptr));
        archive->closeArchive();
    }

    SkinTestFolder folder{"skinrefusal"};
    UIOptionsScope options{kUIResetDefaultScheme | kUIProcessIncludes | kUISortedSections};
    UISkinProgramWatch watch;
    CmRef<UScheme> savedScheme;
    CmRef<UScheme> scheme;
    UColor panelback;
    bool hasPanelback = false;
    int32 buttonHeight = 0;
};

} // namespace

TEST_F(UISkinRefusal, ASkinThatFailsAfterItsHeaderAndSchemeChangesNothing)
{
    struct Case
    {
        const char* what;
        std::string skin;
        std::string part; // "part.xml" beside the skin, when not empty
        const char* error;
    };
    const Case cases[] = {
        {"malformed at its end", uiRefusalSkin("", "<templates><template name=\"t\">"), "", "Xml data malformed!"},
        {"a tag out of place", uiRefusalSkin("", "<resources><color name=\"x\"/></resources>"), "", "Unexpected Tag!"},
        {"a file outside the skin", uiRefusalSkin("", "<resources><bitmap name=\"b\" path=\"..\\x.bmp\"/></resources>"),
         "", "Path outside the skin!"},
        {"a missing include", uiRefusalSkin("<include file=\"absent.xml\"/>", ""), "", "Invalid Skin File!"},
        {"a broken include", uiRefusalSkin("<include file=\"part.xml\"/>", ""), "<skin><templates><oops", nullptr},
        {"an include naming itself", uiRefusalSkin("<include file=\"part.xml\"/>", ""),
         "<skin><header><include file=\"part.xml\"/></header></skin>", "Invalid Skin File!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("skin.xml", c.skin);
        folder.remove("part.xml");
        if (!c.part.empty())
            folder.write("part.xml", c.part);
        pack("refused.rrf");
        for (const char* file : {"skin.xml", "refused.rrf"}) {
            UIWizard wizard;
            UIDescription* before = wizard.getDescription();
            EXPECT_FALSE(wizard.loadSkin(folder.path(file))) << file;
            EXPECT_EQ(wizard.peekDescription(), before);
            EXPECT_GT(wizard.getErrorText().length(), 0) << "the failure is told";
            if (c.error) {
                EXPECT_STREQ(wizard.getErrorText().text(), c.error) << file;
            }
            expectProgramUnchanged(std::string(c.what) + " from " + file);
            // Checking the pack reads it alone: only what the check shows, nothing else.
            FSkinManager packs;
            packs.checkPack(folder.path(file), false);
            EXPECT_EQ(UISkinProgramWatch::alerts(), 0);
            expectProgramUnchanged(std::string(c.what) + " checked from " + file);
        }
    }
    // The same skin read whole is applied when it is put in use, and only then.
    folder.write("skin.xml", uiRefusalSkin("", ""));
    CompiledSkinCache compiled(folder.path("skin.xml"));
    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml"))) << wizard.getErrorText().text();
    EXPECT_EQ(UISkinProgramWatch::texts(), std::vector<std::string>{kUIRefusalTranslations});
    EXPECT_EQ(scheme->getMetric(UScheme::metricIndexOf("buttonheight")), 77);
}

TEST_F(UISkinRefusal, ChecksAndScansOfSkinsChangeNothingAndShowNothing)
{
    folder.remove("lang.xml"); // the folder holds the packs alone
    folder.makeFolder("Good");
    folder.write("Good\\skin.xml", uiRefusalSkin("", ""));
    folder.write("Good\\lang.xml", kUIRefusalTranslations);
    folder.makeFolder("Broken");
    folder.write("Broken\\skin.xml", uiRefusalSkin("", "<resources><color name=\"x\"/></resources>"));
    folder.write("Broken\\lang.xml", kUIRefusalTranslations);
    folder.makeFolder("Other");
    folder.write("Other\\skin.xml", uiRefusalSkin("", ""));
    folder.write("Other\\lang.xml", "<StringTable><String Key=\"x\">"); // a translation that does not read

    FSkinManager packs;
    EXPECT_EQ(packs.scanFolder(folder.path("", FPath::kFolder), nullptr), 2);
    EXPECT_EQ(UISkinProgramWatch::alerts(), 0) << "a scan shows nothing";
    expectProgramUnchanged("a scan");
    for (const char* skin : {"Good\\skin.xml", "Broken\\skin.xml", "Other\\skin.xml"}) {
        UISkinProgramWatch::alerts() = 0;
        const bool valid = packs.checkPack(folder.path(skin), true);
        EXPECT_EQ(UISkinProgramWatch::alerts(), valid ? 0 : 1) << skin << ": only a refused pack is told";
        expectProgramUnchanged(std::string("a check of ") + skin);
    }
}

TEST_F(UISkinRefusal, AReloadOrADescriptionTextThatFailsChangesNothing)
{
    folder.write("skin.xml", uiRefusalSkin("", ""));
    CompiledSkinCache compiled(folder.path("skin.xml"));
    UIWizard wizard;
    ASSERT_TRUE(wizard.loadSkin(folder.path("skin.xml")));
    UIDescription* loaded = wizard.peekDescription();
    UISkinProgramWatch::texts().clear();
    hasPanelback = scheme->findColor("panelback", panelback);
    buttonHeight = scheme->getMetric(UScheme::metricIndexOf("buttonheight"));

    // The file no longer reads: the reload fails and the loaded skin stays, as does the program.
    folder.write("skin.xml", uiRefusalSkin("<translations file=\"lang.xml\"/>", "<resources><color/></resources>"));
    EXPECT_FALSE(wizard.reloadDescription());
    EXPECT_EQ(wizard.peekDescription(), loaded);
    expectProgramUnchanged("a reload");

    // A description text the reader refuses merges nothing and applies nothing.
    EXPECT_FALSE(wizard.loadDescriptionText(
        "<scheme><color name=\"panelback\" value=\"#00FF00\"/></scheme><templates><template name=\"late\">"));
    EXPECT_EQ(wizard.peekDescription()->findTemplate("late"), nullptr);
    expectProgramUnchanged("a description text");
}
