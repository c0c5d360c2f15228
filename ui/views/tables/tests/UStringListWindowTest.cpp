// The string list window through its component interface: the answers without a window, and on a display
// the window that opens once with a string list that fills it and takes the strings.
#include "core/CmRef.h"
#include "platform/components/FHostClassRegistry.h"
#include "ui/controls/tests/GestureTestSupport.h"
#include "ui/platform/windows/UDocWindow.h"
#include "ui/views/tables/UStringList.h"
#include "ui/views/tables/UStringListWindow.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The object is made but never opened, so show, appendString and removeAll must answer kNoWindow
// and the count must be 0, without reaching for a window.
TEST(UStringListWindowTest, WithoutWindowTheOperationsAnswerSo)
{
    auto object = CmRef<UStringListWindow>::adopt(new UStringListWindow());
    IStringListWindow* window = object->getInterface();
    EXPECT_EQ(IStringListWindow::kNoWindow, window->show(true));
    EXPECT_EQ(IStringListWindow::kNoWindow, window->appendString("text"));
    EXPECT_EQ(IStringListWindow::kNoWindow, window->removeAll());
    EXPECT_EQ(0, window->getCount());
    // The interface answers its identifier in its memory order.
    const uint8 bytes[16] = {0x31, 0xB6, 0x73, 0x32, 0xB8, 0x75, 0x34, 0xBB,
                             0x77, 0x37, 0xBC, 0x7B, 0x3A, 0xBE, 0x7D, 0x3C};
    // The raw bytes are compared, so the same identifier stored in another byte order would fail
    // here.
    EXPECT_EQ(0, std::memcmp(bytes, IStringListWindow::iid.bytes(), 16));
    void* found = nullptr;
    ASSERT_EQ(kResultOk, object->queryInterface(IStringListWindow::iid.bytes(), &found));
    EXPECT_EQ(window, found);
    // The successful query handed out a reference of its own, apart from the one `object` holds,
    // so it is given back here.
    window->release();
}

class OnScreenStringListWindow : public gesturetest::GestureFixture
{
};

TEST_F(OnScreenStringListWindow, OpensOnceAndTakesTheStrings)
{
    auto object = CmRef<UStringListWindow>::adopt(new UStringListWindow());
    IStringListWindow* window = object->getInterface();
    ASSERT_EQ(kResultOk, window->open("Strings"));
    ASSERT_NE(nullptr, object->getWindow());
    UDocWindow* doc = object->getWindow();
    // A second open answers kResultFalse and leaves the first window standing: the pointer stays
    // the same and the title is still "Strings", not "Again".
    EXPECT_EQ(kResultFalse, window->open("Again"));
    EXPECT_EQ(doc, object->getWindow());
    EXPECT_STREQ("Strings", doc->getTitle().text());
    UStringList* list = object->getList();
    ASSERT_NE(nullptr, list);
    // The list is a child of the window and attached on all its sides, which is how it keeps
    // filling the window.
    EXPECT_EQ(doc, list->getParent());
    EXPECT_EQ(UView::kAttachAll, list->getAttach());
    EXPECT_EQ(kResultOk, window->appendString("one"));
    EXPECT_EQ(kResultOk, window->appendString("two"));
    EXPECT_EQ(2, window->getCount());
    EXPECT_EQ(kResultOk, window->removeAll());
    EXPECT_EQ(0, window->getCount());
    // Opening and filling leave the window hidden, so strings can go in before show(true) brings
    // it up.
    EXPECT_FALSE(doc->isVisible());
    EXPECT_EQ(kResultOk, window->show(true));
    EXPECT_TRUE(doc->isVisible());
    EXPECT_EQ(kResultOk, window->show(false));
    EXPECT_FALSE(doc->isVisible());
}

} // namespace
