// The named model: its slots, copies, and both stored forms.
#include "core/CmClassRecord.h"
#include "core/GModel.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/tests/StreamTestSupport.h"

#include <gtest/gtest.h>

TEST(GModel, SlotsAndCopies)
{
    // The reference adopts the object createObject answers, so it takes over the count the object
    // was made with instead of adding one.
    CmRef<CmObject> made = CmRef<CmObject>::adopt(CmClassRegistry::instance()->createObject("GModel"));
    ASSERT_TRUE(made);
    GModel* model = cmCast<GModel>(made.get());
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->isTypeOf("CmObject"));
    // A new model may answer null or an empty string for its name, and the test accepts both.
    EXPECT_TRUE(model->getName() == nullptr || model->getName()[0] == 0);
    EXPECT_FALSE(model->isModified());
    EXPECT_EQ(model->reservedQuery(5), 0);
    EXPECT_EQ(model->reservedCount(), 0);
    model->reservedHook();
    model->clearModified();
    model->setName("Studio");
    EXPECT_STREQ(model->getName(), "Studio");
    CmRef<GModel> copy = CmRef<GModel>::adopt(static_cast<GModel*>(model->clone()));
    EXPECT_STREQ(copy->getName(), "Studio");
    // A count of 1 shows that clone starts its own count and that adopt added nothing to it.
    EXPECT_EQ(copy->getRefCount(), 1);
}

TEST(GModel, BinaryAndAttributeForms)
{
    GModel model("Preferences");
    FMemoryStream stream;
    {
        streamtest::PlainArchive out(&stream, true);
        EXPECT_TRUE(model.save(out));
    }
    // The length word is little-endian and counts the terminating zero: 11 letters plus 1 make 12,
    // or 0x0C, and 4 + 12 bytes make 16. The explicit 16 is needed because the literal holds
    // zeros.
    EXPECT_EQ(streamtest::contentsOf(stream), std::string("\x0C\0\0\0Preferences\0", 16));
    stream.rewind();
    GModel back;
    {
        streamtest::PlainArchive in(&stream, false);
        EXPECT_TRUE(back.load(in));
    }
    EXPECT_STREQ(back.getName(), "Preferences");
    // A name cut short fails.
    streamtest::fill(stream, std::string("\x0C\0\0\0Pref", 8));
    {
        streamtest::PlainArchive in(&stream, false);
        // The length word promises 12 bytes but only the 4 of "Pref" follow.
        EXPECT_FALSE(back.load(in));
    }

    CmRef<FAttributes> attributes = cmNew<FAttributes>();
    EXPECT_TRUE(model.storeAttributes(*attributes));
    // This compares addresses, not text, so the model must outlive the use of this entry.
    EXPECT_EQ(attributes->getCString("Name"), model.getName()) << "the member shares the model's characters";
    GModel restored;
    EXPECT_TRUE(restored.restoreAttributes(*attributes));
    EXPECT_STREQ(restored.getName(), "Preferences");
    CmRef<FAttributes> empty = cmNew<FAttributes>();
    EXPECT_FALSE(restored.restoreAttributes(*empty));
}
