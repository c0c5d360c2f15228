// Work of the value lists that grow with what is put into them: a value group walked for enabling and
// restoring, and a string list filled in sorted order. Counted as list nodes stepped by index and texts
// compared, for n items and ten times as many.
#include "core/CmRef.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/tests/CmCountedWork.h"
#include "core/tests/CmWorkGrowth.h"
#include "ui/controls/values/UStringListValue.h"
#include "ui/controls/values/UValue.h"
#include "ui/controls/values/UValueGroup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> listedTexts(UStringListValue& list)
{
    CmArray copies(0, 16);
    copies.setOwnership(CmContainer::kOwnsElements);
    list.copyStringsTo(copies);
    std::vector<std::string> out;
    for (int32 i = 0; i < copies.getCount(); ++i)
        out.push_back(static_cast<CmString*>(copies.at(i))->text());
    return out;
}

// Texts in a scattered order with repeats: i * 7919 modulo n, as numbers of six digits.
std::string scattered(int32 i, int32 n) { return "Entry " + std::to_string(100000 + (int64(i) * 7919) % n); }

// Where one sorted insertion at a time puts the text: before the first entry that compares greater, by the
// entries' own comparison (an empty entry holds no text and so compares above every other).
void insertOneAtATime(std::vector<std::string>& model, const std::string& text)
{
    const CmString entry(text.c_str());
    auto at = model.begin();
    while (at != model.end() && CmString(at->c_str()).compare(entry, kCaseDefault) <= 0)
        ++at;
    model.insert(at, text);
}

TEST(UValueWork, GroupsAndSortedFillsGrowAsNLogN)
{
    struct Case
    {
        const char* road;
        // Fills with count items, does the work and checks its result.
        std::function<void(int32 count)> run;
    };
    const Case cases[] = {
        {"a group disabled, restored and joined to another", [](int32 count) {
             std::vector<CmRef<UValue>> values;
             UValueGroup group;
             for (int32 i = 0; i < count; ++i) {
                 values.push_back(CmRef<UValue>::adopt(new UValue()));
                 if (i % 2)
                     values.back()->setEnabled(false);
                 group.add(values.back());
             }
             group.setEnabledAll(false);
             group.restoreEnabled();
             for (int32 i = 0; i < count; ++i)
                 ASSERT_EQ(i % 2 == 0, values[size_t(i)]->isEnabled()) << i;
             UValueGroup joined;
             joined.addAll(group);
             EXPECT_EQ(count, joined.getCount());
             EXPECT_EQ(values.back().get(), joined.getValueAt(count - 1));
         }},
        {"a list filled in sorted order from scattered texts", [](int32 count) {
             auto list = CmRef<UStringListValue>::adopt(new UStringListValue());
             std::vector<std::string> expected;
             for (int32 i = 0; i < count; ++i) {
                 list->addStringSorted(scattered(i, count / 2).c_str());
                 expected.push_back(scattered(i, count / 2));
             }
             std::stable_sort(expected.begin(), expected.end());
             EXPECT_EQ(count, list->getCount());
             EXPECT_EQ(count - 1, list->getMax());
             EXPECT_EQ(expected, listedTexts(*list));
         }},
    };
    for (const Case& c : cases) {
        std::string shown;
        EXPECT_TRUE(cmWorkOfGrowsAtMostNLogN([&](int32 count) { return cmListWorkOf(c.run, count); }, 300, 10, shown))
            << c.road << ": " << shown;
    }
}

// Sorted additions between the other changes and looks land where one insertion at a time puts them,
// also in a list that is not sorted: before the first entry that compares greater, equal ones in the order
// they came.
TEST(UValueWork, SortedAdditionsLandWhereOneInsertionAtATimePutsThem)
{
    struct Step
    {
        enum Kind { kSorted, kAppend, kPrepend, kLook } kind;
        const char* text;
    };
    const std::vector<std::vector<Step>> cases = {
        {{Step::kAppend, "m"}, {Step::kAppend, "c"}, {Step::kAppend, "x"}, {Step::kSorted, "d"},
         {Step::kSorted, "a"}, {Step::kSorted, "z"}, {Step::kSorted, "m"}},
        {{Step::kSorted, "b"}, {Step::kSorted, "B"}, {Step::kSorted, "a"}, {Step::kLook, nullptr},
         {Step::kSorted, "b"}, {Step::kAppend, "a"}, {Step::kSorted, "c"}, {Step::kSorted, "a"}},
        {{Step::kSorted, "q"}, {Step::kPrepend, "z"}, {Step::kSorted, "r"}, {Step::kSorted, "p"},
         {Step::kLook, nullptr}, {Step::kSorted, "zz"}, {Step::kPrepend, "a"}, {Step::kSorted, ""}},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        auto list = CmRef<UStringListValue>::adopt(new UStringListValue());
        std::vector<std::string> model;
        for (const Step& step : cases[k]) {
            switch (step.kind) {
            case Step::kSorted:
                list->addStringSorted(step.text);
                insertOneAtATime(model, step.text);
                break;
            case Step::kAppend:
                list->addString(step.text);
                model.push_back(step.text);
                break;
            case Step::kPrepend:
                list->prependString(step.text);
                model.insert(model.begin(), step.text);
                break;
            case Step::kLook:
                ASSERT_EQ(model, listedTexts(*list)) << "case " << k;
                break;
            }
            ASSERT_EQ(int32(model.size()), list->getCount()) << "case " << k;
        }
        EXPECT_EQ(model, listedTexts(*list)) << "case " << k;
        for (int32 i = 0; i < int32(model.size()); ++i)
            EXPECT_EQ(model[size_t(i)], list->getStringAt(i)) << "case " << k;
    }
}

} // namespace
