// Access by index into every linked list kind: loops over the indices (forward, backward, from both ends,
// with insertions and removals between the accesses) answer exactly the elements a plain vector answers,
// and the nodes they step over grow at most as n log n.
#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmIDLinkedList.h"
#include "core/containers/CmILinkedList.h"
#include "core/containers/CmLinkedList.h"
#include "core/containers/CmNodeSteps.h"
#include "core/containers/CmQueue.h"
#include "core/containers/CmStack.h"
#include "core/containers/CmTList.h"
#include "core/containers/CmTSList.h"
#include "core/tests/CmContainerTestSupport.h"
#include "core/tests/CmWorkGrowth.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using cmtest::numberOf;

// One list of numbered elements, reached through what every kind offers.
class Chain
{
public:
    virtual ~Chain() {}
    virtual void append(int32 v) = 0;
    virtual void prepend(int32 v) = 0;
    // Before the element at the index (0 < index < count); false for kinds without insertion by index.
    virtual bool insertAt(int32 index, int32 v) = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual int32 at(int32 index) const = 0;
    virtual std::vector<int32> walk() const = 0;
};

template <class List, class Element>
class ObjectChain : public Chain
{
public:
    ObjectChain() { list.setOwnership(CmContainer::kOwnsElements); }
    void append(int32 v) override { list.add(new Element(v)); }
    void prepend(int32 v) override { list.prepend(new Element(v)); }
    bool insertAt(int32 index, int32 v) override
    {
        Element* e = new Element(v);
        if (list.insertAt(index, e))
            return true;
        delete e;
        return false;
    }
    bool removeAt(int32 index) override { return list.removeAt(index); }
    int32 at(int32 index) const override { return numberOf(list.at(index)); }
    std::vector<int32> walk() const override { return cmtest::numbers(list); }

private:
    List list;
};

template <class List>
class ValueChain : public Chain
{
public:
    void append(int32 v) override { list.add(v); }
    void prepend(int32 v) override { list.prepend(v); }
    bool insertAt(int32, int32) override { return false; }
    bool removeAt(int32 index) override { return list.removeAt(index); }
    int32 at(int32 index) const override { return *list.at(index); }
    std::vector<int32> walk() const override
    {
        std::vector<int32> out;
        for (auto n = list.firstNode(); n; n = n->next)
            out.push_back(n->value);
        return out;
    }

private:
    List list;
};

struct Kind
{
    const char* name;
    std::function<std::unique_ptr<Chain>()> make;
};

template <class C>
Kind kind(const char* name)
{
    return {name, [] { return std::unique_ptr<Chain>(new C()); }};
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all = {
        kind<ObjectChain<CmLinkedList, cmtest::Item>>("CmLinkedList"),
        kind<ObjectChain<CmStack, cmtest::Item>>("CmStack"),
        kind<ObjectChain<CmQueue, cmtest::Item>>("CmQueue"),
        kind<ObjectChain<CmDLinkedList, cmtest::Item>>("CmDLinkedList"),
        kind<ObjectChain<CmILinkedList, cmtest::LinkItem>>("CmILinkedList"),
        kind<ObjectChain<CmIDLinkedList, cmtest::DLinkItem>>("CmIDLinkedList"),
        kind<ValueChain<CmTList<int32>>>("CmTList"),
        kind<ValueChain<CmTSList<int32>>>("CmTSList"),
    };
    return all;
}

// The list and a vector kept alike; `check` compares one access by index with the vector.
struct Run
{
    std::unique_ptr<Chain> chain;
    std::vector<int32> model;
    bool wrong = false;

    void check(int32 i)
    {
        if (wrong)
            return;
        int32 got = chain->at(i);
        if (got != model[size_t(i)]) {
            ADD_FAILURE() << "at(" << i << ") answered " << got << ", not " << model[size_t(i)];
            wrong = true;
        }
    }
    void prepend(int32 v)
    {
        chain->prepend(v);
        model.insert(model.begin(), v);
    }
    void insertAt(int32 index, int32 v)
    {
        if (chain->insertAt(index, v))
            model.insert(model.begin() + index, v);
    }
    void removeAt(int32 index)
    {
        ASSERT_TRUE(chain->removeAt(index));
        model.erase(model.begin() + index);
    }
    int32 count() const { return int32(model.size()); }
};

struct Shape
{
    const char* name;
    std::function<void(Run&)> loop;
};

// Changes made in the middle of a loop at index i: an insertion before it, a removal behind it, one at
// it and one just ahead, so that every correction of the place reached is taken.
void changeAround(Run& r, int32 i)
{
    r.prepend(-1);
    r.insertAt(i / 2 + 1, -2);
    r.removeAt(i / 3 + 1);
    r.check(i);
    r.removeAt(i);
    r.insertAt(i, -3);
    r.check(i);
    r.removeAt(i + 1);
}

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all = {
        {"forward", [](Run& r) {
             for (int32 i = 0; i < r.count(); ++i)
                 r.check(i);
         }},
        {"backward", [](Run& r) {
             for (int32 i = r.count() - 1; i >= 0; --i)
                 r.check(i);
         }},
        {"both ends towards the middle", [](Run& r) {
             for (int32 i = 0, j = r.count() - 1; i <= j; ++i, --j) {
                 r.check(i);
                 r.check(j);
             }
         }},
        {"forward, changed twice on the way", [](Run& r) {
             for (int32 i = 0; i < r.count(); ++i) {
                 r.check(i);
                 if (i == r.count() / 3 || i == 2 * r.count() / 3)
                     changeAround(r, i);
             }
         }},
        {"backward, changed twice on the way", [](Run& r) {
             const int32 n = r.count();
             for (int32 i = n - 1; i >= 0; --i) {
                 r.check(i);
                 if (i == n / 3 || i == 2 * n / 3)
                     changeAround(r, i);
             }
         }},
        {"every third removed while walking", [](Run& r) {
             for (int32 i = 0; i < r.count();) {
                 r.check(i);
                 if (r.model[size_t(i)] % 3 == 0)
                     r.removeAt(i);
                 else
                     ++i;
             }
         }},
        {"an insertion at each place reached", [](Run& r) {
             for (int32 i = 1; i + 1 < r.count(); i += 2) {
                 r.check(i);
                 r.insertAt(i + 1, -i);
             }
         }},
    };
    return all;
}

int64_t stepsOf(const Kind& k, const Shape& s, int32 n, bool& wrong)
{
    Run r{k.make(), {}};
    for (int32 i = 0; i < n; ++i) {
        r.chain->append(i);
        r.model.push_back(i);
    }
    const int64_t before = cmNodeSteps();
    s.loop(r);
    const int64_t steps = cmNodeSteps() - before;
    EXPECT_EQ(r.chain->walk(), r.model) << "contents after the loop";
    wrong = wrong || r.wrong;
    return steps;
}

} // namespace

TEST(CmChainIndex, LoopsOverTheIndicesAnswerTheRightElementsAndStepAtMostNLogN)
{
    for (const Kind& k : kinds())
        for (const Shape& s : shapes()) {
            SCOPED_TRACE(std::string(k.name) + ", " + s.name);
            bool wrong = false;
            std::string shown;
            EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 n) { return stepsOf(k, s, n, wrong) + n; }, 200, 10, shown))
                << shown;
            EXPECT_FALSE(wrong);
        }
}

// Two threads read one list by index in opposite directions while nothing changes it: neither is handed
// the node another reader reached with its own index.
TEST(CmChainIndex, ReadersOnTwoThreadsEachGetTheirOwnElements)
{
    for (const Kind& k : kinds()) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<Chain> chain = k.make();
        const int32 n = 400;
        for (int32 i = 0; i < n; ++i)
            chain->append(i);
        int32 mismatches[2] = {0, 0};
        auto read = [&](int32 which) {
            for (int32 pass = 0; pass < 20; ++pass)
                for (int32 j = 0; j < n; ++j) {
                    const int32 i = which == 0 ? j : n - 1 - j;
                    if (chain->at(i) != i)
                        ++mismatches[which];
                }
        };
        std::thread other(read, 1);
        read(0);
        other.join();
        EXPECT_EQ(mismatches[0], 0);
        EXPECT_EQ(mismatches[1], 0);
    }
}
