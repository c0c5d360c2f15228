// How areas are filled: a colour, or a bitmap tiled as a pattern. Mode, pattern word, alpha and
// antialiasing are carried for devices and archives that use them.
#pragma once

#include "core/CmObject.h"
#include "ui/platform/drawing/UColor.h"

class UBitmap;

class UBrush : public CmObject
{
    CM_CLASS(UBrush, CmObject)
public:
    // White, mode 0, pattern word 1, no bitmap, alpha 1, no antialiasing.
    UBrush();
    explicit UBrush(int32 namedColor);
    explicit UBrush(const UColor& color);
    // A pattern brush (the bitmap is retained); colour black.
    explicit UBrush(UBitmap* pattern);
    UBrush(const UBrush& other);
    UBrush& operator=(const UBrush& other);
    ~UBrush();

    const UColor& getColor() const { return colour; }
    void setColor(const UColor& value) { colour = value; }
    // The old pattern is released, the new one retained; null makes a solid brush.
    void setPattern(UBitmap* bitmap);
    UBitmap* getPattern() const { return patternBitmap; }
    uint16 getMode() const { return mode; }
    void setMode(uint16 value) { mode = value; }
    uint16 getPatternWord() const { return pattern; }
    void setPatternWord(uint16 value) { pattern = value; }
    float getAlpha() const { return alpha; }
    void setAlpha(float value) { alpha = value; }
    bool getAntialias() const { return antialias; }
    void setAntialias(bool on) { antialias = on; }

    // Colour, mode, pattern word, alpha and antialias; the pattern bitmap is not compared.
    bool operator==(const UBrush& other) const;
    bool operator!=(const UBrush& other) const { return !(*this == other); }

    // Binary form: the colour, mode, pattern (16-bit), alpha (float), antialias (16-bit; read from
    // class version 2 on). Attribute form: "Color" (nested), "Mode", "Pattern", "Alpha", "Antialias".
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    uint16 mode;
    uint16 pattern;
    UColor colour;
    UBitmap* patternBitmap;
    float alpha;
    bool antialias;
};
