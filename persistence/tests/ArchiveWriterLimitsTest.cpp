// The object archives write nothing their readers refuse: nested containers of each kind and the test
// nodes round-trip at the nesting limit and fail at the write one level deeper; a text as long as the
// readers take round-trips, one character more fails at the write; a failed file save keeps the file it
// would have replaced.
#include "persistence/tests/ArchiveNestingSupport.h"
#include "persistence/tests/ObjectArchiveTestSupport.h"

#include "core/CmClassRecord.h"
#include "core/CmString.h"
#include "core/containers/CmArray.h"
#include "core/containers/CmDLinkedList.h"
#include "core/containers/CmHashTable.h"
#include "core/containers/CmLinkedList.h"
#include "platform/files/FFolderLocations.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using archivenesting::ChainKind;
using objarchivetest::ArcTestLeaf;
using objarchivetest::ArcTestNode;

namespace {

// Containers of one kind inside each other, the innermost holding the text "leaf": depth - 1 containers
// and the text.
template <class Container> ChainKind containerChain(const char* name)
{
    // Depth counts objects, not containers: depth 1 is the text alone, depth 3 a container holding
    // a container holding the text. Both lambdas outlive this call inside the returned ChainKind,
    // so they capture nothing by reference; name is copied as a pointer and has to stay valid, as
    // the callers' string literals do.
    return ChainKind{
        name,
        [](int32 depth) {
            CmRef<CmObject> inner = CmRef<CmObject>::adopt(new CmString("leaf"));
            for (int32 level = 1; level < depth; ++level) {
                auto outer = CmRef<Container>::adopt(new Container());
                // inner gives up its reference to the element when it is reassigned below, so the
                // container has to hold a share of its own to keep the element alive.
                outer->setOwnership(CmContainer::kSharesElements);
                outer->add(inner);
                inner = CmRef<CmObject>(outer);
            }
            return inner;
        },
        [name](CmObject* read, int32 depth) -> std::string {
            CmObject* at = read;
            for (int32 level = 1; level < depth; ++level) {
                // The class name is compared before the unchecked cast below; a null element ends
                // here too. The level in the answer counts from 1 at the outermost container.
                if (!at || !at->isClass(Container::staticRecord()->getClassName()))
                    return "level " + std::to_string(level) + " is not a " + name;
                CmContainer* container = static_cast<CmContainer*>(at);
                if (container->getCount() != 1)
                    return "level " + std::to_string(level) + " holds " + std::to_string(container->getCount());
                at = container->at(0);
            }
            // After depth - 1 steps this should be the text. For depth 1 the loop does not run and
            // the object read is itself compared.
            CmString* leaf = cmCast<CmString>(at);
            return leaf && *leaf == "leaf" ? "" : "the innermost object is not the text";
        }};
}

// Test nodes inside each other, each with its level as value; the innermost holds a leaf.
ChainKind nodeChain()
{
    return ChainKind{"test nodes",
                     [](int32 depth) {
                         CmRef<CmObject> inner = CmRef<CmObject>::adopt(new ArcTestLeaf(depth));
                         // Built from the inside out with the level counting down, so the
                         // outermost node gets 1: depth 3 gives node 1 around node 2 around a leaf
                         // of value 3.
                         for (int32 level = depth - 1; level >= 1; --level) {
                             auto outer = CmRef<ArcTestNode>::adopt(new ArcTestNode(level));
                             outer->add(inner);
                             inner = CmRef<CmObject>(outer);
                         }
                         return inner;
                     },
                     [](CmObject* read, int32 depth) -> std::string {
                         CmObject* at = read;
                         for (int32 level = 1; level < depth; ++level) {
                             ArcTestNode* node = cmCast<ArcTestNode>(at);
                             // The value ties a node to its place, so swapped or repeated levels
                             // are found, which the containers' check by class and count could not
                             // tell.
                             if (!node || !node->isClass("ArcTestNode") || node->value != level ||
                                 node->children.size() != 1)
                                 return "node " + std::to_string(level) + " differs";
                             at = node->children[0];
                         }
                         ArcTestLeaf* leaf = cmCast<ArcTestLeaf>(at);
                         return leaf && leaf->value == depth ? "" : "the innermost object is not the leaf";
                     }};
}

} // namespace

TEST(ArchiveNestingLimit, EachWriterWritesChainsOfEveryKindAsDeepAsItsReaderLoadsAndNoDeeper)
{
    // Counted before the first chain exists. The helper holds its chains, archives and streams in
    // local references that end with it, so the count has to return to this number.
    const int32 live = objarchivetest::liveObjects();
    const ChainKind kinds[] = {
        containerChain<CmArray>("nested arrays"),
        containerChain<CmLinkedList>("nested linked lists"),
        containerChain<CmDLinkedList>("nested doubly linked lists"),
        containerChain<CmHashTable>("nested hash tables"),
        nodeChain(),
    };
    for (const ChainKind& kind : kinds)
        archivenesting::expectWritersStopAtTheReadersLimit(kind);
    EXPECT_EQ(objarchivetest::liveObjects(), live) << "objects leaked or released twice";
}

TEST(ArchiveNestingLimit, AWriterPassesOverNoObjectAfterTheRefusal)
{
    // The refused chain stands first: nothing after it reaches the stream, and the answer stays false.
    const ChainKind kind = containerChain<CmArray>("nested arrays");
    for (int32 w = 0; w < archivenesting::kWriterCount; ++w) {
        const archivenesting::Writer& writer = archivenesting::writers()[w];
        CmRef<CmObject> tooDeep = kind.make(FArchive::kMaxNesting + 1);
        auto text = CmRef<CmString>::adopt(new CmString("after"));
        auto bytes = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        std::unique_ptr<FArchive> archive = writer.open(bytes, true);
        EXPECT_FALSE(archive->writeObject(tooDeep)) << writer.name;
        // The size is taken after the refusal rather than compared with 0: the test asks that
        // nothing more is appended, whatever the refused write left in the stream.
        const int64 size = bytes->getSize();
        // The text is shallow enough to be written by itself; it fails here because the archive
        // keeps its earlier failure.
        EXPECT_FALSE(archive->writeObject(text)) << writer.name;
        EXPECT_FALSE(archive->writeObject(nullptr)) << writer.name;
        EXPECT_EQ(bytes->getSize(), size) << writer.name;
        EXPECT_EQ(archive->getStatus(), int32(kArchiveUnreadable)) << writer.name;
    }
}

TEST(ArchiveNestingLimit, AFileSaveOfAChainTooDeepKeepsThePreviousFileAndLeavesNothing)
{
    // The process id keeps test processes running side by side from using the same file.
    const std::string name = "archive-nesting-test-" + std::to_string(GetCurrentProcessId());
    CmCString folder;
    ASSERT_TRUE(FFolderLocations::getFolder(FFolderLocations::kSettingsFolder, folder));
    const std::string folderText = folder.getText();
    // Wildcards on both sides of the name also catch files with an added prefix or another ending,
    // such as a temporary file left by a failed save.
    const auto filesOfTheName = [&] {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folderText + "\\*" + name + "*").c_str(), &found);
        // A search without a match yields this value, so the list stays empty and there is no
        // handle to close.
        if (search == INVALID_HANDLE_VALUE)
            return names;
        // FindFirstFileA has already delivered the first match, so it is stored before the next
        // one is asked for.
        do
            names.push_back(found.cFileName);
        while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    };
    const ChainKind kind = containerChain<CmArray>("nested arrays");
    // Clears a file that an earlier run with the same process id may have left; there is usually
    // none, so the answer is ignored.
    FBinaryArchive::deleteObjectFile(name.c_str());

    auto saved = CmRef<CmArray>::adopt(new CmArray());
    saved->setOwnership(CmContainer::kSharesElements);
    saved->add(CmRef<CmObject>::adopt(new CmString("kept")));
    ASSERT_TRUE(FBinaryArchive::saveObjectToFile(name.c_str(), saved));

    // The file's object saves itself: the objects inside it stand one level less deep than in a chain
    // written as an object.
    EXPECT_FALSE(FBinaryArchive::saveObjectToFile(name.c_str(), kind.make(FArchive::kMaxNesting + 2)));
    // Read into a new array, so that the content checked comes from the file and not from saved.
    auto back = CmRef<CmArray>::adopt(new CmArray());
    ASSERT_TRUE(FBinaryArchive::loadObjectFromFile(name.c_str(), back));
    ASSERT_EQ(back->getCount(), 1);
    CmString* text = cmCast<CmString>(back->at(0));
    EXPECT_TRUE(text && *text == "kept") << "the previous file stands";
    EXPECT_EQ(filesOfTheName(), std::vector<std::string>{name + ".bin"}) << "no new file is left beside it";

    // At the limit the file is replaced and reads back whole.
    ASSERT_TRUE(FBinaryArchive::saveObjectToFile(name.c_str(), kind.make(FArchive::kMaxNesting + 1)));
    auto deepest = CmRef<CmArray>::adopt(new CmArray());
    ASSERT_TRUE(FBinaryArchive::loadObjectFromFile(name.c_str(), deepest));
    ASSERT_EQ(deepest->getCount(), 1);
    // The outermost array of the chain was loaded into deepest itself, so a chain made for
    // kMaxNesting + 1 leaves an element that is a chain of kMaxNesting.
    EXPECT_EQ(kind.differs(deepest->at(0), FArchive::kMaxNesting), "");
    EXPECT_TRUE(FBinaryArchive::deleteObjectFile(name.c_str()));
}

TEST(StoredTextLimit, ATextAsLongAsTheReadersTakeRoundTripsAndOneCharacterMoreFailsAtTheWrite)
{
    const int32 longest = CmStringBuffer::kMaxStoredLength - 1; // the stored length counts the zero
    for (int32 length : {longest, longest + 1}) {
        const bool fits = length <= longest;
        const std::string text(size_t(length), 'x');

        // Written to a stream by itself.
        auto bytes = CmRef<FMemoryStream>::adopt(new FMemoryStream());
        EXPECT_EQ(CmCString(text.c_str()).writeTo(*bytes), fits) << length;
        // An accepted text takes five bytes more than its characters, so 10 characters would make
        // 15. A refused one has to leave the stream empty, which means the length is tested before
        // the first byte goes out.
        EXPECT_EQ(bytes->getSize(), fits ? int64(length) + 5 : 0) << "nothing of a refused text is written";
        if (fits) {
            bytes->rewind();
            CmCString read;
            EXPECT_TRUE(read.readFrom(*bytes));
            EXPECT_EQ(read.length(), length);
        }

        // As an object of its own, and held by a container, through each archive.
        for (int32 w = 0; w < archivenesting::kWriterCount; ++w) {
            const archivenesting::Writer& writer = archivenesting::writers()[w];
            // The array puts the text one object deeper, so the refusal has to travel from the
            // element's write up to the outer writeObject.
            for (bool held : {false, true}) {
                const std::string label = std::string(writer.name) + (held ? ", held by an array, " : ", ") +
                                          std::to_string(length);
                CmRef<CmObject> object = CmRef<CmObject>::adopt(new CmString(text.c_str()));
                if (held) {
                    auto array = CmRef<CmArray>::adopt(new CmArray());
                    array->setOwnership(CmContainer::kSharesElements);
                    array->add(object);
                    object = CmRef<CmObject>(array);
                }
                auto stream = CmRef<FMemoryStream>::adopt(new FMemoryStream());
                {
                    // The block ends the writer before the stream is rewound, so whatever the
                    // archive does on destruction is done before reading starts.
                    std::unique_ptr<FArchive> archive = writer.open(stream, true);
                    EXPECT_EQ(archive->writeObject(object), fits) << label;
                    EXPECT_EQ(archive->getStatus(), fits ? int32(kArchiveOk) : int32(kArchiveUnreadable)) << label;
                }
                if (!fits)
                    continue;
                stream->rewind();
                std::unique_ptr<FArchive> reader = writer.open(stream, false);
                auto read = CmRef<CmObject>::adopt(reader->readObject("CmObject"));
                ASSERT_TRUE(read) << label;
                // The array keeps its element alive, so read has to stay in scope while textRead
                // is used.
                CmObject* textRead = held ? static_cast<CmArray*>(read.get())->at(0) : read.get();
                ASSERT_TRUE(cmCast<CmString>(textRead)) << label;
                EXPECT_EQ(static_cast<CmString*>(textRead)->length(), length) << label;
            }
        }
    }
}
