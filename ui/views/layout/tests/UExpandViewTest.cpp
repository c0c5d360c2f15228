// Expandable views as geometry: the header strip, the content below it, the frame that grows and shrinks
// with it, the linked value, the header click, the group rule, and the expansion box's square and sign.
#include "core/CmRef.h"
#include "core/FDependencies.h"
#include "core/FMessage.h"
#include "platform/crashlog/FCrashLog.h"
#include "platform/crashlog/tests/FCrashLogTestFile.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UIntValue.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/controls/tests/ValueTestSupport.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/views/layout/UExpandView.h"
#include "ui/views/layout/UExpansionBox.h"
#include "ui/views/tests/ViewLifetimeTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A controller whose templates build views of a known size; it counts the views it built and logs the
// messages it hears.
class TemplateHandler : public UHandler
{
public:
    CmObject* getObjectByName(const char*) override { return nullptr; }
    int32 handleMessage(FMessage& message) override
    {
        messages.push_back(message.getName());
        // Keeps the sender's "Parent" object beside the name, at the same position in its own
        // list, so a test can check which expand view the message was about.
        parents.push_back(message.getObject("Parent"));
        return 0;
    }
    // Counted only, with no effect on lifetime: the tests keep their handlers as local variables,
    // which a real count must never delete.
    void retain() override { ++retains; }
    void releaseRef() override { ++releases; }

    // Stands in for the template builder. The cast holds only because the tests of this fixture
    // pass a TemplateHandler to setTemplate; any other handler would be read as the wrong type.
    // The name is recorded before the refusal, so a refused request shows up in the names but not
    // in the built count.
    static UView* build(CmObject*, const char* name, UHandler* handler, int32)
    {
        TemplateHandler* self = static_cast<TemplateHandler*>(handler);
        self->names.push_back(name);
        if (self->refuse)
            return nullptr;
        ++self->built;
        // The corner (7, 9) is deliberately not the origin: a test that finds the content at x = 0
        // just below the header knows that the expand view put it there.
        return new UView(URect(7, 9, 7 + self->contentWidth, 9 + self->contentHeight));
    }

    int32 contentWidth = 200;
    int32 contentHeight = 100;
    bool refuse = false;
    int built = 0;
    int retains = 0;
    int releases = 0;
    std::vector<std::string> names;
    std::vector<std::string> messages;
    std::vector<CmObject*> parents;
};

// A container that answers "UExpandViewAware" as a group root.
class GroupRoot : public UView
{
    CM_CLASS_UNREGISTERED(GroupRoot, UView)
public:
    explicit GroupRoot(const URect& frame) : UView(frame) {}
    // Only this one question gets 1, which makes the view the root of a group. With a plain UView
    // in its place the expand views act alone.
    int32 handleMessage(FMessage& message) override { return message.isNamed("UExpandViewAware") ? 1 : 0; }
};

class UExpandViewTest : public ::testing::Test
{
protected:
    // The builder is one setting for the whole class, not for a view, so it is cleared after each
    // test; otherwise later tests would go on building through this handler.
    void SetUp() override { UExpandView::setTemplateBuilder(&TemplateHandler::build); }
    void TearDown() override { UExpandView::setTemplateBuilder(nullptr); }
    // Hands over the deferred dependency updates now, so that a value set in a test has reached
    // its view before the next check.
    void deliver() { FDependencies::instance()->deliverDeferred(); }
};

struct ExpandCase
{
    const char* name;
    URect frame;        // of the expand view in its parent
    int32 contentWidth;
    int32 contentHeight;
    URect expanded;     // the expand view's frame when open
    URect content;      // the content's frame inside it
};

TEST_F(UExpandViewTest, ExpandingFitsTheViewAroundHeaderAndContentAndCollapsingReturnsToTheHeader)
{
    // The header keeps its height and the content goes below it, stretched or cut to the view's
    // width. In the second case the header runs from 30 to 50 and the content is 25 high, so the
    // view ends at 75; the content, built 40 wide, becomes 100 wide and lies at 20 to 45 in the
    // view's own coordinates.
    const ExpandCase cases[] = {
        {"plain", URect(0, 0, 150, 20), 200, 100, URect(0, 0, 150, 120), URect(0, 20, 150, 120)},
        {"placed lower", URect(10, 30, 110, 50), 40, 25, URect(10, 30, 110, 75), URect(0, 20, 100, 45)},
        {"tall header", URect(0, 0, 80, 35), 10, 5, URect(0, 0, 80, 40), URect(0, 35, 80, 40)},
    };
    for (const ExpandCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemplateHandler handler;
        handler.contentWidth = c.contentWidth;
        handler.contentHeight = c.contentHeight;
        auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 400)));
        auto* view = new UExpandView(c.frame, 0, nullptr, nullptr);
        root->addView(view);
        // Without kStartExpand a template is only remembered: nothing is built until the view is
        // opened, so the name list at the end holds a single request.
        view->setTemplate("Slot", &handler);
        EXPECT_FALSE(view->isExpanded());
        ASSERT_TRUE(view->setExpanded(true));
        EXPECT_EQ(c.expanded, view->getFrame());
        ASSERT_NE(nullptr, view->getContentView());
        EXPECT_EQ(c.content, view->getContentView()->getFrame());
        EXPECT_EQ(view, view->getContentView()->getParent());
        ASSERT_TRUE(view->setExpanded(false));
        EXPECT_EQ(c.frame, view->getFrame());
        EXPECT_EQ(0, view->countChildren());
        EXPECT_EQ(std::vector<std::string>({"Slot"}), handler.names);
    }
}

TEST_F(UExpandViewTest, NothingToShowLeavesTheViewCollapsedAndTheValueAlone)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto view = CmRef<UExpandView>::adopt(new UExpandView(URect(0, 0, 100, 20), 0, nullptr, value));
    // There is neither content nor a template, so the opening fails before the linked value is
    // written. A value of 1 beside a closed view would leave the two disagreeing.
    EXPECT_FALSE(view->setExpanded(true));
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(0, value->getValue());
    EXPECT_EQ(20, view->getFrame().getHeight());
    // Collapsing what was never open is no change.
    EXPECT_TRUE(view->setExpanded(false));

    TemplateHandler handler;
    handler.refuse = true;
    view->setTemplate("Missing", &handler);
    // The other way to have nothing to show: a template is set, but its builder gives back null.
    EXPECT_FALSE(view->setExpanded(true));
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(0, value->getValue());
}

TEST_F(UExpandViewTest, EachExpansionBuildsFreshContentUnlessTheContentIsStatic)
{
    struct Case
    {
        int32 style;
        int builtAfterTwoOpenings;
        std::vector<std::string> messages;
    };
    // With style 0 each collapse gives the content up and sends the handler "Reset State", so two
    // rounds build two views and send two messages. With kStaticExpand the first content is kept
    // for the second opening, and there is nothing to reset.
    const Case cases[] = {
        {0, 2, {"Reset State", "Reset State"}},
        {UExpandView::kStaticExpand, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        TemplateHandler handler;
        {
            // The inner block ends the view's life while the handler still exists, so that the
            // release made on the view's way out can be counted after it.
            auto view = CmRef<UExpandView>::adopt(new UExpandView(URect(0, 0, 100, 20), c.style, nullptr, nullptr));
            view->setTemplate("Slot", &handler);
            EXPECT_EQ(1, handler.retains);
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(view->setExpanded(true));
                ASSERT_TRUE(view->setExpanded(false));
            }
            EXPECT_EQ(c.builtAfterTwoOpenings, handler.built);
            EXPECT_EQ(c.messages, handler.messages);
            for (CmObject* parent : handler.parents)
                EXPECT_EQ(view.get(), parent);
            // Both views are closed here; only the static one still holds its content.
            EXPECT_EQ(c.style == UExpandView::kStaticExpand, view->getContentView() != nullptr);
        }
        EXPECT_EQ(1, handler.releases);
    }
}

TEST_F(UExpandViewTest, ASecondTemplateIsIgnoredAndStartExpandOpensAtOnce)
{
    TemplateHandler first;
    TemplateHandler second;
    auto view = CmRef<UExpandView>::adopt(
        new UExpandView(URect(0, 0, 100, 20), UExpandView::kStartExpand, nullptr, nullptr));
    // With kStartExpand this call opens the view itself, which makes the first of the two builds
    // counted below. The second comes from reopening after the collapse.
    view->setTemplate("First", &first);
    EXPECT_TRUE(view->isExpanded());
    view->setTemplate("Second", &second);
    EXPECT_EQ(0, second.retains);
    EXPECT_TRUE(view->setExpanded(false));
    EXPECT_TRUE(view->setExpanded(true));
    EXPECT_EQ(2, first.built);
    EXPECT_EQ(0, second.built);

    // Given content opens a start-expand view too; a second content is refused.
    auto other = CmRef<UExpandView>::adopt(
        new UExpandView(URect(0, 0, 60, 10), UExpandView::kStartExpand, nullptr, nullptr));
    UView* content = new UView(URect(0, 0, 30, 30));
    other->setContentView(content);
    EXPECT_TRUE(other->isExpanded());
    EXPECT_EQ(URect(0, 0, 60, 40), other->getFrame());
    UView* refused = new UView(URect(0, 0, 5, 5));
    other->setContentView(refused);
    // Content that is accepted passes to the view. Content that is refused stays with the caller,
    // who has to release it, as the next line does.
    EXPECT_EQ(content, other->getContentView());
    refused->release();
}

TEST_F(UExpandViewTest, TheLinkedValueOpensAndClosesTheViewAndHearsItsState)
{
    TemplateHandler handler;
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 10));
    auto target = CmRef<valuetest::RecordingTarget>::adopt(new valuetest::RecordingTarget());
    value->setTarget(target, 1, false);
    auto view = CmRef<UExpandView>::adopt(new UExpandView(URect(0, 0, 100, 20), 0, nullptr, value));
    view->setTemplate("Slot", &handler);

    // Any value other than 0 opens the view, not just 1.
    value->setValue(5);
    deliver();
    EXPECT_TRUE(view->isExpanded());
    value->setValue(0);
    deliver();
    EXPECT_FALSE(view->isExpanded());
    EXPECT_EQ(20, view->getFrame().getHeight());

    // The view's own change goes through the value interface: the target hears it.
    target->valuesSeen.clear();
    ASSERT_TRUE(view->setExpanded(true));
    // Opening writes 1, whatever value opened the view before. The target has heard it once and
    // without a delivery of deferred updates.
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ(std::vector<int32>({1}), target->valuesSeen);
}

TEST_F(UExpandViewTest, AValueThatGoesFirstIsForgotten)
{
    UIntValue* value = new UIntValue(0, 1);
    auto view = CmRef<UExpandView>::adopt(new UExpandView(URect(0, 0, 100, 20), 0, nullptr, value));
    // The value starts with one reference and the view took a second, so one is left after this
    // release. The next release gives that one up too and ends the value while the view is still
    // linked to it. The view must drop its pointer then, or the opening at the end would write to
    // a value that is gone.
    value->release();
    EXPECT_EQ(1, value->getRefCount());
    value->release();
    EXPECT_EQ(nullptr, view->getValueObject());
    UView* content = new UView(URect(0, 0, 10, 10));
    view->setContentView(content);
    EXPECT_TRUE(view->setExpanded(true));
}

TEST_F(UExpandViewTest, ResizingTheOpenContentResizesTheView)
{
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 400, 400)));
    auto* view = new UExpandView(URect(0, 10, 100, 30), 0, nullptr, nullptr);
    root->addView(view);
    UView* content = new UView(URect(0, 0, 100, 50));
    view->setContentView(content);
    ASSERT_TRUE(view->setExpanded(true));
    // The view starts at 10, with a header of 20 and content of 50, which puts its bottom at 80.
    EXPECT_EQ(URect(0, 10, 100, 80), view->getFrame());
    // The new frame is in the view's coordinates: from 20 to 100 the content is 80 high, so the
    // view's bottom becomes 10 + 20 + 80 = 110.
    view->resizeChild(content, URect(0, 20, 100, 100), true);
    EXPECT_EQ(URect(0, 10, 100, 110), view->getFrame());
}

TEST_F(UExpandViewTest, CollapsedKeptContentStillCountsAsContained)
{
    auto view = CmRef<UExpandView>::adopt(
        new UExpandView(URect(0, 0, 100, 20), UExpandView::kStaticExpand, nullptr, nullptr));
    UView* content = new UView(URect(0, 0, 100, 50));
    UView* inner = new UView(URect(0, 0, 10, 10));
    content->addView(inner);
    view->setContentView(content);
    auto stranger = CmRef<UView>::adopt(new UView(URect(0, 0, 10, 10)));
    // Asked before the first opening, when the content is held but is not yet a child. Walking up
    // the parents from the content or from the inner view would not find the expand view, so
    // containsView has to look into the held content as well.
    EXPECT_TRUE(view->containsView(content));
    EXPECT_TRUE(view->containsView(inner));
    EXPECT_FALSE(view->containsView(stranger));
    ASSERT_TRUE(view->setExpanded(true));
    EXPECT_TRUE(view->containsView(inner));
    ASSERT_TRUE(view->setExpanded(false));
    EXPECT_TRUE(view->containsView(inner));
    EXPECT_EQ(nullptr, content->getParent());
}

TEST_F(UExpandViewTest, TheTitleStyleAddsALabelInTheHeader)
{
    auto view = CmRef<UExpandView>::adopt(new UExpandView(URect(0, 0, 100, 20), UExpandView::kTitle, "Slot", nullptr));
    // The view has no content, so its one child can only be the title's label.
    ASSERT_EQ(1, view->countChildren());
    EXPECT_TRUE(view->getChild(0)->isTypeOf("ULabel"));
    EXPECT_STREQ("Slot", view->getChild(0)->getTitle().text());
    EXPECT_EQ(5, view->getChild(0)->getFrame().left);
}

// Three expand views under a group root, each with content of height 30; the states before and after.
struct GroupCase
{
    const char* name;
    std::vector<bool> before;
    int32 clicked;
    bool request;
    int32 modifiers;
    std::vector<bool> after;
};

class UExpandGroupTest : public gesturetest::GestureFixture
{
protected:
    // The views may share the given values, by position.
    void build(bool grouped, const std::vector<UValue*>& values = {})
    {
        UView* root = grouped ? new GroupRoot(URect(0, 0, 300, 300)) : new UView(URect(0, 0, 300, 300));
        place(root);
        views.clear();
        for (int i = 0; i < 3; ++i) {
            UValue* value = size_t(i) < values.size() ? values[size_t(i)] : nullptr;
            auto* v = new UExpandView(URect(0, i * 100, 200, i * 100 + 20), UExpandView::kTitleExpand, nullptr, value);
            root->addView(v);
            v->setContentView(new UView(URect(0, 0, 200, 30)));
            views.push_back(v);
        }
    }
    std::vector<bool> states() const
    {
        std::vector<bool> out;
        for (UExpandView* v : views)
            out.push_back(v->isExpanded());
        return out;
    }
    std::vector<UExpandView*> views;
};

TEST_F(UExpandGroupTest, TheGroupRuleByModifiers)
{
    // In these cases modifier 2 is alt, which carries the request to the whole group, and 4 is
    // ctrl, which limits it to the clicked view. With neither, opening closes the others but
    // closing leaves them alone.
    const GroupCase cases[] = {
        {"plain expand collapses the others", {true, false, true}, 1, true, 0, {false, true, false}},
        {"alt expands all", {false, false, false}, 0, true, 2, {true, true, true}},
        {"alt collapses all", {true, true, true}, 2, false, 2, {false, false, false}},
        {"ctrl expands only the clicked", {true, false, true}, 1, true, 4, {true, true, true}},
        {"ctrl collapses only the clicked", {true, true, true}, 0, false, 4, {false, true, true}},
        {"plain collapse is the clicked alone", {true, true, false}, 1, false, 0, {true, false, false}},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(c.name);
        build(true);
        // setExpanded changes one view and does not apply the group rule. Otherwise opening the
        // third view would close the first, and a starting state such as {true, false, true} could
        // not be set up.
        for (size_t i = 0; i < views.size(); ++i)
            views[i]->setExpanded(c.before[i]);
        views[c.clicked]->toggleByGroupRule(c.request, c.modifiers);
        EXPECT_EQ(c.after, states());
        window->removeAllViews();
    }
}

TEST_F(UExpandGroupTest, WithoutGroupOnlyTheClickedViewChanges)
{
    build(false);
    views[0]->setExpanded(true);
    // Under a group root this alt request would open all three; here the third view must stay
    // closed. The plain request further down must likewise leave the first two open.
    views[1]->toggleByGroupRule(true, 2);
    EXPECT_EQ(std::vector<bool>({true, true, false}), states());
    views[2]->toggleByGroupRule(true, 0);
    EXPECT_EQ(std::vector<bool>({true, true, true}), states());
}

TEST_F(UExpandGroupTest, AClickInTheHeaderTogglesByTheGroupRuleAndBelowItIsNotTaken)
{
    build(true);
    views[0]->setExpanded(true);
    EXPECT_TRUE(click(views[1], UPoint(50, 10)));
    EXPECT_EQ(std::vector<bool>({false, true, false}), states());
    // Below the header of the open view: the content's area is not a toggle.
    EXPECT_FALSE(click(views[1], UPoint(50, 35)));
    EXPECT_TRUE(views[1]->isExpanded());
    EXPECT_TRUE(click(views[2], UPoint(50, 10), 2));
    EXPECT_EQ(std::vector<bool>({true, true, true}), states());
    EXPECT_TRUE(click(views[0], UPoint(50, 10), 4));
    EXPECT_EQ(std::vector<bool>({false, true, true}), states());
}

namespace {

// A controller that, told to reset the state of an expand view, takes the victim out of its parent and
// releases it, as a controller that rebuilds its panel does.
class ReleasingHandler : public TemplateHandler
{
public:
    // Records the message as the base does, then lets the victim go. The pointer is cleared before
    // the removal so that a message arriving meanwhile cannot release the view twice; the test
    // also reads the cleared pointer as the sign that the release happened. Removing the view
    // hands its reference back, and the release gives it up. The victim may be the very view whose
    // collapse sent the message.
    int32 handleMessage(FMessage& message) override
    {
        TemplateHandler::handleMessage(message);
        if (message.isNamed("Reset State") && victim) {
            UView* going = victim;
            victim = nullptr;
            going->getParent()->removeView(going);
            going->release();
        }
        return 0;
    }
    UView* victim = nullptr;
};

// The counter is reached through a function because the hook is a plain function pointer and has
// no object to count in.
int32& guardedFaults()
{
    static int32 count = 0;
    return count;
}

int32 countGuardedFault(const char*)
{
    ++guardedFaults();
    return IDOK;
}

// While it lives, a fault that a guard catches (the dependency manager's around an update) is counted in
// place of the person's answer, its report written to a log of the test's own.
class GuardedFaultCount
{
public:
    GuardedFaultCount() : wasSilenced(FCrashLogDetail::isSilenced()), previous(setCrashMessageHook(&countGuardedFault))
    {
        FCrashLogDetail::setSilenced(false);
        guardedFaults() = 0;
    }
    // Puts back both process-wide settings, so that tests running later find the hook and the
    // silencing as they were before.
    ~GuardedFaultCount()
    {
        setCrashMessageHook(previous);
        FCrashLogDetail::setSilenced(wasSilenced);
    }
    GuardedFaultCount(const GuardedFaultCount&) = delete;
    GuardedFaultCount& operator=(const GuardedFaultCount&) = delete;

private:
    // Declared first, so the log is in place before the hook is set and goes only after the
    // destructor has put the old hook back.
    FCrashLogTestFile log;
    bool wasSilenced;
    FCrashAnswerFunction previous;
};

} // namespace

// Releases a view in the middle of the change it takes part in. The rest of the change must not
// use that view again, and the view must still really go. A fault in a dependency update would be
// caught by the guard and could pass unseen, so the faults are counted as well.
TEST_F(UExpandGroupTest, AMemberReleasedWhileTheGroupChangesIsNotTouchedAfterwards)
{
    struct Case
    {
        const char* name;
        int32 released;   // the view that goes
        bool byValue;     // view 0's value target releases it, else view 0's reset controller
        bool fromOutside; // view 0's value is set to 0 from outside, else view 1's header is clicked
    };
    // In the first case the click on view 1 closes view 0, whose value target then releases view 2
    // before its turn in the group has come. In the second, view 0 goes while its own collapse is
    // still running. In the third there is no click: view 0 goes during the delivery of its
    // value's change.
    const Case cases[] = {
        {"a collapsing member's value target releases a later member", 2, true, false},
        {"a collapsing member's controller releases that member", 0, false, false},
        {"a closing value's controller releases its view", 0, false, true},
    };
    GuardedFaultCount faults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
        value->setImmediateSignal(true);
        auto target = cmNew<viewtest::ReleasingTarget>();
        ReleasingHandler handler;
        build(true, {value.get()});
        // Opens views 0 and 2 and leaves 1 closed, so that the click on view 1 has members to
        // close on both sides of it.
        for (size_t i = 0; i < views.size(); ++i)
            views[i]->setExpanded(i != 1);
        bool gone = false;
        auto watch = cmNew<viewtest::DestroyedWatch>(&gone);
        views[size_t(c.released)]->addDependent(watch);
        // The victim is named only now: opening view 0 above has already changed its value, and a
        // target set before that would have released the view too early.
        if (c.byValue) {
            value->setTarget(target, 1, false);
            target->victim = views[size_t(c.released)];
        } else {
            // The view already has its content, so the template builds nothing here. It only makes
            // the handler the one that hears "Reset State" when view 0 closes.
            views[0]->setTemplate("T", &handler);
            handler.victim = views[size_t(c.released)];
        }

        if (c.fromOutside) {
            value->setIntValue(0);
            // The change of the value reaches view 0 in this call, so the view is closed and
            // released from inside the dependency manager's own round.
            FDependencies::instance()->deliverDeferred();
        } else {
            EXPECT_TRUE(click(views[1], UPoint(50, 10)));
            EXPECT_TRUE(views[1]->isExpanded());
        }

        EXPECT_TRUE(target->victim == nullptr && handler.victim == nullptr) << "the release came";
        // Checked after the whole change, because the view may be kept alive until the change is
        // over; a reference that is never given back would fail here.
        EXPECT_TRUE(gone) << "the released view is gone once the change is over";
        EXPECT_EQ(0, guardedFaults()) << "no fault was caught on the way";
        guardedFaults() = 0;
        value->setTarget(nullptr, 0, false);
        window->removeAllViews();
    }
}

TEST_F(UExpandGroupTest, WithoutTitleExpandTheHeaderTakesNoClick)
{
    auto* view = place(new UExpandView(URect(0, 0, 100, 20), 0, nullptr, nullptr));
    view->setContentView(new UView(URect(0, 0, 100, 30)));
    // The view has content and could open, so the missing kTitleExpand is the only reason for the
    // click not being taken.
    EXPECT_FALSE(click(view, UPoint(10, 10)));
    EXPECT_FALSE(view->isExpanded());
}

TEST(UExpansionBoxTest, TheBoxIsANineSquareCentredWithAMiddle)
{
    struct Case
    {
        URect frame;
        URect box;
    };
    // The margin is half of what is left over 9, cut to a whole number: (21 - 9) / 2 = 6 and (15 -
    // 9) / 2 = 3, while a side of 10 leaves 0. The last case shows that the result is in the
    // view's own coordinates: its corner of 5 is (20 - 9) / 2, not the frame's corner.
    const Case cases[] = {
        {URect(0, 0, 9, 9), URect(0, 0, 9, 9)},
        {URect(0, 0, 10, 10), URect(0, 0, 9, 9)},
        {URect(0, 0, 21, 15), URect(6, 3, 15, 12)},
        {URect(5, 5, 25, 25), URect(5, 5, 14, 14)},
    };
    for (const Case& c : cases) {
        auto box = CmRef<UExpansionBox>::adopt(new UExpansionBox(c.frame, nullptr, UExpansionBox::kFramed, 0));
        URect r;
        EXPECT_EQ(c.box, box->getBoxRect(r)) << c.frame.getWidth() << "x" << c.frame.getHeight();
        // The rectangle passed in is filled as well as returned. An odd width has one middle
        // pixel, on which the sign can be centred.
        EXPECT_EQ(1, r.getWidth() % 2);
    }
}

TEST(UExpansionBoxTest, SkinBoxStyleWords)
{
    struct Case
    {
        const char* text;
        int32 style;
    };
    // The style is a sum of bits: "plus" adds 16 and "minus" adds 8 to the usual 1, while
    // "transparent" puts 4 in place of the 1, so "transparent minus" is 4 + 8 = 12. When both
    // signs are named, plus wins.
    const Case cases[] = {
        {"", 1}, {nullptr, 1}, {"transparent", 4}, {"plus", 17}, {"minus", 9},
        {"transparent minus", 12}, {"plus minus", 17},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.style, UExpansionBox::parseBoxStyle(c.text)) << (c.text ? c.text : "null");
}

TEST(UExpansionBoxTest, TheSignFollowsTheValueUnlessFixedAndAClickToggles)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    auto box = CmRef<UExpansionBox>::adopt(new UExpansionBox(URect(0, 0, 9, 9), value, UExpansionBox::kFramed, 0x100));
    EXPECT_TRUE(box->showsPlus());
    EXPECT_EQ(USwitchBase::kToggle, box->getMode());
    value->setValue(1);
    // No update is delivered in between: the sign is worked out from the value at the moment it is
    // asked for.
    EXPECT_FALSE(box->showsPlus());

    auto plus = CmRef<UExpansionBox>::adopt(new UExpansionBox(URect(0, 0, 9, 9), value, UExpansionBox::kAlwaysPlus, 0x100));
    // The value is 1 here, for which the box above shows a minus. A box with a fixed sign does not
    // follow it, and its mode is kButton where the other has kToggle.
    EXPECT_TRUE(plus->showsPlus());
    EXPECT_EQ(USwitchBase::kButton, plus->getMode());
    auto minus = CmRef<UExpansionBox>::adopt(new UExpansionBox(URect(0, 0, 9, 9), value, UExpansionBox::kAlwaysMinus, 0));
    value->setValue(0);
    EXPECT_FALSE(minus->showsPlus());
}

TEST(UExpansionBoxTest, AFramedBoxDrawsItsFrameAndSignInItsColours)
{
    auto value = CmRef<UIntValue>::adopt(new UIntValue(0, 1));
    drawtest::Canvas canvas(20, 20);
    auto box = CmRef<UExpansionBox>::adopt(new UExpansionBox(URect(0, 0, 20, 20), value, UExpansionBox::kFramed, 0));
    box->setBackColor(UColor(uint32(0x00FF00)));
    box->setPenColor(UColor(uint32(0x0000FF)));
    box->setDrawDevice(canvas.device.get());
    URect r;
    box->getBoxRect(r);
    // The pixels below are chosen for this square: its middle is at 9 on both axes, so (7, 9) lies
    // on the bar and (9, 7) on the upright. With another square they would check the wrong places,
    // so the test stops here.
    ASSERT_EQ(URect(5, 5, 14, 14), r);
    box->draw(r);
    EXPECT_EQ(0x0000FFu, canvas.pixel(5, 5));       // frame
    EXPECT_EQ(0x0000FFu, canvas.pixel(13, 13));
    EXPECT_EQ(0x00FF00u, canvas.pixel(6, 6));       // back
    EXPECT_EQ(0xFFFFFFu, canvas.pixel(4, 4));       // outside
    EXPECT_EQ(0x0000FFu, canvas.pixel(7, 9));       // the bar of the sign
    EXPECT_EQ(0x0000FFu, canvas.pixel(9, 7));       // the upright of the plus
    value->setValue(1);
    // Wipes the first picture, so that the missing upright has to come from the second drawing and
    // not from what the plus left behind.
    canvas.clear(drawtest::kWhite);
    box->draw(r);
    EXPECT_EQ(0x0000FFu, canvas.pixel(7, 9));
    EXPECT_EQ(0x00FF00u, canvas.pixel(9, 7));       // minus: no upright
    box->setDrawDevice(nullptr);
}

} // namespace
