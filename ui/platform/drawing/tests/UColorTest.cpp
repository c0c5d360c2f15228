/*
 * Checks colours and colour spaces through their public operations, mostly with tables of inputs
 * and expected results. The colour tests cover the ways into a colour (table index, text, packed
 * values, HSV, HLS, archive, attributes) and what comes out again, including which kind it ends up
 * with. Two pieces of state outlive a single colour: the skin lookup and the current colour space.
 * Named colours are expected as plain RGB in the earlier tests, which holds only while no palette
 * colour space is current, so a test that changes either state has to undo it before it ends.
 */
#include "ui/platform/drawing/UColor.h"

#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/drawing/UColorSpace.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// The stubs refuse objects and class headers, so a colour's save and load have to succeed with
// plain values alone.
struct ColorTestArchive : public FArchive
{
    ColorTestArchive(FStream* stream, bool writing) : FArchive(stream, writing) {}
    bool writeObjectData(CmObject*, bool) override { return false; }
    CmObject* readObjectData(const char*, bool) override { return nullptr; }
    bool writeClassHeader(const CmClassRecord*) override { return false; }
    const CmClassRecord* readClassHeader() override { return nullptr; }
};

// Answers a std::string so that EXPECT_EQ compares characters and not pointers.
std::string colorText(const UColor& c) { return c.toString().text(); }

// Compares the full 16 bits of each channel; getRGB has only eight bits per channel and would hide
// a difference in the low byte.
void expectChannels(const UColor& c, uint16 r, uint16 g, uint16 b)
{
    EXPECT_EQ(c.getRed(), r);
    EXPECT_EQ(c.getGreen(), g);
    EXPECT_EQ(c.getBlue(), b);
}

} // namespace

// Takes each row around the full circle: index to colour, colour to key, key back to an equal
// colour. The last valid index is 32, so -1 and 33 probe both sides of the table; an unknown index
// gives a placeholder name but a null key.
TEST(UColor, NamedTableKeysNamesAndValues)
{
    struct Row
    {
        int32 index;
        const char* key;
        const char* name;
        uint32 rgb;
    };
    const Row rows[] = {
        {0, "black", "Black", 0x000000},          {1, "white", "White", 0xFFFFFF},
        {2, "gray5", "Gray 5", 0xF0F0F0},         {11, "gray90", "Gray 90", 0x505050},
        {12, "red", "Red", 0xFF0000},             {19, "lightblue", "Light Blue", 0x99C1FF},
        {23, "darkmagenta", "Dark Magenta", 0x700070}, {27, "orange", "Orange", 0xFFA500},
        {29, "darkorange", "Dark Orange", 0x9F6700}, {30, "gold", "Gold", 0xFFCC66},
        {31, "black50", "Black 50", 0x323232},    {32, "black70", "Black 70", 0x464646},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        UColor c{UColor::Named(row.index)};
        EXPECT_EQ(c.getKind(), UColor::kRGB);
        EXPECT_EQ(c.getRGB(), row.rgb);
        EXPECT_STREQ(UColor::getColorKey(row.index), row.key);
        EXPECT_STREQ(UColor::getColorName(row.index), row.name);
        EXPECT_EQ(colorText(c), row.key);
        // Starts from a value that is in no row, so a parse that answers true without setting the
        // colour is noticed.
        UColor parsed(0x123456u);
        EXPECT_TRUE(UColor::parseColor(row.key, parsed));
        EXPECT_TRUE(parsed == c);
    }
    EXPECT_STREQ(UColor::getColorName(-1), "Unknown Color");
    EXPECT_STREQ(UColor::getColorName(33), "Unknown Color");
    EXPECT_EQ(UColor::getColorKey(33), nullptr);
    // "Black 50" is the darker of the two.
    EXPECT_LT(UColor(UColor::kBlack50).getRGB(), UColor(UColor::kBlack70).getRGB());
}

TEST(UColor, Constructors)
{
    UColor black;
    EXPECT_EQ(black.getKind(), UColor::kRGB);
    expectChannels(black, 0, 0, 0);
    expectChannels(UColor(0x1100, 0x2200, 0x3300), 0x1100, 0x2200, 0x3300);
    // An 8-bit channel goes into the high byte of the 16-bit one with a zero low byte, so full
    // intensity is 0xFF00, not 0xFFFF.
    expectChannels(UColor(0xAABBCCu), 0xAA00, 0xBB00, 0xCC00);

    // The fraction is the share of the second colour: red keeps 0.75 * 0xFF00 = 0xBF40 and blue
    // gets 0.25 * 0xFF00 = 0x3FC0. At 0 the result is the first colour, at 1 the second.
    UColor mix(UColor(0xFF0000u), UColor(0x0000FFu), 0.25f);
    EXPECT_EQ(mix.getKind(), UColor::kRGB);
    expectChannels(mix, 0xBF40, 0, 0x3FC0);
    expectChannels(UColor(UColor(0x000000u), UColor(0xFFFFFFu), 0.0f), 0, 0, 0);
    expectChannels(UColor(UColor(0x000000u), UColor(0xFFFFFFu), 1.0f), 0xFF00, 0xFF00, 0xFF00);

    UColor copy(mix);
    EXPECT_TRUE(copy == mix);
    UColor assigned;
    assigned = mix;
    EXPECT_TRUE(assigned == mix);

    // The class record's factory makes black.
    CmRef<CmObject> made = CmRef<CmObject>::adopt(UColor::staticRecord()->createInstance());
    ASSERT_TRUE(made);
    UColor* fromRecord = cmCast<UColor>(made.get());
    // ASSERT, not EXPECT: the test must stop here on null because the next line dereferences the
    // pointer.
    ASSERT_NE(fromRecord, nullptr);
    EXPECT_TRUE(*fromRecord == UColor());
}

TEST(UColor, ParseColor)
{
    struct Row
    {
        const char* text;
        bool ok;
        uint32 rgb; // expected result; the untouched sentinel 0x123456 when refused
    };
    // The length decides whether a "#" text is accepted, not its digits: six characters must
    // follow. A character that is no hex digit leaves zeros from there on, so "#12GG34" gives
    // 0x120000 and loses the valid 34 as well. Keys must match exactly: "Black" is a display name,
    // and "red " has a trailing blank.
    const Row rows[] = {
        {"#FF8000", true, 0xFF8000}, {"#ff8000", true, 0xFF8000}, {"#GG0000", true, 0x000000},
        {"#12GG34", true, 0x120000}, {"#FF80", false, 0x123456},  {"#FF800000", false, 0x123456},
        {"Black", false, 0x123456},  {"red", true, 0xFF0000},     {"red ", false, 0x123456},
        {"", false, 0x123456},       {"gray90", true, 0x505050},  {"FF8000", false, 0x123456},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        UColor out(0x123456u);
        EXPECT_EQ(UColor::parseColor(row.text, out), row.ok);
        EXPECT_EQ(out.getRGB(), row.rgb);
    }
    UColor out(0x123456u);
    EXPECT_FALSE(UColor::parseColor(nullptr, out));
    EXPECT_EQ(out.getRGB(), 0x123456u);
}

TEST(UColor, ToString)
{
    EXPECT_EQ(colorText(UColor(0xFF00, 0, 0)), "red");
    EXPECT_EQ(colorText(UColor(0x0100, 0x0200, 0x0300)), "#010203");
    EXPECT_EQ(colorText(UColor(0xABCDEFu)), "#ABCDEF");
    // The channels' low bytes do not reach the text.
    EXPECT_EQ(colorText(UColor(0x01FF, 0x02FF, 0x03FF)), "#010203");
    // A palette-RGB colour of a named value is no named colour.
    UColor paletteRed;
    // The top byte 2 marks a palette-RGB value and red sits in the lowest byte, so the channels
    // equal those of the named red and only the kind differs.
    paletteRed.setColorRef(0x020000FF);
    EXPECT_EQ(colorText(paletteRed), "#FF0000");
}

TEST(UColor, TextConstructorFallsBackInOrder)
{
    EXPECT_EQ(UColor("#102030", UColor::kWhite).getRGB(), 0x102030u);
    EXPECT_EQ(UColor("lightred", UColor::kWhite).getRGB(), 0xFF7D7Du);
    // Text that is neither a "#" value nor a key gives the named default, and so does null.
    EXPECT_EQ(UColor("nosuchcolour", UColor::kGold).getRGB(), 0xFFCC66u);
    EXPECT_EQ(UColor(nullptr, UColor::kGold).getRGB(), 0xFFCC66u);

    // A colour defined by the skin comes first, even over a key.
    auto skin = [](const char* name, UColor& out) {
        // Answering false hands the name on to the ordinary parsing, which is how "green" below
        // still gets its table value.
        if (strcmp(name, "red") != 0 && strcmp(name, "skinblue") != 0)
            return false;
        out.setRGB(0x0A0B0C);
        return true;
    };
    // The lookup is shared by all colours, so the previous one is kept and put back at the end;
    // otherwise "red" would stay 0x0A0B0C for the tests that follow.
    UColor::SkinColorLookup old = UColor::setSkinColorLookup(skin);
    EXPECT_EQ(UColor("red", UColor::kWhite).getRGB(), 0x0A0B0Cu);
    EXPECT_EQ(UColor("skinblue", UColor::kWhite).getRGB(), 0x0A0B0Cu);
    EXPECT_EQ(UColor("green", UColor::kWhite).getRGB(), 0x00FF00u);
    UColor::setSkinColorLookup(old);
}

// The top byte selects the kind: 0 is RGB, 1 a palette index, 2 palette RGB. For an index the kind
// field holds the index itself (0x2A is 42) and the channels are zero. Values are normalised on
// the way out: 0x01FF0007 loses the bits above its index and becomes 0x01000007, and a top byte of
// 3 comes back as 2.
TEST(UColor, ColorRefKinds)
{
    struct Row
    {
        uint32 in;
        uint16 kind;
        uint16 r, g, b;
        uint32 out;
    };
    const Row rows[] = {
        {0x00332211, UColor::kRGB, 0x1100, 0x2200, 0x3300, 0x00332211},
        {0x02332211, UColor::kPaletteRGB, 0x1100, 0x2200, 0x3300, 0x02332211},
        {0x0100002A, 42, 0, 0, 0, 0x0100002A},
        {0x01FF0007, 7, 0, 0, 0, 0x01000007},
        {0x03112233, UColor::kPaletteRGB, 0x3300, 0x2200, 0x1100, 0x02112233},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        UColor c;
        c.setColorRef(row.in);
        EXPECT_EQ(c.getKind(), row.kind);
        expectChannels(c, row.r, row.g, row.b);
        EXPECT_EQ(c.getColorRef(), row.out);
    }
    // Both RGB setters must drop an earlier palette index; if the kind stayed, getColorRef would
    // go on answering the index.
    UColor c;
    c.setColorRef(0x0100002A);
    c.setRGB(0x445566);
    EXPECT_EQ(c.getKind(), UColor::kRGB);
    c.setColorRef(0x0100002A);
    c.setRGB16(1, 2, 3);
    EXPECT_EQ(c.getKind(), UColor::kRGB);
}

TEST(UColor, Equality)
{
    // Indexes have no channel values to tell them apart, so equality has to look at the kind,
    // which holds the index.
    UColor a, b;
    a.setColorRef(0x01000005);
    b.setColorRef(0x01000005);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    b.setColorRef(0x01000006);
    EXPECT_FALSE(a == b);

    UColor p, q;
    p.setColorRef(0x02010203);
    q.setColorRef(0x02010204);
    EXPECT_FALSE(p == q);
    EXPECT_TRUE(p != q);

    // Same channels, different kinds.
    UColor rgb(0x030201u);
    UColor prgb;
    prgb.setColorRef(0x02010203);
    EXPECT_EQ(rgb.getRGB(), 0x030201u);
    EXPECT_FALSE(rgb == prgb);
    // Equality sees the low byte of a channel, although toString gives both colours the same text.
    EXPECT_TRUE(UColor(0x0100, 0, 0) != UColor(0x0101, 0, 0));
}

// Each channel becomes 0xFF00 minus itself, so white turns into exact black. Only plain RGB
// colours are inverted; an index and a palette-RGB value stay as they are.
TEST(UColor, Invert)
{
    UColor white(UColor::kWhite);
    white.invert();
    EXPECT_TRUE(white == UColor(UColor::kBlack));
    UColor c(0x1234, 0x0000, 0xFF00);
    c.invert();
    expectChannels(c, 0xFF00 - 0x1234, 0xFF00, 0);
    UColor index;
    index.setColorRef(0x01000009);
    index.invert();
    EXPECT_EQ(index.getColorRef(), 0x01000009u);
    UColor palRgb;
    palRgb.setColorRef(0x02FFFFFF);
    palRgb.invert();
    EXPECT_EQ(palRgb.getColorRef(), 0x02FFFFFFu);
}

TEST(UColor, HSV)
{
    struct SetRow
    {
        int32 h, s, v;
        uint32 rgb;
    };
    // The results fit a hue circle of 256 steps: 128 is exactly half, hence pure cyan, while 85
    // lies just short of a third (85.33) and leaves a red of 1. With saturation 0 the hue has no
    // effect, so 77 and 200 give the same grey.
    const SetRow sets[] = {
        {0, 255, 255, 0xFF0000},   {77, 0, 128, 0x808080},  {200, 0, 128, 0x808080},
        {85, 255, 255, 0x01FF00},  {171, 255, 255, 0x0100FF}, {128, 255, 255, 0x00FFFF},
        {43, 255, 255, 0xFDFF00},  {0, 0, 0, 0x000000},     {213, 255, 255, 0xFD00FF},
    };
    for (const SetRow& row : sets) {
        // Packs the three numbers into one decimal, three digits for each of the last two: 85,
        // 255, 255 shows as 85255255.
        SCOPED_TRACE(row.h * 1000000 + row.s * 1000 + row.v);
        UColor c;
        c.setHSV(row.h, row.s, row.v);
        EXPECT_EQ(c.getRGB(), row.rgb);
    }
    struct GetRow
    {
        uint32 rgb;
        int32 h, s, v;
    };
    // Reading fits a circle of 255 steps, cut to whole numbers: magenta at five sixths is 212.5
    // and gives 212. Setting and reading are therefore not exact inverses. In 0x804040 the
    // saturation is (128 - 64) / 128 * 255 = 127.5, cut to 127. Greys answer hue 0.
    const GetRow gets[] = {
        {0xFF0000, 0, 255, 255},  {0x00FF00, 85, 255, 255}, {0x0000FF, 170, 255, 255},
        {0x808080, 0, 0, 128},    {0x000000, 0, 0, 0},      {0xFF00FF, 212, 255, 255},
        {0xFF8000, 21, 255, 255}, {0x804040, 0, 127, 128},
    };
    for (const GetRow& row : gets) {
        SCOPED_TRACE(row.rgb);
        int32 h, s, v;
        UColor(row.rgb).getHSV(h, s, v);
        EXPECT_EQ(h, row.h);
        EXPECT_EQ(s, row.s);
        EXPECT_EQ(v, row.v);
    }
    // setHSV keeps the kind; setHue keeps saturation and value.
    UColor p;
    p.setColorRef(0x02000000);
    p.setHSV(0, 255, 255);
    EXPECT_EQ(p.getKind(), UColor::kPaletteRGB);
    UColor r(0xFF0000u);
    r.setHue(128);
    EXPECT_EQ(r.getRGB(), 0x00FFFFu);
}

TEST(UColor, HLS)
{
    struct SetRow
    {
        int32 h, l, s;
        uint32 rgb;
    };
    // The arguments run hue, lightness, saturation. Lightness 127 at full saturation peaks at 2 *
    // 127 = 254, hence 0xFE and not 0xFF. Here 85 and 170 are exact thirds, unlike in setHSV. At
    // lightness 255 or 0 the result is white or black whatever the saturation.
    const SetRow sets[] = {
        {0, 127, 255, 0xFE0000}, {0, 128, 0, 0x808080},   {85, 127, 255, 0x00FE00},
        {170, 127, 255, 0x0000FE}, {0, 255, 255, 0xFFFFFF}, {0, 0, 255, 0x000000},
        {42, 191, 255, 0xFFFD7F},
    };
    for (const SetRow& row : sets) {
        SCOPED_TRACE(row.h * 1000000 + row.l * 1000 + row.s);
        UColor c;
        c.setHLS(row.h, row.l, row.s);
        EXPECT_EQ(c.getRGB(), row.rgb);
    }
    struct GetRow
    {
        uint32 rgb;
        int32 h, l, s;
    };
    // Lightness is the mean of the largest and smallest channel: for 0x804040 it is (128 + 64) / 2
    // = 96, and the saturation is 64 / 192 * 255 = 85. Pure red gives 127.5, cut to 127.
    const GetRow gets[] = {
        {0xFF0000, 0, 127, 255}, {0x00FF00, 85, 127, 255}, {0x0000FF, 170, 127, 255},
        {0x808080, 0, 128, 0},   {0xFFFFFF, 0, 255, 0},    {0xFF00FF, 212, 127, 255},
        {0x804040, 0, 96, 85},
    };
    for (const GetRow& row : gets) {
        SCOPED_TRACE(row.rgb);
        int32 h, l, s;
        UColor(row.rgb).getHLS(h, l, s);
        EXPECT_EQ(h, row.h);
        EXPECT_EQ(l, row.l);
        EXPECT_EQ(s, row.s);
    }
}

TEST(UColor, ScaleLightness)
{
    struct Row
    {
        uint32 rgb;
        float factor;
        int32 lightness; // of the result
    };
    // Lightness is multiplied and limited to 0..255: 64 * 1.5 = 96, while 200 * 2 stops at 255 and
    // a negative factor gives 0. Black would stay black under multiplication, so it takes (factor
    // - 1) * 255 instead: 1.5 gives 127 and 2 gives white.
    const Row rows[] = {
        {0x000000, 2.0f, 255}, {0x000000, 1.0f, 0},   {0x000000, 1.5f, 127}, {0xC8C8C8, 2.0f, 255},
        {0x808080, 0.5f, 64},  {0x808080, 0.0f, 0},   {0x808080, -1.0f, 0},  {0x404040, 1.5f, 96},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rgb);
        UColor c(row.rgb);
        c.scaleLightness(row.factor);
        int32 h, l, s;
        c.getHLS(h, l, s);
        EXPECT_EQ(l, row.lightness);
    }
    UColor black(0x000000u);
    black.scaleLightness(2.0f);
    EXPECT_TRUE(black == UColor(UColor::kWhite));
}

TEST(UColor, BinaryArchiveStoresRedBlueGreen)
{
    FMemoryStream stream;
    {
        ColorTestArchive archive(&stream, true);
        UColor c(0x112233u);
        EXPECT_TRUE(c.save(archive));
    }
    // The size must be right before the comparison below reads six bytes.
    ASSERT_EQ(stream.getSize(), 6);
    // Three 16-bit channels, low byte first, with blue ahead of green: 0x1100 is stored as 00 11.
    // The order is part of the stored format, so changing it would swap the two channels in
    // existing data.
    const uint8 expected[6] = {0x00, 0x11, 0x00, 0x33, 0x00, 0x22};
    EXPECT_EQ(memcmp(stream.getData(), expected, 6), 0);

    stream.rewind();
    ColorTestArchive reader(&stream, false);
    UColor back;
    // Starts as a palette index to show that load sets the kind too; the six bytes hold channels
    // only.
    back.setColorRef(0x01000003);
    EXPECT_TRUE(back.load(reader));
    EXPECT_EQ(back.getKind(), UColor::kRGB);
    expectChannels(back, 0x1100, 0x2200, 0x3300);

    // A stream that ends early fails and leaves the colour.
    FMemoryStream shortStream;
    // Four bytes hold red and blue but no green, so load may not change the colour until all three
    // have been read.
    shortStream.write(expected, 4);
    shortStream.rewind();
    ColorTestArchive shortReader(&shortStream, false);
    UColor kept(0x445566u);
    EXPECT_FALSE(kept.load(shortReader));
    EXPECT_EQ(kept.getRGB(), 0x445566u);
}

TEST(UColor, AttributeForm)
{
    FAttributes attributes;
    // Low bytes that are not zero show that the attributes keep all 16 bits of a channel.
    UColor c(0x1234, 0xFF00, 0x0001);
    EXPECT_TRUE(c.storeAttributes(attributes));
    int64 value = 0;
    EXPECT_TRUE(attributes.getInt64("Red", value));
    EXPECT_EQ(value, 0x1234);
    EXPECT_TRUE(attributes.getInt64("Green", value));
    EXPECT_EQ(value, 0xFF00);
    EXPECT_TRUE(attributes.getInt64("Blue", value));
    EXPECT_EQ(value, 1);

    UColor back;
    back.setColorRef(0x01000003);
    EXPECT_TRUE(back.restoreAttributes(attributes));
    EXPECT_EQ(back.getKind(), UColor::kRGB);
    expectChannels(back, 0x1234, 0xFF00, 0x0001);
}

// A display of 256 colours: named colours become indexes of the nearest palette entries, and go back
// to RGB when the colour space ends.
TEST(UColorSpace, PaletteDisplayMapsNamedColors)
{
    PALETTEENTRY entries[256];
    // Entry i is the grey (i, i, i), so the nearest index of a grey is its own level: 0x50 is
    // found at 0x50. The one reddish entry at 200 is the closest to pure red.
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0}; // a grey ramp
    entries[200] = PALETTEENTRY{0xF0, 0x10, 0x10, 0};           // nearly red
    {
        // The constructor makes this space the current one and the end of the block takes it away
        // again, so the colours under test have to be built inside the block.
        UColorSpace space(256, 8, entries, 256);
        EXPECT_EQ(UColorSpace::getCurrent(), &space);
        EXPECT_TRUE(space.hasPalette());
        EXPECT_EQ(space.getColorCount(), 256);
        EXPECT_EQ(space.getNearestIndex(RGB(0x50, 0x50, 0x50)), 0x50);
        EXPECT_EQ(space.getNearestIndex(RGB(0xFF, 0, 0)), 200);

        UColor red(UColor::kRed);
        // 0xC8 is 200, the reddish entry, under the top byte 1 of a palette index.
        EXPECT_EQ(red.getColorRef(), 0x010000C8u);
        UColor gray(UColor::kGray90);
        EXPECT_EQ(gray.getColorRef(), 0x01000050u);
        // A named colour keeps its key even when it is held as an index.
        EXPECT_EQ(colorText(gray), "gray90");
        UColor black;
        EXPECT_EQ(black.getColorRef(), 0x01000000u);
    }
    EXPECT_EQ(UColorSpace::getCurrent(), nullptr);
    // Without a current space the same name is plain RGB again, with red in the lowest byte.
    EXPECT_EQ(UColor(UColor::kRed).getColorRef(), 0x000000FFu);
}

TEST(UColorSpace, TrueColorDisplayHasNoPalette)
{
    {
        // A colour count of -1 goes with a display that has no palette; the nearest index is then
        // -1 as well, and named colours stay RGB.
        UColorSpace space(-1, 32, nullptr, 0);
        EXPECT_FALSE(space.hasPalette());
        EXPECT_EQ(space.getColorCount(), -1);
        EXPECT_EQ(space.getNearestIndex(RGB(1, 2, 3)), -1);
        EXPECT_EQ(UColor(UColor::kRed).getKind(), UColor::kRGB);
    }
    // The screen as measured: Wine's displays have more than 256 colours.
    UColorSpace screen;
    EXPECT_EQ(UColorSpace::getCurrent(), &screen);
    EXPECT_FALSE(screen.hasPalette());
    EXPECT_TRUE(screen.getColorCount() == -1 || screen.getColorCount() > 256);
    screen.displayChanged();
    EXPECT_FALSE(screen.hasPalette());
}
