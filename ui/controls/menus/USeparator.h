// The thin etched line between groups of controls: a view without value or title whose scheme draws
// the line, horizontal along the top when the view is at least as wide as high, else vertical along
// its left edge.
#pragma once

#include "ui/views/layout/UView.h"

class USeparator : public UView
{
    CM_CLASS_UNREGISTERED (USeparator, UView)
public:
    USeparator() {}
    explicit USeparator(const URect& frame) : UView(frame, nullptr) {}
    USeparator(const USeparator& other) : UView(other) {}
    ~USeparator() {}

    bool drawBackground(const URect& updateRect) override;
};
