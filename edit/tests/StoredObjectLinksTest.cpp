// Stored objects that hold objects, each written by the project's own writers with a link to itself or
// to an object that holds it, in every stored form: the read refuses the link and fails as a damaged file
// does; the same objects without the link read back.
#include "core/CmRef.h"
#include "core/containers/CmArray.h"
#include "edit/presets/FMultiPreset.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/tests/StoredForms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace stored_object_links {

// The outer object of a stored shape and how to undo the links it was built with in memory.
struct Shape
{
    CmRef<CmObject> outer;
    std::function<void()> unlink;
};

enum Link { kNone, kSelf, kAncestor };

// A tree entry whose sub-entry holds a data object: an entry of its own, the sub-entry's parent or the
// entry that holds the parent (the root).
Shape treeEntryData(Link link)
{
    auto tree = CmRef<GTree>::adopt(new GTree("R", nullptr, 0));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* parent = tree->addNamedEntry(root, "P", -1);
    auto own = CmRef<GTreeEntry>::adopt(new GTreeEntry());
    CmObject* data = link == kSelf ? static_cast<CmObject*>(parent) : link == kAncestor ? root : own.get();
    GTreeEntry* sub = tree->addObject(parent, data, "S", -1);
    return {CmRef<CmObject>(root), [tree, own, sub] { tree->removeEntry(sub); }};
}

// A multi-preset whose part is a multi-preset listing nothing, itself or the outer one.
Shape multiPreset(Link link)
{
    auto outer = cmNew<FMultiPreset>();
    auto inner = cmNew<FMultiPreset>();
    inner->incRef();
    outer->addReference(inner);
    if (link != kNone) {
        CmObject* part = link == kSelf ? static_cast<CmObject*>(inner) : outer.get();
        part->incRef();
        inner->addReference(part);
    }
    FMultiPreset* held = inner;
    return {outer, [held] {
                // Restoring from nothing takes every part away before it fails for the missing kind.
                auto nothing = cmNew<FAttributes>();
                EXPECT_FALSE(held->restoreAttributes(*nothing));
                EXPECT_EQ(held->countParts(), 0);
            }};
}

Shape array(Link link)
{
    auto outer = cmNew<CmArray>();
    auto inner = cmNew<CmArray>();
    outer->setOwnership(CmContainer::kSharesElements);
    inner->setOwnership(CmContainer::kSharesElements);
    outer->add(inner);
    if (link == kSelf)
        inner->add(inner);
    if (link == kAncestor)
        inner->add(outer);
    CmArray* held = inner;
    return {outer, [outer, held] {
                held->removeAll();
                outer->removeAll();
            }};
}

TEST(StoredObjectLinks, AnObjectThatHoldsItselfOrAnAncestorIsRefusedInEveryStoredForm)
{
    struct Reader
    {
        const char* name;
        std::function<Shape(Link)> build;
    };
    const Reader readers[] = {
        {"tree entry and the data object of its sub-entry", treeEntryData},
        {"multi-preset and its parts", multiPreset},
        {"array and its elements", array},
    };
    for (const Reader& r : readers) {
        for (const storedforms::NamedForm& f : storedforms::allForms()) {
            for (Link link : {kNone, kSelf, kAncestor}) {
                SCOPED_TRACE(std::string(r.name) + ", " + f.name + ", link " + std::to_string(int(link)));
                Shape shape = r.build(link);
                bool told = false;
                CmRef<CmObject> read = f.form(shape.outer, told);
                shape.unlink();
                if (link == kNone) {
                    EXPECT_FALSE(told);
                    ASSERT_TRUE(read);
                    EXPECT_STREQ(shape.outer->getClassName(), read->getClassName());
                } else {
                    EXPECT_TRUE(told);
                    EXPECT_FALSE(read);
                }
            }
        }
    }
}

} // namespace stored_object_links
