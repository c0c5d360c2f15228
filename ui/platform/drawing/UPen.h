// How lines are stroked: raster mode, solid or dotted, width and colour, with alpha and antialiasing
// carried for devices that use them.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UColor.h"

class UPen : public CmObject
{
    CM_CLASS(UPen, CmObject)
public:
    enum Mode : uint16 { kCopy = 0, kMerge = 1, kInvert = 2 };
    enum Style : uint16 { kSolid = 0, kDotted = 1 };

    // Black, copy, solid, width 1, alpha 1, no antialiasing.
    UPen();
    explicit UPen(int32 namedColor);
    explicit UPen(const UColor& color);
    UPen(const UPen& other);
    UPen& operator=(const UPen& other);
    ~UPen() {}

    uint16 getMode() const { return mode; }
    void setMode(uint16 value) { mode = value; }
    uint16 getStyle() const { return style; }
    void setStyle(uint16 value) { style = value; }
    int32 getWidth() const { return width; }
    void setWidth(int32 value) { width = value; }
    const UColor& getColor() const { return colour; }
    void setColor(const UColor& value) { colour = value; }
    float getAlpha() const { return alpha; }
    void setAlpha(float value) { alpha = value; }
    bool getAntialias() const { return antialias; }
    void setAntialias(bool on) { antialias = on; }

    // Binary form: the colour, mode, style (16-bit), width (32-bit), alpha (float), antialias (16-bit 0/1).
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

private:
    uint16 mode;
    uint16 style;
    int32 width;
    UColor colour;
    float alpha;
    bool antialias;
};
