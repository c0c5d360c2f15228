// The container that places its children one after another in a row or a column, with margins, spacing
// and an optional fixed step, and sizes itself to them. Flags turn it into a flowing layout that wraps, a
// layout that hides what does not fit, one that divides its room into equal cells, or one that lines up
// the cells of sibling rows like a table. The layout lives in a small record the view runs whenever its
// children or its size change; another view that arranges its children the same way may carry one too.
#pragma once

#include "core/containers/CmArray.h"
#include "ui/views/layout/UView.h"

#include <unordered_map>
#include <utility>
#include <vector>

class URowColumn;

struct URowColumnLayout
{
    enum Flags : uint32 {
        kHorizontal = 0x1,     // side by side in a row (flowing: downward, wrapping into columns)
        kVertical = 0x2,       // a column, said explicitly; only kHorizontal is tested
        kSuspendAttach = 0x8,  // the children do not follow the container's own fitting by their attach flags
        kFlow = 0x10,          // flowing layout with wrapping
        kHideOverflow = 0x20,  // the container keeps its size; children past its end are hidden
        kHideFirst = 0x40,     // with kHideOverflow: the first child may be hidden too
        kSameCross = 0x100,    // every child gets the largest cross extent
        kDistribute = 0x200,   // equal cells, one per child, each filled
        kAlignCells = 0x400    // lines up the cells of the row or column children
    };

    explicit URowColumnLayout(uint32 flags = 0)
        : marginH(0), marginV(0), spacingH(0), spacingV(0), cellSize(-1), flags(flags), suspended(false)
    {
    }

    void setFlags(uint32 value) { flags = value; }
    bool has(uint32 flag) const { return (flags & flag) != 0; }

    // Where a stacking stands after some children: the next position on the main axis and the largest
    // right and bottom edges of the children placed.
    struct Stacked
    {
        int32 position;
        int32 largestRight;
        int32 largestBottom;
    };
    // Only stacks and fits: no flags that stretch, hide, wrap or divide by what the other children do.
    bool stacksOnly() const { return !has(kFlow | kHideOverflow | kSameCross | kDistribute | kAlignCells); }
    // Stacks the children one after another, perhaps giving each the largest cross extent or hiding those
    // past the end, but wraps or divides nothing.
    bool stacksInLine() const { return !has(kFlow | kDistribute | kAlignCells); }
    // Stacks alike: the same margins, spacing, cell size and flags.
    bool stacksAs(const URowColumnLayout& other) const
    {
        return marginH == other.marginH && marginV == other.marginV && spacingH == other.spacingH &&
               spacingV == other.spacingV && cellSize == other.cellSize && flags == other.flags;
    }
    Stacked stackStart() const { return Stacked{has(kHorizontal) ? marginH : marginV, 0, 0}; }
    // Names each child while it takes its place, and tells whether every child took the frame it was given.
    // With states, it keeps where the stacking stood before each child it placed (those before the first
    // one placed stay).
    struct StackWatch
    {
        UView* placing = nullptr;
        bool exact = true;
        std::vector<Stacked>* states = nullptr;
    };
    // Stacks the children from the index on, from where the stacking stands before that child; answers
    // where it ends and, in beforeLast, where it stood before the last child.
    Stacked stackFrom(UView& container, int32 from, Stacked start, Stacked& beforeLast, StackWatch* watch = nullptr);
    // The container fits itself around the stacked children.
    void fitStacked(UView& container, const Stacked& end);

    // Places the children by the flags (nothing without children or while suspended).
    void layout(UView& container);
    void flow(UView& container);
    // One step of a flow: the frame moved to the cursor (x, y), starting a new line past the available
    // extent; the cursor then stands after it.
    void flowOne(URect& r, int32& x, int32& y, int32 lineExtent, int32 availableWidth, int32 availableHeight) const;
    // From the child at the index on.
    void hideOverflow(UView& container, int32 from = 0);
    void alignCells(UView& container);
    void sizeToFit(UView& container, int32 dx, int32 dy);
    // After the container's size changed from the old size rectangle.
    void sizeChanged(UView& container, const URect& oldSize);

    int32 marginH;
    int32 marginV;
    int32 spacingH;
    int32 spacingV;
    int32 cellSize; // the fixed step along the main axis; -1: each child's own size
    uint32 flags;
    bool suspended;

private:
    void distribute(UView& container);
    void stack(UView& container);
    void resizeContainer(UView& container, const URect& next, bool suspendAttach);
};

class URowColumn : public UView
{
    CM_CLASS_UNREGISTERED(URowColumn, UView)
public:
    URowColumn();
    URowColumn(const URect& frame, int32 flags);
    URowColumn(const URowColumn& other);

    void setMargins(int32 marginH, int32 marginV, int32 spacingH, int32 spacingV);
    // Margin and spacing of each axis become the same.
    void setSpacing(int32 h, int32 v);
    // Adds the view before the position view (at the end without one), then lays out.
    bool insertViewBefore(UView* view, UView* position);
    bool insertViewAt(UView* view, int32 index);
    // Adds each view in turn (taking over the caller's reference), in front of the children or after them,
    // and leaves every frame, its own too, where adding them one at a time with a layout after each puts
    // them, also where each fitting of the container moves and stretches the children by their attach
    // rules. A stacking that stands alone works the fittings between out beforehand and sets each frame
    // once; otherwise, and where a child's emptiness would change between two fittings, one by one.
    struct Addition
    {
        UView* view;
        bool inFront;
    };
    void addEach(const std::vector<Addition>& additions);
    // The record's layout. A stacking places only the children after those still where it put them.
    void layout();

    URowColumnLayout& getLayout() { return rowColumnLayout; }
    const URowColumnLayout& getLayout() const { return rowColumnLayout; }

    bool addView(UView* child) override;
    bool insertView(UView* child, int32 index) override;
    bool removeView(UView* child) override;
    void removeAllViews() override;
    bool bringToFront(UView* child) override;
    bool sendToBack(UView* child) override;
    bool sizeChanged(const URect& oldSize) override;
    // The children with attach or resize-notification bits, in child order.
    const CmArray* viewsFollowingSize() const override;
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;
    void sizeToFit(int32 dx, int32 dy) override;
    bool attached(UView* parent = nullptr) override;

protected:
    void childChanged(UView* child, ChildChange change, const URect& oldFrame) override;
    // The children changed order or left otherwise than from the end: everything is placed anew.
    void childrenReordered();
    // A child went in at the index: those before it stay where the stacking put them, the stacking goes
    // on from it.
    void childInserted(int32 index);

private:
    // addEach's one placing; false when the fittings between cannot be worked out (nothing is added then).
    bool addAtOnce(const std::vector<Addition>& additions);

    // What the last stacking left: the children it placed (the last of them), where it stood before that
    // last child and after it, what it stacked by, how many leading children are still where it put them,
    // and those among them that were only moved since (by the attach rules), with the frames it gave them.
    // Nothing is known while count is 0.
    struct Placed
    {
        std::vector<std::pair<UView*, URect>> moved;
        std::unordered_map<const UView*, size_t> movedAt;
        std::vector<URowColumnLayout::Stacked> states; // where it stood before each child
        int32 count = 0;
        int32 inPlace = 0;
        bool knowsBefore = false;
        URowColumnLayout::Stacked before{0, 0, 0};
        URowColumnLayout::Stacked after{0, 0, 0};
        URowColumnLayout by;
        const UView* last = nullptr;
        int32 crossLargest = 0; // with kSameCross: the cross edge every child was given
        int32 hideLimit = 0;    // with kHideOverflow: the end past which children were hidden
        uint32 changes = 0; // counts every change that moved a placed child
    };
    void forgetPlacement();
    // A flowing layout (kFlow without kHideOverflow): a child added at the end is placed from where the
    // flow of the others ended, while their frames and the container's size stay as the last flow left
    // them; otherwise every child is placed.
    void flowChildren();

    // Where the last flow ended: the children it placed (the first and the last of them), the position
    // after the last, the line step and the container's size it flowed in, and the placing changes then.
    struct Flowed
    {
        int32 count = 0;
        const UView* first = nullptr;
        const UView* last = nullptr;
        int32 x = 0;
        int32 y = 0;
        int32 lineExtent = 0;
        int32 width = 0;
        int32 height = 0;
        URowColumnLayout by;
        uint32 changes = 0;
    };

    URowColumnLayout rowColumnLayout;
    Placed placed;
    Flowed flowed;
    URowColumnLayout::StackWatch watch;
    bool layingOut = false;
    mutable CmArray followers;
    mutable bool followersStale = true;
};
