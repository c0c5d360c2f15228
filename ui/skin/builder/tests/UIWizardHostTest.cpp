/*
 * Exercises skin hosts that come from the host class registry and are used through
 * UIWizardInterface: loading a skin from text, file, archive or module resource, then making
 * views, component views and windows from its templates. The tests make their own hosts, check the
 * returned codes (0 for done, 1 for a load or build that failed) and give the host back with
 * release(). The fixture diverts alerts into one list, where the tests see whether a failed load
 * was told. Tests that look at the default UScheme put their own in place and restore the old one
 * before they drop theirs.
 */
#include "ui/skin/builder/UIWizardHost.h"

#include "core/CmRef.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "platform/UAlert.h"
#include "platform/components/FHostClassRegistry.h"
#include "platform/files/FNPath.h"
#include "ui/platform/windows/UBaseView.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/SkinFolderTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Static, because the alert hook is a lambda without captures and can reach no other state. The
// list outlives a test, so SetUp empties it.
std::vector<std::string>& uiHostAlerts()
{
    static std::vector<std::string> shown;
    return shown;
}

// The name goes into the title too, so a view tells by its title which template built it.
std::string uiHostSkin(const char* templateName)
{
    return std::string("<skin><templates><template name=\"") + templateName +
           "\" size=\"0,0,60,30\" title=\"" + templateName + "\"/></templates></skin>";
}

class UIWizardHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        runHostClassRegistrations();
        uiHostAlerts().clear();
        // setShowHook hands back the hook it replaces; TearDown puts that one in again, so later
        // alerts do not land in this list.
        previousHook = UAlert::setShowHook([](const char* text) { uiHostAlerts().push_back(text); });
    }
    void TearDown() override { UAlert::setShowHook(previousHook); }

    // A new host through the host class registry.
    static UIWizardInterface* makeHost(const FUID& iid)
    {
        void* made = nullptr;
        // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and need a
        // void function.
        EXPECT_EQ(hostCreateInstance(iid.bytes(), &made), 0);
        // The pointer carries one reference, which the caller must give back with release().
        return static_cast<UIWizardInterface*>(made);
    }

    UAlert::ShowHook previousHook = nullptr;
};

} // namespace

TEST_F(UIWizardHostTest, EachHostBuildsFromItsOwnSkin)
{
    UIWizardInterface* first = makeHost(UIWizardInterface::iid);
    UIWizardInterface* second = makeHost(UIWizardInterface::iid2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->loadDescriptionText(uiHostSkin("one").c_str()), 0);
    EXPECT_EQ(second->loadDescriptionText(uiHostSkin("two").c_str()), 0);
    // The text is cut off before its closing tags, yet the call answers 0. The view "two" is still
    // built further down, so the failed read left the description alone.
    EXPECT_EQ(second->loadDescriptionText("<skin><templates>"), 0) << "answered 0 whatever the read gave";
    UIWizardSkinScope application(uiHostSkin("app"));

    void* out = reinterpret_cast<void*>(1);
    ASSERT_EQ(first->createView("one", nullptr, &out), 0);
    // createView hands over a reference; adopt takes it without counting again, and the view is
    // let go at the end of the test.
    auto view = CmRef<UView>::adopt(static_cast<UView*>(out));
    EXPECT_STREQ(view->getTitle().text(), "one");
    EXPECT_EQ(first->createView("two", nullptr, &out), 1);
    // out still held the first view, so null here shows that a failed call clears it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(first->createView("app", nullptr, &out), 1) << "the application's templates are not seen";
    EXPECT_EQ(first->createView("one", nullptr, nullptr), 1) << "no place for the view";
    ASSERT_EQ(second->createView("two", nullptr, &out), 0);
    static_cast<UView*>(out)->release();

    // The all-zero identifier hands out the host's skin manager without counting.
    UIWizard* wizard = nullptr;
    // The pointer is only borrowed: it must not be released, and it is of no use once the host is
    // gone.
    ASSERT_EQ(first->queryInterface(CmObject::iid.bytes(), reinterpret_cast<void**>(&wizard)), 0);
    ASSERT_NE(wizard, nullptr);
    EXPECT_NE(wizard, UIWizard::getInstance());
    EXPECT_TRUE(wizard->peekDescription()->findTemplate("one"));
    // An answer of 2 means the count stood at 1: neither the live view nor the borrowed skin
    // manager holds a reference on the host.
    EXPECT_EQ(first->addRef(), 2u);
    EXPECT_EQ(first->release(), 1u);

    // A component view over the template.
    void* plug = nullptr;
    ASSERT_EQ(first->createPlugView("one", nullptr, &plug), 0);
    ASSERT_NE(plug, nullptr);
    static_cast<FInterface*>(plug)->release();
    EXPECT_EQ(first->createPlugView("none", nullptr, &plug), 1);

    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(second->release(), 0u);
}

TEST_F(UIWizardHostTest, LoadsTellTheirFailuresAndLeaveTheDefaultSchemeAlone)
{
    SkinTestFolder folder("hostskin");
    folder.write("skin.xml", "<skin><scheme><size name=\"buttonheight\" value=\"30\"/></scheme>"
                             "<templates><template name=\"fromFile\"/></templates></skin>");
    folder.write("bad.xml", "<skin>\n<templates>\n</skin>");
    UIWizardInterface* host = makeHost(UIWizardInterface::iid);
    ASSERT_NE(host, nullptr);

    UScheme* scheme = new UScheme();
    UScheme* saved = UScheme::getDefault();
    UScheme::setDefault(scheme);
    // The red is a marker. Nothing in skin.xml sets a colour, so losing it would mean that the
    // scheme was reset.
    scheme->setColor(UScheme::colorIndexOf("datafieldfore"), UColor(UColor::kRed));

    // An interface whose object is no path: refused, nothing shown.
    FPath plain("skin.xml", "", FPath::kFile);
    // 0x80070057 is the platform's E_INVALIDARG. The literal is too big for a signed 32-bit value,
    // so the cast gives the negative number that the call returns.
    EXPECT_EQ(host->loadSkin(plain.getPathInterface()), int32(0x80070057));
    EXPECT_EQ(host->loadSkin(nullptr), int32(0x80070057));
    EXPECT_TRUE(uiHostAlerts().empty());

    FNPath good = folder.path("skin.xml");
    EXPECT_EQ(host->loadSkin(good.getPathInterface()), 0);
    void* out = nullptr;
    ASSERT_EQ(host->createView("fromFile", nullptr, &out), 0);
    static_cast<UView*>(out)->release();
    UColor color = scheme->getColor(UScheme::colorIndexOf("datafieldfore"));
    EXPECT_FALSE(color != UColor(UColor::kRed)) << "a component's load does not reset the default scheme";
    EXPECT_TRUE(UIDescriptionOptions & kUIResetDefaultScheme) << "the option is back";

    FNPath bad = folder.path("bad.xml");
    EXPECT_EQ(host->loadSkin(bad.getPathInterface()), 1);
    ASSERT_EQ(uiHostAlerts().size(), 1u);
    EXPECT_EQ(uiHostAlerts()[0], "Skin validation failed: Xml data malformed!\nLine 3");
    ASSERT_EQ(host->createView("fromFile", nullptr, &out), 0) << "the description stays";
    static_cast<UView*>(out)->release();

    // Module resources: a missing one is told; a skin archive loads.
    uiHostAlerts().clear();
    // The list was emptied just before, so the one alert counted belongs to this call.
    EXPECT_EQ(host->loadSkinResource(nullptr, "UISKINNONE"), 1);
    EXPECT_EQ(uiHostAlerts().size(), 1u);
    EXPECT_EQ(host->loadSkinPackageResource(nullptr, "UISKINPACKAGE"), 0);
    // Each source brings a template name of its own, so a view built from that name shows that its
    // load took effect.
    ASSERT_EQ(host->createView("packaged", nullptr, &out), 0);
    static_cast<UView*>(out)->release();
    EXPECT_EQ(host->loadSkinResource(nullptr, "UISKINTEXT"), 0);
    ASSERT_EQ(host->createView("fromResource", nullptr, &out), 0);
    static_cast<UView*>(out)->release();

    // The old default goes back first, so the default is not left pointing at a scheme the test
    // has given up.
    UScheme::setDefault(saved);
    scheme->decRef();
    host->release();
}

TEST_F(UIWizardHostTest, BitmapsComeFromTheHostsDescription)
{
    UIWizardInterface* host = makeHost(UIWizardInterface::iid);
    // No skin is loaded here. The pointer starts as a non-null dummy, so the null afterwards must
    // come from the call.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(host->getBitmap("b", &out), 1);
    EXPECT_EQ(out, nullptr);
    host->release();
}

namespace {

// Hears that a window goes.
class UIWizardHostWindowWatch : public CmObject
{
    CM_CLASS_UNREGISTERED(UIWizardHostWindowWatch, CmObject)
public:
    bool gone = false;
    void update(CmObject* subject, int32 code) override
    {
        // The watch drops itself from inside the notification, so the window keeps no entry for an
        // object that lives on the test's stack.
        if (code == 2) {
            gone = true;
            subject->removeDependent(this);
        }
    }
};

} // namespace

TEST_F(UIWizardHostTest, TheWindowsItOpensAreForgottenWhenClosedAndClosedWithTheHost)
{
    UIWizardInterface* host = makeHost(UIWizardInterface::iid);
    ASSERT_EQ(host->loadDescriptionText(uiHostSkin("panel").c_str()), 0);
    void* first = nullptr;
    ASSERT_EQ(host->openPanelWindow("panel", nullptr, &first), 0);
    ASSERT_NE(first, nullptr);
    // The result is the window's services interface, not a UWindow; fromServices leads back to the
    // window itself.
    UWindow* window = UWindow::fromServices(static_cast<UWindowServices*>(first));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->countChildren(), 1);
    // Checked by type name first, because the static_cast on the next line checks nothing.
    ASSERT_TRUE(window->getChild(0)->isTypeOf("UBaseView"));
    EXPECT_STREQ(static_cast<UBaseView*>(window->getChild(0))->getTemplateName().text(), "panel");
    void* second = nullptr;
    ASSERT_EQ(host->openDocumentWindow("panel", nullptr, &second), 0);
    UWindow* document = UWindow::fromServices(static_cast<UWindowServices*>(second));
    ASSERT_NE(document, nullptr);
    UIWizardHostWindowWatch panelGone;
    UIWizardHostWindowWatch documentGone;
    window->addDependent(&panelGone);
    document->addDependent(&documentGone);
    // An unknown template answers 1, also when the caller gives no place for the window.
    EXPECT_EQ(host->openDocumentWindow("absent", nullptr, nullptr), 1);

    // The panel closes and goes: the host forgets it without harm.
    window->close();
    EXPECT_TRUE(panelGone.gone);
    EXPECT_FALSE(documentGone.gone);
    // If the host still listed the closed panel, this release would reach for a window that is
    // gone.
    EXPECT_EQ(host->release(), 0u);
    EXPECT_TRUE(documentGone.gone) << "the window still open closed with the host";
}

// n windows opened through the host and closed, newest first: the host finds each one that goes in
// bounded work, not by a walk over the windows still open.
TEST_F(UIWizardHostTest, ClosingTheWindowsItOpenedFindsEachInBoundedWork)
{
    const auto work = [](int32 n) {
        UIWizardInterface* host = makeHost(UIWizardInterface::iid);
        EXPECT_EQ(host->loadDescriptionText(uiHostSkin("panel").c_str()), 0);
        std::vector<UWindow*> windows;
        for (int32 i = 0; i < n; ++i) {
            void* opened = nullptr;
            EXPECT_EQ(host->openPanelWindow("panel", nullptr, &opened), 0);
            if (UWindow* window = UWindow::fromServices(static_cast<UWindowServices*>(opened)))
                windows.push_back(window);
        }
        EXPECT_EQ(int32(windows.size()), n);
        // Counting starts after the windows are opened and stops before the host is released, so
        // the result is the work of closing alone.
        const int64 before = cmElementVisits() + cmNodeSteps();
        // Newest first is the costly order for a search that starts at the oldest: 12 windows
        // would take 12 + 11 + ... + 1 = 78 steps.
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            (*it)->close();
        const int64 spent = cmElementVisits() + cmNodeSteps() - before;
        EXPECT_EQ(host->release(), 0u);
        return spent;
    };
    std::string shown;
    EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN(work, 12, 8, shown)) << shown;
}

TEST_F(UIWizardHostTest, ALoadRestoresTheSkinOptionsAndAFailedOneLeavesTheScheme)
{
    SkinTestFolder folder("hostoptions");
    folder.write("skin.xml", "<skin><templates><template name=\"fromFile\"/></templates></skin>");
    // The scheme section is well formed; the missing include is what fails the load, so its 30
    // must not reach the default scheme.
    folder.write("broken.xml", "<skin><header><include file=\"missing.xml\"/></header>"
                               "<scheme><size name=\"buttonheight\" value=\"30\"/></scheme></skin>");
    UIWizardInterface* host = makeHost(UIWizardInterface::iid);
    ASSERT_NE(host, nullptr);
    UScheme* scheme = new UScheme();
    UScheme* saved = UScheme::getDefault();
    UScheme::setDefault(scheme);
    const int32 height = UScheme::metricIndexOf("buttonheight");
    scheme->setMetric(height, 20);

    // Options without the reset: the host's loads leave them so, whatever the load gave.
    const uint32 options = kUIProcessIncludes | kUISortedSections;
    UIOptionsScope scope(options);
    FNPath good = folder.path("skin.xml");
    EXPECT_EQ(host->loadSkin(good.getPathInterface()), 0);
    EXPECT_EQ(UIDescriptionOptions, options);
    FNPath broken = folder.path("broken.xml");
    EXPECT_EQ(host->loadSkin(broken.getPathInterface()), 1);
    EXPECT_EQ(UIDescriptionOptions, options);
    EXPECT_EQ(scheme->getMetric(height), 20) << "the failed skin's scheme is not applied";
    EXPECT_EQ(host->loadSkinResource(nullptr, "UISKINTEXT"), 0);
    EXPECT_EQ(UIDescriptionOptions, options);

    UScheme::setDefault(saved);
    scheme->decRef();
    host->release();
}
