// The stored studio setup (its attribute form, read twice; its older binary form of device class names)
// and the panel strip's window factory, through which a window layout brings the strip back.
#include "app/windows/UWindowLayout.h"
#include "app/windows/UWindowManager.h"
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmLinkedList.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FBinaryArchive.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/streams/FMemoryStream.h"
#include "studio/devices/PPanelStrip.h"
#include "studio/devices/PPanelStripFactory.h"
#include "studio/devices/PStudio.h"
#include "studio/devices/PStudioSetup.h"
#include "ui/platform/windows/UDesktop.h"
#include "ui/platform/windows/UWindow.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Holds each setup item as one "category/name" text, so that a single comparison of two lists
// checks count, order and both texts together.
typedef std::vector<std::string> Items;

// Walks the setup by index, so the result keeps the stored order. An item of category "Audio
// Device" and name "Drex" comes out as "Audio Device/Drex"; a setup without items gives an empty
// list.
Items itemsOf(const PStudioSetup& setup)
{
    Items out;
    for (int32 i = 0; i < setup.countItems(); ++i)
        out.push_back(std::string(setup.getItem(i)->getCategory().text()) + "/" + setup.getItem(i)->getName().text());
    return out;
}

// Asks the desktop rather than the studio, so a strip window that outlived the studio's pointer,
// or one opened twice, would show up in the count.
int32 countStrips()
{
    CmLinkedList found;
    UDesktop::getInstance()->collectWindows("PPanelStrip", found);
    return found.getCount();
}

} // namespace

TEST(PStudioSetup, TheAttributeFormKeepsTheItemsInOrderAndARestoreAppends)
{
    auto setup = CmRef<PStudioSetup>::adopt(new PStudioSetup());
    setup->addItem(new PStudioSetupItem("Audio Device", "Drex"));
    setup->addItem(new PStudioSetupItem("Device Class", "Merged Input"));
    auto attributes = CmRef<FAttributes>::adopt(new FAttributes());
    ASSERT_TRUE(setup->storeAttributes(*attributes));

    auto read = CmRef<PStudioSetup>::adopt(new PStudioSetup());
    ASSERT_TRUE(read->restoreAttributes(*attributes));
    EXPECT_EQ((Items{"Audio Device/Drex", "Device Class/Merged Input"}), itemsOf(*read));
    // The first restore has read the lists inside the attributes to their end. Rewinding lets the
    // second restore meet both items again.
    attributes->rewindLists();
    ASSERT_TRUE(read->restoreAttributes(*attributes));
    // The second restore adds to what is there: 2 + 2 = 4 items, and index 2 is the first stored
    // item once more.
    EXPECT_EQ(4, read->countItems());
    EXPECT_EQ("Audio Device/Drex", itemsOf(*read)[2]);

    // A copy holds copies of the items.
    auto copy = CmRef<PStudioSetup>::adopt(cmCast<PStudioSetup>(read->clone()));
    ASSERT_TRUE(copy);
    EXPECT_EQ(itemsOf(*read), itemsOf(*copy));
    EXPECT_NE(read->getItem(0), copy->getItem(0));
    // Made by its class name, as archives make it.
    auto made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("PStudioSetup"));
    EXPECT_TRUE(cmCast<PStudioSetup>(made.get()));
}

TEST(PStudioSetup, TheBinaryFormYieldsOnlyTheTextsOfItsList)
{
    FMemoryStream stream;
    {
        auto list = CmRef<CmLinkedList>::adopt(new CmLinkedList());
        // The elements are made with new and no one else keeps them, so the list has to own them
        // for them to go with it.
        list->setOwnership(CmContainer::kOwnsElements);
        list->append(new CmString("Drex"));
        // An element that is no text, placed between two texts: the load must pass over it and
        // still reach "Mixer" behind it.
        list->append(new CmLinkedList());
        list->append(new CmString("Mixer"));
        FBinaryArchive writer(&stream, true);
        ASSERT_TRUE(writer.writeObject(list));
    }
    // Writing left the position behind the written object; the reader has to begin at the start of
    // the same stream.
    stream.rewind();
    FBinaryArchive reader(&stream, false);
    auto setup = CmRef<PStudioSetup>::adopt(new PStudioSetup());
    EXPECT_TRUE(setup->load(reader));
    // The stream holds bare names only. The category "Device Class" comes from the load itself.
    EXPECT_EQ((Items{"Device Class/Drex", "Device Class/Mixer"}), itemsOf(*setup));

    // A stream that ends early fails and adds nothing.
    FMemoryStream empty;
    FBinaryArchive broken(&empty, false);
    auto none = CmRef<PStudioSetup>::adopt(new PStudioSetup());
    EXPECT_FALSE(none->load(broken));
    EXPECT_EQ(0, none->countItems());
}

class PanelStripFactoryTest : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        // Stored defaults of the strip from an earlier run could change how it opens, so they go
        // before the studio is made, and again at the end for the tests that follow.
        FDefaultPool::instance()->removeDefaults("PPanelStrip", 0);
        studio = new PStudio();
    }
    void TearDown() override
    {
        // The studio goes while the controller environment of the base fixture still stands, the
        // reverse of the order in SetUp.
        studio->release();
        ControllerFixture::TearDown();
        FDefaultPool::instance()->removeDefaults("PPanelStrip", 0);
    }
    PStudio* studio = nullptr;
};

TEST_F(PanelStripFactoryTest, ALayoutWithTheStripOpensItThroughTheStudio)
{
    // This lookup comes before the test's own install() below, so the factory must already be
    // registered by now.
    UWindowFactory* factory = UWindowManager::getInstance()->findFactoryById("PPanelStrip");
    ASSERT_NE(nullptr, factory);
    EXPECT_TRUE(factory->isTypeOf("UWindowFactory"));
    // A second studio registers no second factory.
    PPanelStripFactory::install();
    EXPECT_EQ(factory, UWindowManager::getInstance()->findFactoryById("PPanelStrip"));

    studio->showPanels();
    PPanelStrip* strip = studio->getPanelStrip();
    ASSERT_NE(nullptr, strip);
    EXPECT_TRUE(factory->isFactoryOf(strip));
    EXPECT_TRUE(factory->acceptsWindow(strip, 0));
    // The open strip is the factory's window.
    EXPECT_EQ(static_cast<UWindow*>(strip), factory->createWindow(0));

    auto layout = CmRef<UWindowLayout>::adopt(new UWindowLayout("Strip"));
    ASSERT_TRUE(layout->capture(0));
    // The strip is the one window the layout records, and it is recorded under the factory's id,
    // which is what the restore later needs to find the factory.
    ASSERT_EQ(1, layout->countStates());
    EXPECT_STREQ("PPanelStrip", layout->getState(0)->getFactoryId().text());
    // SendMessage returns only after the window has handled WM_CLOSE, so the next lines can
    // already expect the strip to be gone. From here on the local pointer strip must not be used.
    SendMessageA(strip->getWindowHandle(), WM_CLOSE, 0, 0);
    ASSERT_EQ(nullptr, studio->getPanelStrip());
    ASSERT_EQ(0, countStrips());

    EXPECT_TRUE(layout->restore(0));
    EXPECT_EQ(1, countStrips());
    // The restored strip is a new window, so the studio is asked for it again: it must know a
    // strip that the layout opened and not only one from showPanels().
    EXPECT_NE(nullptr, studio->getPanelStrip());
}
