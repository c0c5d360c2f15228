/*
 * Drives a string holder through raw function-table calls, as an outside binary client would, and
 * checks the text and the reference count after the calls. One holder passes through every step,
 * so the counts build on each other: 1 from construction, 2 after a successful query, 1 again
 * after the release.
 */
#include "core/CmAtomic.h"
#include "core/CmObject.h"
#include "core/CmStringHolder.h"

#include <gtest/gtest.h>

namespace {

// The holder as an outside component sees it: a pointer to a table of stdcall entries.
typedef tresult(__stdcall* HolderQuery)(void* self, const void* iid, void** obj);
typedef uint32(__stdcall* HolderCount)(void* self);
typedef tresult(__stdcall* HolderSetText)(void* self, const char* text);

void** holderTable(void* unknown) { return *static_cast<void***>(unknown); }

} // namespace

TEST(CmStringHolder, ComClientSetsTheText)
{
    int32 before = getObjectCount();
    CmStringHolder* holder = new CmStringHolder();
    EXPECT_EQ(getObjectCount(), before + 1);

    void* unknown = static_cast<FStringHolderInterface*>(holder);
    // The slots used below are 0 for the query, 1 and 2 for counting up and down, and 3 for the
    // text.
    void** table = holderTable(unknown);
    void* found = nullptr;
    FUID holderIid(0x550798BC, 0x872049DB, 0x84920A15, 0x3B50B7A8);
    ASSERT_EQ(reinterpret_cast<HolderQuery>(table[0])(unknown, holderIid.bytes(), &found), kResultOk);
    EXPECT_EQ(found, unknown);
    ASSERT_EQ(reinterpret_cast<HolderSetText>(table[3])(found, "from outside"), kResultOk);
    EXPECT_STREQ(holder->getString().getText(), "from outside");
    EXPECT_EQ(reinterpret_cast<HolderCount>(table[2])(found), 1u);

    found = nullptr;
    EXPECT_EQ(reinterpret_cast<HolderQuery>(table[0])(unknown, FInterface::iid.bytes(), &found), kResultOk);
    EXPECT_EQ(found, unknown);
    EXPECT_EQ(reinterpret_cast<HolderCount>(table[2])(found), 1u);

    // Starting from a non-null value shows that a refused query itself writes null.
    found = reinterpret_cast<void*>(1);
    FUID other(1, 2, 3, 4);
    EXPECT_EQ(reinterpret_cast<HolderQuery>(table[0])(unknown, other.bytes(), &found), kNoInterface);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(holder->queryInterface(CmObject::iid.bytes(), &found), kNoInterface);

    EXPECT_EQ(reinterpret_cast<HolderCount>(table[1])(unknown), 2u);
    EXPECT_EQ(holder->release(), 1u);
    holder->setText(nullptr);
    EXPECT_TRUE(holder->getString().isEmpty());
    // The last reference goes here, so the holder must not be touched afterwards; the object count
    // confirms its destruction.
    EXPECT_EQ(reinterpret_cast<HolderCount>(table[2])(unknown), 0u);
    EXPECT_EQ(getObjectCount(), before);
}
