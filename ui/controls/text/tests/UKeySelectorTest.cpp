/*
 * Exercises type-ahead selection against a small in-memory list and a scripted clock. Each test
 * gives a selector its client, feeds it keys through selectByKey, then reads back the client's
 * current entry, the prefix length and the typing state. To let time pass, a test adds to
 * input.ticks and then sends an Idle message, since it is the message that makes the selector look
 * at the clock.
 */
#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/text/UKeySelector.h"
#include "ui/platform/input/UKeyCode.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list with a current entry that the selector walks cyclically.
class ListClient : public UKeySelectorClient
{
public:
    explicit ListClient(std::vector<std::string> texts) : texts(std::move(texts)) {}

    // The walk starts at the current entry, not at index 0. An empty list answers null and leaves
    // the index unset.
    const char* getFirstEntry(int32* index, void**) override
    {
        if (texts.empty())
            return nullptr;
        *index = current;
        return texts[size_t(current)].c_str();
    }
    // With three entries index 2 is followed by 0. The modulo needs a list with entries;
    // getFirstEntry answers null for an empty one.
    const char* getNextEntry(int32* index, void*) override
    {
        *index = (*index + 1) % int32(texts.size());
        return texts[size_t(*index)].c_str();
    }
    // A negative index is counted as a walk but keeps the selection.
    void selectEntry(int32 index, void*) override
    {
        ++walks;
        if (index >= 0)
            current = index;
    }

    std::vector<std::string> texts;
    int32 current = 0;
    int32 walks = 0;
};

UKeyCode key(char c, uint8 modifiers = 0) { return UKeyCode(c, 0, modifiers); }

void idle(UKeySelector& selector)
{
    FMessage message("Idle");
    EXPECT_EQ(1, selector.handleMessage(message));
}

} // namespace

TEST(UKeySelectorTest, TypedPrefixesSelectAndAreForgottenAfterASecond)
{
    uctest::ScriptedInput input;
    ListClient list({"Apple", "Banana", "Berry"});
    CmRef<UKeySelector> selector = CmRef<UKeySelector>::adopt(new UKeySelector(&list));
    EXPECT_TRUE(selector->selectByKey(key('b')));
    EXPECT_EQ(1, list.current);
    input.ticks += 500;
    idle(*selector);
    // 500 ticks are within the second, so this key extends the prefix to two characters, and the
    // capital E still matches Berry.
    EXPECT_TRUE(selector->selectByKey(key('E')));
    EXPECT_EQ(2, list.current);
    EXPECT_EQ(2, selector->getPrefixLength());
    input.ticks += 1001;
    idle(*selector);
    EXPECT_FALSE(selector->isTyping());
    // Berry begins with b too, yet a fresh prefix moves past the current entry: 2, then 0, then
    // Banana at 1.
    EXPECT_TRUE(selector->selectByKey(key('b')));
    EXPECT_EQ(1, list.current);
    // The current entry goes on matching a longer prefix: it stays selected.
    EXPECT_TRUE(selector->selectByKey(key('a')));
    EXPECT_EQ(1, list.current);
    FMessage other("Timer");
    EXPECT_EQ(0, selector->handleMessage(other));
}

TEST(UKeySelectorTest, KeysThatMatchNothingOrAreNotTypedEndOrKeepTheState)
{
    uctest::ScriptedInput input;
    ListClient list({"Apple", "Banana", "Cherry"});
    list.current = 1;
    CmRef<UKeySelector> selector = CmRef<UKeySelector>::adopt(new UKeySelector(&list));
    EXPECT_FALSE(selector->selectByKey(key('b')));  // only the current entry begins with b
    EXPECT_EQ(1, list.current);
    EXPECT_EQ(1, list.walks);

    EXPECT_TRUE(selector->selectByKey(key('c')));
    EXPECT_TRUE(selector->isTyping());
    EXPECT_FALSE(selector->selectByKey(key('z')));
    EXPECT_TRUE(selector->isTyping());  // a key that matches nothing leaves the state
    // Unlike z above, a key with a modifier ends the typing and clears the prefix.
    EXPECT_FALSE(selector->selectByKey(key('a', UKeyCode::kShift)));
    EXPECT_FALSE(selector->isTyping());
    EXPECT_EQ(0, selector->getPrefixLength());
    EXPECT_TRUE(selector->selectByKey(key('a')));
    EXPECT_FALSE(selector->selectByKey(key('\n')));
    EXPECT_FALSE(selector->isTyping());

    ListClient empty({});
    CmRef<UKeySelector> lonely = CmRef<UKeySelector>::adopt(new UKeySelector(&empty));
    EXPECT_FALSE(lonely->selectByKey(key('a')));
    CmRef<UKeySelector> none = CmRef<UKeySelector>::adopt(new UKeySelector(nullptr));
    EXPECT_FALSE(none->selectByKey(key('a')));
}
