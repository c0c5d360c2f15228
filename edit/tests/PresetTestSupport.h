// A small data object for preset tests: one number, stored as attributes and in binary form, equal by
// number, and counting the changes it hears.
#pragma once

#include "core/CmObject.h"
#include "core/CmRef.h"

#include <string>
#include <vector>

class PresetTestValue : public CmObject
{
    CM_CLASS(PresetTestValue, CmObject)
public:
    explicit PresetTestValue(int32 value = 0) : value(value) {}
    PresetTestValue(const PresetTestValue& other) : CmObject(other), value(other.value) {}
    ~PresetTestValue() {}

    int32 value;

    bool isEqual(const CmObject* other) const override;
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
};

// Records every update it hears.
class PresetTestClient : public CmObject
{
    CM_CLASS_UNREGISTERED(PresetTestClient, CmObject)
public:
    PresetTestClient() {}
    ~PresetTestClient() {}

    struct Heard
    {
        CmObject* subject;
        int32 code;
    };
    std::vector<Heard> heard;

    void update(CmObject* subject, int32 changeCode) override { heard.push_back({subject, changeCode}); }
};

CmRef<PresetTestValue> newTestValue(int32 value);

class FPresetList;
// The names of the list's presets, in order.
std::vector<std::string> presetNamesOf(FPresetList& list);
// Adds a preset holding a new test value; the list's answer.
int32 addTestPreset(FPresetList& list, const char* name, int32 value, bool modifiable = true, int32 index = -1);
