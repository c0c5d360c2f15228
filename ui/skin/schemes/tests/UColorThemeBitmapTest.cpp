// Theme bitmaps: grey-scale pictures tinted by a colour theme item, recoloured when the theme manager
// applies a theme that changes their item, and made by skin descriptions from their "themebitmap"
// elements.
#include "core/CmRef.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/DrawTestSupport.h"
#include "ui/skin/schemes/UColorTheme.h"
#include "ui/skin/schemes/UColorThemeBitmap.h"
#include "ui/skin/schemes/UColorThemeManager.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/tests/ColorThemeTestSupport.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace themebitmaptest {

// Blue, green, red, alpha bytes of one pixel.
struct Bgra
{
    uint8 b, g, r, a;
    // Alpha counts in the comparison as well, so a pixel with the right colour but a lost alpha
    // does not match.
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
};

// Lives in the same namespace as Bgra so that argument-dependent lookup finds it, which lets a
// failed EXPECT_EQ print readable pixels.
std::ostream& operator<<(std::ostream& out, const Bgra& p)
{
    // The casts to int are needed because a stream writes an 8-bit integer as a character, not as
    // a number.
    return out << "{b " << int(p.b) << ", g " << int(p.g) << ", r " << int(p.r) << ", a " << int(p.a) << "}";
}

// A 32-bit bitmap whose pixels, left to right in one row, are the given ones.
CmRef<UDIBitmap> rowBitmap(const std::vector<Bgra>& pixels)
{
    // One pixel of height and 32 bits of depth; adopt takes over the reference that new created,
    // so the returned CmRef is the owner.
    auto bitmap = CmRef<UDIBitmap>::adopt(new UDIBitmap(UPoint(int32(pixels.size()), 1), 32));
    uint8* row = bitmap->getRowFromTop(0);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Each pixel takes four bytes in the order blue, green, red, alpha, so pixel i starts at
        // byte i * 4; pixel 2, for example, fills bytes 8 to 11.
        row[i * 4] = pixels[i].b;
        row[i * 4 + 1] = pixels[i].g;
        row[i * 4 + 2] = pixels[i].r;
        row[i * 4 + 3] = pixels[i].a;
    }
    return bitmap;
}

// Reads a pixel of the recoloured target, not of the grey source. Both casts are unchecked: the
// bitmap must be a UColorThemeBitmap, and the factor of 4 below needs a 32-bit target.
Bgra pixelOf(UBitmap* bitmap, int32 x, int32 y)
{
    auto target = static_cast<UDIBitmap*>(static_cast<UColorThemeBitmap*>(bitmap)->getTarget());
    const uint8* p = target->getRowFromTop(y) + x * 4;
    return Bgra{p[0], p[1], p[2], p[3]};
}

} // namespace themebitmaptest

TEST(UColorThemeBitmap, TintsEachPixelByItsLightnessAndKeepsItsAlpha)
{
    // The expected bytes follow from the mean of the three source channels times the item's
    // channel, cut down to a whole byte. For pure red the mean is (255 + 0 + 0) / 3 = 85, so an
    // item of 1, 0.5, 0 gives red 85, green 42 (from 42.5) and blue 0. Item channels outside 0 to
    // 1 act as the nearest end: 2 tints like 1, and -1 like 0. Alpha is copied from the source.
    struct Case
    {
        const char* name;
        themebitmaptest::Bgra source;
        float red, green, blue;
        themebitmaptest::Bgra tinted;
    } cases[] = {
        {"white in red", {255, 255, 255, 200}, 1.f, 0.f, 0.f, {0, 0, 255, 200}},
        {"black stays black", {0, 0, 0, 255}, 1.f, 1.f, 1.f, {0, 0, 0, 255}},
        {"white in the item colour", {255, 255, 255, 255}, 0.2f, 0.5f, 1.f, {255, 127, 51, 255}},
        {"a third of the light", {0, 0, 255, 10}, 1.f, 0.5f, 0.f, {0, 42, 85, 10}},
        {"channels beyond full", {255, 255, 255, 255}, 2.f, -1.f, 1.f, {255, 0, 255, 255}},
    };
    std::vector<themebitmaptest::Bgra> sources;
    for (const Case& c : cases)
        sources.push_back(c.source);
    // The cases share one bitmap, with the source pixel of case i at x = i.
    CmRef<UDIBitmap> source = themebitmaptest::rowBitmap(sources);
    for (const Case& c : cases) {
        // The item belongs to no theme and is handed straight to recolor, so the result depends on
        // its channels and not on what the current theme holds under "accent".
        UColorThemeItem item("accent");
        item.setChannels(c.red, c.green, c.blue);
        auto bitmap = CmRef<UColorThemeBitmap>::adopt(new UColorThemeBitmap(source.get(), "accent"));
        bitmap->recolor(&item);
        // Since c is a reference into the array, &c - cases is the index of the case and therefore
        // the x of its pixel.
        EXPECT_EQ(themebitmaptest::pixelOf(bitmap.get(), int32(&c - cases), 0), c.tinted) << c.name;
    }
}

TEST(UColorThemeBitmap, FollowsTheCurrentThemesItemOfItsId)
{
    // Declared first, so it is destroyed last, after the bitmaps that listen to its manager.
    themetest::ThemeManagerScope scope;
    UColorTheme* theme = scope.manager->getCurrentTheme();
    // Set before the bitmap exists: the pixels are checked below without any applyTheme, so
    // construction itself must do the first tinting.
    theme->findItem("accent", true)->setChannels(0.f, 1.f, 0.f);
    CmRef<UDIBitmap> source = themebitmaptest::rowBitmap({{255, 255, 255, 255}, {0, 0, 0, 255}});

    auto bitmap = CmRef<UColorThemeBitmap>::adopt(new UColorThemeBitmap(source.get(), "accent"));
    EXPECT_EQ(bitmap->getWidth(), 2);
    EXPECT_EQ(bitmap->getHeight(), 1);
    EXPECT_EQ(bitmap->getTarget()->getDepth(), 32);
    // Construction also registers the bitmap with the manager, which is what lets a later
    // applyTheme reach it.
    EXPECT_EQ(scope.manager->countListeners(), 1);
    EXPECT_EQ(themebitmaptest::pixelOf(bitmap.get(), 0, 0), (themebitmaptest::Bgra{0, 255, 0, 255}));
    EXPECT_EQ(themebitmaptest::pixelOf(bitmap.get(), 1, 0), (themebitmaptest::Bgra{0, 0, 0, 255}));

    // An id the theme lacks becomes a black item of the theme, and the bitmap is black.
    auto other = CmRef<UColorThemeBitmap>::adopt(new UColorThemeBitmap(source.get(), "missing"));
    // Passing false looks up without creating, so a hit here shows that making the bitmap added
    // the item.
    ASSERT_NE(theme->findItem("missing", false), nullptr);
    EXPECT_EQ(themebitmaptest::pixelOf(other.get(), 0, 0), (themebitmaptest::Bgra{0, 0, 0, 255}));

    // An item of another id changes nothing; its own item, or the whole theme, recolours it.
    UColorThemeItem foreign("missing");
    // This item shares the id "missing" but is not the one in the theme, which stays black. The
    // second bitmap still turns white, so the colour is taken from the item passed to applyTheme.
    foreign.setChannels(1.f, 1.f, 1.f);
    scope.manager->applyTheme(theme, &foreign);
    EXPECT_EQ(themebitmaptest::pixelOf(bitmap.get(), 0, 0), (themebitmaptest::Bgra{0, 255, 0, 255}));
    EXPECT_EQ(themebitmaptest::pixelOf(other.get(), 0, 0), (themebitmaptest::Bgra{255, 255, 255, 255}));
    // Edits the theme's own item; with a null item in the call below, the bitmap has to find this
    // colour by its id. Full blue over white reads as 255, 0, 0 in the blue-first order.
    theme->findItem("accent", false)->setChannels(0.f, 0.f, 1.f);
    scope.manager->applyTheme(nullptr, nullptr);
    EXPECT_EQ(themebitmaptest::pixelOf(bitmap.get(), 0, 0), (themebitmaptest::Bgra{255, 0, 0, 255}));

    // A theme bitmap that goes stops listening.
    other.reset();
    bitmap.reset();
    EXPECT_EQ(scope.manager->countListeners(), 0);
}

TEST(UColorThemeBitmap, ReadsSourcesOfOtherDepthsFromA32BitCopy)
{
    themetest::ThemeManagerScope scope;
    scope.manager->getCurrentTheme()->findItem("accent", true)->setChannels(1.f, 1.f, 0.f);
    // White in column 0 and black in columns 1 and 2, on both rows.
    CmRef<UDIBitmap> source = drawtest::patternBitmap(3, 2, [](int32 x, int32) { return x == 0 ? 0xFFFFFFu : 0u; });
    // Without this guard the test would prove nothing about the copy if the helper produced 32-bit
    // bitmaps.
    ASSERT_EQ(source->getDepth(), 24);
    auto bitmap = CmRef<UColorThemeBitmap>::adopt(new UColorThemeBitmap(source.get(), "accent"));
    for (int32 y = 0; y < 2; ++y) {
        // The item is yellow, so white becomes full red and green with no blue.
        const themebitmaptest::Bgra white = themebitmaptest::pixelOf(bitmap.get(), 0, y);
        EXPECT_EQ(white.r, 255) << y;
        EXPECT_EQ(white.g, 255) << y;
        EXPECT_EQ(white.b, 0) << y;
        // The last column is the telling one: at 24 bits it starts at byte 6 of its row, at 32
        // bits at byte 8, so pixels read with the wrong step would show up here.
        const themebitmaptest::Bgra black = themebitmaptest::pixelOf(bitmap.get(), 2, y);
        EXPECT_EQ(black.r, 0) << y;
        EXPECT_EQ(black.g, 0) << y;
    }
}

TEST(UColorThemeBitmap, DrawsInTheColourOfItsItem)
{
    themetest::ThemeManagerScope scope;
    UColorTheme* theme = scope.manager->getCurrentTheme();
    theme->findItem("accent", true)->setColor(UColor(0xFF0000u));
    // White throughout, so that a drawn pixel shows the item's colour at full strength.
    CmRef<UDIBitmap> source = drawtest::solidBitmap(4, 4, 0xFFFFFF);
    auto bitmap = CmRef<UColorThemeBitmap>::adopt(new UColorThemeBitmap(source.get(), "accent"));

    drawtest::Canvas canvas(10, 10);
    ASSERT_TRUE(bitmap->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(2, 2, 6, 6), 0));
    EXPECT_EQ(canvas.pixel(3, 3), 0xFF0000u);
    // The ink must fill the destination rectangle exactly: nothing is left out, and nothing is
    // drawn beyond it.
    EXPECT_EQ(canvas.inked(), URect(2, 2, 6, 6));

    theme->findItem("accent", false)->setColor(UColor(0x00C0FFu));
    scope.manager->applyTheme(theme, theme->findItem("accent", false));
    // Wipes the first drawing, so that the next pixel checked can come only from the second draw.
    canvas.clear(drawtest::kWhite);
    ASSERT_TRUE(bitmap->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(2, 2, 6, 6), 0));
    EXPECT_EQ(canvas.pixel(3, 3), 0x00C0FFu);
}

TEST(UIDescriptionThemeBitmaps, AreMadeFromTheirFileOrA32BitResourceOnly)
{
    themetest::ThemeManagerScope scope;
    scope.manager->getCurrentTheme()->findItem("accent", true)->setChannels(0.f, 0.f, 1.f);
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    // Columns 0 to 2 are white and 3 to 5 black. The file is stored under a backslash path while
    // the descriptions write a slash, so the lookup has to match the two forms.
    files->files["img\\glyph.bmp"] = bmpFile(6, 4, [](int32 x, int32) { return x < 3 ? 0xFFFFFFu : 0u; });
    CmRef<UIDescription> description =
        readResources("<bitmap name=\"plain\" path=\"img/glyph.bmp\"/>"
                      "<filmstrip name=\"strip\" path=\"img/glyph.bmp\" frames=\"2\"/>"
                      "<themebitmap name=\"fromfile\" path=\"img/glyph.bmp\" group=\"accent\"/>"
                      "<themebitmap name=\"fromplain\" path=\"plain\" group=\"accent\"/>"
                      "<themebitmap name=\"fromstrip\" path=\"strip\" group=\"accent\"/>"
                      "<themebitmap name=\"nothing\" path=\"img/gone.bmp\" group=\"accent\"/>"
                      "<themebitmap name=\"self\" path=\"self\" group=\"accent\"/>",
                      files.get());
    struct Case
    {
        // "fromfile" names a file and "fromplain" another bitmap element. A filmstrip, a file that
        // does not exist and an element that names itself give null; the last must also end
        // instead of resolving itself again and again.
        const char* name;
        bool made;
    } cases[] = {{"fromfile", true}, {"fromplain", true}, {"fromstrip", false}, {"nothing", false}, {"self", false}};
    for (const Case& c : cases) {
        UBitmap* bitmap = description->getBitmap(c.name, true);
        ASSERT_EQ(bitmap != nullptr, c.made) << c.name;
        if (!bitmap)
            continue;
        ASSERT_TRUE(bitmap->isTypeOf("UColorThemeBitmap")) << c.name;
        EXPECT_EQ(description->getBitmap(c.name, true), bitmap) << c.name; // cached in its element
        EXPECT_EQ(bitmap->getRefCount(), 1) << c.name;                   // the element's reference only
        EXPECT_STREQ(static_cast<UColorThemeBitmap*>(bitmap)->getID().text(), "accent");
        EXPECT_EQ(bitmap->getWidth(), 6) << c.name;
        // x = 1 lies in the white half and x = 4 in the black half; the item is pure blue, so
        // white keeps blue alone.
        const themebitmaptest::Bgra white = themebitmaptest::pixelOf(bitmap, 1, 1);
        const themebitmaptest::Bgra black = themebitmaptest::pixelOf(bitmap, 4, 1);
        EXPECT_EQ(white.b, 255) << c.name;
        EXPECT_EQ(white.g, 0) << c.name;
        EXPECT_EQ(white.r, 0) << c.name;
        EXPECT_EQ(black.b, 0) << c.name;
    }
    EXPECT_EQ(files->open, 0);
    // One listener for each of the two bitmaps made; the three refused elements leave none behind.
    EXPECT_EQ(scope.manager->countListeners(), 2);
    // The elements hold the last references, so releasing the description destroys both bitmaps
    // and with them their registrations.
    description.reset();
    EXPECT_EQ(scope.manager->countListeners(), 0);
}
