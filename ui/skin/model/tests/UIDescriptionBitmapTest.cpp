// Bitmaps of a skin description: files read on first use and cached in their elements, sections of files
// and of other bitmap resources, and sections that name themselves directly or in a circle.
#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmapSection.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UIDescriptionBitmaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        files->files["img\\sheet.bmp"] = bmpFile(40, 30);
    }
    CmRef<UIDescription> read(const std::string& resources)
    {
        return readResources(resources, files.get());
    }
    static URect sectionRect(UIDescription* description, const char* name)
    {
        const int32* r = static_cast<UISectionElement*>(description->findBitmapElement(name))->getRect();
        return URect(r[0], r[1], r[2], r[3]);
    }

    CmRef<UIMemoryFileSystem> files;
};

} // namespace

TEST_F(UIDescriptionBitmaps, FilesAreReadOnceIntoTheirElements)
{
    CmRef<UIDescription> description = read("<bitmap name=\"sheet\" path=\"img/sheet.bmp\" alpha=\"128\"/>"
                                            "<bitmap name=\"gone\" path=\"img/gone.bmp\"/>");
    UBitmap* sheet = description->getBitmap("sheet", true);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->getWidth(), 40);
    EXPECT_EQ(sheet->getHeight(), 30);
    ASSERT_TRUE(sheet->isTypeOf("UDIBitmap"));
    EXPECT_EQ(static_cast<UDIBitmap*>(sheet)->getAlpha(), 128);
    EXPECT_EQ(description->getBitmap("sheet", true), sheet);
    EXPECT_EQ(sheet->getRefCount(), 1); // the element's reference only
    EXPECT_EQ(files->asked.size(), 1u);

    // A missing file gives none, caches nothing and is asked for again.
    EXPECT_EQ(description->getBitmap("gone", true), nullptr);
    EXPECT_EQ(description->getBitmap("gone", true), nullptr);
    EXPECT_EQ(files->asked.size(), 3u);
    EXPECT_EQ(description->getBitmap("nothing", true), nullptr);
    EXPECT_EQ(description->getBitmap("", true), nullptr);
    EXPECT_EQ(description->getBitmap(nullptr, true), nullptr);
}

TEST_F(UIDescriptionBitmaps, SectionsCopyARectangleOfAFileOrOfAnotherResource)
{
    CmRef<UIDescription> description =
        read("<bitmap name=\"sheet\" path=\"img/sheet.bmp\"/>"
             "<section name=\"ofFile\" path=\"img/sheet.bmp\" rect=\"2,3,12,8\"/>"
             "<section name=\"ofResource\" path=\"sheet\" rect=\"4,4,9,20\" mask=\"#FF00FF\" alpha=\"40\"/>"
             "<section name=\"ofSection\" path=\"ofResource\" rect=\"0,0,2,2\"/>"
             "<section name=\"shared\" path=\"sheet\" rect=\"0,0,5,5\" data=\"reference\"/>");
    struct Case
    {
        const char* name;
        bool ownMask;
        int16 alpha; // the section's own, 0 for none
    };
    const Case cases[] = {{"ofFile", false, 0}, {"ofResource", true, 40}, {"ofSection", false, 0}};
    UBitmap* sheet = description->getBitmap("sheet", true);
    ASSERT_NE(sheet, nullptr);
    for (const Case& c : cases) {
        UBitmap* section = description->getBitmap(c.name, true);
        ASSERT_NE(section, nullptr) << c.name;
        const URect rect = sectionRect(description, c.name);
        EXPECT_EQ(section->getWidth(), rect.getWidth()) << c.name;
        EXPECT_EQ(section->getHeight(), rect.getHeight()) << c.name;
        EXPECT_NE(section, sheet) << c.name; // an independent copy
        if (c.ownMask) {
            ASSERT_NE(section->getTransparentColor(), nullptr) << c.name;
            EXPECT_EQ(section->getTransparentColor()->getRGB(), 0xFF00FFu) << c.name;
        }
        if (c.alpha) {
            ASSERT_TRUE(section->isTypeOf("UDIBitmap")) << c.name;
            EXPECT_EQ(static_cast<UDIBitmap*>(section)->getAlpha(), c.alpha) << c.name;
        }
        EXPECT_EQ(description->getBitmap(c.name, true), section) << c.name; // cached
    }
    // A section sharing its source's pixels shows the source's rectangle without a copy.
    UBitmap* shared = description->getBitmap("shared", true);
    ASSERT_NE(shared, nullptr);
    ASSERT_TRUE(shared->isTypeOf("UBitmapSection"));
    EXPECT_EQ(static_cast<UBitmapSection*>(shared)->getTarget(), sheet);
    EXPECT_EQ(shared->getWidth(), 5);
    EXPECT_EQ(shared->getHandle(), sheet->getHandle());
    EXPECT_EQ(description->getBitmap("shared", true), shared);
}

TEST_F(UIDescriptionBitmaps, SectionsThatReachThemselvesFailInsteadOfRecursing)
{
    CmRef<UIDescription> description =
        read("<section name=\"self\" path=\"self\" rect=\"0,0,4,4\"/>"
             "<section name=\"ring1\" path=\"ring2\" rect=\"0,0,4,4\"/>"
             "<section name=\"ring2\" path=\"ring3\" rect=\"0,0,4,4\"/>"
             "<section name=\"ring3\" path=\"ring1\" rect=\"0,0,4,4\"/>"
             "<section name=\"intoRing\" path=\"ring2\" rect=\"0,0,2,2\"/>"
             "<bitmap name=\"sheet\" path=\"img/sheet.bmp\"/>"
             "<section name=\"fine\" path=\"sheet\" rect=\"0,0,4,4\"/>");
    for (const char* name : {"self", "ring1", "ring2", "ring3", "intoRing"}) {
        EXPECT_EQ(description->getBitmap(name, true), nullptr) << name;
        EXPECT_EQ(static_cast<UIBitmapElement*>(description->findBitmapElement(name))->getBitmap(), nullptr) << name;
    }
    // The guard is left behind each time: a sound section still builds afterwards.
    EXPECT_NE(description->getBitmap("fine", true), nullptr);
}

TEST_F(UIDescriptionBitmaps, PathsOutsideTheSkinAreNeverOpened)
{
    CmRef<UIDescription> description = read("");
    UIElement* resources = description->getRoot()->getResources();
    const char* paths[] = {"..\\img\\sheet.bmp", "img\\..\\..\\sheet.bmp", "C:\\sheet.bmp", "\\sheet.bmp"};
    int32 n = 0;
    for (const char* path : paths) {
        std::string name = "b" + std::to_string(n++);
        resources->addChild(new UIBitmapElement(name.c_str(), path));
        EXPECT_EQ(description->getBitmap(name.c_str(), true), nullptr) << path;
    }
    EXPECT_TRUE(files->asked.empty());
}
