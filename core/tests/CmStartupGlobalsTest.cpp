/*
 * Checks constants and shared objects that the core hands out through static functions: interface
 * identifiers as registry text, the pool of menu item numbers, the table of standard fonts, and
 * two window functions looked up in user32. The pool is shared, so its test gives back the numbers
 * it took. The last test passes only on a Windows whose user32 has both functions.
 */
#include "core/CmHostInterfaceIds.h"
#include "core/CmLayeredWindows.h"
#include "core/CmMenuItemIds.h"
#include "core/CmStandardFonts.h"
#include "core/FIDSet.h"

#include <gtest/gtest.h>

#include <string>

TEST(CmHostInterfaceIds, RegistryFormsOfTheIdentifiers)
{
    struct Case
    {
        // A reference, not a copy, so the accessor has to return an object that outlives this
        // table.
        const FUID& id;
        const char* text;
    };
    const Case cases[] = {
        {CmHostInterfaceIds::alert(), "{C0FD6F81-9CA1-11D5-BECC-00A0C9A636BC}"},
        {CmHostInterfaceIds::menu(), "{12EF0904-61EE-43BC-81EF-D6283544BCB1}"},
        {CmHostInterfaceIds::menu2(), "{CD7AA5E1-8C7D-4341-AA35-ED3019171C07}"},
        {CmHostInterfaceIds::menuItem(), "{A0D22837-EA2D-40E2-87DB-DD7985F89A2A}"},
        {CmHostInterfaceIds::menuBar(), "{D176AC71-0546-47A3-85B4-951AC8F95AA8}"},
        {CmHostInterfaceIds::unused(), "{62B434D0-D8BB-49CA-8888-5AADDBD75AA8}"},
        {CmHostInterfaceIds::window(), "{3E11547F-8AA4-404F-BBCA-F854D6E2D081}"},
        {CmHostInterfaceIds::desktop(), "{207C074C-5324-41C3-8979-A6F76DA5024D}"},
        {CmHostInterfaceIds::desktop2(), "{50D9A9D9-A590-4D19-A15F-7CC869D6FCF0}"},
        {CmHostInterfaceIds::stringList(), "{B7FB7C20-9E03-11D5-BECC-00A0C9A636BC}"},
    };
    for (const Case& c : cases) {
        // 32 hex digits, 4 hyphens and 2 braces make 38 characters, and the terminator needs the
        // 39th.
        char text[39];
        c.id.toRegistryString(text);
        EXPECT_STREQ(text, c.text);
    }
    EXPECT_EQ(&CmHostInterfaceIds::menu(), &CmHostInterfaceIds::menu()); // one object each
}

TEST(CmMenuItemIds, NumbersFromOneHundredAreReused)
{
    FIDSet& ids = CmMenuItemIds::get();
    EXPECT_EQ(ids.getBaseId(), 100);
    EXPECT_EQ(ids.getGrowStep(), 256);
    int32 first = ids.allocateId();
    int32 second = ids.allocateId();
    // Not compared with 100 itself, since other holders may already have taken numbers from the
    // shared pool.
    EXPECT_GE(first, 100);
    EXPECT_NE(first, second);
    // Released while second is still held. If the two were 100 and 101, the next number is 100
    // again, not 102.
    ids.releaseId(first);
    EXPECT_EQ(ids.allocateId(), first); // the lowest free number again
    ids.releaseId(first);
    ids.releaseId(second);
}

TEST(CmStandardFonts, TheFourteenFontsInTableOrder)
{
    const CmStandardFont* table = CmStandardFonts::getTable();
    const char* names[] = {"message", "label", "smalllabel", "tinylabel", "data", "smalldata", "largedata",
                           "monospaced", "smallmonospaced", "list", "tab", "column", "songpos", "smallsongpos"};
    // The names follow the table's order, and the loop runs to kCount, so a font added to the
    // table needs its name here too.
    for (int32 i = 0; i < CmStandardFonts::kCount; ++i)
        EXPECT_STREQ(table[i].name, names[i]);
    const CmStandardFont* data = CmStandardFonts::find("data");
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data->face, "Arial");
    EXPECT_EQ(data->size, 12);
    EXPECT_EQ(data->style, 1);
    EXPECT_STREQ(CmStandardFonts::find("smallmonospaced")->face, "Courier New");
    EXPECT_EQ(CmStandardFonts::find("smallmonospaced")->size, 10);
    EXPECT_STREQ(CmStandardFonts::find("column")->face, "MS Sans Serif");
    EXPECT_EQ(CmStandardFonts::find("column")->size, 11);
    // The search minds the case and answers null for a name it does not know.
    EXPECT_EQ(CmStandardFonts::find("Data"), nullptr);
}

TEST(CmLayeredWindows, BothFunctionsAreFoundInUser32)
{
    EXPECT_TRUE(CmLayeredWindows::isAvailable());
    EXPECT_NE(CmLayeredWindows::getUpdateFunction(), nullptr);
    EXPECT_FALSE(CmLayeredWindows::setAttributes(nullptr, 0, 128, 2)); // no window
}
