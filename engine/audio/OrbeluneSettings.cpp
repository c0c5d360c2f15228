#include "engine/audio/OrbeluneSettings.h"

#include "persistence/settings/FDefaultPool.h"

namespace orbelune_settings {

// The process-wide settings store through its component interface (groups of version 0, made when
// missing; a closed store keeps and answers nothing).
class ProcessStore : public OrbeluneSettings
{
public:
    bool setInt(const char* group, const char* key, int32 value) override
    {
        return FDefaultPool::instance()->getInterface()->setInt(group, key, value);
    }
    bool getInt(const char* group, const char* key, int32& out) override
    {
        return FDefaultPool::instance()->getInterface()->getInt(group, key, &out);
    }
    bool setString(const char* group, const char* key, const char* text) override
    {
        return FDefaultPool::instance()->getInterface()->setString(group, key, text);
    }
    const char* getString(const char* group, const char* key) override
    {
        return FDefaultPool::instance()->getInterface()->getString(group, key);
    }
};

OrbeluneSettings* current = nullptr;

OrbeluneSettings* processStore()
{
    static ProcessStore store;
    return &store;
}

} // namespace orbelune_settings

OrbeluneSettings* OrbeluneSettings::getInstance()
{
    return orbelune_settings::current ? orbelune_settings::current : orbelune_settings::processStore();
}

void OrbeluneSettings::setInstance(OrbeluneSettings* settings) { orbelune_settings::current = settings; }
