// The view tree: ownership of children, coordinates through nested frames, the attach rule of resizing,
// hit testing back to front, searches and the shifting insert and remove.
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "core/FDependencies.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A view that counts its destructions and logs what reaches it.
class CountingView : public UView
{
    CM_CLASS_UNREGISTERED(CountingView, UView)
public:
    CountingView(const char* name, const URect& frame, std::vector<std::string>* log = nullptr)
        : UView(frame, name), log(log)
    {
        // The copy constructor counts too, so the decrement in the destructor stays balanced for
        // views made either way.
        ++alive;
    }
    // Shares the original's log but not its switches: takes and smallHit are not in the
    // initializer list, so a copy starts with their defaults, true and false.
    CountingView(const CountingView& other) : UView(other), log(other.log) { ++alive; }
    ~CountingView() { --alive; }

    bool onMouseDown(const UPoint& where) override
    {
        note("down", where);
        return takes;
    }
    bool onMouseDownInFrame(const UPoint& where) override
    {
        note("frame", where);
        return takes;
    }
    bool sizeChanged(const URect& oldSize) override
    {
        // Logs the old size, while "moved" below logs the new corner. For a child moved from
        // (10,10) to (0,10) at 20 x 20 the entries read "size(20,20)" and "moved(0,10)".
        note("size", UPoint(oldSize.getWidth(), oldSize.getHeight()));
        return UView::sizeChanged(oldSize);
    }
    bool positionChanged() override
    {
        note("moved", UPoint(frame.left, frame.top));
        return UView::positionChanged();
    }
    // With smallHit the hit area is the strip left of h = 5, whatever v is, so a point can lie
    // inside the frame and still miss the view.
    bool hitTest(const UPoint& where) const override { return !smallHit ? UView::hitTest(where) : where.h < 5; }
    void note(const char* what, const UPoint& p)
    {
        // Without a log the view stays silent, so tests that only count or place views can leave
        // it out.
        if (log)
            log->push_back(std::string(getTitle().text()) + "." + what + "(" + std::to_string(p.h) + "," +
                           std::to_string(p.v) + ")");
    }

    // Shared by all tests in this file: an absolute count such as 4 holds only if earlier tests
    // have destroyed their views.
    static int alive;
    std::vector<std::string>* log;
    // The answer of both press handlers. False declines the press, which lets it go on to the view
    // behind.
    bool takes = true;
    bool smallHit = false;
};
int CountingView::alive = 0;

// A shown window without native window: the root of the trees below.
UWindow* newRoot(int32 width = 400, int32 height = 300)
{
    // The new window is handed out with its creation reference, which the caller has to adopt. It
    // is shown before any child is added, so the children join a visible tree.
    UWindow* root = new UWindow(URect(0, 0, width, height), 0, "root");
    root->show();
    return root;
}

// The parent takes over the creation reference, so the returned pointer is only borrowed: it stays
// valid as long as the parent keeps the child or the caller takes it out with removeView.
CountingView* add(UView* parent, const char* name, const URect& frame, std::vector<std::string>* log = nullptr)
{
    CountingView* view = new CountingView(name, frame, log);
    parent->addView(view);
    return view;
}

// Joins the titles in array order, which lets one string check both content and order. The cast is
// unchecked, so the array may hold nothing but views.
std::string names(const CmArray& views)
{
    std::string out;
    for (int32 i = 0; i < views.getCount(); ++i)
        out += std::string(out.empty() ? "" : ",") + static_cast<UView*>(views.at(i))->getTitle().text();
    return out;
}

} // namespace

TEST(UViewTree, ParentOwnsItsChildrenOnce)
{
    {
        // The inner scope releases the root before the last count is taken, which shows that the
        // remaining child goes with its parent.
        auto root = CmRef<UWindow>::adopt(newRoot());
        CountingView* a = add(root.get(), "a", URect(0, 0, 10, 10));
        CountingView* b = add(a, "b", URect(0, 0, 5, 5));
        add(b, "c", URect(0, 0, 2, 2));
        add(root.get(), "d", URect(10, 0, 20, 10));
        EXPECT_EQ(CountingView::alive, 4);
        // Still one reference after addView: the parent took over the one from creation instead of
        // adding its own.
        EXPECT_EQ(a->getRefCount(), 1);

        // removeView hands the reference back; the caller releases it.
        EXPECT_TRUE(root->removeView(a));
        EXPECT_EQ(a->getParent(), nullptr);
        // Taking a out destroys nothing: b and c stay below it, and d stays in the root.
        EXPECT_EQ(CountingView::alive, 4);
        EXPECT_FALSE(root->removeView(a)); // no longer a child
        // The last reference to a goes, and a takes b and c with it: 4 - 3 leaves d.
        a->decRef();
        EXPECT_EQ(CountingView::alive, 1);
        EXPECT_FALSE(root->insertView(nullptr, 0));
    }
    EXPECT_EQ(CountingView::alive, 0);

    // Lives on the stack, so it must not be adopted or released. It has had no child, and each
    // call has to cope with that.
    UView empty(URect(0, 0, 5, 5));
    empty.removeAllViews();
    EXPECT_FALSE(empty.removeView(&empty));
    // False here, but true further down for a stranger passed to a parent that has children: the
    // result does not tell whether the view is a child.
    EXPECT_FALSE(empty.bringToFront(&empty));
    EXPECT_EQ(empty.indexOfView(nullptr), -1);
    EXPECT_EQ(empty.newChildIterator(), nullptr);
}

TEST(UViewTree, OrderInsertAndFront)
{
    auto root = CmRef<UWindow>::adopt(newRoot());
    CountingView* a = add(root.get(), "a", URect(0, 0, 50, 50));
    CountingView* b = add(root.get(), "b", URect(0, 0, 50, 50));
    CountingView* c = new CountingView("c", URect(0, 0, 50, 50));
    // Index 0 is the back. The list is now c, a, b, and since the three frames are equal, the
    // order alone decides which view a point finds.
    root->insertView(c, 0);
    EXPECT_EQ(root->indexOfView(c), 0);
    EXPECT_EQ(root->getChildAfter(c), a);
    EXPECT_EQ(root->getChildBefore(a), c);
    EXPECT_EQ(root->getChildBefore(c), nullptr);
    // The last child lies in front, so b wins over a and c.
    EXPECT_EQ(root->findViewAt(UPoint(5, 5), false), b);
    EXPECT_TRUE(root->bringToFront(c));
    EXPECT_EQ(root->getLastChild(), c);
    EXPECT_EQ(root->findViewAt(UPoint(5, 5), false), c);
    EXPECT_TRUE(root->sendToBack(c));
    EXPECT_EQ(root->getFirstChild(), c);
    UView stranger;
    EXPECT_TRUE(root->bringToFront(&stranger)); // not a child: the list stays
    EXPECT_EQ(root->countChildren(), 3);
    // No child reaches h = 300, so the search answers with the view it was asked on.
    EXPECT_EQ(root->findViewAt(UPoint(300, 5), true), root.get());
}

TEST(UViewTree, CoordinatesThroughNestedFrames)
{
    auto root = CmRef<UWindow>::adopt(newRoot());
    CountingView* outer = add(root.get(), "outer", URect(10, 20, 210, 220));
    CountingView* inner = add(outer, "inner", URect(5, 7, 105, 107));
    // Counts the steps up to the root: outer is at 1, inner at 2.
    EXPECT_EQ(inner->getDepth(), 2);
    EXPECT_TRUE(inner->hasAncestor(root.get()));
    // A view is neither its own ancestor nor contained in itself.
    EXPECT_FALSE(inner->hasAncestor(inner));
    EXPECT_TRUE(root->containsView(inner));
    EXPECT_FALSE(outer->containsView(outer));

    UPoint p(1, 2);
    // The offsets of both frames add up: 10 + 5 + 1 = 16 and 20 + 7 + 2 = 29. The conversions
    // change p in place, so each following line starts from the previous result and the pairs have
    // to stay together: the next call turns (16,29) back into (1,2).
    EXPECT_EQ(inner->localToWindow(p), UPoint(16, 29));
    EXPECT_EQ(inner->windowToLocal(p), UPoint(1, 2));
    EXPECT_EQ(inner->localToParent(p), UPoint(6, 9));
    EXPECT_EQ(inner->parentToLocal(p), UPoint(1, 2));
    // Frame and local coordinates give the same numbers here because the content of inner starts
    // at the corner of its frame. A view with a border would tell them apart.
    EXPECT_EQ(inner->frameToParent(p), UPoint(6, 9));
    EXPECT_EQ(inner->parentToFrame(p), UPoint(1, 2));
    EXPECT_EQ(inner->frameToWindow(p), UPoint(16, 29));
    EXPECT_EQ(inner->windowToFrame(p), UPoint(1, 2));
    // Without native window the screen is the window.
    EXPECT_EQ(inner->localToScreen(p), UPoint(16, 29));
    EXPECT_EQ(inner->screenToLocal(p), UPoint(1, 2));

    // Half of inner hangs out of outer: the visible part is clipped, in inner's local coordinates.
    inner->setFrame(URect(150, 150, 250, 250));
    URect visible;
    EXPECT_TRUE(inner->getVisibleRect(visible));
    EXPECT_EQ(visible, URect(0, 0, 50, 50));
    // Starts at 300 in a parent 200 wide: nothing is left to see, and the result says so.
    inner->setFrame(URect(300, 0, 310, 10));
    EXPECT_FALSE(inner->getVisibleRect(visible));

    // A tree that does not end at a window.
    UView loose(URect(0, 0, 10, 10));
    EXPECT_FALSE(loose.isVisible());
    EXPECT_EQ(loose.getWindow(), nullptr);
    EXPECT_FALSE(loose.isAttached());
}

TEST(UViewTree, AttachedChildrenFollowTheSize)
{
    // Each axis follows its own flags. The far side alone moves the child at constant size: right
    // gives 10 + 20 = 30 to 50. Both sides stretch it: 10 to 50. The near side alone, or no flag
    // on that axis, leaves it where it was.
    struct Case
    {
        int32 attach;
        URect after;
    };
    // The parent grows from 100 x 100 by (+20, -10).
    const Case cases[] = {
        {UView::kAttachLeft, URect(10, 10, 30, 30)},
        {UView::kAttachRight, URect(30, 10, 50, 30)},
        {UView::kAttachLeft | UView::kAttachRight, URect(10, 10, 50, 30)},
        {UView::kAttachBottom, URect(10, 0, 30, 20)},
        {UView::kAttachTop | UView::kAttachBottom, URect(10, 10, 30, 20)},
        {UView::kAttachAll, URect(10, 10, 50, 20)},
    };
    for (const Case& c : cases) {
        // A fresh tree for each case, since the resize changes the frames the next case would
        // start from.
        auto root = CmRef<UWindow>::adopt(newRoot());
        CountingView* parent = add(root.get(), "p", URect(0, 0, 100, 100));
        CountingView* child = add(parent, "c", URect(10, 10, 30, 30));
        child->setAttach(c.attach);
        EXPECT_EQ(child->getAttach(), c.attach);
        parent->setFrame(URect(0, 0, 120, 90));
        EXPECT_EQ(child->getFrame(), c.after) << c.attach;
    }

    std::vector<std::string> log;
    auto root = CmRef<UWindow>::adopt(newRoot());
    CountingView* parent = add(root.get(), "p", URect(0, 0, 100, 100), &log);
    CountingView* child = add(parent, "c", URect(10, 10, 30, 30), &log);
    CountingView* notified = add(parent, "n", URect(40, 10, 60, 30), &log);
    child->setAttach(UView::kAttachRight);
    // This child does not follow the size. It hears of the parent's resizing only because it asked
    // to.
    notified->setResizeNotify(true);

    parent->setFrame(URect(0, 0, 100, 100)); // the same frame: nothing
    EXPECT_TRUE(log.empty());
    parent->setFrame(URect(0, 0, 90, 100)); // shrinking by 10 moves the right-attached child 10 left
    // The parent hears first, then its children in list order. The size entry of c carries 20 x
    // 20, which is also its new size: the notice comes although it only moved. The notified child
    // stays in place, so it gets no "moved".
    EXPECT_EQ(log, (std::vector<std::string>{"p.size(100,100)", "c.size(20,20)", "c.moved(0,10)", "n.size(20,20)"}));
    log.clear();
    parent->setFrame(URect(5, 5, 95, 105)); // a pure move: size and position notices
    // The size did not change, so c has nothing to follow and gets no size notice, while n gets
    // one for any frame change seen here. The position notices then run from the parent down, with
    // the children's own corners unchanged.
    EXPECT_EQ(log, (std::vector<std::string>{"p.size(90,100)", "n.size(20,20)", "p.moved(5,5)", "c.moved(0,10)",
                                             "n.moved(40,10)"}));
    log.clear();
    parent->setLayoutSuspended(true);
    // The parent grows by 105, which would put c at 105 to 125. While the layout is suspended c
    // stays at 0 to 20, and n is not told either. The corner stays at (5,5), so there is no
    // "moved" entry.
    parent->setFrame(URect(5, 5, 200, 105));
    EXPECT_EQ(child->getFrame(), URect(0, 10, 20, 30));
    EXPECT_EQ(log, (std::vector<std::string>{"p.size(90,100)"}));
}

// Records the rectangles it is asked to invalidate.
class InvalidationRecorder : public CountingView
{
    CM_CLASS_UNREGISTERED(InvalidationRecorder, CountingView)
public:
    InvalidationRecorder(const char* name, const URect& frame) : CountingView(name, frame) {}
    bool invalidateRect(const URect& rect) override
    {
        // Noted before the base class handles it, so the list keeps the order of the requests.
        invalidated.push_back(rect);
        return CountingView::invalidateRect(rect);
    }
    std::vector<URect> invalidated;
};

TEST(UViewTree, AFrameChangeWithRedrawIsDrawnAnewAtTheOldAndTheNewPlace)
{
    struct Case
    {
        const char* what;
        URect to;
        bool redraw;
    };
    const URect from(10, 10, 60, 40);
    const Case cases[] = {
        {"a move", URect(30, 20, 80, 50), true},
        {"a wider frame", URect(10, 10, 90, 40), true},
        {"a smaller frame", URect(10, 10, 40, 30), true},
        {"moved and resized", URect(0, 50, 20, 60), true},
        {"without redraw", URect(30, 20, 80, 50), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = CmRef<UWindow>::adopt(newRoot());
        InvalidationRecorder* parent = new InvalidationRecorder("p", URect(0, 0, 200, 200));
        root->addView(parent);
        CountingView* child = add(parent, "c", from);
        // Drops whatever building the tree has recorded, so that only the frame change counts.
        parent->invalidated.clear();
        child->setFrame(c.to, c.redraw);
        // The old place first, then the new one, as two separate rectangles. They are not merged
        // even where one contains the other, as with the wider and the smaller frame.
        const std::vector<URect> expected =
            c.redraw ? std::vector<URect>{from, c.to} : std::vector<URect>{};
        EXPECT_EQ(expected, parent->invalidated);
    }

    // Children that follow their parent's size are drawn anew at both places too.
    auto root = CmRef<UWindow>::adopt(newRoot());
    InvalidationRecorder* parent = new InvalidationRecorder("p", URect(0, 0, 100, 100));
    root->addView(parent);
    CountingView* moving = add(parent, "m", URect(70, 70, 90, 90));
    moving->setAttach(UView::kAttachRight | UView::kAttachBottom);
    CountingView* hidden = add(parent, "h", URect(0, 0, 10, 10));
    // Attached on all sides, it would have to be drawn anew if it were visible. Its absence from
    // the list therefore comes from being hidden.
    hidden->setAttach(UView::kAttachAll);
    hidden->hide();
    parent->invalidated.clear();
    // Without redraw for the parent itself, the recorded rectangles are those of its child. The
    // growth of 20 and 10 takes its corner from (70,70) to (90,80).
    parent->setFrame(URect(0, 0, 120, 110), false);
    EXPECT_EQ((std::vector<URect>{URect(70, 70, 90, 90), URect(90, 80, 110, 100)}), parent->invalidated)
        << "a hidden child is not drawn";
}

TEST(UViewTree, SizeToFit)
{
    auto root = CmRef<UWindow>::adopt(newRoot());
    CountingView* box = add(root.get(), "box", URect(10, 10, 110, 110));
    add(box, "a", URect(0, 0, 30, 40));
    CountingView* b = add(box, "b", URect(20, 30, 60, 70));
    b->hide(); // hidden children count too
    // A negative margin leaves that axis alone. The lowest child ends at 70, so the height is 70 +
    // 10 = 80 and the bottom 10 + 80 = 90.
    box->sizeToFit(-1, 10);
    EXPECT_EQ(box->getFrame(), URect(10, 10, 110, 90));
    // Now the width: the rightmost child ends at 60, 60 + 5 = 65, and the right side lands at 10 +
    // 65 = 75.
    box->sizeToFit(5, -1);
    EXPECT_EQ(box->getFrame(), URect(10, 10, 75, 90));
}

TEST(UViewTree, PressesGoBackToFront)
{
    std::vector<std::string> log;
    auto root = CmRef<UWindow>::adopt(newRoot());
    CountingView* under = add(root.get(), "under", URect(0, 0, 50, 50), &log);
    CountingView* over = add(root.get(), "over", URect(10, 10, 60, 60), &log);
    over->takes = false;
    EXPECT_TRUE(root->onMouseDown(UPoint(20, 20)));
    // The front view is asked first, with the point in its own coordinates (20 - 10 = 10). It
    // declines, so the view behind it gets the press.
    EXPECT_EQ(log, (std::vector<std::string>{"over.down(10,10)", "under.down(20,20)"}));

    log.clear();
    over->takes = true;
    over->smallHit = true; // inside the frame, outside the hit area: frame coordinates
    EXPECT_TRUE(root->onMouseDown(UPoint(20, 20)));
    // h = 10 misses the 5-pixel strip, so the press arrives through onMouseDownInFrame. It is
    // taken there and does not reach the view behind.
    EXPECT_EQ(log, (std::vector<std::string>{"over.frame(10,10)"}));

    log.clear();
    // A disabled parent refuses before it asks its children: the log is still empty at the end.
    root->setEnabled(false);
    EXPECT_FALSE(root->onMouseDown(UPoint(20, 20)));
    EXPECT_FALSE(root->onMouseUp(UPoint(20, 20)));
    EXPECT_FALSE(root->activate(true));
    root->setEnabled(true);
    // One child disabled, the other hidden: neither is asked, and the press finds no taker.
    under->setEnabled(false);
    over->hide();
    EXPECT_FALSE(root->onMouseDown(UPoint(20, 20)));
    EXPECT_TRUE(log.empty());
}

namespace {

// A view whose press takes every sibling below it out of the parent and releases them, then declines.
class SiblingClearingView : public CountingView
{
    CM_CLASS_UNREGISTERED(SiblingClearingView, CountingView)
public:
    using CountingView::CountingView;
    bool onMouseDown(const UPoint& where) override
    {
        note("down", where);
        UView* parent = getParent();
        // Removing index 0 moves the next sibling there, so the loop ends once this view is first.
        // It needs this view to be a child of that parent, otherwise the end condition is never
        // met.
        while (parent->getChild(0) != this) {
            UView* sibling = parent->getChild(0);
            parent->removeView(sibling);
            // removeView handed the reference over, so this destroys the sibling while the parent
            // is still passing the press along.
            sibling->release();
        }
        // Declining makes the parent go on to the views behind, which are the ones just destroyed.
        // It must not call them.
        return false;
    }
};

} // namespace

TEST(UViewTree, APressWhoseHandlerRemovesSiblingsGoesOnWithTheChildrenLeft)
{
    std::vector<std::string> log;
    auto root = CmRef<UWindow>::adopt(newRoot());
    // Compared against the count at this point, so the check does not depend on other views being
    // gone.
    const int before = CountingView::alive;
    add(root.get(), "a", URect(0, 0, 50, 50), &log);
    add(root.get(), "b", URect(0, 0, 50, 50), &log);
    auto* top = new SiblingClearingView("top", URect(0, 0, 50, 50), &log);
    root->addView(top);
    EXPECT_FALSE(root->onMouseDown(UPoint(20, 20)));
    EXPECT_EQ(log, (std::vector<std::string>{"top.down(20,20)"}));
    EXPECT_EQ(before + 1, CountingView::alive);
    EXPECT_EQ(1, root->countChildren());
}

TEST(UViewTree, SearchesWalkTheTree)
{
    auto root = CmRef<UWindow>::adopt(newRoot());
    CountingView* a = add(root.get(), "a", URect(0, 0, 50, 50));
    CountingView* a1 = add(a, "a1", URect(0, 0, 10, 10));
    CountingView* a2 = add(a, "a2", URect(10, 0, 20, 10));
    CountingView* b = add(root.get(), "b", URect(50, 0, 100, 50));
    CountingView* b1 = add(b, "b1", URect(0, 0, 10, 10));
    UView* plain = new UView(URect(0, 0, 5, 5), "plain");
    b->addView(plain);

    CmArray found;
    // The flag chooses between the whole subtree and the direct children. Here a view comes before
    // its children, and "plain" is left out because it is no CountingView.
    root->collectViews("CountingView", &found, true);
    EXPECT_EQ(names(found), "a,a1,a2,b,b1");
    found.removeAll();
    root->collectViews("CountingView", &found, false);
    EXPECT_EQ(names(found), "a,b");
    // The search takes a predicate and an integer argument, so the pointer travels as intptr_t. b1
    // is a grandchild of the root and is found only by the deep search.
    EXPECT_EQ(root->findDescendantView(&UView::isIdentical, reinterpret_cast<intptr_t>(b1), true), b1);
    EXPECT_EQ(root->findDescendantView(&UView::isIdentical, reinterpret_cast<intptr_t>(b1), false), nullptr);

    // Depth first, each subtree before its view.
    auto all = &UView::matchesClass;
    // Base classes match too, so this name fits every view in the tree, and the order of the walk
    // alone decides the results.
    intptr_t view = reinterpret_cast<intptr_t>("UView");
    EXPECT_EQ(root->findFirstDeep(all, view), a1);
    EXPECT_EQ(root->findLastDeep(all, view), plain);
    std::string forward, backward;
    // Each result is the starting point of the next step, until null ends the walk. The root
    // itself is not visited.
    for (UView* v = root->findFirstDeep(all, view); v; v = root->findNext(all, view, v))
        forward += std::string(v->getTitle().text()) + " ";
    for (UView* v = root->findLastDeep(all, view); v; v = root->findPrevious(all, view, v))
        backward += std::string(v->getTitle().text()) + " ";
    EXPECT_EQ(forward, "a1 a2 a b1 plain b ");
    // Not the forward order reversed: siblings run from last to first, but a subtree still comes
    // before its view.
    EXPECT_EQ(backward, "plain b1 b a2 a1 a ");
    EXPECT_EQ(root->findFirstChild(all, view), a);
    EXPECT_EQ(root->findLastChild(all, view), b);
    EXPECT_EQ(a->findChildAfter(all, view, a1), a2);
    EXPECT_EQ(a->findChildBefore(all, view, a1), nullptr);
    // A view without children finds nothing, since the view asked is no candidate itself.
    EXPECT_EQ(a1->findFirstDeep(all, view), nullptr);

    found.removeAll();
    root->collectViewsAt(UPoint(53, 3), &found, true);
    // From the root down and back to front: (53,3) is (3,3) inside b, where both b1 and plain lie.
    // findViewAt answers with the last of these, the one in front.
    EXPECT_EQ(names(found), "root,b,b1,plain");
    EXPECT_EQ(root->findViewAt(UPoint(53, 3), true), plain);
    // The search starts at the parent, so the window does not find itself.
    EXPECT_EQ(root->findAncestorOfClass("UWindow"), nullptr);
    EXPECT_EQ(b1->findAncestorOfClass("UWindow"), root.get());
    (void)a2;
}

TEST(UViewTree, ShiftingInsertAndRemove)
{
    auto build = [](UWindow* root, int32 editorAttach) {
        CountingView* editor = add(root, "editor", URect(0, 0, 200, 100));
        // The attach flags decide how the editor makes room: attached at top and bottom it
        // shrinks, attached at the top only it moves.
        editor->setAttach(editorAttach);
        add(root, "below", URect(0, 100, 200, 150));
        return editor;
    };
    {
        auto root = CmRef<UWindow>::adopt(newRoot());
        CountingView* editor = build(root.get(), UView::kAttachTop | UView::kAttachBottom);
        UView* below = root->getLastChild();
        CountingView* bar = new CountingView("bar", URect(0, 0, 200, 20));
        EXPECT_TRUE(root->insertViewShifting(bar, 0, UView::kShiftVertical | UView::kShiftForward));
        EXPECT_EQ(editor->getFrame(), URect(0, 20, 200, 100)); // gives up the room
        EXPECT_EQ(below->getFrame(), URect(0, 100, 200, 150)); // beyond the stretching editor
        EXPECT_TRUE(root->removeViewShifting(bar, 0, UView::kShiftVertical | UView::kShiftForward));
        EXPECT_EQ(editor->getFrame(), URect(0, 0, 200, 100));
        // removeViewShifting returns the reference like removeView, so the test has to release the
        // bar.
        bar->decRef();
    }
    {
        auto root = CmRef<UWindow>::adopt(newRoot());
        CountingView* editor = build(root.get(), UView::kAttachTop);
        UView* below = root->getLastChild();
        CountingView* bar = new CountingView("bar", URect(0, 0, 200, 20));
        EXPECT_TRUE(root->insertViewShifting(bar, 4, UView::kShiftVertical | UView::kShiftForward));
        // The bar's 20 and the gap of 4 make 24. The editor keeps its height of 100, so the view
        // below it has to move by 24 as well.
        EXPECT_EQ(editor->getFrame(), URect(0, 24, 200, 124)); // moved by the bar and the gap
        EXPECT_EQ(below->getFrame(), URect(0, 124, 200, 174));
        // Placed at the top of the window, but still added at the end of the child list.
        EXPECT_EQ(root->getLastChild(), bar);
        // The gap closes too, although 0 is passed here: both views go back by the full 24.
        EXPECT_TRUE(root->removeViewShifting(bar, 0, UView::kShiftVertical | UView::kShiftForward));
        EXPECT_EQ(editor->getFrame(), URect(0, 0, 200, 100));
        EXPECT_EQ(below->getFrame(), URect(0, 100, 200, 150));
        bar->decRef();
    }
    {
        // Touching nothing: a plain addView.
        auto root = CmRef<UWindow>::adopt(newRoot());
        CountingView* editor = build(root.get(), UView::kAttachTop);
        CountingView* distant = new CountingView("distant", URect(300, 200, 350, 220));
        EXPECT_TRUE(root->insertViewShifting(distant, 0, UView::kShiftVertical | UView::kShiftForward));
        EXPECT_EQ(editor->getFrame(), URect(0, 0, 200, 100));
        EXPECT_EQ(root->getLastChild(), distant);
    }
}

TEST(UViewTree, FocusCandidatesInTabOrder)
{
    auto root = CmRef<UWindow>::adopt(newRoot());
    root->show();
    CountingView* box = add(root.get(), "box", URect(0, 0, 100, 100));
    CountingView* inner = add(box, "inner", URect(0, 0, 10, 10));
    // Lies outside the 100 x 100 box, so it is clipped away completely and cannot take the focus,
    // although it is focusable and enabled.
    CountingView* off = add(box, "off", URect(200, 200, 210, 210)); // no visible area
    CountingView* disabled = add(root.get(), "disabled", URect(100, 0, 110, 10));
    CountingView* last = add(root.get(), "last", URect(120, 0, 130, 10));
    for (UView* v : {static_cast<UView*>(box), static_cast<UView*>(inner), static_cast<UView*>(off),
                     static_cast<UView*>(disabled), static_cast<UView*>(last)})
        v->setFocusable(true);
    disabled->setEnabled(false);
    EXPECT_FALSE(off->canTakeFocus());
    EXPECT_TRUE(disabled->isFocusable() && !disabled->acceptsFocus());

    // A container's subtree comes before the container itself.
    EXPECT_EQ(root->getFirstFocusCandidate(), inner);
    EXPECT_EQ(root->findNext(&UView::canTakeFocus, 0, inner), box);
    EXPECT_EQ(root->findNext(&UView::canTakeFocus, 0, box), last);
    // The walk does not wrap around: after the last candidate comes null.
    EXPECT_EQ(root->findNext(&UView::canTakeFocus, 0, last), nullptr);
    EXPECT_EQ(root->getLastFocusCandidate(), last);
    // Backwards, too, the subtree comes before its container, so last leads to inner and only then
    // to box. The disabled and the clipped view are passed over.
    EXPECT_EQ(root->findPrevious(&UView::canTakeFocus, 0, last), inner);
    EXPECT_EQ(root->findPrevious(&UView::canTakeFocus, 0, inner), box);
}

TEST(UViewTree, ADestroyedViewKeepsNoDependantThatDidNotLeave)
{
    UView* view = new UView(URect(0, 0, 10, 10));
    // Kept only as a key for the lookup after the release and not dereferenced. An entry left
    // behind could be taken for one of a later object at the same address.
    CmObject* formerAddress = view;
    CmObject stays;
    view->addDependent(&stays);
    view->release();
    EXPECT_FALSE(FDependencies::instance()->hasDependents(formerAddress));
}

namespace viewdrawtest {

// A view with a 5-pixel border around its content that records how the tree draws it.
class RecordingView : public UView
{
    CM_CLASS_UNREGISTERED (RecordingView, UView)
public:
    // The base constructor cannot reach this class's override, so the content area is set here,
    // once the frame is known.
    explicit RecordingView(const URect& frame) : UView(frame) { syncSize(); }
    void syncSize() override
    {
        // For a 50 x 50 frame the content is (5,5,45,45), so 40 x 40.
        size.set(5, 5, frame.getWidth() - 5, frame.getHeight() - 5);
    }
    bool drawBackground(const URect& area) override
    {
        calls.push_back("background");
        backgroundArea = area;
        return true;
    }
    void draw(const URect& area) override
    {
        calls.push_back("draw");
        drawArea = area;
    }
    void drawFocus(bool on) override { calls.push_back(on ? "focus on" : "focus off"); }

    std::vector<std::string> calls;
    URect backgroundArea;
    URect drawArea;
};

} // namespace viewdrawtest

TEST(UViewTree, ChildrenDrawTheirBackgroundInFrameCoordinatesThenTheirContentThenTheirFocus)
{
    using viewdrawtest::RecordingView;
    auto root = CmRef<UView>::adopt(new UView(URect(0, 0, 200, 200)));
    auto* plain = new RecordingView(URect(10, 10, 60, 60));
    auto* focusable = new RecordingView(URect(100, 100, 150, 150));
    auto* hidden = new RecordingView(URect(10, 100, 60, 150));
    focusable->setFocusable(true);
    // Its frame overlaps the first update, so its silence comes from being hidden and not from
    // lying outside.
    hidden->hide();
    root->addView(plain);
    root->addView(focusable);
    root->addView(hidden);

    // The update touches the plain view's border only and half of the focusable view.
    root->draw(URect(0, 0, 125, 125));
    EXPECT_EQ((std::vector<std::string>{"background", "draw"}), plain->calls);
    // The update covers this view completely. The background gets the whole frame from its corner,
    // while the content gets its own 40 x 40, counted from inside the border.
    EXPECT_EQ(URect(0, 0, 50, 50), plain->backgroundArea);
    EXPECT_EQ(URect(0, 0, 40, 40), plain->drawArea);
    // Only a focusable view gets the focus call, after its content. It is "off" because the view
    // does not have the focus.
    EXPECT_EQ((std::vector<std::string>{"background", "draw", "focus off"}), focusable->calls);
    EXPECT_EQ(URect(0, 0, 25, 25), focusable->backgroundArea);
    // The update ends at 125, which is 25 into the frame. The border takes 5 of that, leaving 20
    // for the content.
    EXPECT_EQ(URect(0, 0, 20, 20), focusable->drawArea);
    EXPECT_TRUE(hidden->calls.empty());

    // Only the border is touched: the content is still asked, with nothing to draw.
    plain->calls.clear();
    // Covers 3 pixels of the 5-pixel border, so the background gets a strip 3 wide and the content
    // area is empty.
    root->draw(URect(10, 10, 13, 60));
    EXPECT_EQ((std::vector<std::string>{"background", "draw"}), plain->calls);
    EXPECT_EQ(URect(0, 0, 3, 50), plain->backgroundArea);
    EXPECT_TRUE(plain->drawArea.isEmpty());
}
