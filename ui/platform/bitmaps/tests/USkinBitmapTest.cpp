// Bitmaps made from a skin description's elements and the bitmaps and collections that follow the skin.
#include "ui/platform/tests/DrawTestSupport.h"

#include "core/CmRef.h"
#include "ui/platform/bitmaps/UBitmapCollection.h"
#include "ui/platform/bitmaps/UDynamicBitmap.h"
#include "ui/platform/bitmaps/UFilmStrip.h"
#include "ui/platform/bitmaps/USkinBitmap.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/files/UIDescriptionReader.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skinbitmaptest {

// Descriptions read from texts over files in memory, installed as the skin manager's description for
// the length of a test, then the one before is put back.
class SkinBitmaps : public ::testing::Test
{
protected:
    // The sizes matter to the tests: strip.bmp is 60 x 10, so six horizontal frames are 10 wide,
    // and a.bmp and b.bmp differ in width (4 and 5) so that a test can tell the members of a
    // collection apart.
    void SetUp() override
    {
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        files->files["strip.bmp"] = bmpFile(60, 10);
        files->files["knob.bmp"] = bmpFile(16, 16);
        files->files["a.bmp"] = bmpFile(4, 4);
        files->files["b.bmp"] = bmpFile(5, 5);
        // The fixture holds a reference of its own, because the reloads of a test replace this
        // description in the manager and TearDown() still needs it.
        saved = UIWizard::getInstance()->peekDescription();
    }
    void TearDown() override { UIWizard::getInstance()->setDescription(saved.get()); }

    // Only builds the description; the manager keeps the one it has. Tests that question a
    // description directly use this, tests of things that follow the skin use reload().
    CmRef<UIDescription> read(const std::string& resources)
    {
        return readResources(resources, files.get());
    }
    // Installs the description and tells the listeners, as a reload does.
    void reload(const std::string& resources)
    {
        // The description has to be installed before the notice goes out, since listeners look
        // names up again in the manager's description. The reference returned by read() ends with
        // this statement, so from then on the manager's own keeps the description alive.
        UIWizard::getInstance()->setDescription(read(resources).get());
        UIWizard::getInstance()->notifyListeners();
    }

    CmRef<UIMemoryFileSystem> files;
    CmRef<UIDescription> saved;
};

// Counts the notices it hears.
class CountingWizardListener : public UIWizardListener
{
public:
    // Nothing is registered here or in the tests: joining and leaving the manager's listeners is
    // left to the base class, when the object is made and destroyed.
    void descriptionChanged() override { ++notices; }
    int32 notices = 0;
};

} // namespace skinbitmaptest

using namespace skinbitmaptest;

TEST_F(SkinBitmaps, FilmStripAndNineSliceElementsMakeTheirBitmaps)
{
    CmRef<UIDescription> description =
        read("<filmstrip name=\"strip\" path=\"strip.bmp\" framecount=\"6\" framealign=\"horizontal\" "
             "defaultframe=\"2\" interval=\"40\"/>"
             "<bitmap name=\"knob\" path=\"knob.bmp\"/>"
             "<filmstrip name=\"named\" path=\"knob\" framecount=\"2\"/>"
             "<dbitmap name=\"frame\" path=\"knob.bmp\" center=\"4,4,8,8\"/>"
             "<filmstrip name=\"self\" path=\"self\" framecount=\"2\"/>");
    UBitmap* strip = description->getBitmap("strip", true);
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isTypeOf("UFilmStrip"));
    auto film = static_cast<UFilmStrip*>(strip);
    EXPECT_EQ(film->getFrameCount(), 6);
    EXPECT_TRUE(film->isHorizontal());
    EXPECT_EQ(film->getFrame(), 2);
    // One frame, not the whole strip: 60 / 6 = 10.
    EXPECT_EQ(film->getWidth(), 10);
    // A second lookup must give the same object, so a frame or size set through one pointer is
    // seen by whoever asks for the name later.
    EXPECT_EQ(description->getBitmap("strip", true), strip);

    UBitmap* named = description->getBitmap("named", true);
    ASSERT_NE(named, nullptr);
    // The path "knob" is no file in memory but the name of another bitmap element, so the film
    // strip shares that element's bitmap instead of loading its own.
    EXPECT_EQ(static_cast<UFilmStrip*>(named)->getStrip(), description->getBitmap("knob", true));
    EXPECT_EQ(named->getHeight(), 8); // vertical: 16 / 2

    UBitmap* frame = description->getBitmap("frame", true);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->isTypeOf("UDynamicBitmap"));
    // The center attribute is left, top, width and height, while the margins come back as edges: 4
    // + 8 = 12 for right and bottom.
    EXPECT_EQ(static_cast<UDynamicBitmap*>(frame)->getMargins(), URect(4, 4, 12, 12));
    EXPECT_EQ(frame->getWidth(), 16);

    // An element whose path is its own name has to end in null; following the name again and again
    // would not end.
    EXPECT_EQ(description->getBitmap("self", true), nullptr);
}

TEST_F(SkinBitmaps, CollectionsHoldTheBitmapsOfTheirChildren)
{
    CmRef<UIDescription> description = read("<collection name=\"states\">"
                                            "<bitmap name=\"a\" path=\"a.bmp\"/><bitmap name=\"b\" path=\"b.bmp\"/>"
                                            "</collection>"
                                            "<collection name=\"empty\"><bitmap name=\"c\" path=\"gone.bmp\"/></collection>");
    UBitmapCollection* states = description->getCollection("states");
    ASSERT_NE(states, nullptr);
    ASSERT_EQ(states->getCount(), 2);
    EXPECT_EQ(states->getAt(0)->getWidth(), 4);
    EXPECT_EQ(states->getAt(1)->getWidth(), 5);
    EXPECT_EQ(states->getCurrent(), states->getAt(0));
    // Asking again returns the collection already made, not a second one with its own current
    // member.
    EXPECT_EQ(description->getCollection("states"), states);
    // The only child names a file that is not there, and a collection left without bitmaps counts
    // as no collection. An unknown name gives null too.
    EXPECT_EQ(description->getCollection("empty"), nullptr);
    EXPECT_EQ(description->getCollection("none"), nullptr);
    // Numbered in the order of the resources section, which keeps its children sorted by name.
    EXPECT_EQ(description->getCollectionAt(0), nullptr);
    // Sorted by name, "empty" takes number 0 and "states" number 1, although "states" comes first
    // in the text. The empty one keeps its number, so it doesn't shift those behind it.
    EXPECT_EQ(description->getCollectionAt(1), states);
    EXPECT_EQ(description->getCollectionAt(2), nullptr);
}

TEST_F(SkinBitmaps, ListenersHearReloadsUntilTheyGo)
{
    CountingWizardListener first;
    {
        CountingWizardListener second;
        reload("");
        EXPECT_EQ(first.notices, 1);
        EXPECT_EQ(second.notices, 1);
    }
    // By now the second listener is destroyed. This reload would call into a dead object if its
    // destructor had left it in the manager's list.
    reload("");
    EXPECT_EQ(first.notices, 2);
}

// A skin bitmap follows the skin: a name the skin defines after a reload starts drawing, a name that
// disappears leaves it invalid.
TEST_F(SkinBitmaps, SkinBitmapFollowsReloads)
{
    // The skin has a bitmap, but none called "knob", so the object starts without a target. Size,
    // drawing and resizing must all cope with that, and drawing must leave the canvas untouched.
    reload("<bitmap name=\"other\" path=\"a.bmp\"/>");
    auto bitmap = CmRef<USkinBitmap>::adopt(new USkinBitmap("knob"));
    EXPECT_FALSE(bitmap->isValid());
    EXPECT_EQ(bitmap->getWidth(), 0);
    drawtest::Canvas canvas(20, 20);
    EXPECT_FALSE(bitmap->draw(canvas.device.get(), URect(0, 0, 4, 4), URect(0, 0, 4, 4), 0));
    EXPECT_FALSE(bitmap->setSize(UPoint(3, 3)));
    EXPECT_EQ(canvas.countInked(), 0);

    // The same object is kept over the reload; it finds its target by name, with no call from the
    // test.
    reload("<bitmap name=\"knob\" path=\"knob.bmp\"/>");
    EXPECT_TRUE(bitmap->isValid());
    EXPECT_EQ(bitmap->getWidth(), 16);
    EXPECT_TRUE(bitmap->draw(canvas.device.get(), URect(0, 0, 16, 16), URect(0, 0, 16, 16), 0));
    EXPECT_EQ(canvas.pixel(5, 5), 0x808080u);

    // A clone shares the target and also keeps the name. It needs the name to follow later reloads
    // by itself, which the last two checks show.
    auto copy = CmRef<USkinBitmap>::adopt(static_cast<USkinBitmap*>(bitmap->clone()));
    EXPECT_EQ(copy->getTarget(), bitmap->getTarget());
    EXPECT_STREQ(copy->getName().text(), "knob");

    reload("<bitmap name=\"other\" path=\"a.bmp\"/>");
    EXPECT_FALSE(bitmap->isValid());
    EXPECT_FALSE(copy->isValid());
}

// A skin collection is filled when made, and follows reloads.
TEST_F(SkinBitmaps, SkinCollectionIsFilledWhenMade)
{
    reload("<collection name=\"states\"><bitmap name=\"a\" path=\"a.bmp\"/><bitmap name=\"b\" path=\"b.bmp\"/>"
           "</collection>");
    // Made after the reload, so it has heard no notice yet; its members must come from the
    // constructor.
    auto collection = CmRef<USkinBitmapCollection>::adopt(new USkinBitmapCollection(0));
    EXPECT_TRUE(collection->isValid());
    EXPECT_EQ(collection->getCount(), 2);
    EXPECT_TRUE(collection->select(1));
    EXPECT_EQ(collection->getCurrent()->getWidth(), 5);
    // A refused index leaves the current member alone, so the width is still the 5 of b.bmp.
    EXPECT_FALSE(collection->select(7));
    EXPECT_EQ(collection->getCurrent()->getWidth(), 5);

    reload("<bitmap name=\"a\" path=\"a.bmp\"/>");
    EXPECT_FALSE(collection->isValid());
    EXPECT_EQ(collection->getCount(), 0);
    EXPECT_EQ(collection->getAt(0), nullptr);
    // Without a collection in the skin, selecting and adding are both refused, even for index 0
    // and a valid bitmap.
    EXPECT_FALSE(collection->select(0));
    auto bitmap = drawtest::solidBitmap(2, 2, 0);
    EXPECT_FALSE(collection->add(bitmap.get()));
}
