// Holds a view's layout for a scope: its children stay where they are while the view changes its size.
#pragma once

#include "ui/views/layout/UView.h"

class ULayoutHold
{
public:
    explicit ULayoutHold(UView* view) : view(view), was(view && view->hasFlag(UView::kLayoutSuspended))
    {
        if (view)
            view->setLayoutSuspended(true);
    }
    ~ULayoutHold()
    {
        if (view)
            view->setLayoutSuspended(was);
    }
    ULayoutHold(const ULayoutHold&) = delete;
    ULayoutHold& operator=(const ULayoutHold&) = delete;

private:
    UView* view;
    bool was;
};
