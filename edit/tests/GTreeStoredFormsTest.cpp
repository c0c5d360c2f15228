// Stored trees as outside input: binary forms of both entry versions and the attribute form, with stored
// links that would loop or link an entry twice (a reference back to the entry, to an ancestor, to an
// entry of another list), and the deterministic mutation run over a stored tree's document. A link back
// to the entry or an ancestor fails the read; every other read returns with a tree of sound shape (every
// entry listed once, by the entry it names as its parent), a form that does not read is told, and a
// refused tree changes nothing of the tree it was read into.
#include "core/CmRef.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/objects/FObjectArchive.h"
#include "persistence/streams/FMemoryStream.h"
#include "persistence/tests/StoredFileMutations.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gtree_stored_forms {


// The entries below the entry as "name(sub,sub)"; a sub-entry that names another parent is marked "!",
// and the walk stops with "<bound>" past 16 levels or 64 entries (a loop never ends otherwise).
void shapeOf(const GTreeEntry* entry, int32 depth, int32& budget, std::string& out)
{
    const char* name = entry->getName();
    out += name ? name : "?";
    if (!entry->hasSubEntries())
        return;
    out += "(";
    bool firstSub = true;
    for (GTreeEntry* e = entry->getFirstSubEntry(); e; e = e->nextSibling()) {
        if (!firstSub)
            out += ",";
        firstSub = false;
        if (depth >= 16 || --budget < 0) {
            out += "<bound>";
            break;
        }
        if (e->getParent() != entry)
            out += "!";
        shapeOf(e, depth + 1, budget, out);
    }
    out += ")";
}

std::string shapeOf(const GTreeEntry* entry)
{
    std::string out;
    int32 budget = 64;
    if (entry)
        shapeOf(entry, 0, budget, out);
    return out;
}

// The binary object form of stored entries, written by hand so that it can hold what no sound writer
// writes: references to entries written before.
class StoredEntries
{
public:
    explicit StoredEntries(int16 entryVersion) : version(entryVersion) {}

    // An entry of the version with `count` sub-entries written by `subs`, which gets the entry's number.
    int32 entry(const char* name, int32 count, const std::function<void(int32 self)>& subs = nullptr)
    {
        const int32 self = object("GTreeEntry", version);
        stream->writeInt32(0); // no data object
        stream->writeUInt16(0x0260);
        if (version == 1) {
            object("CmIDLinkedList", 0); // the one stored list
            stream->writeInt16(1);
        }
        stream->writeInt32(count);
        if (subs)
            subs(self);
        stream->writeStr(name);
        if (version >= 3)
            stream->writeInt32(0); // id
        return self;
    }
    // A reference to the object of that number.
    void reference(int32 number) { stream->writeInt32(number); }

    CmRef<GTreeEntry> read(bool& told, int32 cutTo = -1)
    {
        auto bytes = cmNew<FMemoryStream>();
        const std::string all(reinterpret_cast<const char*>(stream->getData()), size_t(stream->getSize()));
        const std::string kept = cutTo < 0 ? all : all.substr(0, size_t(cutTo));
        bytes->write(kept.data(), int64(kept.size()));
        bytes->rewind();
        FObjectArchive reader(bytes, false);
        auto read = CmRef<CmObject>::adopt(reader.readObject("GTreeEntry"));
        told = reader.getStatus() != kArchiveOk;
        return CmRef<GTreeEntry>(cmCast<GTreeEntry>(read));
    }
    int32 size() const { return int32(stream->getSize()); }

private:
    // The class reference of a new object; the object's number.
    int32 object(const char* className, int16 classVersion)
    {
        auto known = classes.find(className);
        if (known == classes.end()) {
            stream->writeInt32(-1);
            stream->writeStr(className);
            stream->writeInt16(classVersion);
            classes[className] = next++;
        } else {
            stream->writeUInt32(0x80000000u + uint32(known->second));
        }
        return next++;
    }

    int16 version;
    CmRef<FMemoryStream> stream = cmNew<FMemoryStream>();
    std::map<std::string, int32> classes;
    int32 next = 1;
};


TEST(GTreeStoredForms, StoredLinksBackFailTheReadAndLinksTwiceArePassedOverInBothBinaryForms)
{
    struct Case
    {
        const char* name;
        std::function<void(StoredEntries&)> write;
        const char* shape; // null: the read fails
    };
    const Case cases[] = {
        {"a reference to the entry itself",
         [](StoredEntries& s) {
             s.entry("R", 2, [&](int32 self) {
                 s.reference(self);
                 s.entry("A", 0);
             });
         },
         nullptr},
        {"a reference to an ancestor",
         [](StoredEntries& s) {
             s.entry("R", 1, [&](int32 root) {
                 s.entry("A", 2, [&](int32) {
                     s.entry("X", 0);
                     s.reference(root);
                 });
             });
         },
         nullptr},
        {"an entry in two lists",
         [](StoredEntries& s) {
             s.entry("R", 2, [&](int32) {
                 int32 x = 0;
                 s.entry("A", 1, [&](int32) { x = s.entry("X", 0); });
                 s.entry("B", 1, [&](int32) { s.reference(x); });
             });
         },
         "R(A(X),B)"},
        {"an entry twice in one list",
         [](StoredEntries& s) {
             s.entry("R", 3, [&](int32) {
                 const int32 a = s.entry("A", 0);
                 s.reference(a);
                 s.entry("B", 0);
             });
         },
         "R(A,B)"},
    };
    for (int16 version : {int16(1), int16(3)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            StoredEntries stored(version);
            c.write(stored);
            bool told = true;
            CmRef<GTreeEntry> root = stored.read(told);
            if (!c.shape) {
                EXPECT_TRUE(told);
                EXPECT_FALSE(root);
                continue;
            }
            EXPECT_FALSE(told) << "the sound part reads";
            ASSERT_TRUE(root);
            EXPECT_EQ(c.shape, shapeOf(root));
            // Cut short anywhere, the form is told and nothing half-read comes back.
            for (int32 cut = 1; cut < stored.size(); cut += 3) {
                SCOPED_TRACE("cut to " + std::to_string(cut));
                bool cutTold = false;
                CmRef<GTreeEntry> partial = stored.read(cutTold, cut);
                EXPECT_TRUE(cutTold);
                EXPECT_FALSE(partial);
            }
        }
    }
}


// A tree of the program: R (Lead (Solo, Pad), Keys (Organ))
CmRef<GTree> programTree()
{
    auto tree = CmRef<GTree>::adopt(new GTree("R", nullptr, 0));
    GTreeEntry* lead = tree->addNamedEntry(tree->getRoot(), "Lead", -1);
    tree->addNamedEntry(lead, "Solo", -1);
    tree->addNamedEntry(lead, "Pad", -1);
    GTreeEntry* keys = tree->addNamedEntry(tree->getRoot(), "Keys", -1);
    tree->addNamedEntry(keys, "Organ", -1);
    return tree;
}

const char* const kProgramShape = "R(Lead(Solo,Pad),Keys(Organ))";

std::string documentOf(GTree* tree)
{
    auto stored = cmNew<FAttributes>();
    tree->storeAttributes(*stored);
    auto stream = cmNew<FMemoryStream>();
    {
        FAttrXmlArchive writer(stream, true);
        EXPECT_TRUE(writer.writeObject("Tree", stored));
    }
    return std::string(reinterpret_cast<const char*>(stream->getData()), size_t(stream->getSize()));
}

// Reads the document into the tree as a reader of stored trees does: false when the document or the
// tree in it does not read.
bool readInto(GTree* tree, const std::string& text)
{
    auto stream = cmNew<FMemoryStream>();
    stream->write(text.data(), int64(text.size()));
    stream->rewind();
    auto read = cmNew<FAttributes>();
    FAttrXmlArchive reader(stream, false);
    return reader.readObject("Tree", read) && tree->restoreAttributes(*read);
}

// The value of the n-th ` ID="..."` in the text.
std::string nthId(const std::string& text, size_t n)
{
    std::vector<size_t> at = storedfiles::valuesOf(text, "ID");
    if (n >= at.size())
        return "";
    return text.substr(at[n], text.find('"', at[n]) - at[n]);
}

// The number 2^32 above the one the text gives: the same low 32 bits.
std::string beyond32Bits(const std::string& number)
{
    return std::to_string((int64(1) << 32) + std::stoll(number));
}

// The text with the line put in after the n-th sub-entry list opens.
std::string withItemInList(const std::string& text, size_t n, const std::string& line)
{
    const std::string open = "<list name=\"SubEntries\" type=\"obj\">";
    size_t at = text.find(open);
    for (size_t i = 0; i < n && at != std::string::npos; ++i)
        at = text.find(open, at + 1);
    if (at == std::string::npos)
        return text;
    at = text.find('\n', at);
    return text.substr(0, at + 1) + line + "\r\n" + text.substr(at + 1);
}


// The attribute form through its document: the links that found the faults, then the deterministic
// mutations of the stored-file run.
TEST(GTreeStoredForms, AStoredTreeDocumentReadsToASoundShapeOrIsToldAndChangesNothing)
{
    auto good = programTree();
    const std::string text = documentOf(good);
    ASSERT_EQ(kProgramShape, shapeOf(good->getRoot()));
    ASSERT_FALSE(nthId(text, 1).empty());

    // The entries' identities in the document, in writing order: R, Lead, Solo, Pad, Keys, Organ.
    struct Case
    {
        const char* name;
        std::string text;
        const char* shape; // null: the read fails and the tree stays as it was
    };
    const Case cases[] = {
        {"a reference to the entry itself", withItemInList(text, 0, "<item value=\"" + nthId(text, 0) + "\"/>"),
         nullptr},
        {"a reference to an ancestor", withItemInList(text, 1, "<item value=\"" + nthId(text, 0) + "\"/>"),
         nullptr},
        {"an entry in two lists", withItemInList(text, 2, "<item value=\"" + nthId(text, 2) + "\"/>"), kProgramShape},
        // A number beyond 32 bits is never cut to its low bits: it names no entry of the document.
        {"a reference to the entry itself beyond 32 bits",
         withItemInList(text, 0, "<item value=\"" + beyond32Bits(nthId(text, 0)) + "\"/>"), kProgramShape},
        {"a reference to an ancestor beyond 32 bits",
         withItemInList(text, 1, "<item value=\"" + beyond32Bits(nthId(text, 0)) + "\"/>"), kProgramShape},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(text, c.text);
        auto tree = CmRef<GTree>::adopt(new GTree("old", nullptr, 0));
        EXPECT_EQ(c.shape != nullptr, readInto(tree, c.text));
        EXPECT_EQ(c.shape ? c.shape : "old", shapeOf(tree->getRoot()));
    }

    // Every mutation returns; what reads has a sound shape of no more entries than the document holds;
    // what does not read is told and leaves the tree it was read into as it was. Absurd numbers include
    // ones whose low 32 bits name the root or its first sub-entry.
    const std::vector<storedfiles::Mutation> mutations = storedfiles::mutationsOf(
        text, 8603u, 80, {"GTreeEntry", "GTree", "GContainerTree", "CmString", "FAttributes"},
        {beyond32Bits(nthId(text, 0)), beyond32Bits(nthId(text, 1)), "4294967296", "1099511627776", "65536",
         "-1", "99999999999999999999", "nan", "1e308"});
    int32 refused = 0;
    for (size_t i = 0; i < mutations.size(); ++i) {
        const storedfiles::Mutation& m = mutations[i];
        SCOPED_TRACE("#" + std::to_string(i) + ": " + m.what);
        auto tree = programTree();
        if (!readInto(tree, m.text)) {
            ++refused;
            EXPECT_EQ(kProgramShape, shapeOf(tree->getRoot())) << "a refused tree changes nothing";
            continue;
        }
        const std::string shape = shapeOf(tree->getRoot());
        EXPECT_EQ(std::string::npos, shape.find("<bound>"));
        EXPECT_EQ(std::string::npos, shape.find('!'));
        int32 entries = 0;
        for (char ch : shape)
            entries += ch == '(' || ch == ',' ? 1 : 0;
        EXPECT_LE(entries, int32(storedfiles::valuesOf(m.text, "class").size()));
    }
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, int32(mutations.size()));
}

} // namespace gtree_stored_forms
