// The object tree informer: its delegates asked in order, the first answer winning where one answer is
// wanted and every delegate contributing where all are asked, and the defaults with no delegate at all.
#include "core/CmRef.h"
#include "core/GModel.h"
#include "core/containers/CmLinkedList.h"
#include "edit/trees/GTreeEntry.h"
#include "edit/trees/GTreeObjectsInformer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a GTreeObjectsInformer with no delegates and with scripted ones, checking both what it
// answers and which delegates it asked. A PrefixInformer appends its prefix and the name of the
// call to a Log that the test owns, so delegates sharing one Log show the order they were asked
// in. The expected Log is compared whole, so the tests clear it between steps. The delegates hold
// a raw pointer to it, so it has to outlive them.
typedef std::vector<std::string> Log;

// Knows the models whose names start with its prefix; answers icons with its own code.
class PrefixInformer : public GTreeInformer
{
    CM_CLASS_UNREGISTERED(PrefixInformer, GTreeInformer)
public:
    PrefixInformer(const char* prefix, int32 iconAnswer, Log* log) : prefix(prefix), iconAnswer(iconAnswer), log(log) {}
    // Copies the log pointer, not the log, so calls on a copied delegate are recorded in the same
    // Log as the original's.
    PrefixInformer(const PrefixInformer& other)
        : GTreeInformer(other), prefix(other.prefix), iconAnswer(other.iconAnswer), log(other.log)
    {
    }

    const char* getEntryName(CmObject* object) override
    {
        note("name");
        return knows(object) ? "known" : nullptr;
    }
    // Ignores the object: the code fixed at construction is returned for anything asked, and the
    // out pointer is written on every call.
    int32 getIcon(CmObject*, int32, UBitmap*& out) override
    {
        note("icon");
        // Just a non-null marker for tests to compare, never a real bitmap; codes 0 and -1 give
        // null.
        out = iconAnswer > 0 ? reinterpret_cast<UBitmap*>(this) : nullptr;
        return iconAnswer;
    }
    bool hasSubEntries(CmObject* object, GTreeEntry*) override
    {
        note("sub");
        return knows(object);
    }
    bool fillSubEntries(CmObject* object, CmContainer& list, uint8*) override
    {
        note("fill");
        if (!knows(object))
            return false;
        GModel* child = new GModel((prefix + " child").c_str());
        // A list that refuses the child leaves its reference with this method, which must drop it
        // or the model leaks.
        if (!list.add(child))
            child->decRef();
        return true;
    }
    int32 countSubEntries(CmObject* object, bool) override
    {
        note("count");
        return knows(object) ? 3 : -1;
    }
    bool canRename(CmObject* object) override
    {
        note("rename?");
        return knows(object);
    }

    std::string prefix;
    int32 iconAnswer;
    Log* log;

private:
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. "AB one" is known to both "A" and "AB", "A one" to "A" alone. Objects that are no
    // GModel, and models without a name, are unknown.
    bool knows(CmObject* object) const
    {
        GModel* model = cmCast<GModel>(object);
        return model && model->getName() && std::string(model->getName()).rfind(prefix, 0) == 0;
    }
    void note(const char* what)
    {
        // A null log turns recording off, as in the icon test.
        if (log)
            log->push_back(prefix + " " + what);
    }
};

} // namespace

TEST(GTreeObjectsInformer, WithoutDelegatesTheModelDefaultsHold)
{
    auto informer = CmRef<GTreeObjectsInformer>::adopt(new GTreeObjectsInformer());
    GModel named("Named"), unnamed(nullptr);
    CmObject plain;
    EXPECT_STREQ("Named", informer->getEntryName(&named));
    // A model without a name gives an empty string, while an object that is no model gives null,
    // so callers can tell the two apart.
    EXPECT_STREQ("", informer->getEntryName(&unnamed));
    EXPECT_EQ(nullptr, informer->getEntryName(&plain));
    EXPECT_EQ(nullptr, informer->getEntryName(nullptr));
    // Starts as a non-null dummy so that the null check below proves getIcon wrote to it.
    UBitmap* icon = reinterpret_cast<UBitmap*>(1);
    EXPECT_EQ(0, informer->getIcon(&named, 0, icon));
    EXPECT_EQ(nullptr, icon);
    EXPECT_FALSE(informer->canRename(&named)) << "unlike the plain informer";
    EXPECT_EQ(0, informer->countSubEntries(&named, false)) << "never -1";
    EXPECT_TRUE(informer->isEntryShown(nullptr));
    EXPECT_FALSE(informer->hasSubEntries(&named, nullptr));
    CmLinkedList list;
    EXPECT_FALSE(informer->fillSubEntries(&named, list, nullptr));
    EXPECT_FALSE(informer->addInformer(nullptr));
    EXPECT_EQ(0, informer->countInformers());
}

// A model that carries an icon gives it through both informers; delegates that give none (undecided or
// no icon) leave the model's icon in place.
TEST(GTreeObjectsInformer, AModelsOwnIconIsTheDefaultOfBothInformers)
{
    class IconModel : public GModel
    {
    public:
        explicit IconModel(UBitmap* icon) : GModel("Pictured"), icon(icon) {}
        UBitmap* getIcon() const override { return icon; }
        UBitmap* icon;
    };
    GModel plain("Plain");
    UBitmap* bitmap = reinterpret_cast<UBitmap*>(&plain); // only compared
    IconModel pictured(bitmap);
    auto objects = CmRef<GTreeObjectsInformer>::adopt(new GTreeObjectsInformer());
    auto delegating = CmRef<GTreeObjectsInformer>::adopt(new GTreeObjectsInformer());
    ASSERT_TRUE(delegating->addInformer(new PrefixInformer("P", 0, nullptr)));
    ASSERT_TRUE(delegating->addInformer(new PrefixInformer("P", -1, nullptr)));
    auto base = CmRef<GTreeInformer>::adopt(new GTreeInformer());
    // The casts give the braced list a single element type, which its deduction needs.
    for (GTreeInformer* informer : {base.get(), static_cast<GTreeInformer*>(objects.get()),
                                    static_cast<GTreeInformer*>(delegating.get())}) {
        SCOPED_TRACE(informer->getClassName());
        UBitmap* icon = nullptr;
        EXPECT_EQ(GTreeInformer::kIconGiven, informer->getIcon(&pictured, 0, icon));
        EXPECT_EQ(bitmap, icon);
        // The icon still holds the bitmap from the call before, so the null check shows that an
        // undecided answer clears it.
        EXPECT_EQ(GTreeInformer::kUndecided, informer->getIcon(&plain, 0, icon));
        EXPECT_EQ(nullptr, icon);
        EXPECT_EQ(GTreeInformer::kUndecided, informer->getIcon(informer, 0, icon)) << "not a model";
        EXPECT_EQ(nullptr, icon);
    }
}

TEST(GTreeObjectsInformer, DelegatesAreAskedInOrder)
{
    // Declared before the informer, so it is destroyed after the delegates that point to it.
    Log log;
    auto informer = CmRef<GTreeObjectsInformer>::adopt(new GTreeObjectsInformer());
    ASSERT_TRUE(informer->addInformer(new PrefixInformer("A", -1, &log)));
    ASSERT_TRUE(informer->addInformer(new PrefixInformer("AB", 1, &log)));
    GModel a("A one"), ab("AB one"), c("C one");

    // One answer wanted: the first that gives one; an icon answer of -1 does not stop the search.
    EXPECT_STREQ("known", informer->getEntryName(&ab));
    // Both delegates know "AB one", but AB is missing from the log because A's answer ended the
    // search.
    EXPECT_EQ((Log{"A name"}), log);
    log.clear();
    EXPECT_EQ(nullptr, informer->getEntryName(informer.get())) << "no delegate knows it, and it is no model";
    EXPECT_EQ((Log{"A name", "AB name"}), log);
    EXPECT_STREQ("C one", informer->getEntryName(&c)) << "the model's own name when no delegate knows it";
    UBitmap* icon = nullptr;
    // A answers -1 with a null icon, then AB answers 1 with its own.
    EXPECT_EQ(1, informer->getIcon(&a, 0, icon));
    EXPECT_NE(nullptr, icon) << "the second delegate's icon";
    log.clear();
    EXPECT_TRUE(informer->hasSubEntries(&a, nullptr));
    EXPECT_EQ((Log{"A sub"}), log) << "the first true ends the search";

    // Every delegate asked: both fill, the first delegate's objects first.
    log.clear();
    CmLinkedList list;
    // The children come from the delegates with no other owner, so the list must release them.
    list.setOwnership(CmContainer::kOwnsElements);
    EXPECT_TRUE(informer->fillSubEntries(&ab, list, nullptr));
    EXPECT_EQ((Log{"A fill", "AB fill"}), log);
    ASSERT_EQ(2, list.getCount());
    EXPECT_STREQ("A child", static_cast<GModel*>(list.at(0))->getName());
    EXPECT_STREQ("AB child", static_cast<GModel*>(list.at(1))->getName());
    log.clear();
    // A answers 3 and AB answers -1, yet 1 is expected, so the result is not the sum of the
    // answers.
    EXPECT_EQ(1, informer->countSubEntries(&a, false));
    EXPECT_EQ(0, informer->countSubEntries(&c, false));
    EXPECT_TRUE(informer->canRename(&a));
    EXPECT_FALSE(informer->canRename(&c));
    // Both delegates appear for every call, even where A had already said yes to the rename,
    // unlike the search in hasSubEntries.
    EXPECT_EQ((Log{"A count", "AB count", "A count", "AB count", "A rename?", "AB rename?", "A rename?", "AB rename?"}),
              log);

    // A copy has delegates of its own.
    auto copy = CmRef<GTreeObjectsInformer>::adopt(static_cast<GTreeObjectsInformer*>(informer->clone()));
    EXPECT_EQ(2, copy->countInformers());
    EXPECT_STREQ("known", copy->getEntryName(&a));
}
