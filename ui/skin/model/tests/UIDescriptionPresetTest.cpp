// Presets of a skin description: the preset files of the resources read into the lists their data names,
// through the sink the preset pool sets.
#include "core/CmClassRecord.h"
#include "core/CmRef.h"
#include "persistence/attributes/FAttrXmlArchive.h"
#include "persistence/attributes/FAttributes.h"
#include "persistence/streams/FMemoryStream.h"
#include "ui/skin/builder/UIWizard.h"
#include "ui/skin/model/UIDescription.h"
#include "ui/skin/tests/UISkinTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// A preset's data: one number.
class UISkinPresetValue : public CmObject
{
    CM_CLASS(UISkinPresetValue, CmObject)
public:
    UISkinPresetValue() {}
    ~UISkinPresetValue() {}
    // The key "value" must match the one in restoreAttributes, because the number reaches the
    // tests only by being written here and read back there.
    bool storeAttributes(FAttributes& a) override { return a.setInt("value", value); }
    bool restoreAttributes(FAttributes& a) override
    {
        value = a.getInt64Value("value");
        return true;
    }
    int64 value = 0;
};
CM_REGISTER_CLASS(UISkinPresetValue, 0);

namespace {

struct UISkinPresetTaken
{
    std::string list;
    std::string name;
    bool modifiable;
    int64 value;
};

// The sink is a plain function with no context argument, so what it receives has to be kept at
// namespace level. SetUp and TearDown both clear it, which keeps one test's presets out of the
// next one's counts.
std::vector<UISkinPresetTaken> uiTakenPresets;

// Owns the preset it is handed: adopting it releases that reference on return, so the number is
// copied out and no pointer is kept. An object of another class is recorded as -1, which differs
// from the numbers stored in the files.
void uiTakePreset(const char* listId, CmObject* preset, const char* name, bool modifiable)
{
    auto held = CmRef<CmObject>::adopt(preset);
    int64 value = preset->isTypeOf("UISkinPresetValue") ? static_cast<UISkinPresetValue*>(preset)->value : -1;
    uiTakenPresets.push_back({listId, name, modifiable, value});
}

// An object document of that root whose member "Preset" (when given) holds a value.
std::vector<uint8> uiPresetFile(const char* root, const char* member, int64 value)
{
    auto attributes = cmNew<FAttributes>();
    auto object = cmNew<UISkinPresetValue>();
    object->value = value;
    attributes->setMemberObject(member, object.get(), 2);
    auto stream = cmNew<FMemoryStream>();
    FAttrXmlArchive archive(stream.get(), true);
    // Only an EXPECT can be used here, since the ASSERT macros return without a value and this
    // function returns the bytes.
    EXPECT_TRUE(archive.writeObject(root, attributes.get()));
    std::vector<uint8> bytes(size_t(stream->getSize()));
    // Writing leaves the position at the end, so the stream has to be rewound before its bytes can
    // be read.
    stream->seek(0, 0);
    stream->read(bytes.data(), int64(bytes.size()));
    return bytes;
}

class UIDescriptionPresets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sink is static and shared by all descriptions, so the earlier one is saved before it
        // is replaced and TearDown puts it back.
        saved = UIDescription::getPresetSink();
        UIDescription::setPresetSink(&uiTakePreset);
        uiTakenPresets.clear();
        files = CmRef<UIMemoryFileSystem>::adopt(new UIMemoryFileSystem());
        // The keys have backslashes while the resources write "presets/warm.xml" with a slash. The
        // root and member decide whether a file counts: "other.xml" has the right root but its
        // member is "Patch", and "broken.xml" ends inside its first tag.
        files->files["presets\\warm.xml"] = uiPresetFile("SynthPreset", "Preset", 7);
        files->files["presets\\drum.xml"] = uiPresetFile("DrumPreset", "Preset", 9);
        files->files["presets\\other.xml"] = uiPresetFile("SynthPreset", "Patch", 5);
        files->files["presets\\broken.xml"] = {'<', 'S', 'y', 'n'};
    }
    void TearDown() override
    {
        UIDescription::setPresetSink(saved);
        uiTakenPresets.clear();
    }

    UIDescription::PresetSink saved;
    CmRef<UIMemoryFileSystem> files;
};

// Data "Synth" goes with the root "SynthPreset" and "Drum" with "DrumPreset", so WrongRoot fails
// by naming the drum file for the Synth list. Warm and Scratch read the same file and differ only
// in the temporary flag, which makes Scratch not modifiable.
const char* const kUISkinPresets =
    "<preset name=\"Warm\" path=\"presets/warm.xml\" data=\"Synth\"/>"
    "<preset name=\"Scratch\" path=\"presets/warm.xml\" data=\"Synth\" flags=\"temporary\"/>"
    "<preset name=\"Kit\" path=\"presets/drum.xml\" data=\"Drum\"/>"
    "<preset name=\"WrongRoot\" path=\"presets/drum.xml\" data=\"Synth\"/>"
    "<preset name=\"NoMember\" path=\"presets/other.xml\" data=\"Synth\"/>"
    "<preset name=\"Broken\" path=\"presets/broken.xml\" data=\"Synth\"/>"
    "<preset name=\"Missing\" path=\"presets/gone.xml\" data=\"Synth\"/>";

} // namespace

TEST_F(UIDescriptionPresets, PresetFilesGoToTheListTheirDataNames)
{
    CmRef<UIDescription> description = readResources(kUISkinPresets, files.get());
    description->loadPresets();
    struct Expected
    {
        const char* list;
        const char* name;
        bool modifiable;
        int64 value;
    };
    // A document of another root, without the member, unreadable or missing gives none.
    // (By name: the reader may keep the resources sorted.)
    const Expected expected[] = {{"Drum", "Kit", true, 9}, {"Synth", "Scratch", false, 7}, {"Synth", "Warm", true, 7}};
    std::sort(uiTakenPresets.begin(), uiTakenPresets.end(),
              [](const UISkinPresetTaken& a, const UISkinPresetTaken& b) { return a.name < b.name; });
    // This has to stop the test on a mismatch, because the loop below uses the number of taken
    // presets to index the expected array.
    ASSERT_EQ(uiTakenPresets.size(), sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < uiTakenPresets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(uiTakenPresets[i].list, expected[i].list);
        EXPECT_EQ(uiTakenPresets[i].name, expected[i].name);
        EXPECT_EQ(uiTakenPresets[i].modifiable, expected[i].modifiable);
        EXPECT_EQ(uiTakenPresets[i].value, expected[i].value);
    }
    // Counts streams still open, so the files that were refused must have been closed as well.
    EXPECT_EQ(files->open, 0);
}

// Takes away one precondition at a time. Without a sink no file may even be asked for; with the
// sink back but no file system, no preset may arrive.
TEST_F(UIDescriptionPresets, WithoutSinkOrFilesNothingIsRead)
{
    CmRef<UIDescription> description = readResources(kUISkinPresets, files.get());
    UIDescription::setPresetSink(nullptr);
    description->loadPresets();
    EXPECT_TRUE(files->asked.empty());
    UIDescription::setPresetSink(&uiTakePreset);
    description->setFileSystem(nullptr, nullptr);
    description->loadPresets();
    EXPECT_TRUE(uiTakenPresets.empty());
}

// The sink only appends, so the size of the list counts the loads. Setting the same description
// again leaves it at 1, while going through null makes the description count as new and raises it
// to 2.
TEST_F(UIDescriptionPresets, TheWizardReadsThePresetsOfEachNewDescriptionOnce)
{
    CmRef<UIDescription> description =
        readResources("<preset name=\"Warm\" path=\"presets/warm.xml\" data=\"Synth\"/>", files.get());
    UIWizard wizard;
    wizard.setDescription(description.get());
    EXPECT_EQ(uiTakenPresets.size(), 1u);
    wizard.setDescription(description.get()); // the same description again
    EXPECT_EQ(uiTakenPresets.size(), 1u);
    wizard.setDescription(nullptr);
    wizard.setDescription(description.get());
    EXPECT_EQ(uiTakenPresets.size(), 2u);
}
