// The program entry: the crash filter around the application, which is made with the program's name and
// run until the person quits.
#include "core/CmCString.h"
#include "platform/crashlog/FCrashLog.h"
#include "standalone/OrbeluneApplication.h"
#include "ui/platform/input/UController.h"

#include <windows.h>

namespace {

// Builds the application named after the program's module ("<name> Standalone"), runs it and lets it go.
int applicationMain()
{
    char module[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    const CmCString name = OrbeluneApplication::nameForModule(module);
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
