// Window shapes, animations and eager loading of a skin description: shapes made of the outlines of masked
// bitmaps, film strip animations and the built-in ones by name, preloading with temporary bitmaps, the
// preview bitmap and bitmaps handed over by forgetBitmap.
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmap.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/bitmaps/UBitmapFont.h"
#include "ui/platform/bitmaps/UBitmapSection.h"
#include "ui/platform/drawing/UCompositeRegion.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/bitmaps/UDelegatedBitmap.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/drawing/UPoint.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/drawing/URegion.h"
#include "ui/platform/tests/UCursorFileBuilder.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/tests/UISkinTestSupport.h"
#include "ui/views/layout/UView.h"
#include "ui/views/display/UViewAnimation.h"
#include "ui/views/display/UViewAnimationBitmaps.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

const uint32 kUIShapeKey = 0xFF00FF;

// A 6 x 4 outline whose top-left and bottom-right pixels are the key colour; the rest dark green.
uint32 uiOutlinePixel(int32 x, int32 y)
{
    return (x == 0 && y == 0) || (x == 5 && y == 3) ? kUIShapeKey : 0x206020;
}

// The colour (0xRRGGBB) of a pixel of a bitmap's picture.
uint32 uiPixelOf(UBitmap* bitmap, int32 x, int32 y)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap->getHandle());
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return (uint32(GetRValue(c)) << 16) | (uint32(GetGValue(c)) << 8) | GetBValue(c);
}

class UIDescriptionObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        files->files["img\\outline.bmp"] = bmpFile(6, 4, uiOutlinePixel);
        files->files["img\\sheet.bmp"] = bmpFile(40, 30);
        files->files["img\\strip.bmp"] = bmpFile(8, 32);
        files->files["img\\preview.bmp"] = bmpFile(12, 9);
        files->files["cur\\hand.cur"] = ucursorfile::cursorFile({32});
    }

    CmRef<UIMemoryFileSystem> files;
};

} // namespace

TEST_F(UIDescriptionObjects, ShapesAreTheOutlinesOfMaskedBitmapsPlacedByTheirAreas)
{
    CmRef<UIDescription> description = readResources(
        "<bitmap name=\"outline\" path=\"img/outline.bmp\" mask=\"#FF00FF\"/>"
        "<bitmap name=\"plain\" path=\"img/sheet.bmp\"/>"
        "<shape name=\"window\"><area bitmap=\"outline\" offset=\"10,20\"/><area bitmap=\"plain\"/>"
        "<area bitmap=\"missing\"/><area bitmap=\"outline\" attach=\"right|bottom\" offset=\"-1,-2\"/></shape>"
        "<shape name=\"unmasked\"><area bitmap=\"plain\"/><area bitmap=\"missing\"/></shape>"
        "<shape name=\"empty\"/>",
        files.get());
    UCompositeRegion* shape = description->getShape("window");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(description->getShape("window"), shape); // cached in its element
    EXPECT_EQ(shape->addRef(), 2u);                    // the element's reference and this one
    shape->release();

    // One piece for each area whose bitmap has a mask; the rest give none.
    UView* container = shape->getContainer();
    ASSERT_EQ(container->countChildren(), 2);
    struct Piece
    {
        URect frame;
        int32 attach;
    };
    // The container is 100 x 100: an area attached right and bottom moves its 6 x 4 box to that corner.
    const Piece pieces[] = {
        {URect(10, 20, 16, 24), 0},
        {URect(100 - 6 - 1, 100 - 4 - 2, 100 - 1, 100 - 2), UView::kAttachRight | UView::kAttachBottom}};
    for (int32 i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto piece = static_cast<URegionView*>(container->getChild(i));
        EXPECT_EQ(piece->getFrame(), pieces[i].frame);
        EXPECT_EQ(piece->getAttach(), pieces[i].attach);
        // The region is the outline less the pixels of the key colour.
        URegion* region = piece->getRegion();
        ASSERT_NE(region, nullptr);
        for (int32 y = 0; y < 4; ++y)
            for (int32 x = 0; x < 6; ++x)
                EXPECT_EQ(region->containsPoint(UPoint(x, y)), uiOutlinePixel(x, y) != kUIShapeKey) << x << "," << y;
        EXPECT_FALSE(region->containsPoint(UPoint(6, 0)));
    }

    // Areas without a masked bitmap leave an empty composite, which is kept; no areas give no shape.
    UCompositeRegion* unmasked = description->getShape("unmasked");
    ASSERT_NE(unmasked, nullptr);
    EXPECT_EQ(unmasked->getContainer()->countChildren(), 0);
    EXPECT_EQ(description->getShape("unmasked"), unmasked);
    for (const char* name : {"empty", "nothing", "", "outline"})
        EXPECT_EQ(description->getShape(name), nullptr) << name;
    EXPECT_EQ(description->getShape(nullptr), nullptr);
}

TEST_F(UIDescriptionObjects, AnimationsRunTheirFilmStripOrAreTheBuiltInOnesByName)
{
    CmRef<UIDescription> description = readResources("<filmstrip name=\"led\" path=\"img/strip.bmp\" "
                                                     "framecount=\"4\" interval=\"40\"/>"
                                                     "<bitmap name=\"plain\" path=\"img/sheet.bmp\"/>"
                                                     "<animation name=\"spin\" bitmap=\"led\" "
                                                     "mode=\"repeat|backward|interrupt|done-draw-nothing\"/>"
                                                     "<animation name=\"turn\" bitmap=\"led\" mode=\"forward\"/>"
                                                     "<animation name=\"blend\" bitmap=\"plain\"/>"
                                                     "<animation name=\"still\" bitmap=\"plain\"/>"
                                                     "<animation name=\"bare\"/>",
                                                     files.get());
    auto picture = CmRef<UBitmap>::adopt(new UDIBitmap(UPoint(8, 8), 32));
    auto animated = CmRef<UAnimatedBitmap>::adopt(new UAnimatedBitmap(picture.get()));
    auto target = CmRef<UView>::adopt(new UView(URect(0, 0, 8, 8)));
    UBitmap* strip = description->getBitmap("led", true);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isTypeOf("UFilmStrip"));

    struct Case
    {
        const char* name;
        bool withAnimatedBitmap;
        const char* made;  // class, or null for none
        uint16 modeFields; // repeat and direction of a film strip animation
    };
    const Case cases[] = {
        {"spin", false, "UFilmStripAnimation", 0x61}, // the drawing bits of the mode are not taken
        {"turn", true, "UFilmStripAnimation", 0x10},
        {"blend", true, "UBlendAnimation", 0},   // its bitmap is no film strip: the built-in one
        {"rotate", true, "URotateAnimation", 0}, // no element: the built-in one
        {"blend", false, nullptr, 0},            // the built-in ones need an animated bitmap
        {"still", true, nullptr, 0},
        {"bare", true, nullptr, 0},
        {"nothing", true, nullptr, 0},
        {"", true, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto animation = CmRef<UAnimation>::adopt(
            description->createAnimation(c.name, target.get(), c.withAnimatedBitmap ? animated.get() : nullptr));
        if (!c.made) {
            EXPECT_EQ(animation.get(), nullptr);
            continue;
        }
        ASSERT_NE(animation.get(), nullptr);
        EXPECT_TRUE(animation->isTypeOf(c.made));
        EXPECT_EQ(animation->getTarget(), target.get());
        if (std::string(c.made) == "UFilmStripAnimation") {
            auto frames = static_cast<UFilmStripAnimation*>(animation.get());
            EXPECT_EQ(frames->getStrip(), strip);
            EXPECT_EQ(frames->getInterval(), 40u);
            EXPECT_EQ(frames->getFlags(), c.modeFields);
        }
    }
    EXPECT_EQ(strip->getRefCount(), 1); // the animations gave the strip back
}

TEST_F(UIDescriptionObjects, PreloadingBuildsEverythingAndLetsTemporaryBitmapsGo)
{
    CmRef<UIDescription> description = readSkinDescription(
        "<skin><header><bitmap name=\"Preview-Bitmap\" path=\"img/preview.bmp\"/></header><resources>"
        "<collection name=\"set\"><section name=\"part\" path=\"glyphs\" rect=\"2,2,10,10\" data=\"reference\"/>"
        "</collection>"
        "<bitmap name=\"glyphs\" path=\"img/outline.bmp\" data=\"temporary\"/>"
        "<bitmap name=\"kept\" path=\"img/sheet.bmp\"/>"
        "<filmstrip name=\"led\" path=\"glyphs\" framecount=\"2\" data=\"temporary\"/>"
        "<bitmapfont name=\"digits\" bitmap=\"glyphs\" chars=\"012\" columns=\"3\"/>"
        "<cursor name=\"hand\" path=\"cur/hand.cur\"/>"
        "</resources></skin>",
                            files.get());
    UISkinElement* root = description->getRoot();
    UIElement* resources = root->getResources();
    auto element = [&](const char* name) {
        return static_cast<UIBitmapElement*>(description->findBitmapElement(name));
    };
    description->preloadResources();

    EXPECT_NE(element("kept")->getBitmap(), nullptr);
    UIElement* part = UIElement::findChild(resources, "part", UISectionElement::kType, true);
    ASSERT_NE(part, nullptr);
    EXPECT_NE(static_cast<UIBitmapElement*>(part)->getBitmap(), nullptr);
    auto preview = static_cast<UIBitmapElement*>(root->getHeader()->getChild(0));
    ASSERT_NE(preview->getBitmap(), nullptr);
    EXPECT_EQ(description->getPreviewBitmap(), preview->getBitmap());
    EXPECT_EQ(description->getPreviewBitmap()->getWidth(), 12);
    auto cursor = static_cast<UICursorElement*>(UIElement::findChild(resources, "hand", UICursorElement::kType, false));
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(cursor->getCursor(), nullptr);
    auto font =
        static_cast<UIBitmapFontElement*>(UIElement::findChild(resources, "digits", UIBitmapFontElement::kType, false));
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font->getFont(), nullptr);

    // The temporary bitmaps are gone from their elements, but what was built from them still shows them.
    EXPECT_EQ(element("glyphs")->getBitmap(), nullptr);
    EXPECT_EQ(element("led")->getBitmap(), nullptr);
    EXPECT_EQ(files->open, 0);
    UBitmapCollection* set = description->getCollection("set");
    ASSERT_NE(set, nullptr);
    UBitmap* section = set->getAt(0);
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(section->isTypeOf("UBitmapSection"));
    UBitmap* glyphs = static_cast<UBitmapSection*>(section)->getTarget();
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->getRefCount(), 2); // the section's and the font's
    EXPECT_EQ(uiPixelOf(glyphs, 0, 0), kUIShapeKey);
    EXPECT_EQ(uiPixelOf(glyphs, 1, 0), 0x206020u);

    // A temporary bitmap asked for again is read again.
    const size_t asked = files->asked.size();
    UBitmap* again = description->getBitmap("glyphs", true);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, glyphs);
    EXPECT_EQ(files->asked.size(), asked + 1);
}

TEST_F(UIDescriptionObjects, ForgettingABitmapHandsTheElementsReferenceOver)
{
    CmRef<UIDescription> description = readResources(
        "<bitmap name=\"kept\" path=\"img/sheet.bmp\"/>"
        "<collection name=\"set\"><bitmap name=\"inner\" path=\"img/outline.bmp\"/></collection>",
        files.get());
    UBitmap* kept = description->getBitmap("kept", true);
    ASSERT_NE(kept, nullptr);
    UBitmapCollection* set = description->getCollection("set");
    ASSERT_NE(set, nullptr);
    UBitmap* inner = set->getAt(0); // cached in the collection's own bitmap element
    ASSERT_NE(inner, nullptr);
    auto stranger = CmRef<UBitmap>::adopt(new UDIBitmap(UPoint(2, 2), 32));

    // Only a bitmap that a bitmap element of the resources themselves holds is forgotten.
    EXPECT_FALSE(description->forgetBitmap(inner));
    EXPECT_FALSE(description->forgetBitmap(stranger.get()));
    EXPECT_FALSE(description->forgetBitmap(nullptr));
    EXPECT_TRUE(description->forgetBitmap(kept));
    auto handedOver = CmRef<UBitmap>::adopt(kept); // the element's reference, now ours
    EXPECT_EQ(handedOver->getRefCount(), 1);
    EXPECT_EQ(static_cast<UIBitmapElement*>(description->findBitmapElement("kept"))->getBitmap(), nullptr);
    EXPECT_FALSE(description->forgetBitmap(kept));
    EXPECT_NE(description->getBitmap("kept", true), kept); // read anew
}

TEST_F(UIDescriptionObjects, WithoutAHeaderOrPreviewElementThereIsNoPreview)
{
    EXPECT_EQ(readSkinDescription("<skin/>", files.get())->getPreviewBitmap(), nullptr);
    EXPECT_EQ(readSkinDescription("<skin><header><bitmap name=\"Other\" "
                                  "path=\"img/preview.bmp\"/></header></skin>",
                                  files.get())
                  ->getPreviewBitmap(),
              nullptr);
}
