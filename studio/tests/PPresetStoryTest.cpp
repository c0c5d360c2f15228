// A person's presets through the real preset files: the instrument's state stored twice, one preset
// renamed, found again through the browser's filter and recalled, the other deleted, the renamed one moved
// into a sub-list; after a restart the presets folder holds what the person left.
#include "core/CmCString.h"
#include "core/CmRef.h"
#include "core/FMessenger.h"
#include "edit/presets/FPresetList.h"
#include "edit/presets/FPresetPool.h"
#include "edit/presets/UPresetListValue.h"
#include "edit/trees/GTree.h"
#include "edit/trees/GTreeEntry.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"
#include "studio/presets/PHostPresets.h"
#include "studio/presets/PPresetChoiceInformer.h"
#include "studio/tests/support/NodeTestSupport.h"
#include "studio/tests/support/ScopedSettingsFolder.h"
#include "ui/platform/drawing/URect.h"
#include "ui/platform/tests/UControllerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// An instrument with two parameters whose presets are the bank's.
class StoryNode : public ParameterTestNode
{
    CM_CLASS_UNREGISTERED(StoryNode, ParameterTestNode)
public:
    explicit StoryNode(PPresetBank* bank) : ParameterTestNode("synth", 2), bank(bank) {}
    int32 countPresetChoices() override { return 1; }
    PPresetBank* getPresetChoice(int32) override { return bank; }
    PPresetBank* bank;
};

std::string typedName;
bool typeName(const char*, const char*, CmCString& text)
{
    text = typedName.c_str();
    return true;
}

std::vector<std::string> namesOf(PPresetBank& bank)
{
    std::vector<std::string> names;
    for (int32 i = 0; i < bank.countPresets(); ++i)
        names.push_back(bank.getPresetName(i));
    return names;
}

int32 indexOf(PPresetBank& bank, const char* name)
{
    for (int32 i = 0; i < bank.countPresets(); ++i)
        if (std::string(bank.getPresetName(i)) == name)
            return i;
    return -1;
}

class PresetStory : public uctest::ControllerFixture
{
protected:
    void SetUp() override
    {
        uctest::ControllerFixture::SetUp();
        settings.reset(new ScopedSettingsFolder("preset-story"));
        ASSERT_FALSE(settings->path().empty());
        auto presets = CmRef<FPath>::adopt(FPresetPool::newUserFolder());
        ASSERT_TRUE(presets);
        FNFileSystem* files = FNFileSystem::instance();
        files->createFolder(presets);
        synth = CmRef<FNPath>::adopt(new FNPath("Synth", *static_cast<FNPath*>(presets.get()), FPath::kFolder));
        ASSERT_TRUE(files->createFolder(synth));
        previousAsk = UPresetListValue::setNameAskHook(&typeName);
        PPresetChoiceInformer::setFilterText("");
    }
    void TearDown() override
    {
        PPresetChoiceInformer::setFilterText("");
        UPresetListValue::setNameAskHook(previousAsk);
        synth = nullptr;
        settings.reset();
        uctest::ControllerFixture::TearDown();
    }
    CmRef<PHostPresets> openBank()
    {
        auto bank = CmRef<PHostPresets>::adopt(new PHostPresets());
        bank->setBankID("Synth");
        return bank;
    }
    bool fileExists(const char* name)
    {
        FNPath file(name, *synth, FPath::kFile);
        return FNFileSystem::instance()->exists(&file);
    }

    std::unique_ptr<ScopedSettingsFolder> settings;
    CmRef<FNPath> synth;
    UPresetListValue::NameAskHook previousAsk = nullptr;
};

} // namespace

TEST_F(PresetStory, StoredRenamedFoundRecalledAndDeletedPresetsSurviveARestart)
{
    {
        auto bank = openBank();
        auto node = CmRef<StoryNode>::adopt(new StoryNode(bank));
        ASSERT_NE(bank->getPresetList(), nullptr);
        node->parameter(1)->setValue(11);
        ASSERT_TRUE(bank->storePreset(node, "First"));
        node->parameter(1)->setValue(22);
        ASSERT_TRUE(bank->storePreset(node, "Second"));
        EXPECT_EQ(namesOf(*bank), (std::vector<std::string>{"First", "Second"}));

        // The preset controls' rename: the current preset of a value over the bank's list.
        {
            UPresetListValue value(0, bank->getPresetList(), nullptr);
            value.setValue(indexOf(*bank, "First"));
            typedName = "Warm Pad";
            EXPECT_TRUE(value.renameCurrentPreset());
        }
        EXPECT_TRUE(fileExists("Warm Pad.xml"));
        EXPECT_FALSE(fileExists("First.xml"));

        // The other one is chosen; then the renamed one is found through the browser's filter and recalled
        // by a click.
        node->getPresetChoiceValue()->setIntValue(indexOf(*bank, "Second"));
        EXPECT_EQ(node->parameter(1)->getValue(), 22);
        auto informer = CmRef<PPresetChoiceInformer>::adopt(new PPresetChoiceInformer(bank, node));
        informer->setFilter("warm");
        GTree* tree = informer->getTree();
        tree->fillSubEntries(tree->getRoot());
        GTreeEntry* found = tree->getRoot()->getFirstSubEntry();
        ASSERT_NE(found, nullptr);
        EXPECT_STREQ(informer->getEntryName(found->getDataObject()), "Warm Pad");
        EXPECT_EQ(found->nextSibling(), nullptr);
        EXPECT_TRUE(informer->entryClicked(found, URect(), 0, nullptr, GTreeInformer::kClick));
        EXPECT_EQ(node->parameter(1)->getValue(), 11);
        FMessenger::instance()->cancelPosted(informer);

        // The other one goes, file and all.
        EXPECT_TRUE(bank->removePreset(indexOf(*bank, "Second")));
        EXPECT_FALSE(fileExists("Second.xml"));

        // The renamed one moves into a new sub-list "Pads": stored there, then removed from the top.
        PPresetBank* pads = bank->createSubBank("Pads");
        ASSERT_NE(pads, nullptr);
        CmRef<CmObject> warm = CmRef<CmObject>::adopt(bank->getPresetData(indexOf(*bank, "Warm Pad")));
        ASSERT_TRUE(warm);
        ASSERT_TRUE(pads->storePreset(warm, "Warm Pad"));
        EXPECT_EQ(namesOf(*pads), (std::vector<std::string>{"Warm Pad"}));
        EXPECT_TRUE(bank->removePreset(indexOf(*bank, "Warm Pad")));
        EXPECT_EQ(bank->countPresets(), 0);
        EXPECT_EQ(bank->countAllPresets(), 1);
    }

    // A restart: the folder is read again.
    auto bank = openBank();
    EXPECT_EQ(namesOf(*bank), (std::vector<std::string>{}));
    ASSERT_EQ(bank->countSubBanks(), 1);
    PPresetBank* pads = static_cast<PPresetBank*>(bank->getSubBank(0));
    EXPECT_STREQ(pads->getName().text(), "Pads");
    EXPECT_EQ(namesOf(*pads), (std::vector<std::string>{"Warm Pad"}));
    auto node = CmRef<StoryNode>::adopt(new StoryNode(bank));
    EXPECT_TRUE(pads->loadPreset(0, node));
    EXPECT_EQ(node->parameter(1)->getValue(), 11);
    EXPECT_EQ(node->getPresetChoiceValue()->getValue(), 0);
}
