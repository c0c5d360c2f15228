// What a graphic file handler found out about an image: size, resolution, depth and kind.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UPoint.h"

class UGraphicFormat : public CmObject
{
    CM_CLASS_UNREGISTERED(UGraphicFormat, CmObject)
public:
    enum : int32 { kIndexed = 1, kTrueColor = 2 };
    // The name of the format in a handler's info holder: the four characters of 0x47466D74.
    static const char* infoKey() { return "GFmt"; }

    UGraphicFormat() : size(0, 0), resolutionX(72), resolutionY(72), depth(24), kind(kTrueColor) {}

    UPoint size;
    int32 resolutionX;
    int32 resolutionY;
    int32 depth;
    // 1 for images with a colour table, 2 for true-colour images of 24 bits and more.
    int32 kind;
};
