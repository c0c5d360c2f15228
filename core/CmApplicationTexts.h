// The application's name, version and build texts and the name of its per-user settings folder:
// process-wide texts that the application object sets and the UI controller, the crash report and the
// registry backup read. Made on first use, destroyed at exit.
#pragma once

#include "core/CmCString.h"

class CmApplicationTexts
{
public:
    // "Uninitialized" until the application sets it.
    static CmCString& name();
    // "Uninitialized" until the application sets it.
    static CmCString& version();
    // Empty until the application sets it.
    static CmCString& build();
    // Empty; nothing sets it.
    static CmCString& settingsFolderName();

    // The last component of the per-user settings folder: the settings-folder name, or the
    // application name while that is empty.
    static CmCString getSettingsFolderComponent();
};
