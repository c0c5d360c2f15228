// A scheme whose default colours come from a fixed grey palette of named colours instead of the system
// colours.
#pragma once

#include "ui/skin/schemes/UScheme.h"

class UGrayScheme : public UScheme
{
    CM_CLASS_UNREGISTERED(UGrayScheme, UScheme)
public:
    UGrayScheme() {}
    UGrayScheme(const UGrayScheme& other) : UScheme(other) {}
    ~UGrayScheme() {}

    bool initColors() override;
};
