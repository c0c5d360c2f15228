// Cursors: the process-wide cache of named and resource cursors with its references, the names, cursor
// files read into cursors of their own, and the cursor view handing its cursor to the controller.
#include "core/CmRef.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/platform/input/UCursor.h"
#include "ui/platform/tests/UControllerTestSupport.h"
#include "ui/platform/tests/UCursorFileBuilder.h"
#include "ui/views/layout/UCursorView.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

namespace ucursortest {


// Counts the cursors that go.
class CountingCursor : public UCursor
{
    CM_CLASS_UNREGISTERED(CountingCursor, UCursor)
public:
    // Counting up here and down in the destructor lets a test see whether dropping a reference
    // really freed the object, which a reference count cannot show once the object is gone.
    CountingCursor() { ++alive; }
    ~CountingCursor() { --alive; }
    static int alive;
};
int CountingCursor::alive = 0;

using ucursorfile::cursorFile;

// One cursor file and what createFromStream must make of it: whether there is a handle, whether
// the cursor owns it, and whether it is the system arrow used as a fallback.
struct FileCase
{
    const char* what;
    std::vector<uint8> bytes;
    bool handle;
    bool owned;
    bool arrow;
};


TEST(UCursorCache, NamedCursorsAreSharedAndCounted)
{
    // The cache is shared by the whole process, so each test that depends on its contents empties
    // it first.
    UCursor::releaseCache();
    UCursor* first = UCursor::getCursor(UCursor::kArrow);
    int32 count = first->getRefCount();
    UCursor* second = UCursor::getCursor(UCursor::kArrow);
    EXPECT_EQ(first, second);
    // getCursor returns a reference the caller must give back, so a second request for the same
    // cursor raises the count by one.
    EXPECT_EQ(second->getRefCount(), count + 1);
    // Windows returns the same shared handle each time a system cursor is loaded, so handles can
    // be compared directly. Being shared, it must not be owned by the cursor.
    EXPECT_EQ(first->getHandle(), LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)));
    EXPECT_FALSE(first->ownsHandle());
    second->decRef();
    first->decRef();

    // The table holds "erasor"; the name without the misspelling is not in it.
    UCursor* byName = UCursor::borrowCursorByName("erasor");
    UCursor* byId = UCursor::getCursor(12);
    EXPECT_EQ(byName, byId);
    byId->decRef();
    EXPECT_EQ(UCursor::borrowCursorByName("eraser"), nullptr);
    EXPECT_EQ(UCursor::findCursorId("speaker"), 18);
    EXPECT_EQ(UCursor::findCursorId("eraser"), -1);
    EXPECT_STREQ(UCursor::getCursorName(UCursor::kSizeVertical), "size-vertical");
    EXPECT_EQ(UCursor::getCursorName(UCursor::kCursorCount), nullptr);

    // Resource cursors are keyed by id and module: the same id of another module is another cursor.
    HINSTANCE program = GetModuleHandleA(nullptr);
    UCursor* ofProgram = UCursor::getCursorForResource(1001, program);
    UCursor* again = UCursor::getCursorForResource(1001, program);
    UCursor* named = UCursor::getCursor(1);
    EXPECT_EQ(ofProgram, again);
    EXPECT_NE(ofProgram, named);
    // The program's own cursor resources load; loaded resources are not the cursor's to destroy.
    EXPECT_NE(named->getHandle(), nullptr);
    EXPECT_NE(ofProgram->getHandle(), nullptr);
    EXPECT_FALSE(named->ownsHandle());
    // A missing resource still gives a cached cursor, with an empty handle.
    UCursor* missing = UCursor::getCursorForResource(4321, program);
    EXPECT_EQ(missing->getHandle(), nullptr);
    EXPECT_EQ(missing, UCursor::getCursorForResource(4321, program));
    // Released twice because the cursor was requested twice, the second time inside the check
    // above.
    missing->decRef();
    missing->decRef();
    ofProgram->decRef();
    again->decRef();
    named->decRef();
    UCursor::releaseCache();
}

TEST(UCursorCache, RegisteringAndTheTerminatorReleaseTheCachesReferencesOnce)
{
    UCursor::releaseCache();
    auto held = CmRef<UCursor>::adopt(UCursor::getCursor(UCursor::kBeam));
    // One reference belongs to the cache and one to held.
    EXPECT_EQ(held->getRefCount(), 2);

    CountingCursor* replacement = new CountingCursor();
    UCursor::registerCursor(UCursor::kBeam, replacement);
    EXPECT_EQ(held->getRefCount(), 1); // the cache let go of the old one exactly once
    // The creator's reference and the cache's. Fetching it makes 3, and the two releases below
    // bring it to 1.
    EXPECT_EQ(replacement->getRefCount(), 2);
    UCursor* fromCache = UCursor::getCursor(UCursor::kBeam);
    EXPECT_EQ(fromCache, replacement);
    fromCache->decRef();
    replacement->decRef(); // the creator's reference: only the cache holds it now
    EXPECT_EQ(CountingCursor::alive, 1);

    UCursor* other = UCursor::getCursor(UCursor::kWait);
    int32 entries = UCursor::countCached();
    // The replacement took the place of the old beam cursor instead of adding an entry, so beam
    // and wait make two.
    EXPECT_EQ(entries, 2);
    // At exit every entry loses the cache's reference once.
    UCursor::releaseCache();
    EXPECT_EQ(UCursor::countCached(), 0);
    // The cache held the last reference to the replacement, so that one is destroyed, while the
    // wait cursor lives on with its caller's single reference.
    EXPECT_EQ(CountingCursor::alive, 0);
    EXPECT_EQ(other->getRefCount(), 1);
    other->decRef();
    EXPECT_EQ(held->getRefCount(), 1);
}

TEST(UCursorFile, CursorFilesBecomeCursorsOfTheirOwn)
{
    // A 32 x 32 entry is used wherever it stands in the file and gives an owned handle. A readable
    // file without one falls back to the shared arrow. A wrong file type or missing data leaves
    // the handle empty, though a cursor object is still returned.
    const FileCase cases[] = {
        {"one 32 x 32 entry", cursorFile({32}), true, true, false},
        {"32 x 32 after 16 x 16", cursorFile({16, 32}), true, true, false},
        {"only 16 x 16", cursorFile({16}), true, false, true},
        {"no entries", cursorFile({}), true, false, true},
        {"icon file type", cursorFile({32}, 1), false, false, false},
        {"cut short in the image", [] {
             std::vector<uint8> bytes = cursorFile({32});
             bytes.resize(bytes.size() - 100);
             return bytes;
         }(), false, false, false},
        {"header only", std::vector<uint8>{0, 0, 2}, false, false, false},
    };
    HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream gets a pointer to writable bytes, and the case is const. The copy is declared
        // before the stream, so it outlives it.
        std::vector<uint8> bytes = c.bytes;
        auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream(bytes.data(), int32(bytes.size())));
        auto cursor = CmRef<UCursor>::adopt(UCursor::createFromStream(*stream));
        EXPECT_EQ(cursor->getHandle() != nullptr, c.handle);
        EXPECT_EQ(cursor->ownsHandle(), c.owned);
        EXPECT_EQ(cursor->getHandle() == arrow, c.arrow);
        // The fallback arrow has a hot spot of its own, so these checks apply to cursors built
        // from the file. GetIconInfo creates new bitmaps for its caller, who has to delete them.
        if (c.owned) {
            ICONINFO info = {};
            ASSERT_TRUE(GetIconInfo(cursor->getHandle(), &info));
            EXPECT_FALSE(info.fIcon);
            EXPECT_EQ(info.xHotspot, 3u);
            EXPECT_EQ(info.yHotspot, 4u);
            if (info.hbmMask)
                DeleteObject(info.hbmMask);
            if (info.hbmColor)
                DeleteObject(info.hbmColor);
        }
    }
}

TEST(UCursorFile, StandardCursorsAreTheSystemsAndNotCached)
{
    UCursor::releaseCache();
    struct
    {
        int32 index;
        // The system's resource number for the row's index. Arrow and Arrow2 are two indices for
        // the same system cursor.
        WORD system;
    } table[] = {{UCursor::kStandardArrow, 32512}, {UCursor::kStandardBeam, 32513}, {UCursor::kStandardWait, 32514},
                 {UCursor::kStandardSizeAll, 32646}, {UCursor::kStandardArrow2, 32512}};
    for (const auto& row : table) {
        auto cursor = CmRef<UCursor>::adopt(UCursor::createSystemCursor(row.index));
        EXPECT_EQ(cursor->getHandle(), LoadCursorA(nullptr, MAKEINTRESOURCEA(row.system))) << row.index;
        EXPECT_FALSE(cursor->ownsHandle());
    }
    EXPECT_EQ(UCursor::countCached(), 0);
    // kStandardCount is the first index past the end. It gives a cursor with an empty handle, not
    // a null pointer.
    auto outside = CmRef<UCursor>::adopt(UCursor::createSystemCursor(UCursor::kStandardCount));
    EXPECT_EQ(outside->getHandle(), nullptr);
}

using uctest::ControllerFixture;

TEST_F(ControllerFixture, CursorViewHandsItsCursorToTheControllerOnEnter)
{
    auto cursor = CmRef<UCursor>::adopt(UCursor::createSystemCursor(UCursor::kStandardCross));
    auto view = CmRef<UCursorView>::adopt(new UCursorView(URect(0, 0, 10, 10), cursor.get(), "cross"));
    // One reference is the test's and one the view's. Copying the view below shares the cursor and
    // adds a third until the copy goes.
    EXPECT_EQ(cursor->getRefCount(), 2);
    {
        auto copy = CmRef<UCursorView>::adopt(new UCursorView(*view));
        EXPECT_EQ(copy->getCursor(), cursor.get());
        EXPECT_EQ(cursor->getRefCount(), 3);
    }
    EXPECT_EQ(cursor->getRefCount(), 2);

    EXPECT_TRUE(view->onMouseEnter(UPoint(1, 1)));
    EXPECT_EQ(controller()->getCursor(), cursor.get());
    EXPECT_EQ(cursor->getRefCount(), 3); // the controller keeps a reference of its own
    // Setting null makes the controller drop its reference, and it leaves no cursor behind for the
    // last check.
    controller()->setCursor(nullptr, nullptr);
    EXPECT_EQ(cursor->getRefCount(), 2);

    auto bare = CmRef<UCursorView>::adopt(new UCursorView(URect(0, 0, 10, 10), nullptr));
    // A view without a cursor reports the event as not handled and leaves the controller's cursor
    // alone.
    EXPECT_FALSE(bare->onMouseEnter(UPoint(1, 1)));
    EXPECT_EQ(controller()->getCursor(), nullptr);
}

} // namespace ucursortest
