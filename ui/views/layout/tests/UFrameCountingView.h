// A view for tests that counts the frames it is given, to measure a layout's work.
#pragma once

#include "core/CmTypes.h"
#include "ui/views/layout/UView.h"

class UFrameCountingView : public UView
{
public:
    UFrameCountingView(const URect& frame, int64& count) : UView(frame), count(count) {}
    bool setFrame(const URect& frame, bool redraw) override
    {
        ++count;
        return UView::setFrame(frame, redraw);
    }

private:
    int64& count;
};
