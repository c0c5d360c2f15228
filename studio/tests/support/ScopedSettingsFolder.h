// The user's settings folder of a test: a folder of its own, named for the process and a running number,
// removed with everything in it when the holder goes.
#pragma once

#include "core/CmCString.h"
#include "platform/files/FFolderLocations.h"
#include "platform/files/FNFileSystem.h"
#include "platform/files/FNPath.h"

#include <windows.h>

#include <string>

class ScopedSettingsFolder
{
public:
    explicit ScopedSettingsFolder(const char* prefix)
    {
        static int counter = 0;
        previous = FFolderLocations::getApplicationFolderName();
        FFolderLocations::setApplicationFolderName(
            (std::string(prefix) + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter))
                .c_str());
        CmCString made;
        if (FFolderLocations::getFolder(1, made))
            folder = made.text();
    }
    ~ScopedSettingsFolder()
    {
        if (!folder.empty()) {
            FNPath path(folder.c_str(), FPath::kFolder);
            FNFileSystem::instance()->removeFolder(&path, true);
        }
        FFolderLocations::setApplicationFolderName(previous.text());
    }
    ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return folder; }

private:
    CmCString previous;
    std::string folder;
};
