// The stand-in component modules of the build (standins/components) as the tests reach them: their
// paths in the folder "Components" beside the test program, their class identifiers, and registries
// that stand for one run of the program each.
#pragma once

#include "core/CmRef.h"
#include "persistence/settings/FDefaultPool.h"
#include "persistence/settings/FDefaults.h"
#include "platform/components/FComponentRegistry.h"
#include "platform/components/FModuleBase.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNPath.h"
#include "standins/components/StandinComponents.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace standintest {

inline FUID id(const uint32 (&w)[4]) { return FUID(w[0], w[1], w[2], w[3]); }

inline std::string componentsFolder()
{
    CmCString program;
    FFolderLocations::getFolder(FFolderLocations::kProgramFolder, program);
    return std::string(program.getText()) + "\\Components";
}

inline CmRef<FNPath> modulePath(const std::string& relative)
{
    return cmNew<FNPath>((componentsFolder() + "\\" + relative).c_str(), FPath::kFile);
}

// How often a stand-in module's entry has run in this process.
inline int32 factoryEntries()
{
    char text[16] = {};
    GetEnvironmentVariableA(STANDIN_ENTRY_COUNTER, text, sizeof text);
    return std::atoi(text);
}

// Forgets the class-information cache of every module (the state before the first run).
inline void clearModuleCache()
{
    FDefaultPool* pool = FDefaultPool::instance();
    std::vector<std::pair<std::string, int32>> doomed;
    CmIterator* it = pool->getGroups().newIterator();
    while (!it->done()) {
        auto group = static_cast<FDefaults*>(it->next());
        std::string name = group->getName().getText();
        if (name.rfind("Components\\", 0) == 0 && name.find("\\Category ") == std::string::npos)
            doomed.emplace_back(name, group->getVersion());
    }
    delete it;
    for (auto& g : doomed)
        pool->removeDefaults(g.first.c_str(), g.second);
}

// Records which classes were registered from the cache and which from the loaded module.
struct ClassLog : FComponentClassHandler
{
    std::vector<std::string> restored, stored;
    ClassLog() { FComponentRegistry::addClassInfoHandler(this); }
    ~ClassLog() { FComponentRegistry::removeClassInfoHandler(this); }
    void classRestored(FModule*, const FClassInfo& info, int32, FDefaults*) override { restored.push_back(info.name); }
    void classStored(FModule*, const FClassInfo& info, int32, FDefaults*) override { stored.push_back(info.name); }
    bool wasRestored(const char* name) const { return has(restored, name); }
    bool wasStored(const char* name) const { return has(stored, name); }
    static bool has(const std::vector<std::string>& list, const char* name)
    {
        for (const std::string& s : list)
            if (s == name)
                return true;
        return false;
    }
};

} // namespace standintest
