/*
 * Checks the registries that map names to view creators and to schemes. Each registry has one list
 * of its own; registerClass appends an entry, and find returns the first one whose name matches
 * exactly. Because the lists outlive a test, counts are compared with the count at the start, and
 * entries that point to local schemes are taken out again.
 */
#include "ui/skin/model/USkinClasses.h"

#include "core/CmRef.h"
#include "core/containers/CmILinkedList.h"
#include "ui/platform/drawing/URect.h"
#include "ui/skin/schemes/UScheme.h"
#include "ui/views/layout/UView.h"

#include <gtest/gtest.h>

// The registries are process-wide and keep their entries to the end: every test uses names of its own.
namespace {

// The creators differ in frame width, 1 or 2, so a test can tell which one ran. They ignore their
// arguments, which is why a test may pass null for both.
UView* makeFirstView(UIElement*, UHandler*) { return new UView(URect(0, 0, 1, 1)); }
UView* makeSecondView(UIElement*, UHandler*) { return new UView(URect(0, 0, 2, 2)); }

} // namespace

TEST(USkinClasses, EntriesAreLinksOfTheirOwnNames)
{
    UControlClass control("a", makeFirstView);
    UViewClass view("b", makeFirstView);
    USchemeClass scheme("c", nullptr);
    const struct
    {
        const CmObject* entry;
        const char* name;
    } cases[] = {{&control, "UControlClass"}, {&view, "UViewClass"}, {&scheme, "USchemeClass"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(c.entry->getClassName(), c.name);
        EXPECT_TRUE(c.entry->isTypeOf(c.name));
        EXPECT_TRUE(c.entry->isTypeOf("CmILink"));
        EXPECT_TRUE(c.entry->isTypeOf("CmObject"));
        // All three share the record of CmILink, so comparing records cannot tell them apart; the
        // class name can.
        EXPECT_EQ(c.entry->getClassRecord(), CmILink::staticRecord());
    }
    auto copy = CmRef<UControlClass>::adopt(static_cast<UControlClass*>(control.clone()));
    EXPECT_STREQ(copy->getName().getText(), "a");
    EXPECT_EQ(copy->getCreator(), &makeFirstView);
}

TEST(USkinClasses, ControlClassesAnswerByExactNameFirstRegisteredFirst)
{
    const int32 before = UControlClass::getList().getCount();
    UControlClass::registerClass("USkinClassesTest.combo", makeFirstView);
    // A repeated name is neither refused nor replaced: the entry is kept behind the first one,
    // where find does not reach it.
    UControlClass::registerClass("USkinClassesTest.combo", makeSecondView);
    EXPECT_EQ(UControlClass::getList().getCount(), before + 2);
    EXPECT_EQ(UControlClass::getList().getOwnership(), CmContainer::kOwnsElements);

    const struct
    {
        const char* name;
        USkinViewCreator expected;
    } cases[] = {
        {"USkinClassesTest.combo", makeFirstView},
        {"USkinClassesTest.Combo", nullptr},
        {"USkinClassesTest.comb", nullptr},
        {"USkinClassesTest.combo ", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases) {
        UControlClass* found = UControlClass::find(c.name);
        EXPECT_EQ(found ? found->getCreator() : nullptr, c.expected) << (c.name ? c.name : "(null)");
        EXPECT_EQ(UControlClass::isRegistered(c.name), c.expected != nullptr) << (c.name ? c.name : "(null)");
    }
    auto made = CmRef<UView>::adopt(UControlClass::find("USkinClassesTest.combo")->getCreator()(nullptr, nullptr));
    EXPECT_EQ(made->getFrame().getWidth(), 1);
}

TEST(USkinClasses, ViewClassesAreAListOfTheirOwn)
{
    // Registered in the opposite order to the control classes, so the expected creator is
    // makeSecondView. The later entry is the tail of the list.
    UViewClass::registerClass("USkinClassesTest.view", makeSecondView);
    UViewClass::registerClass("USkinClassesTest.view", makeFirstView);
    ASSERT_NE(UViewClass::find("USkinClassesTest.view"), nullptr);
    EXPECT_EQ(UViewClass::find("USkinClassesTest.view")->getCreator(), &makeSecondView);
    EXPECT_TRUE(UViewClass::isRegistered("USkinClassesTest.view"));
    EXPECT_FALSE(UViewClass::isRegistered("USKINCLASSESTEST.VIEW"));
    EXPECT_FALSE(UControlClass::isRegistered("USkinClassesTest.view"));
    EXPECT_EQ(static_cast<UViewClass*>(UViewClass::getList().getTail())->getCreator(), &makeFirstView);
}

TEST(USkinClasses, SchemesAreFoundByNameAndNeverByAnEmptyOne)
{
    // Both schemes live on the stack while the registry keeps bare pointers to them, so no entry
    // may stay behind after this test.
    UScheme first;
    UScheme second;
    USchemeClass::registerClass("", &first);
    USchemeClass::registerClass("USkinClassesTest.dark", &first);
    USchemeClass::registerClass("USkinClassesTest.dark", &second);
    const struct
    {
        const char* name;
        UScheme* expected;
    } cases[] = {
        {"USkinClassesTest.dark", &first},
        {"USkinClassesTest.Dark", nullptr},
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(USchemeClass::findScheme(c.name), c.expected) << (c.name ? c.name : "(null)");
    EXPECT_TRUE(USchemeClass::isRegistered("")); // the entry stands, but an empty name finds no scheme
    EXPECT_TRUE(USchemeClass::isRegistered("USkinClassesTest.dark"));
    // The schemes are not owned: take the entries out again before the schemes go.
    CmILinkedList& list = USchemeClass::getList();
    // Three matches the registerClass calls above and works because entries are appended; another
    // registration here needs another round. The removed entry is released by the caller. The
    // checks before this are EXPECTs, so a failing one does not skip the removal.
    for (int32 i = 0; i < 3; ++i)
        list.removeLast()->decRef();
    EXPECT_FALSE(USchemeClass::isRegistered("USkinClassesTest.dark"));
}
