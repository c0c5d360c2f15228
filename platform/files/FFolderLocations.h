// The program's four folder locations, found on first use: the per-user settings folder (the user's
// application-data folder, then the vendor name, then the application's folder name, created when
// missing; the program folder when there is no application-data folder), the temporary folder, the
// program folder and the system folder. The UI controller sets the vendor and application names.
#pragma once

#include "core/CmCString.h"

class FFolderLocations
{
public:
    enum Kind : int32 { kSettingsFolder = 1, kTemporaryFolder = 2, kProgramFolder = 3, kSystemFolder = 4 };

    // The folder's full native text without a trailing backslash (a drive root keeps its backslash
    // off as well: "C:"); false for an unknown kind or a folder the system does not tell.
    static bool getFolder(int32 kind, CmCString& out);

    static void setVendorName(const char* name);
    static CmCString getVendorName();
    static void setApplicationFolderName(const char* name);
    static CmCString getApplicationFolderName();
    // The program file's name without folder.
    static CmCString getModuleName();
};
