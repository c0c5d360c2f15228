/*
 * Holds a colour as a kind word plus three 16-bit channels and converts it to and from Win32
 * colour values, text, HSV and HLS. Named colours pass through one shared table of Win32 values:
 * setNamed reads it, mapNamedColorsToPalette turns its entries into palette indexes, and
 * restoreNamedColors turns them back. A colour copies the table value when it is set, so colours
 * made earlier do not follow a later mapping. The HSV and HLS conversions work on the high byte of
 * each channel and drop the low one.
 */
#include "ui/platform/drawing/UColor.h"

#include "core/CmClassRecord.h"
#include "core/CmCString.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FArchive.h"
#include "persistence/streams/FStream.h"
#include "platform/UAlert.h"
#include "ui/platform/drawing/UColorSpace.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CM_REGISTER_CLASS(UColor, 0);

namespace {

struct UColorNamedEntry
{
    const char* key;
    UTranslatableText displayName;
    uint32 rgb; // 0xRRGGBB
};

// The order must match UColor::Named, because the enum value is used directly as the row index and
// parseColor hands the row number to setNamed.
const UColorNamedEntry kUColorNamed[UColor::kNamedColorCount] = {
    {"black", {"Black"}, 0x000000},
    {"white", {"White"}, 0xFFFFFF},
    {"gray5", {"Gray 5"}, 0xF0F0F0},
    {"gray10", {"Gray 10"}, 0xEBEBEB},
    {"gray20", {"Gray 20"}, 0xDEDEDE},
    {"gray30", {"Gray 30"}, 0xC8C8C8},
    {"gray40", {"Gray 40"}, 0xB4B4B4},
    {"gray50", {"Gray 50"}, 0xA0A0A0},
    {"gray60", {"Gray 60"}, 0x8C8C8C},
    {"gray70", {"Gray 70"}, 0x787878},
    {"gray80", {"Gray 80"}, 0x6E6E6E},
    {"gray90", {"Gray 90"}, 0x505050},
    {"red", {"Red"}, 0xFF0000},
    {"lightred", {"Light Red"}, 0xFF7D7D},
    {"darkred", {"Dark Red"}, 0x5A0000},
    {"green", {"Green"}, 0x00FF00},
    {"lightgreen", {"Light Green"}, 0x8CFF8C},
    {"darkgreen", {"Dark Green"}, 0x005A00},
    {"blue", {"Blue"}, 0x0000FF},
    {"lightblue", {"Light Blue"}, 0x99C1FF},
    {"darkblue", {"Dark Blue"}, 0x00005A},
    {"magenta", {"Magenta"}, 0xFF00FF},
    {"lightmagenta", {"Light Magenta"}, 0xFFA3FF},
    {"darkmagenta", {"Dark Magenta"}, 0x700070},
    {"yellow", {"Yellow"}, 0xFFFF00},
    {"lightyellow", {"Light Yellow"}, 0xFFFFC8},
    {"darkyellow", {"Dark Yellow"}, 0x646400},
    {"orange", {"Orange"}, 0xFFA500},
    {"lightorange", {"Light Orange"}, 0xFFD564},
    {"darkorange", {"Dark Orange"}, 0x9F6700},
    {"gold", {"Gold"}, 0xFFCC66},
    {"black50", {"Black 50"}, 0x323232},
    {"black70", {"Black 70"}, 0x464646},
};

// Swaps the red and blue bytes and keeps green: orange 0xFFA500 becomes 0x00A5FF.
uint32 uColorRefOfRGB(uint32 rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// The Win32 colour values of the named colours: RGB at first, palette indexes once mapped.
uint32* uColorNamedValues()
{
    // Filled on the first call; later calls return the same array, so what the mapping functions
    // write there reaches every later setNamed.
    static uint32 values[UColor::kNamedColorCount];
    static bool made = false;
    if (!made) {
        for (int32 i = 0; i < UColor::kNamedColorCount; ++i)
            values[i] = uColorRefOfRGB(kUColorNamed[i].rgb);
        made = true;
    }
    return values;
}

UColor::SkinColorLookup& uColorSkinLookup()
{
    static UColor::SkinColorLookup lookup = nullptr;
    return lookup;
}

int32 uColorByte(double x) { return int32(x) & 255; }

} // namespace

UColor::UColor() : kind(kRGB), red(0), green(0), blue(0) { setNamed(kBlack); }

UColor::UColor(uint16 red, uint16 green, uint16 blue) : kind(kRGB), red(red), green(green), blue(blue) {}

UColor::UColor(uint32 rgb) : kind(kRGB), red(0), green(0), blue(0) { setRGB(rgb); }

UColor::UColor(Named index) : kind(kRGB), red(0), green(0), blue(0) { setNamed(index); }

UColor::UColor(const UColor& a, const UColor& b, float t) : kind(kRGB)
{
    // Works in double so that a falling channel gives a negative difference instead of wrapping,
    // and clamps so that a t outside 0 to 1 stays in range. From 0 to 0xFF00 with t 0.5 the result
    // is 0x7F80.
    auto mix = [t](uint16 x, uint16 y) -> uint16 {
        double c = double(x) + (double(y) - double(x)) * double(t);
        if (c <= 0)
            return 0;
        if (c >= 65535.0)
            return 0xFFFF;
        return uint16(c);
    };
    red = mix(a.red, b.red);
    green = mix(a.green, b.green);
    blue = mix(a.blue, b.blue);
}

UColor::UColor(const char* text, int32 fallbackIndex) : kind(kRGB), red(0), green(0), blue(0)
{
    SkinColorLookup lookup = uColorSkinLookup();
    // A null or empty text skips the skin lookup, is refused by parseColor and ends at the
    // fallback colour.
    if (text && *text && lookup && lookup(text, *this))
        return;
    if (parseColor(text, *this))
        return;
    setNamed(fallbackIndex);
}

void UColor::setColorRef(uint32 value)
{
    // Bit 25 is tested first, so it wins when both bits are set. A palette index is kept in kind
    // itself and has no channels of its own: 0x01000005 gives kind 5 and zero channels.
    if (value & 0x02000000) {
        kind = kPaletteRGB;
    } else if (value & 0x01000000) {
        kind = uint16(value & 0xFFFF);
        red = green = blue = 0;
        return;
    } else {
        kind = kRGB;
    }
    red = uint16((value & 0xFF) << 8);
    green = uint16(value & 0xFF00);
    blue = uint16(((value >> 16) & 0xFF) << 8);
}

uint32 UColor::getColorRef() const
{
    uint32 rgb = uint32(red >> 8) | (uint32(green >> 8) << 8) | (uint32(blue >> 8) << 16);
    if (kind == kPaletteRGB)
        return 0x02000000 + rgb;
    if (kind != kRGB)
        return 0x01000000 | kind;
    return rgb;
}

void UColor::setNamed(int32 index)
{
    if (index < 0 || index >= kNamedColorCount)
        index = kBlack; // callers respect the range; never read outside the table
    setColorRef(uColorNamedValues()[index]);
}

void UColor::setRGB16(uint16 r, uint16 g, uint16 b)
{
    kind = kRGB;
    red = r;
    green = g;
    blue = b;
}

void UColor::setRGB(uint32 rgb)
{
    kind = kRGB;
    red = uint16(((rgb >> 16) & 0xFF) << 8);
    green = uint16(((rgb >> 8) & 0xFF) << 8);
    blue = uint16((rgb & 0xFF) << 8);
}

uint32 UColor::getRGB() const { return (uint32(red >> 8) << 16) | (uint32(green >> 8) << 8) | uint32(blue >> 8); }

bool UColor::operator==(const UColor& other) const
{
    if (kind != other.kind)
        return false;
    // Both RGB kinds have the top bit set and need their channels compared; for a palette index
    // below 0x8000 the equal kind already settles it.
    if (kind & 0x8000)
        return red == other.red && green == other.green && blue == other.blue;
    return true;
}

void UColor::invert()
{
    if (kind != kRGB)
        return;
    red = uint16(0xFF00 - red);
    green = uint16(0xFF00 - green);
    blue = uint16(0xFF00 - blue);
}

void UColor::setHSV(int32 h, int32 s, int32 v)
{
    if (s == 0) {
        red = green = blue = uint16((v & 255) << 8);
        return;
    }
    // Spreads the hue over six sectors: i is the sector and f the place within it. Hue 128 gives
    // exactly 3.0, so with s 255 and v 200 the channels become 0, 200, 200.
    double h6 = double(h) * 6.0 / 256.0;
    int32 i = int32(h6);
    double f = h6 - i;
    int32 p = int32((1.0 - double(s) / 255.0) * v);
    int32 q = int32((1.0 - double(s) * f / 255.0) * v);
    int32 t = int32((1.0 - double(s) * (1.0 - f) / 255.0) * v);
    int32 r, g, b;
    // The double remainder brings any sector into 0 to 5: -1 becomes 5 and 6 becomes 0.
    switch (((i % 6) + 6) % 6) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    red = uint16((r & 255) * 256);
    green = uint16((g & 255) * 256);
    blue = uint16((b & 255) * 256);
}

void UColor::getHSV(int32& h, int32& s, int32& v) const
{
    int32 r = red >> 8, g = green >> 8, b = blue >> 8;
    int32 mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    int32 mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    v = mx;
    // This is 0 just when all three bytes are equal, since a difference of 1 still gives at least
    // 255 / 255 = 1. The early return below therefore keeps d from being 0.
    s = mx == 0 ? 0 : (mx - mn) * 255 / mx;
    if (s == 0) {
        h = 0;
        return;
    }
    double d = double(mx - mn);
    double rc = (mx - r) / d, gc = (mx - g) / d, bc = (mx - b) / d;
    double hh;
    if (r == mx)
        hh = bc - gc;
    else if (g == mx)
        hh = 2.0 + rc - bc;
    else
        hh = 4.0 + gc - rc;
    // Hues between magenta and red come out negative and move up one turn: pure magenta gives -1,
    // then 5, and ends as hue 212.
    if (hh < 0)
        hh += 6.0;
    h = int32(hh / 6.0 * 255.0);
}

void UColor::setHLS(int32 h, int32 l, int32 s)
{
    double hue = double(h) / 255.0 * 360.0;
    double L = double(l) / 255.0;
    double S = double(s) / 255.0;
    if (s == 0) {
        red = green = blue = uint16(uColorByte(L * 255.0) * 256);
        return;
    }
    // m2 and m1 are the highest and lowest channel levels, with L as their mean. For L 0.25 and S
    // 1 they are 0.5 and 0, so hue 0 gives red 127 and no green or blue.
    double m2 = L < 0.5 ? L * (1.0 + S) : L + S - L * S;
    double m1 = 2.0 * L - m2;
    // The three channels read one curve at points 120 degrees apart. It rises from m1 to m2 up to
    // 60, stays there to 180, falls back by 240 and is flat for the rest.
    auto value = [m1, m2](double x) {
        if (x > 360.0)
            x -= 360.0;
        else if (x < 0.0)
            x += 360.0;
        if (x < 60.0)
            return m1 + (m2 - m1) * x / 60.0;
        if (x < 180.0)
            return m2;
        if (x < 240.0)
            return m1 + (m2 - m1) * (240.0 - x) / 60.0;
        return m1;
    };
    red = uint16(uColorByte(value(hue + 120.0) * 255.0) * 256);
    green = uint16(uColorByte(value(hue) * 255.0) * 256);
    blue = uint16(uColorByte(value(hue - 120.0) * 255.0) * 256);
}

void UColor::getHLS(int32& h, int32& l, int32& s) const
{
    double r = (red >> 8) / 255.0, g = (green >> 8) / 255.0, b = (blue >> 8) / 255.0;
    double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    double L = (mx + mn) / 2.0;
    double S = 0, hh = 0;
    if (mx != mn) {
        double d = mx - mn;
        // Neither divisor can be 0: the channels differ, so the largest is above 0 and the
        // smallest is below 1.
        S = L <= 0.5 ? d / (mx + mn) : d / (2.0 - mx - mn);
        if (r == mx)
            hh = (g - b) / d;
        else if (g == mx)
            hh = 2.0 + (b - r) / d;
        else
            hh = 4.0 + (r - g) / d;
        hh /= 6.0;
        if (hh < 0)
            hh += 1.0;
    }
    h = int32(hh * 255.0);
    l = int32(L * 255.0);
    s = int32(S * 255.0);
}

void UColor::setHue(int32 h)
{
    int32 oldH, s, v;
    getHSV(oldH, s, v);
    // A gray has saturation 0, so setHSV ignores the new hue and it stays gray.
    setHSV(h, s, v);
}

void UColor::scaleLightness(float factor)
{
    int32 h, l, s;
    getHLS(h, l, s);
    int32 nl;
    // Multiplying cannot lift a lightness of 0, so black takes the part of the factor above 1 as
    // its lightness: 1.5 gives 127.
    if (l != 0)
        nl = int32(double(factor) * l);
    else
        nl = factor > 1.0f ? int32((double(factor) - 1.0) * 255.0) : 0;
    if (nl >= 256)
        nl = 255;
    if (nl < 0)
        nl = 0; // a negative factor gives black rather than wrapped channel bytes
    setHLS(h, nl, s);
}

CmCString UColor::toString() const
{
    // Compares with the current table values, so once a name is mapped to a palette index, a plain
    // RGB colour no longer matches it.
    for (int32 i = 0; i < kNamedColorCount; ++i)
        if (UColor(Named(i)) == *this)
            return CmCString(kUColorNamed[i].key);
    char text[8];
    snprintf(text, sizeof text, "#%02X%02X%02X", red >> 8, green >> 8, blue >> 8);
    return CmCString(text);
}

bool UColor::parseColor(const char* text, UColor& out)
{
    if (!text || !*text)
        return false;
    if (text[0] == '#' && strlen(text) == 7) {
        char hash = 0;
        unsigned int r = 0, g = 0, b = 0;
        sscanf(text, "%c%2x%2x%2x", &hash, &r, &g, &b);
        // Each byte becomes the high byte of its channel: "#FFA500" gives 0xFF00, 0xA500 and 0.
        out.setRGB16(uint16((r & 0xFF) << 8), uint16((g & 0xFF) << 8), uint16((b & 0xFF) << 8));
        return true;
    }
    for (int32 i = 0; i < kNamedColorCount; ++i)
        if (strcmp(text, kUColorNamed[i].key) == 0) {
            out.setNamed(i);
            return true;
        }
    return false;
}

const char* UColor::getColorName(int32 index)
{
    if (index < 0 || index >= kNamedColorCount)
        return "Unknown Color";
    return kUColorNamed[index].displayName.getText();
}

const char* UColor::getColorKey(int32 index)
{
    if (index < 0 || index >= kNamedColorCount)
        return nullptr;
    return kUColorNamed[index].key;
}

void UColor::mapNamedColorsToPalette()
{
    UColorSpace* space = UColorSpace::getCurrent();
    if (!space)
        return;
    uint32* values = uColorNamedValues();
    for (int32 i = 0; i < kNamedColorCount; ++i) {
        // Starts from the fixed RGB table and not from the current values, so mapping again does
        // not build on an earlier result. When no index is found (-1), the entry keeps the value
        // it had.
        int32 index = space->getNearestIndex(uColorRefOfRGB(kUColorNamed[i].rgb));
        if (index >= 0)
            values[i] = 0x01000000 | uint32(index & 0xFFFF);
    }
}

void UColor::restoreNamedColors()
{
    uint32* values = uColorNamedValues();
    for (int32 i = 0; i < kNamedColorCount; ++i)
        values[i] = uColorRefOfRGB(kUColorNamed[i].rgb);
}

UColor::SkinColorLookup UColor::setSkinColorLookup(SkinColorLookup lookup)
{
    SkinColorLookup old = uColorSkinLookup();
    uColorSkinLookup() = lookup;
    return old;
}

bool UColor::save(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The order is red, blue, green, and load reads it the same way, so both must change together.
    // The kind is not written.
    stream->writeUInt16(red);
    stream->writeUInt16(blue);
    stream->writeUInt16(green);
    return archive.getStatus() == kArchiveOk;
}

bool UColor::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Read into locals first, so a stream that ends early leaves the colour unchanged.
    uint16 r = 0, b = 0, g = 0;
    if (stream->readUInt16(&r) && stream->readUInt16(&b) && stream->readUInt16(&g))
        setRGB16(r, g, b);
    return archive.getStatus() == kArchiveOk;
}

bool UColor::storeAttributes(FAttributes& attributes)
{
    attributes.setMemberInt("Red", red);
    attributes.setMemberInt("Green", green);
    attributes.setMemberInt("Blue", blue);
    return true;
}

bool UColor::restoreAttributes(FAttributes& attributes)
{
    attributes.getUInt16("Red", red);
    attributes.getUInt16("Green", green);
    attributes.getUInt16("Blue", blue);
    // The restored channels are RGB values; with a palette index left in kind, getColorRef would
    // ignore them.
    kind = kRGB;
    return true;
}
