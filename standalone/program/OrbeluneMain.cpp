// The program entry: the crash filter around the application, which is made with the program's name and
// run until the person quits.
#include "core/CmCString.h"
#include "platform/crashlog/FCrashLog.h"
#include "standalone/OrbeluneApplication.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

namespace {

// How long the splash is held before start-up goes on: it stays up anyway while the plug-in loads, so
// the hold is only the least time a person sees it.
const int32 kSplashHold = 1000;

// Builds the application named after the program's module ("<name> Standalone"), runs it and lets it go.
int applicationMain()
{
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    const CmCString name = OrbeluneApplication::nameForModule(module);
    UApplication::setSplashTime(kSplashHold);
    OrbeluneApplication* application = new OrbeluneApplication(name.text());
    application->run();
    application->release();
    return 0;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int)
{
    installCrashHandler();
    UController::setCommandLine(commandLine);
    const int result = applicationMain();
    removeCrashHandler();
    return result;
}
