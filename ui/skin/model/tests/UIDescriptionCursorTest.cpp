// Cursors of a skin description: read from the skin's files on first use and cached in their elements,
// built-in cursors by name, scheme cursors installed by the scheme, and paths that leave the skin.
#include "core/CmRef.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/tests/UCursorFileBuilder.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/model/UIResourceElements.h"
#include "ui/skin/model/UISkinElement.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(UIDescriptionCursors, ResourceCursorsAreReadOnceAndOtherNamesAreBuiltIn)
{
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    files->files["cursors\\grab.cur"] = ucursorfile::cursorFile({32});
    CmRef<UIDescription> description = readSkinDescription(
        "<skin><resources><cursor name=\"grab\" path=\"cursors/grab.cur\"/>"
        "<cursor name=\"missing\" path=\"cursors/missing.cur\"/></resources></skin>",
        files);

    UCursor* grab = description->getCursor("grab");
    ASSERT_NE(grab, nullptr);
    EXPECT_NE(grab->getHandle(), nullptr);
    EXPECT_TRUE(grab->ownsHandle());
    EXPECT_EQ(description->getCursor("grab"), grab); // cached in its element
    EXPECT_EQ(files->asked.size(), 1u);
    EXPECT_EQ(files->open, 0); // closed as soon as the cursor is made
    EXPECT_EQ(grab->getRefCount(), 1);  // the element's reference only

    // A cursor element whose file is missing gives none and is asked again next time.
    EXPECT_EQ(description->getCursor("missing"), nullptr);
    EXPECT_EQ(description->getCursor("missing"), nullptr);
    EXPECT_EQ(files->asked.size(), 3u);

    // A name without an element is the built-in cursor of that name.
    const char* builtIn = UCursor::getCursorName(1);
    ASSERT_NE(builtIn, nullptr);
    EXPECT_EQ(description->getCursor(builtIn), UCursor::borrowCursorByName(builtIn));
    EXPECT_EQ(description->getCursor("no such cursor"), nullptr);
    EXPECT_EQ(description->getCursor(""), nullptr);
    EXPECT_EQ(description->getCursor(nullptr), nullptr);
}

TEST(UIDescriptionCursors, PathsOutsideTheSkinAreNeverOpened)
{
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    CmRef<UIDescription> description = readSkinDescription("<skin/>", files);
    UIElement* resources = description->getRoot()->getResources();
    UIElement* scheme = description->getRoot()->getScheme();
    // Elements made by code (or read from a compiled skin) are checked where their files are opened.
    const char* paths[] = {"../outside.cur", "cursors/../../outside.cur", "C:\\outside.cur", "\\outside.cur",
                           "//server/share/outside.cur"};
    int32 n = 0;
    for (const char* path : paths) {
        std::string name = "c" + std::to_string(n++);
        resources->addChild(new UICursorElement(name.c_str(), path));
        scheme->addChild(new UICursorElement(name.c_str(), path));
        EXPECT_EQ(description->getCursor(name.c_str()), nullptr) << path;
    }
    description->loadSchemeCursors();
    for (int32 i = 0; i < scheme->countChildren(); ++i)
        EXPECT_EQ(static_cast<UICursorElement*>(scheme->getChild(i))->getCursor(), nullptr);
    EXPECT_TRUE(files->asked.empty());
}

TEST(UIDescriptionCursors, SchemeCursorsAreInstalledAndReplacedWithoutLeaking)
{
    const int32 id = 4;
    const char* name = UCursor::getCursorName(id);
    ASSERT_NE(name, nullptr);
    auto files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
    files->files["hand.cur"] = ucursorfile::cursorFile({32});
    CmRef<UIDescription> description = readSkinDescription(
        std::string("<skin><scheme><cursor name=\"") + name + "\" path=\"hand.cur\"/></scheme></skin>", files);
    UICursorElement* element = static_cast<UICursorElement*>(description->getRoot()->getScheme()->getChild(0));

    description->loadSchemeCursors();
    CmRef<CmObject> first(element->getCursor());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->getRefCount(), 2); // the element's and ours
    // Loading again replaces the element's cursor and gives the old one back.
    description->loadSchemeCursors();
    ASSERT_NE(element->getCursor(), nullptr);
    EXPECT_NE(element->getCursor(), first.get());
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(files->open, 0);

    // The scheme installs the element's cursor for the cursor's id.
    auto scheme = CmRef<UScheme>::adopt(new UScheme());
    scheme->applyElement(description->getRoot()->getScheme());
    EXPECT_EQ(UCursor::borrowCursorByName(name), element->getCursor());
    UCursor::registerCursor(id, nullptr); // the built-in cursor comes back on the next request
    EXPECT_NE(UCursor::borrowCursorByName(name), element->getCursor());
}
