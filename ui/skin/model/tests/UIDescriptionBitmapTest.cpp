// Bitmaps of a skin description: files read on first use and cached in their elements, sections of files
// and of other bitmap resources, sections that name themselves directly or in a circle, and chains of names.
#include "core/CmRef.h"
#include "core/CmTextComparisons.h"
#include "core/containers/CmNodeSteps.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/platform/bitmaps/UBitmapSection.h"
#include "ui/platform/drawing/UColor.h"
#include "ui/platform/bitmaps/UDIBitmap.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinBudget.h"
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

// Chains and circles of names, each element named once top-down: a chain as deep as a skin may nest
// builds each section from the one below, a deeper one fails from its deep end without exhausting the
// stack, a circle fails at each member. The links entered and the names compared grow with the elements.
TEST_F(UIDescriptionBitmaps, ChainsOfNamesCostTheirLengthAndFailPastTheDeepestNesting)
{
    enum Shape { kChain, kSectionCircle, kStripCircle };
    struct Case
    {
        const char* label;
        Shape shape;
        int32 n; // the elements of the smaller input; the larger has ten times as many
    };
    const int32 deepest = UISkinBudget::kMaxDepth;
    const Case cases[] = {
        {"chain within the deepest nesting", kChain, deepest / 10},
        // Most of its sections lie past the deepest nesting at either size.
        {"chain past the deepest nesting", kChain, deepest * 5 / 2},
        {"circle of sections", kSectionCircle, deepest + 40},
        {"circle of film strips", kStripCircle, deepest + 40},
    };
    const int32 wide = 2048;
    files->files["img\\wide.bmp"] = bmpFile(wide, 2);
    for (const Case& c : cases) {
        std::string shown;
        const bool bounded = cmWorkOfGrowsAtMostNLogN(
            [&](int32 n) -> int64_t {
                // Element i names element i - 1; the first names the file's bitmap, or the last in a circle.
                std::string text = "<bitmap name=\"wide\" path=\"img/wide.bmp\"/>";
                for (int32 i = 0; i < n; ++i) {
                    const std::string below = i > 0 ? "e" + std::to_string(i - 1)
                                                    : (c.shape == kChain ? "wide" : "e" + std::to_string(n - 1));
                    if (c.shape == kStripCircle)
                        text += "<filmstrip name=\"e" + std::to_string(i) + "\" path=\"" + below +
                                "\" framecount=\"2\"/>";
                    else
                        text += "<section name=\"e" + std::to_string(i) + "\" path=\"" + below + "\" rect=\"0,0," +
                                std::to_string(wide - i) + ",2\"/>";
                }
                CmRef<UIDescription> description = read(text);
                const int64 visits = cmElementVisits();
                const int64 comparisons = cmTextComparisons();
                std::vector<UBitmap*> made(size_t(n), nullptr);
                for (int32 i = n - 1; i >= 0; --i)
                    made[size_t(i)] = description->getBitmap(("e" + std::to_string(i)).c_str(), true);
                const int64 work = cmElementVisits() - visits + cmTextComparisons() - comparisons + n;
                for (int32 i = 0; i < n; ++i) {
                    // A chain of i + 1 sections from the file is built, a deeper one and a circle are not.
                    const bool built = c.shape == kChain && i < deepest;
                    EXPECT_EQ(made[size_t(i)] != nullptr, built) << c.label << " n=" << n << " e" << i;
                    if (built && made[size_t(i)]) {
                        EXPECT_EQ(made[size_t(i)]->getWidth(), wide - i) << c.label << " e" << i;
                        EXPECT_EQ(made[size_t(i)]->getHeight(), 2) << c.label << " e" << i;
                    }
                }
                if (c.shape == kChain && n > deepest + 10) {
                    // A failure is not kept: once the sections below are built, a deeper one builds too.
                    const std::string name = "e" + std::to_string(deepest + 10);
                    UBitmap* later = description->getBitmap(name.c_str(), true);
                    EXPECT_NE(later, nullptr) << c.label;
                    if (later) {
                        EXPECT_EQ(later->getWidth(), wide - deepest - 10) << c.label;
                    }
                }
                return work;
            },
            c.n, 10, shown);
        EXPECT_TRUE(bounded) << c.label << ": " << shown;
    }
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
