// A transparent companion laid over a matrix view: it adds "Select All" and "Select None" to the view's
// context menu and carries them out on the view's selection, or on a bit set the caller owns (for
// example the ticked entries).
#pragma once

#include "ui/views/layout/UView.h"

class CmBitSet;
class FMessage;
class UMatrixView;

class USelectAllNoneView : public UView
{
    CM_CLASS_UNREGISTERED(USelectAllNoneView, UView)
public:
    enum : int32 { kSelectAllTag = 0, kSelectNoneTag = 1 };

    // As large as the matrix view and attached on all edges; the caller adds it as the view's child.
    // Neither the view nor the bit set (null: the view's selection) is owned.
    USelectAllNoneView(UMatrixView* matrixView, CmBitSet* bitSet);
    USelectAllNoneView(const USelectAllNoneView& other) = default;
    ~USelectAllNoneView() {}

    // "ContextMenu" (with "ContextMenu" and "Where") adds the two items, enabled where they change
    // something: 2, else -1. "MenuSelect" carries out the item of its "Tag": 1. Others: 0.
    int32 handleMessage(FMessage& message) override;

    UMatrixView* getMatrixView() const { return view; }
    CmBitSet* getBitSet() const { return bits; }

private:
    UMatrixView* view;
    CmBitSet* bits;
};
