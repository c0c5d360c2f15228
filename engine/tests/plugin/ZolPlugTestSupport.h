// Support for the plug-in host tests: the test instrument placed beside the test program under the
// program's own name (as the module search expects), the module held open to reach its test hook, the
// instrument's log, and a fixture with a plug-in list.
#pragma once

#include "engine/plugin/ZolPlug.h"
#include "engine/plugin/ZolPlugList.h"
#include "standins/instrument/ZolInstrumentHook.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace zolplug_test {

// The test program's folder with its trailing backslash, and its name without extension.
std::string programFolder();
std::string programBaseName();
// The test instrument built beside the test program.
std::string instrumentPath();
// folder + program name + ".dll"; placed as a copy of the test instrument (fresh once per process).
std::string besideModulePath();
bool placeModuleBesideProgram();
// Moves the copy out of the way; restoreModuleBesideProgram puts it back.
bool hideModuleBesideProgram();
void restoreModuleBesideProgram();
// A new empty folder under the temporary folder (with trailing backslash); removed with its files by
// removeFolder.
std::string makeTempFolder(const char* name);
void removeFolder(const std::string& folder);

// The instrument's uninstall entry, set for a test and removed again.
class UninstallEntry
{
public:
    explicit UninstallEntry(const std::string& uninstallString);
    ~UninstallEntry();
    static void remove();
};

// A module loaded by full path, holding its own reference, with its test hook.
class InstrumentModule
{
public:
    explicit InstrumentModule(const std::string& path);
    ~InstrumentModule();
    HMODULE handle;
    const ZolInstrumentHook* hook;
};

std::vector<ZolInstrumentLogEntry> readLog(const ZolInstrumentHook* hook);
std::vector<ZolInstrumentLogEntry> entriesOf(const std::vector<ZolInstrumentLogEntry>& log, int32_t kind,
                                             int32_t opcode = -1, int32_t instance = -1);
// The dispatcher opcodes in call order (one instance, or all with -1).
std::vector<int32_t> dispatchedOpcodes(const std::vector<ZolInstrumentLogEntry>& log, int32_t instance = -1);
// The effect's 1-based instance number in the instrument's log.
int32_t instanceOf(const ZolInstrumentHook* hook, ZolEffect* effect);

// A plug-in list over the module beside the program, with the module held so that its switches can be
// set before a plug-in is loaded. Every plug-in is removed and the list destroyed afterwards.
class ZolPlugFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    const ZolInstrumentHook* hook() const { return module->hook; }
    void configure(const char* text);
    // Applies the configuration (taken by the instrument at its entry) and loads module 0.
    ZolPlug* load(const char* config = nullptr);
    std::vector<ZolInstrumentLogEntry> log() { return readLog(hook()); }
    int32_t instance(ZolPlug* plug) { return instanceOf(hook(), plug->getEffect()); }
    ZolInstrumentState state(ZolPlug* plug);

    std::unique_ptr<InstrumentModule> module;
    ZolPlugList* list = nullptr;
};

// Hears the change codes of what it depends on (a plug-in wrapper's kFaulted).
class ChangeListener : public CmObject
{
    CM_CLASS_UNREGISTERED(ChangeListener, CmObject)
public:
    void update(CmObject*, int32 changeCode) override { codes.push_back(changeCode); }
    std::vector<int32> codes;
};

} // namespace zolplug_test
