// The colour value of the user interface: a plain RGB value, an RGB value matched in the palette, or an
// index into the display palette. Channels are 16-bit with the 8-bit value in the high byte.
// Also the program's table of 33 named colours, the text form (#RRGGBB or a colour key), HSV and HLS.
#pragma once

#include "core/CmCString.h"
#include "core/CmObject.h"

class UColor : public CmObject
{
    CM_CLASS(UColor, CmObject)
public:
    enum : uint16 {
        kRGB = 0xFFFF,       // plain RGB
        kPaletteRGB = 0xFFFE // RGB matched in the palette; any other kind is a palette index
    };

    // The named colours, by index.
    enum Named : int32 {
        kBlack, kWhite, kGray5, kGray10, kGray20, kGray30, kGray40, kGray50, kGray60, kGray70, kGray80,
        kGray90, kRed, kLightRed, kDarkRed, kGreen, kLightGreen, kDarkGreen, kBlue, kLightBlue, kDarkBlue,
        kMagenta, kLightMagenta, kDarkMagenta, kYellow, kLightYellow, kDarkYellow, kOrange, kLightOrange,
        kDarkOrange, kGold, kBlack50, kBlack70,
        kNamedColorCount
    };

    // Named colour 0, black.
    UColor();
    // 16-bit channel values.
    UColor(uint16 red, uint16 green, uint16 blue);
    // 0xRRGGBB: each byte becomes the high byte of its channel.
    explicit UColor(uint32 rgb);
    // A named colour (0 .. 32).
    UColor(Named index);
    // a + (b - a) * t per 16-bit channel, truncated; an RGB colour.
    UColor(const UColor& a, const UColor& b, float t);
    // The current skin's colour of that name, else the parsed text, else the named colour at the index.
    UColor(const char* text, int32 fallbackIndex);
    UColor(const UColor& other)
        : CmObject(other), kind(other.kind), red(other.red), green(other.green), blue(other.blue)
    {
    }
    UColor& operator=(const UColor& other)
    {
        kind = other.kind;
        red = other.red;
        green = other.green;
        blue = other.blue;
        return *this;
    }
    ~UColor() {}

    // Win32 colour values: PALETTERGB (bit 25), PALETTEINDEX (bit 24) or plain RGB (red lowest).
    void setColorRef(uint32 value);
    uint32 getColorRef() const;

    void setNamed(int32 index);
    void setRGB16(uint16 r, uint16 g, uint16 b);
    void setRGB(uint32 rgb);
    uint32 getRGB() const;

    bool operator==(const UColor& other) const;
    bool operator!=(const UColor& other) const { return !(*this == other); }

    // RGB kind only: each channel becomes 0xFF00 minus itself.
    void invert();

    // Hue, saturation and value / hue, lightness and saturation, each 0 .. 255.
    void setHSV(int32 h, int32 s, int32 v);
    void getHSV(int32& h, int32& s, int32& v) const;
    void setHLS(int32 h, int32 l, int32 s);
    void getHLS(int32& h, int32& l, int32& s) const;
    void setHue(int32 h);
    void scaleLightness(float factor);

    // The key of the first named colour equal to this one, else "#RRGGBB".
    CmCString toString() const;
    // "#RRGGBB" or a colour key (exact case); false leaves `out` unchanged.
    static bool parseColor(const char* text, UColor& out);
    // The translated display name of a named colour; "Unknown Color" for any other index.
    static const char* getColorName(int32 index);
    // The key of a named colour used in texts; null outside the table.
    static const char* getColorKey(int32 index);
    // Replaces every named colour by the nearest index of the current colour space's palette.
    static void mapNamedColorsToPalette();
    // Puts the named colours back to their RGB values (the display no longer uses the mapped palette).
    static void restoreNamedColors();

    // The skin's colour of a name, asked first by the text constructor. The skin subsystem sets it.
    typedef bool (*SkinColorLookup)(const char* name, UColor& out);
    static SkinColorLookup setSkinColorLookup(SkinColorLookup lookup);

    uint16 getKind() const { return kind; }
    uint16 getRed() const { return red; }
    uint16 getGreen() const { return green; }
    uint16 getBlue() const { return blue; }

    // Binary form: red, blue, green as unsigned 16-bit values. Attribute form: "Red", "Green", "Blue".
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

private:
    uint16 kind;
    uint16 red;
    uint16 green;
    uint16 blue;
};
