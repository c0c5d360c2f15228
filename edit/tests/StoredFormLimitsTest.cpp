// Presets, multi-presets and tree folders through both object archives: inside each other as deep as the
// readers load, and named as long as the readers take, they write and read back equal; one level deeper or
// one character longer, the write fails and tells it.
#include "core/CmRef.h"
#include "edit/presets/FMultiPreset.h"
#include "edit/presets/FPreset.h"
#include "edit/tests/PresetTestSupport.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "persistence/tests/ArchiveNestingSupport.h"

#include <gtest/gtest.h>

#include <string>

using archivenesting::ChainKind;

namespace {

// Puts the level into the name, so a lost or swapped level shows up when the chain is read back.
std::string levelName(int32 level) { return "Folder " + std::to_string(level); }

// Multi-presets each holding the next as their one part; the innermost holds a test value.
ChainKind multiPresetChain()
{
    // The first function builds a chain of the given depth; the second walks what was read and
    // returns an empty text if it matches, or else the first difference it met.
    return ChainKind{"multi-presets",
                     [](int32 depth) {
                         CmObject* inner = new PresetTestValue(depth);
                         // Builds from the inside out. The value itself counts as a level, so
                         // depth 3 makes two multi-presets around a value of 3, and depth 1 is the
                         // bare value.
                         for (int32 level = 1; level < depth; ++level) {
                             FMultiPreset* outer = new FMultiPreset();
                             outer->addReference(inner);
                             inner = outer;
                         }
                         return CmRef<CmObject>::adopt(inner);
                     },
                     [](CmObject* read, int32 depth) -> std::string {
                         CmObject* at = read;
                         for (int32 level = 1; level < depth; ++level) {
                             FMultiPreset* multi = cmCast<FMultiPreset>(at);
                             // The count is checked before the part is fetched, so an empty or
                             // overfull level ends the walk with its number.
                             if (!multi || multi->countParts() != 1)
                                 return "level " + std::to_string(level) + " is not a multi-preset of one part";
                             at = multi->getObject(0);
                         }
                         PresetTestValue* value = cmCast<PresetTestValue>(at);
                         // The value carries the depth, which shows that the walk ended on the
                         // object the builder put innermost.
                         return value && value->value == depth ? "" : "the innermost part is not the value";
                     }};
}

// Presets each holding the next as their data; the innermost holds a test value.
ChainKind presetChain()
{
    return ChainKind{"presets",
                     [](int32 depth) {
                         CmObject* inner = new PresetTestValue(depth);
                         // Counts down because the innermost preset is made first. For depth 4 the
                         // value 4 is wrapped in "Folder 3", "Folder 2" and "Folder 1", so the
                         // reading loop meets level 1 first.
                         for (int32 level = depth - 1; level >= 1; --level)
                             inner = new FPreset(inner, levelName(level).c_str());
                         return CmRef<CmObject>::adopt(inner);
                     },
                     [](CmObject* read, int32 depth) -> std::string {
                         CmObject* at = read;
                         for (int32 level = 1; level < depth; ++level) {
                             FPreset* preset = cmCast<FPreset>(at);
                             // The cast is tested before the name is read; the value standing too
                             // early in the chain fails here.
                             if (!preset || levelName(level) != preset->getName())
                                 return "preset " + std::to_string(level) + " differs";
                             at = preset->getObject();
                         }
                         PresetTestValue* value = cmCast<PresetTestValue>(at);
                         return value && value->value == depth ? "" : "the innermost data is not the value";
                     }};
}

// A tree whose folders stand inside each other: the tree, its root and depth - 2 folders.
ChainKind treeFolderChain()
{
    return ChainKind{"tree folders",
                     [](int32 depth) {
                         auto tree = CmRef<GTree>::adopt(new GTree("Root", nullptr, 0));
                         GTreeEntry* entry = tree->getRoot();
                         // Starts at 3 because the tree is level 1 and its root level 2. Depth 4
                         // adds "Folder 3" under the root and "Folder 4" inside that; depth 2
                         // leaves the root alone.
                         for (int32 level = 3; level <= depth; ++level)
                             entry = tree->addNamedEntry(entry, levelName(level).c_str(), -1);
                         return CmRef<CmObject>(tree);
                     },
                     [](CmObject* read, int32 depth) -> std::string {
                         GTree* tree = cmCast<GTree>(read);
                         // An object that is no tree leaves the entry null and is reported as a
                         // differing root.
                         GTreeEntry* entry = tree ? tree->getRoot() : nullptr;
                         if (!entry || std::string("Root") != entry->getName())
                             return "the root differs";
                         for (int32 level = 3; level <= depth; ++level) {
                             // Asks for exactly one folder before stepping into it, so a missing
                             // or extra sibling is reported with the level it belongs to.
                             if (entry->countSubEntries(false) != 1)
                                 return "the folder above level " + std::to_string(level) + " holds another count";
                             entry = entry->getFirstSubEntry();
                             if (levelName(level) != entry->getName())
                                 return "folder " + std::to_string(level) + " differs";
                         }
                         // The loop looks only at folders down to the given depth, so anything
                         // stored below the last one has to be caught here.
                         return entry->hasSubEntries() ? "the innermost folder holds more" : "";
                     }};
}

} // namespace

TEST(StoredFormLimits, PresetsMultiPresetsAndTreeFoldersWriteAsDeepAsTheReadersLoadAndNoDeeper)
{
    // The three kinds share one limit check, though they reach a given depth with different
    // objects: the tree spends two levels before its first folder.
    for (const ChainKind& kind : {multiPresetChain(), presetChain(), treeFolderChain()})
        archivenesting::expectWritersStopAtTheReadersLimit(kind);
}

TEST(StoredFormLimits, PresetsAndTreeFoldersNamedLongerThanTheReadersTakeFailAtTheWrite)
{
    // The longest name that must still pass is one below the constant. The loop tries that length
    // and the next, so a limit moved by one in either direction fails the test.
    const int32 longest = CmStringBuffer::kMaxStoredLength - 1;
    for (int32 length : {longest, longest + 1}) {
        const bool fits = length <= longest;
        const std::string name(size_t(length), 'n');
        auto preset = CmRef<FPreset>::adopt(new FPreset(new PresetTestValue(1), name.c_str()));
        auto tree = CmRef<GTree>::adopt(new GTree("Root", nullptr, 0));
        // Only the folder below the root gets the long name. The root stays "Root", so a refused
        // write of the tree comes from the sub-entry's name.
        tree->addNamedEntry(tree->getRoot(), name.c_str(), -1);
        // The list holds plain pointers; preset and tree keep the objects alive through both
        // loops.
        for (CmObject* object : {static_cast<CmObject*>(preset.get()), static_cast<CmObject*>(tree.get())}) {
            for (int32 w = 0; w < archivenesting::kWriterCount; ++w) {
                const archivenesting::Writer& writer = archivenesting::writers()[w];
                const std::string label =
                    std::string(object->getClassName()) + " through the " + writer.name + ", " + std::to_string(length);
                auto bytes = CmRef<FMemoryStream>::adopt(new FMemoryStream());
                {
                    // The block destroys the writing archive before the stream is rewound and
                    // opened for reading.
                    std::unique_ptr<FArchive> archive = writer.open(bytes, true);
                    // A name that is too long must show twice: writeObject returns false and the
                    // archive's status turns to kArchiveUnreadable.
                    EXPECT_EQ(archive->writeObject(object), fits) << label;
                    EXPECT_EQ(archive->getStatus(), fits ? int32(kArchiveOk) : int32(kArchiveUnreadable)) << label;
                }
                // A refused write leaves no whole object to read back.
                if (!fits)
                    continue;
                bytes->rewind();
                std::unique_ptr<FArchive> reader = writer.open(bytes, false);
                auto read = CmRef<CmObject>::adopt(reader->readObject("CmObject"));
                ASSERT_TRUE(read) << label;
                // Stays null if the object read is neither a preset nor a tree. The comparison
                // then uses an empty text and fails, as the expected name is never empty.
                const char* readName = nullptr;
                if (FPreset* readPreset = cmCast<FPreset>(read))
                    readName = readPreset->getName();
                else if (GTree* readTree = cmCast<GTree>(read))
                    readName = readTree->getRoot()->getFirstSubEntry()->getName();
                EXPECT_EQ(name, readName ? readName : "") << label;
            }
        }
    }
}
