#include "core/CmRef.h"
#include "core/FMessage.h"
#include "ui/controls/handlers/UHandler.h"
#include "ui/controls/values/UValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A handler with fixed answers that counts its references.
class FixedHandler : public UHandler
{
public:
    // Only counts: reaching zero destroys nothing, so a handler on the stack can be retained and
    // released freely and its count read afterwards.
    void retain() override { ++refs; }
    void releaseRef() override { --refs; }
    CmObject* asObject() override { return object; }
    int32 handleMessage(FMessage&) override { return answer; }
    CmObject* getObjectByName(const char* n) override { return (name == n) ? object : nullptr; }
    bool testCondition(const char* n) override { return condition == n; }
    UHandler* getSubHandler(const char* n) override { return (name == n) ? sub : nullptr; }
    UView* createView(UIElement*, UIDescription*) override { return made; }
    // Without a replacement the incoming view goes back unchanged, which lets a caller pass it on
    // to the next handler.
    UView* viewCreated(UView* view, UIElement*) override { return replacement ? replacement : view; }
    void templateBuilt(UView* view, UIElement*) override { built = view; }
    UStateStore* getStateArchiver() override { return store; }

    std::string name;
    std::string condition;
    CmObject* object = nullptr;
    UHandler* sub = nullptr;
    UView* made = nullptr;
    UView* replacement = nullptr;
    int32 answer = 0;
    int32 refs = 0;
    UView* built = nullptr;
    UStateStore* store = nullptr;
};

// The pointer is just a number to compare with; it must never be dereferenced.
UStateStore* fakeStore(uintptr_t n) { return reinterpret_cast<UStateStore*>(n); }

UView* fakeView(uintptr_t n) { return reinterpret_cast<UView*>(n); }

// Asks every operation of a handler that has nothing behind it.
void expectEmptyAnswers(UHandler& handler)
{
    FMessage message("Anything");
    EXPECT_EQ(nullptr, handler.getObjectByName("x"));
    EXPECT_EQ(nullptr, handler.getSubHandler("x"));
    EXPECT_EQ(0, handler.handleMessage(message));
    EXPECT_FALSE(handler.testCondition("x"));
    EXPECT_EQ(nullptr, handler.createView(nullptr, nullptr));
    // The one operation whose default is not null, zero or false: the view given comes back.
    EXPECT_EQ(fakeView(16), handler.viewCreated(fakeView(16), nullptr));
    EXPECT_EQ(nullptr, handler.asObject());
    EXPECT_EQ(nullptr, handler.getStateArchiver());
}

} // namespace

TEST(UHandlerTest, AForwarderWithoutTargetAndAnEmptyListAnswerTheDefaults)
{
    UHandlerForwarder forwarder;
    expectEmptyAnswers(forwarder);
    UHandlerList* list = new UHandlerList(nullptr, true);
    expectEmptyAnswers(*list);
    list->releaseRef();
}

TEST(UHandlerTest, AForwarderPassesEveryOperationToItsTarget)
{
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    FixedHandler target;
    target.name = "level";
    target.condition = "ready";
    // The handler keeps a plain pointer, so the local reference has to hold the value for the
    // whole test.
    target.object = value;
    target.sub = &target;
    target.made = fakeView(32);
    target.answer = 2;
    target.store = fakeStore(80);
    UHandlerForwarder forwarder(&target);
    FMessage message("Anything");
    EXPECT_EQ(value.get(), forwarder.getObjectByName("level"));
    EXPECT_EQ(&target, forwarder.getSubHandler("level"));
    EXPECT_EQ(2, forwarder.handleMessage(message));
    EXPECT_TRUE(forwarder.testCondition("ready"));
    EXPECT_EQ(fakeView(32), forwarder.createView(nullptr, nullptr));
    EXPECT_EQ(value.get(), forwarder.asObject());
    forwarder.retain();
    EXPECT_EQ(1, target.refs);
    forwarder.releaseRef();
    forwarder.templateBuilt(fakeView(64), nullptr);
    EXPECT_EQ(fakeView(64), target.built);
    EXPECT_EQ(fakeStore(80), forwarder.getStateArchiver());
    forwarder.setTarget(nullptr);
    // Once the target is taken away the forwarder must answer as if it never had one, although the
    // old target still exists with all its answers set.
    expectEmptyAnswers(forwarder);
}

TEST(UHandlerTest, AListAsksItsEntriesInOrderAndStopsAtTheFirstAnswer)
{
    FixedHandler first;
    FixedHandler second;
    second.name = "level";
    second.condition = "ready";
    second.answer = 2;
    second.replacement = fakeView(48);
    second.store = fakeStore(96);
    first.answer = 0;
    CmRef<UValue> value = CmRef<UValue>::adopt(new UValue());
    second.object = value;
    UHandlerList* list = new UHandlerList(&first, false);
    list->addHandler(&second);
    // A null handler is not entered, so the count below is 2 and not 3.
    list->addHandler(nullptr);
    EXPECT_EQ(2, list->countHandlers());
    FMessage message("Anything");
    // The 0 of the first entry counts as no answer, so the list goes on and returns the 2 of the
    // second.
    EXPECT_EQ(2, list->handleMessage(message));
    EXPECT_EQ(value.get(), list->getObjectByName("level"));
    EXPECT_TRUE(list->testCondition("ready"));
    EXPECT_FALSE(list->testCondition("other"));
    // The first entry hands view 16 back unchanged, so the second is asked as well and its view 48
    // is the result.
    EXPECT_EQ(fakeView(48), list->viewCreated(fakeView(16), nullptr));
    EXPECT_EQ(fakeStore(96), list->getStateArchiver()); // the first entry keeps none
    // The second entry does have an object, so null shows that this question is not passed on to
    // later entries.
    EXPECT_EQ(nullptr, list->asObject());  // the first entry's
    list->templateBuilt(fakeView(64), nullptr); // every entry hears of a built template
    EXPECT_EQ(fakeView(64), first.built);
    EXPECT_EQ(fakeView(64), second.built);
    EXPECT_EQ(0, first.refs);  // a list that does not own its entries
    list->releaseRef();
}

TEST(UHandlerTest, AnOwningListRetainsEachEntryAndReleasesThemWhenItGoes)
{
    FixedHandler handler;
    FixedHandler other;
    UHandlerList* list = new UHandlerList(&handler, true);
    list->addHandler(&handler);
    list->addHandler(&other);
    // The same handler may be entered twice: one reference from the constructor and one from
    // addHandler.
    EXPECT_EQ(2, handler.refs);
    list->removeHandler(&handler);
    // One call takes out one entry, not every entry of that handler; one of its entries and the
    // other handler remain.
    EXPECT_EQ(1, handler.refs);
    EXPECT_EQ(2, list->countHandlers());
    list->removeHandler(&handler);
    list->removeHandler(&handler);  // no longer there: nothing
    EXPECT_EQ(0, handler.refs);
    list->addHandler(&handler);
    list->retain();
    list->releaseRef();
    EXPECT_EQ(1, list->getRefCount());
    // This gives back the last reference to the list, which goes and releases the entries it still
    // holds, one of each handler.
    list->releaseRef();
    EXPECT_EQ(0, handler.refs);
    EXPECT_EQ(0, other.refs);
}
