#include "engine/audio/OrbeluneSettings.h"

namespace orbelune_settings {
OrbeluneSettings* current = nullptr;
} // namespace orbelune_settings

OrbeluneSettings* OrbeluneSettings::getInstance() { return orbelune_settings::current; }

void OrbeluneSettings::setInstance(OrbeluneSettings* settings) { orbelune_settings::current = settings; }
