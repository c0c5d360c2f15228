// The desktop's component interface on a real display: the control under the mouse with its value and
// name, the front windows, and the proxies that components get.
#include "ui/platform/windows/UDesktopServices.h"

#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/FMessage.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/handlers/UControl.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueInterface.h"
#include "ui/platform/input/UController.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/platform/windows/UWindowServices.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace udesktopservices {

// Names the values it is asked about.
class NamingTarget : public CmObject
{
    CM_CLASS_UNREGISTERED(NamingTarget, CmObject)
public:
    // Only "Get Value Name" is answered, with 1. The name goes back through the string object that
    // the message carries under "String"; without such an object nothing is written, but the
    // answer is still 1. Other messages get 0.
    int32 handleMessage(FMessage& message) override
    {
        if (!message.isNamed("Get Value Name"))
            return 0;
        if (CmString* text = cmCast<CmString>(message.getObject("String")))
            *text = "Gain";
        return 1;
    }
};

// A control that keeps its value from components.
class PrivateControl : public UControl
{
    CM_CLASS_UNREGISTERED(PrivateControl, UControl)
public:
    PrivateControl(const URect& frame) : UControl(frame, "Secret", 1, 0, 10) {}
    // With false here, the mouse queries treat the control as if nothing were there: kResultFalse,
    // an empty name and a null value.
    bool acceptsValueAccess() const override { return false; }
};

class OnScreenDesktopServices : public uctest::ControllerFixture
{
protected:
    // The base fixture is set up first. The four controls differ in where a name can come from: a
    // title, the value's target, a tool tip, or none that may be given out.
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        window = CmRef<UDocWindow>::adopt(new UDocWindow(URect(100, 100, 420, 300), 0, "desk"));
        titled = new UControl(URect(10, 10, 110, 40), "Level", 5, 0, 10);
        named = new UControl(URect(10, 50, 110, 80), nullptr, 2, 0, 10);
        // This control has no title, so "Gain" can only come from the target of its value.
        named->getValueObject()->setTarget(&namer, 0, false);
        tipped = new UControl(URect(10, 90, 110, 120), nullptr, 3, 0, 10);
        tipped->setToolTip("Pan");
        hidden = new PrivateControl(URect(150, 10, 250, 40));
        // The fixture keeps plain pointers to the views it adds; a test that destroys one has to
        // clear its pointer itself.
        for (UControl* view : {titled, named, tipped, hidden})
            window->addView(view);
        window->show();
        SetForegroundWindow(window->getWindowHandle());
        services = UDesktop::getInstance()->getDesktopServices();
    }
    void TearDown() override
    {
        // The window is closed while the fixture still holds its reference, and that reference
        // goes before the base fixture is torn down.
        window->close();
        window = nullptr;
        uctest::ControllerFixture::TearDown();
    }
    // The pointer over the middle of the view.
    void pointAt(UView* view)
    {
        // The middle is first taken in the view's own coordinates, (50, 15) for a control of 100
        // by 30, and localToScreen then converts the point in place. Only the scripted cursor is
        // set; the real mouse stays where it is.
        UPoint middle(view->getWidth() / 2, view->getHeight() / 2);
        view->localToScreen(middle);
        input.cursor = middle;
    }

    uctest::ScriptedInput input;
    NamingTarget namer;
    CmRef<UDocWindow> window;
    UControl* titled = nullptr;
    UControl* named = nullptr;
    UControl* tipped = nullptr;
    UControl* hidden = nullptr;
    UDesktopServices* services = nullptr;
};

} // namespace udesktopservices

using namespace udesktopservices;

// Both identifiers have to lead to the very object that getDesktopServices gives, and the host
// class registry has to hold the same one.
TEST_F(OnScreenDesktopServices, TheDesktopAnswersItsServicesUnderBothIdentifiersAndTheRegistry)
{
    UDesktop* desktop = UDesktop::getInstance();
    for (const FUID* id : {&UDesktopServices::iid, &UDesktopServices::iid2}) {
        void* answer = nullptr;
        EXPECT_EQ(kResultOk, desktop->queryInterface(id->bytes(), &answer));
        EXPECT_EQ(static_cast<void*>(services), answer);
    }
    EXPECT_EQ(static_cast<FInterface*>(services), getHostClassInstance(UDesktopServices::iid.bytes()));
    void* window = nullptr;
    EXPECT_EQ(kResultOk, desktop->queryInterface(UWindowServices::iid.bytes(), &window)) << "still a window";
    // The query handed out a reference, which is given back through the interface it was asked
    // for.
    static_cast<UWindowServices*>(window)->release();
}

TEST_F(OnScreenDesktopServices, TheControlUnderTheMouseWithItsValueAndName)
{
    struct Case
    {
        const char* name;
        UView* over; // null: a point outside every window
        tresult result;
        const char* controlName;
        // Compared only in the rows that expect kResultOk.
        int32 value;
    } cases[] = {
        {"its title", titled, kResultOk, "Level", 5},
        {"the name its value's target gives", named, kResultOk, "Gain", 2},
        {"its tool tip", tipped, kResultOk, "Pan", 3},
        {"a control that keeps its value to itself", hidden, kResultFalse, "", 0},
        {"no control: the window's background", nullptr, kResultFalse, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.over) {
            pointAt(c.over);
        } else {
            // The point (400, 250) lies inside the window's rectangle of 100, 100 to 420, 300, but
            // to the right of and below all four controls, the furthest of which end at 250 across
            // and 120 down.
            input.cursor = UPoint(100 + 300, 100 + 150);
        }
        // Both outputs start with junk, a pointer of 1 and the name "x", so a failing call passes
        // only if it really writes null and an empty string.
        UValueInterface* value = reinterpret_cast<UValueInterface*>(1);
        char name[32] = "x";
        EXPECT_EQ(c.result, services->getControlAtMouse(&value, name, sizeof name));
        EXPECT_EQ(std::string(c.controlName), name);
        if (c.result != kResultOk) {
            EXPECT_EQ(nullptr, value);
            EXPECT_EQ(nullptr, services->getControlValueAtMouse());
            continue;
        }
        ASSERT_NE(nullptr, value);
        EXPECT_EQ(c.value, value->getIntValue());
        // The caller owns a reference to the value it gets and has to release it.
        value->release();
    }

    // A short buffer takes what fits; no buffer is fine too.
    pointAt(titled);
    UValueInterface* value = nullptr;
    // Three bytes hold two characters and the closing zero, so "Level" is cut to "Le".
    char shortName[3] = "xx";
    EXPECT_EQ(kResultOk, services->getControlAtMouse(&value, shortName, sizeof shortName));
    EXPECT_EQ(std::string("Le"), shortName);
    value->release();
    EXPECT_EQ(kResultOk, services->getControlAtMouse(nullptr, nullptr, 0));
}

TEST_F(OnScreenDesktopServices, AProxyFollowsTheControlsValueWithoutHoldingItAndForgetsItWhenItGoes)
{
    pointAt(titled);
    UValue* controlValue = titled->getValueObject();
    // Counted before the proxy exists, so that a reference taken by the proxy on the control's
    // value would show as a difference.
    const int32 references = controlValue->getRefCount();
    UValueInterface* proxy = services->getControlValueAtMouse();
    ASSERT_NE(nullptr, proxy);
    EXPECT_EQ(references, controlValue->getRefCount()) << "no reference on the followed value";
    // Changes are checked in both directions: 8 written through the proxy shows in the control,
    // then 4 set on the control shows in the proxy.
    proxy->setIntValue(8);
    EXPECT_EQ(8, titled->getValue());
    titled->setValue(4);
    EXPECT_EQ(4, proxy->getIntValue());

    // The control and its value go: the proxy answers its neutral defaults.
    window->removeView(titled);
    // Removing the view leaves this reference with the test, and dropping it destroys the control
    // with its value. From here on controlValue must not be used either; only the proxy, which has
    // its own reference, can still be asked.
    titled->decRef();
    titled = nullptr;
    EXPECT_EQ(0, proxy->getIntValue());
    EXPECT_FALSE(proxy->isEnabled());
    proxy->release();
}

TEST_F(OnScreenDesktopServices, TheFrontDocumentWindowAndPanel)
{
    UWindowServices* front = services->getTopDocumentWindow();
    ASSERT_NE(nullptr, front);
    EXPECT_EQ(std::string("desk"), front->getTitle());
    front->release();
    // The fixture opens a document window only, so the search for a panel has to come back null.
    EXPECT_EQ(nullptr, services->getTopPanel());
}
