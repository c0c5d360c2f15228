// The container that places its children one after another in a row or a column, with margins, spacing
// and an optional fixed step, and sizes itself to them. Flags turn it into a flowing layout that wraps, a
// layout that hides what does not fit, one that divides its room into equal cells, or one that lines up
// the cells of sibling rows like a table. The layout lives in a small record the view runs whenever its
// children or its size change; another view that arranges its children the same way may carry one too.
#pragma once

#include "ui/views/layout/UView.h"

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

    // Places the children by the flags (nothing without children or while suspended).
    void layout(UView& container);
    void flow(UView& container);
    void hideOverflow(UView& container);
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
    void layout() { rowColumnLayout.layout(*this); }

    URowColumnLayout& getLayout() { return rowColumnLayout; }
    const URowColumnLayout& getLayout() const { return rowColumnLayout; }

    bool addView(UView* child) override;
    bool removeView(UView* child) override;
    bool sizeChanged(const URect& oldSize) override;
    bool resizeChild(UView* child, const URect& frame, bool redraw) override;
    void sizeToFit(int32 dx, int32 dy) override;
    bool attached(UView* parent = nullptr) override;

private:
    URowColumnLayout rowColumnLayout;
};
