/*
 * Each accessor hands out a reference to its own function-local static, so a write through it is
 * what later calls read; the folder lookup returns a copy and falls back to name().
 */
#include "core/CmApplicationTexts.h"

CmCString& CmApplicationTexts::name()
{
    static CmCString text("Uninitialized");
    return text;
}

CmCString& CmApplicationTexts::version()
{
    static CmCString text("Uninitialized");
    return text;
}

CmCString& CmApplicationTexts::build()
{
    static CmCString text;
    return text;
}

CmCString& CmApplicationTexts::settingsFolderName()
{
    static CmCString text;
    return text;
}

CmCString CmApplicationTexts::getSettingsFolderComponent()
{
    const CmCString& folder = settingsFolderName();
    return folder.isEmpty() ? name() : folder;
}
