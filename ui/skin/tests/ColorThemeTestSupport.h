// Helpers of the colour theme tests.
#pragma once

#include "ui/platform/drawing/UColor.h"
#include "ui/skin/schemes/UColorThemeManager.h"

namespace themetest {

// The process-wide theme manager of a test, made fresh and released at its end.
struct ThemeManagerScope
{
    ThemeManagerScope()
    {
        UColorThemeManager::releaseInstance();
        manager = UColorThemeManager::createInstance();
    }
    ~ThemeManagerScope() { UColorThemeManager::releaseInstance(); }
    ThemeManagerScope(const ThemeManagerScope&) = delete;
    ThemeManagerScope& operator=(const ThemeManagerScope&) = delete;

    UColorThemeManager* manager;
};

// 0xRRGGBB of the colour's high channel bytes.
inline uint32 rgbOf(const UColor& color)
{
    return uint32(color.getRed() >> 8) << 16 | uint32(color.getGreen() >> 8) << 8 | uint32(color.getBlue() >> 8);
}

} // namespace themetest
