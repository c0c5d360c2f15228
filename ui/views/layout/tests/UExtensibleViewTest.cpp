// Extensible views: the extension built from a template beside the base, sharing the view's area or
// growing the view and its ancestors, the separator between them and the sizes remembered across
// retracting, the value that drives them and the frames stored with the view state.
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "persistence/attributes/FAttributes.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/UExtensibleView.h"
#include "ui/views/layout/USeparatorView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Builds a plain view of the size its template name gives ("150x200").
UView* buildSizedView(CmObject*, const char* templateName, UHandler*, int32)
{
    int32 width = 0;
    int32 height = 0;
    // Both numbers must be read, so a name such as "nothing" gives no view at all; the test of
    // extending without a template relies on this.
    if (!templateName || sscanf(templateName, "%dx%d", &width, &height) != 2)
        return nullptr;
    return new UView(URect(0, 0, width, height));
}

// Answers 1 to each message and keeps the names in order of arrival, so a test can count what the
// view reported.
class RecordingHandler : public UHandler
{
public:
    int32 handleMessage(FMessage& message) override
    {
        messages.push_back(message.getName());
        return 1;
    }
    CmObject* getObjectByName(const char*) override { return nullptr; }
    std::vector<std::string> messages;
};

class UExtensibleViewTest : public ::testing::Test
{
protected:
    // The template builder is static in UExpandView and so shared by the whole test program. The
    // one in place is kept here and put back in TearDown, or later tests would build their views
    // with this one.
    void SetUp() override { previous = UExpandView::getTemplateBuilder(), UExpandView::setTemplateBuilder(&buildSizedView); }
    void TearDown() override { UExpandView::setTemplateBuilder(previous); }

    // The base starts at 1x1, so the base frames the tests expect can come only from the view's
    // own layout. The result is a raw pointer: the caller adopts it or adds it to a parent.
    UExtensibleView* make(const URect& frame, int32 style, const char* templateName, UValue* value = nullptr)
    {
        return new UExtensibleView(frame, value, style, new UView(URect(0, 0, 1, 1)), &handler, templateName);
    }

    UExpandView::TemplateBuilder previous = nullptr;
    RecordingHandler handler;
};

} // namespace

TEST_F(UExtensibleViewTest, ExtensionsShareTheAreaOrGrowTheViewOnEachSide)
{
    // viewAfter is in the parent's coordinates, the other two in the view's own, which is why each
    // base or extension that comes first starts at 0.
    struct Case
    {
        const char* name;
        int32 style;
        URect frame;
        const char* extension;
        URect viewAfter;
        URect baseAfter;
        URect extensionAfter;
    };
    // Growing adds the template's size: 300 + 100 = 400 on the left, with the base moved along by
    // 100. Sharing takes it from the base: 200 - 50 = 150 at the bottom. A template of 150 in a
    // view 100 wide is cut to 90, since the base keeps 10.
    const Case cases[] = {
        {"right, growing", UExtensibleView::kRight | UExtensibleView::kResize, URect(0, 0, 300, 200), "150x200",
         URect(0, 0, 450, 200), URect(0, 0, 300, 200), URect(300, 0, 450, 200)},
        {"right, sharing, the base keeps 10", UExtensibleView::kRight, URect(0, 0, 100, 200), "150x200",
         URect(0, 0, 100, 200), URect(0, 0, 10, 200), URect(10, 0, 100, 200)},
        {"left, growing", UExtensibleView::kLeft | UExtensibleView::kResize, URect(0, 0, 300, 200), "100x200",
         URect(0, 0, 400, 200), URect(100, 0, 400, 200), URect(0, 0, 100, 200)},
        {"bottom, sharing", UExtensibleView::kBottom, URect(0, 0, 300, 200), "300x50", URect(0, 0, 300, 200),
         URect(0, 0, 300, 150), URect(0, 150, 300, 200)},
        {"top, growing", UExtensibleView::kTop | UExtensibleView::kResize, URect(0, 0, 300, 200), "300x60",
         URect(0, 0, 300, 260), URect(0, 60, 300, 260), URect(0, 0, 300, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = CmRef<UView>::adopt(new UView(URect(0, 0, 300, 200)));
        UExtensibleView* view = make(c.frame, c.style, c.extension);
        parent->addView(view);
        view->extend();
        ASSERT_NE(view->findExtension(), nullptr);
        EXPECT_EQ(view->getFrame(), c.viewAfter);
        EXPECT_EQ(view->getBaseView()->getFrame(), c.baseAfter);
        EXPECT_EQ(view->findExtension()->getFrame(), c.extensionAfter);
        if (c.style & UExtensibleView::kResize) {
            // The parent starts 300 wide and must follow the view to 450 or 400. The growing top
            // case adds only height, so there the expected width stays 300.
            EXPECT_EQ(parent->getFrame().getWidth(), std::max(300, c.viewAfter.getWidth())) << "the ancestors grew";
        }
        // Retracting must undo both ways of making room: a grown view returns to its first frame,
        // and the base fills the whole view from 0, 0 again.
        view->retract();
        EXPECT_EQ(view->findExtension(), nullptr);
        EXPECT_EQ(view->getFrame(), c.frame);
        EXPECT_EQ(view->getBaseView()->getFrame(), URect(0, 0, c.frame.getWidth(), c.frame.getHeight()));
    }
    // The handler belongs to the fixture and is not cleared between cases, so this is the sum over
    // five rounds of extending and retracting. Only the number is compared, not the names.
    EXPECT_EQ(handler.messages.size(), 2u * 5u) << "View Added and Reset State each time";
}

TEST_F(UExtensibleViewTest, ExtendingTwiceOrWithoutTemplateDoesNothing)
{
    auto view = CmRef<UExtensibleView>::adopt(make(URect(0, 0, 300, 200), UExtensibleView::kRight, "100x200"));
    view->extend();
    UView* first = view->findExtension();
    view->extend();
    EXPECT_EQ(view->findExtension(), first);
    // The base and one extension. The pointer alone would not reveal a second extension added
    // beside the first.
    EXPECT_EQ(view->countChildren(), 2);
    auto without = CmRef<UExtensibleView>::adopt(make(URect(0, 0, 300, 200), UExtensibleView::kRight, "nothing"));
    without->extend();
    EXPECT_EQ(without->countChildren(), 1);
}

TEST_F(UExtensibleViewTest, TheValueExtendsAndRetracts)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    // Set before the view is made, because the first check expects the extension without any call
    // to extend() or update().
    value->setValue(1);
    auto view = CmRef<UExtensibleView>::adopt(make(URect(0, 0, 300, 200), UExtensibleView::kRight, "100x200", value.get()));
    EXPECT_NE(view->findExtension(), nullptr) << "a value above 0 extends at once";
    value->setValue(0);
    // The test passes the change on itself, so the result does not depend on how the value tells
    // its listeners.
    view->update(value.get(), 1);
    EXPECT_EQ(view->findExtension(), nullptr);
    value->setValue(1);
    view->update(value.get(), 1);
    EXPECT_NE(view->findExtension(), nullptr);
}

TEST_F(UExtensibleViewTest, ARememberedSizeComesBackAndResetPositionRestoresTheDefault)
{
    for (int32 sideStyle : {int32(UExtensibleView::kRight), int32(UExtensibleView::kLeft)}) {
        SCOPED_TRACE(sideStyle);
        // Without kResize the extension shares the 600 pixels with the base, so a wider extension
        // means a narrower base and the view keeps its frame.
        const int32 style = sideStyle | UExtensibleView::kSeparator | UExtensibleView::kRememberExtension;
        auto parent = CmRef<UView>::adopt(new UView(URect(0, 0, 600, 200)));
        UExtensibleView* view = make(URect(0, 0, 600, 200), style, "150x200");
        parent->addView(view);
        view->extend();
        USeparatorView* separator = nullptr;
        // The separator has no accessor used here, so it is found by its type name among the
        // children; the cast is valid only after that check.
        for (int32 i = 0; i < view->countChildren(); ++i)
            if (view->getChild(i)->isTypeOf("USeparatorView"))
                separator = static_cast<USeparatorView*>(view->getChild(i));
        ASSERT_NE(separator, nullptr);
        // Measured rather than taken as 150, so the test does not depend on the room the separator
        // needs. The drag below changes sign with the side: a right extension widens when its
        // separator moves left, a left one when it moves right.
        const int32 defSize = view->findExtension()->getFrame().getWidth();
        // The person drags the separator so that the extension is 70 pixels wider.
        separator->moveBy(sideStyle == UExtensibleView::kRight ? -70 : 70, false);
        // If the drag had no effect, the checks for a remembered size would pass with the default,
        // so the test stops here.
        ASSERT_EQ(view->findExtension()->getFrame().getWidth(), defSize + 70);
        view->retract();
        view->extend();
        EXPECT_EQ(view->findExtension()->getFrame().getWidth(), defSize + 70) << "the last size came back";

        // Looked up again, because the pointer found before retracting need not belong to the
        // separator the view has now.
        separator = nullptr;
        for (int32 i = 0; i < view->countChildren(); ++i)
            if (view->getChild(i)->isTypeOf("USeparatorView"))
                separator = static_cast<USeparatorView*>(view->getChild(i));
        // The message names the separator it is meant for. The view must answer 1 and return to
        // the template's width, which shows that the default is kept apart from the remembered
        // size.
        FMessage reset("Reset Position");
        reset.setObject("Separator", separator, false);
        EXPECT_EQ(view->handleMessage(reset), 1);
        EXPECT_EQ(view->findExtension()->getFrame().getWidth(), defSize);
    }
}

TEST_F(UExtensibleViewTest, TheFramesOfBothViewsAreStoredAndRestored)
{
    auto view = CmRef<UExtensibleView>::adopt(make(URect(0, 0, 300, 200), UExtensibleView::kRight, "100x200"));
    EXPECT_TRUE(view->hasFlag(UView::kPersistent));
    view->extend();
    FAttributes stored;
    ASSERT_TRUE(view->storeAttributes(stored));
    // Both frames are spoiled first; otherwise the checks after restoring would pass even if
    // nothing had been restored. The expected ones are those of the layout: 300 - 100 = 200 for
    // the base and the rest for the extension.
    view->getBaseView()->setFrame(URect(0, 0, 50, 50), false);
    view->findExtension()->setFrame(URect(60, 0, 70, 50), false);
    ASSERT_TRUE(view->restoreAttributes(stored));
    EXPECT_EQ(view->getBaseView()->getFrame(), URect(0, 0, 200, 200));
    EXPECT_EQ(view->findExtension()->getFrame(), URect(200, 0, 300, 200));

    auto separated = CmRef<UExtensibleView>::adopt(make(URect(0, 0, 300, 200), UExtensibleView::kRight | UExtensibleView::kSeparator, "100x200"));
    EXPECT_FALSE(separated->hasFlag(UView::kPersistent)) << "a separator without remember-ext keeps its own state";
}
