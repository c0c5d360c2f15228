// Start-up registrations of the application shell that live beside no class of their own: the file types
// of the usage profile, the help files and the manuals, and the anchor that keeps the shell's
// registration objects (start-up hooks, settings callbacks, file types, host classes) linked into every
// program that makes an application object.
#include "app/AppRegistrations.h"

#include "app/commands/GAlternateKeySets.h"
#include "app/commands/GCommandManager.h"
#include "app/commands/GKeyCommandFiles.h"
#include "app/help/UOnlineHelp.h"
#include "app/windows/UPlugWindowManager.h"
#include "app/windows/UWindowManager.h"
#include "persistence/settings/FSettingsFile.h"
#include "platform/files/FFileType.h"
#include "platform/startup/FPreInitializer.h"

namespace appregistrations {

bool registerShellFileTypes()
{
    registerFileType(&getSettingsFileType());
    registerFileType(&UOnlineHelp::getHelpFileType());
    registerFileType(&UOnlineHelp::getManualFileType());
    return true;
}

FPreInitializer gShellFileTypes(&registerShellFileTypes, "UApplicationFileTypes", 0);

} // namespace appregistrations

bool appRegistrationsLinked()
{
    static bool (*volatile const anchors[])() = {
        &appregistrations::registerShellFileTypes,
        &GAlternateKeySets::install,
        &GCommandManager::installSettingsCallbacks,
        &UWindowManager::registerDefaults,
    };
    static const FFileType& (*volatile const fileTypes)() = &getKeyCommandsFileType;
    static void (*volatile const hostClasses)() = &UPlugWindowManager::registerHostClass;
    return anchors[0] != nullptr && fileTypes != nullptr && hostClasses != nullptr;
}
