/*
 * Looks the store up again on each call through one plain pointer, which never takes ownership of
 * what it names.
 */
#include "engine/audio/OrbeluneSettings.h"

#include "persistence/settings/FDefaultPool.h"

namespace orbelune_settings {

FDefaultPool* current = nullptr;

} // namespace orbelune_settings

FDefaultPool* OrbeluneSettings::getStore()
{
    return orbelune_settings::current ? orbelune_settings::current : FDefaultPool::instance();
}

void OrbeluneSettings::setStore(FDefaultPool* store) { orbelune_settings::current = store; }
