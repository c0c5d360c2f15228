/*
 * Checks that the counting stream tracks a position and a highest position without giving back any
 * data, and that stream classes can be created from their names through the class registry.
 */
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/streams/FStreamCounter.h"

#include <gtest/gtest.h>

TEST(FStreamCounter, CountsTheHighestPositionWritten)
{
    auto counter = cmNew<FStreamCounter>();
    char bytes[16] = {};
    EXPECT_EQ(counter->write(bytes, 10), 10);
    EXPECT_EQ(counter->write(bytes, 5), 5);
    EXPECT_EQ(counter->tell(), 15);
    EXPECT_EQ(counter->seek(3, 0), 3);
    // Writes 3 to 5, inside the 15 already counted, so the position drops but the count stays.
    EXPECT_EQ(counter->write(bytes, 2), 2);
    EXPECT_EQ(counter->tell(), 5);
    EXPECT_EQ(counter->getCount(), 15);
    EXPECT_EQ(counter->seek(4, 2), 11); // back from the end
    EXPECT_EQ(counter->read(bytes, 4), 0);
    // An unknown origin fails and leaves the position at 11. The next seek would reach 11 - 20 =
    // -9 and stops at 0.
    EXPECT_EQ(counter->seek(1, 7), -1);
    EXPECT_EQ(counter->tell(), 11);
    EXPECT_EQ(counter->seek(-20, 1), 0); // no negative positions
    EXPECT_EQ(counter->seek(30, 0), 30);
    EXPECT_EQ(counter->getCount(), 30); // the count follows the position
    counter->rewind();
    EXPECT_EQ(counter->tell(), 0);
    EXPECT_EQ(counter->getCount(), 0);
}

TEST(FStreamCounter, FilterClassesAreCreatedByName)
{
    for (const char* name : {"FStreamCounter", "FBufferedStream", "FBlockStreamReader", "FStreamProxy"}) {
        CmObject* object = CmClassRegistry::instance()->createObject(name);
        ASSERT_NE(object, nullptr) << name;
        EXPECT_TRUE(object->isClass(name));
        EXPECT_TRUE(object->isTypeOf("FStream"));
        EXPECT_TRUE(object->isTypeOf("CmObject"));
        object->decRef();
    }
}
